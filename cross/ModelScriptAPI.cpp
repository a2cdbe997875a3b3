#include "cross/ModelScriptAPI.h"

#include "cross/AnimBuffer.h"
#include "cross/ModelCache.h"
#include "script/ScriptMethodRow.h"

namespace
{
// The reference taken stays with the cache: the model lives on for its
// later users.
void CacheModel(const char* path)
{
    ModelCache(path);
}

void CacheAnim(const char* path)
{
    AnimRelease(AnimCache(path, kAnimCacheScriptMaximum, 0));
}

const ScriptMethodRow kGlobals[] = {
    {"CacheModel", ScriptFunction<CacheModel>, ".s"},
    {"CacheAnim", ScriptFunction<CacheAnim>, ".s"},
    {"MaskBufferModel", ScriptFunction<ModelBufferModelMask>, ".s"},
    {"UnMaskBufferModels", ScriptFunction<ModelBufferModelsUnmaskAll>, nullptr},
};
} // namespace

void RegisterModelScriptAPI(HSQUIRRELVM vm)
{
    ScriptAddGlobals(vm, kGlobals);
}

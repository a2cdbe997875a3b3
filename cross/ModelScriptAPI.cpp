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
    ScriptTypedFunction<CacheModel>("CacheModel"),
    ScriptTypedFunction<CacheAnim>("CacheAnim"),
    ScriptTypedFunction<ModelBufferModelMask>("MaskBufferModel"),
    {"UnMaskBufferModels", ScriptFunction<ModelBufferModelsUnmaskAll>, nullptr},
};
} // namespace

void RegisterModelScriptAPI(HSQUIRRELVM vm)
{
    ScriptAddGlobals(vm, kGlobals);
}

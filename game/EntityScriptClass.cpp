/*
 * Registers an entity only when it is not already registered, and reads SetGraphic's model path,
 * loading it through the model cache.
 */
#include "game/EntityScriptClass.h"

#include "cross/ModelCache.h"
#include "game/EntityRegistry.h"
#include "script/ScriptArguments.h"

#include <cstring>

namespace
{
bool EndsWith(const char* text, const char* end)
{
    const size_t length = strlen(text);
    const size_t endLength = strlen(end);
    // The length check comes first, so the pointer arithmetic never goes before text; the match is
    // case-sensitive, e.g. "a.CHMODEL" is ignored.
    return length >= endLength && strcmp(text + length - endLength, end) == 0;
}
} // namespace

void EntityScriptRegister(Entity* entity)
{
    if (!GetEntityRegistry().Contains(entity))
        EntityRegistryAdd(entity);
}

void EntityScriptUnregister(Entity* entity)
{
    EntityRegistryRemove(entity);
}

GraphicArgument ReadGraphicArgument(HSQUIRRELVM vm, Model*& model)
{
    const char* path = nullptr;
    if (!ScriptArgString(vm, 2, path))
        return GraphicArgument::Bad;
    if (!EndsWith(path, ".chmodel"))
        return GraphicArgument::Ignored;
    model = ModelCache(path);
    return GraphicArgument::Read;
}

/*
 * Exposes locators to scripts as a Locator class whose instances each hold a LocatorRef handle,
 * with global functions to load locator files, clear them and point a handle at the nth locator of
 * a type. Every getter resolves its handle through LocatorGetNative and answers null when that
 * fails; a handle is filled by Locator_GetByType or copied by cloning.
 * LOCATOR_TYPE_SNORRIK_ENEMY_SPAWNER is published as a class member for scripts to pass as the
 * type.
 */
#include "game/LocatorScriptAPI.h"

#include "game/LocatorStore.h"
#include "script/ScriptArguments.h"
#include "script/ScriptMethodRow.h"

#include <optional>
#include <utility>
#include <vector>

PENDREL_SCRIPT_CLASS(LocatorRef, "Locator");

namespace
{
const char kLocatorClassName[] = "Locator";

const ScriptVarDesc kLocatorMembers[] = {
    ScriptVarConstantValue("LOCATOR_TYPE_SNORRIK_ENEMY_SPAWNER", kLocatorTypeSnorrikEnemySpawner),
    ScriptVarEnd(),
};

SQInteger Locator_constructor(HSQUIRRELVM vm)
{
    // The handle is built inside the instance's own memory, sized by sizeof(LocatorRef) at
    // binding, and starts empty, so every query on a new Locator answers null.
    LocatorRef* ref = ScriptConstructInPlace<LocatorRef>(vm);
    if (!ref)
        return SQ_ERROR;
    LocatorRefInit(*ref);
    return 0;
}

// Every query answers null for an empty handle or one from before a clear.
template <auto Answer>
auto Query(const LocatorRef& ref) -> std::optional<decltype(Answer(std::declval<const LocatorRecord&>()))>
{
    // One template serves every getter: its return type is an optional of whatever Answer returns,
    // so a name, a number or a position comes back the same way.
    const LocatorRecord* locator = LocatorGetNative(ref);
    if (!locator)
        return std::nullopt;
    return Answer(*locator);
}

std::optional<float> GetNumericExtraAttribute(const LocatorRef& ref, int i)
{
    const LocatorRecord* locator = LocatorGetNative(ref);
    float value = 0.0f;
    // A negative index is refused before the lookup, as is one the locator itself rejects.
    if (!locator || i < 0 || !LocatorGetNumericAttribute(*locator, i, &value))
        return std::nullopt;
    return value;
}

const char* GetStringExtraAttribute(const LocatorRef& ref, int i)
{
    const LocatorRecord* locator = LocatorGetNative(ref);
    // Null for an empty handle or a negative index; otherwise whatever LocatorGetStringAttribute
    // gives.
    return locator && i >= 0 ? LocatorGetStringAttribute(*locator, i) : nullptr;
}

// Both handles are fetched before failing, so the source's error is the one reported.
SQInteger Locator_cloned(HSQUIRRELVM vm)
{
    LocatorRef* ref = ScriptCheckInstance<LocatorRef>(vm, 1);
    const LocatorRef* source = ScriptCheckInstance<LocatorRef>(vm, 2);
    if (!ref || !source)
        return SQ_ERROR;
    *ref = *source;
    return 0;
}
// Clears, then loads every string argument from the last down to the first.
SQInteger Locator_Create(HSQUIRRELVM vm)
{
    std::vector<const char*> paths;
    // Arguments from index 2 on, past the receiver; anything not a string is left out without an
    // error, so a call with no strings passes a count of zero.
    for (SQInteger i = 2; i <= sq_gettop(vm); ++i)
    {
        const char* path = nullptr;
        if (sq_gettype(vm, i) == OT_STRING && ScriptArgString(vm, i, path))
            paths.push_back(path);
    }
    LocatorsCreate(paths.data(), static_cast<int>(paths.size()));
    return 0;
}

bool GetByType(LocatorRef& ref, int type, int n)
{
    // A negative n finds nothing; the handle is set either way, to null when nothing is found, and
    // the result says whether a locator was found.
    const LocatorRecord* found = n < 0 ? nullptr : LocatorFindByType(static_cast<uint32_t>(type), n);
    LocatorRefSet(ref, found);
    return found != nullptr;
}

const ScriptMethodRow kLocatorMethods[] = {
    {"GetType", ScriptMethod<Query<LocatorGetType>>, nullptr},
    {"GetName", ScriptMethod<Query<LocatorGetName>>, nullptr},
    {"GetPosition", ScriptMethod<Query<LocatorGetPosition>>, nullptr},
    {"GetNumberOfExtraAttributes", ScriptMethod<Query<LocatorGetExtraAttributeCount>>, nullptr},
    {"GetNumberOfNumericExtraAttributes", ScriptMethod<Query<LocatorNumericAttributeCount>>, nullptr},
    {"GetNumberOfStringExtraAttributes", ScriptMethod<Query<LocatorStringAttributeCount>>, nullptr},
    ScriptTypedMethod<GetNumericExtraAttribute>("GetNumericExtraAttribute"),
    ScriptTypedMethod<GetStringExtraAttribute>("GetStringExtraAttribute"),
    {"_cloned", Locator_cloned, nullptr},
};

const ScriptMethodRow kGlobals[] = {
    {"Locator_Create", Locator_Create, nullptr},
    {"Locator_Destroy", ScriptFunction<LocatorsClear>, nullptr},
    ScriptTypedFunction<GetByType>("Locator_GetByType"),
};
} // namespace

void RegisterLocatorScriptAPI(HSQUIRRELVM vm)
{
    ScriptClassHandle handle;
    ScriptBindClass(handle, vm, kLocatorClassName, sizeof(LocatorRef), kLocatorMembers, Locator_constructor);
    ScriptAddMethods(handle, kLocatorMethods);
    ScriptAddGlobals(vm, kGlobals);
}

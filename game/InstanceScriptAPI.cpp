/*
 * Registers global natives that create, destroy and step script instances kept in the instance
 * table, and that query them by class. Each query finds the class's record from stack slot 2
 * through FindRecord. When there is no record, it answers false, 0, null or an empty array rather
 * than raising an error. Lookups by index or net id walk the live slots in slot order, so their
 * answers follow that order.
 */
#include "game/InstanceScriptAPI.h"

#include "core/Random.h"
#include "game/InstanceTable.h"
#include "game/TolvanFixedUpdate.h"
#include "script/ScriptArguments.h"
#include "script/ScriptMethodRow.h"

namespace
{
// Passed to each call that changes the table.
bool Profile()
{
    return GetStepLogRequest();
}

// A missing position, or one that is not a Vec3, places the instance at the origin.
Vec3 OptionalPosition(HSQUIRRELVM vm, SQInteger index)
{
    Vec3* position = nullptr;
    // The stack height is tested first, so no type is read from a slot that was never passed.
    if (sq_gettop(vm) < index || sq_gettype(vm, index) != OT_INSTANCE ||
        !ScriptCheckInstance(vm, index, position))
    {
        // Clears any error the failed check left, so the call goes on with the origin.
        sq_reseterror(vm);
        return Vec3(0.0f, 0.0f, 0.0f);
    }
    return *position;
}

bool InRangeXZ(const Vec3& a, const Vec3& b, float range)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    // The test is inclusive and ignores y: dx 3 and dz 4 against a range of 5 give 25 <= 25, which
    // is in range.
    return dx * dx + dz * dz <= range * range;
}

// Calls the visitor with each live slot of the class in slot order until it answers false.
template <class Visit> void ForEachInstance(const InstanceTypeRecord& record, Visit visit)
{
    InstanceTable& table = GetInstanceTable();
    const InstanceSlot* row = table.Row(record);
    for (uint32_t i = 0; i < record.slotEnd; ++i)
        if (row[i].used && !visit(row[i]))
            return;
}

SQInteger PushSlotOrNull(HSQUIRRELVM vm, const InstanceSlot* slot)
{
    if (slot)
        sq_pushobject(vm, slot->instance);
    else
        sq_pushnull(vm);
    // One value is always pushed: the slot's instance, or null.
    return 1;
}

// Every native takes a script class as it is and answers the table's script
// instances or arrays of them: VM-level work, no row.
SQInteger InstanceCreate(HSQUIRRELVM vm)
{
    if (sq_gettype(vm, 2) != OT_CLASS)
        return sq_throwerror(vm, "InstanceCreate: the first argument is not a class");
    GetInstanceTable().Create(vm, 2, OptionalPosition(vm, 3), Profile());
    return 1;
}

SQInteger InstanceDestroy(HSQUIRRELVM vm)
{
    GetInstanceTable().Destroy(vm, 2, Profile());
    return 0;
}

SQInteger InstanceStep(HSQUIRRELVM vm)
{
    float dt = 0.0f;
    // The table's mask ..n requires a number at slot 3.
    ScriptArgFloat(vm, 3, dt);
    GetInstanceTable().Step(vm, 2, dt, GetStepParity(), Profile());
    return 0;
}

SQInteger InstanceExists(HSQUIRRELVM vm)
{
    const InstanceTypeRecord* record = GetInstanceTable().FindRecord(vm, 2);
    return ScriptReturnBool(vm, record && record->liveCount > 0);
}

SQInteger InstanceNumber(HSQUIRRELVM vm)
{
    const InstanceTypeRecord* record = GetInstanceTable().FindRecord(vm, 2);
    return ScriptReturnInt(vm, record ? static_cast<int>(record->liveCount) : 0);
}

SQInteger InstanceInRangeXZ(HSQUIRRELVM vm)
{
    Vec3* position = nullptr;
    float range = 0.0f;
    if (!ScriptCheckInstance(vm, 3, position) || !ScriptArgFloat(vm, 4, range))
        return SQ_ERROR;
    const InstanceTypeRecord* record = GetInstanceTable().FindRecord(vm, 2);
    // Answers the nearest live instance within range, not just any one, through the same NearestXZ
    // that InstanceNearestXZ calls with kInstanceNearestRange.
    return PushSlotOrNull(vm, record ? GetInstanceTable().NearestXZ(*record, *position, range) : nullptr);
}

SQInteger InstanceNearestXZ(HSQUIRRELVM vm)
{
    Vec3* position = nullptr;
    if (!ScriptCheckInstance(vm, 3, position))
        return SQ_ERROR;
    const InstanceTypeRecord* record = GetInstanceTable().FindRecord(vm, 2);
    return PushSlotOrNull(vm, record ? GetInstanceTable().NearestXZ(*record, *position, kInstanceNearestRange)
                                     : nullptr);
}

SQInteger AllInstanceInRangeXZ(HSQUIRRELVM vm)
{
    Vec3* position = nullptr;
    float range = 0.0f;
    if (!ScriptCheckInstance(vm, 3, position) || !ScriptArgFloat(vm, 4, range))
        return SQ_ERROR;
    // Copied before the array is pushed, so the loop works on its own value.
    const Vec3 centre = *position;
    // Pushed before the record lookup so that an unknown class still answers an empty array; slot
    // 2 is an absolute index and does not move.
    sq_newarray(vm, 0);
    const InstanceTypeRecord* record = GetInstanceTable().FindRecord(vm, 2);
    if (!record)
        return 1;
    ForEachInstance(*record,
                    [&](const InstanceSlot& slot)
                    {
                        Vec3 at;
                        // Instances whose position cannot be read are left out.
                        if (GetInstanceTable().PositionOf(*record, slot, at) && InRangeXZ(centre, at, range))
                        {
                            sq_pushobject(vm, slot.instance);
                            // The array sits at -2 under the pushed instance, which the append
                            // takes.
                            sq_arrayappend(vm, -2);
                        }
                        return true;
                    });
    return 1;
}

SQInteger InstanceArray(HSQUIRRELVM vm)
{
    sq_newarray(vm, 0);
    const InstanceTypeRecord* record = GetInstanceTable().FindRecord(vm, 2);
    if (!record)
        return 1;
    ForEachInstance(*record,
                    [&](const InstanceSlot& slot)
                    {
                        sq_pushobject(vm, slot.instance);
                        sq_arrayappend(vm, -2);
                        return true;
                    });
    return 1;
}

// Counts live slots only and stops at the match: with live slots 0, 3 and 7, n 2 finds slot 7 and
// n 3 finds none.
const InstanceSlot* NthInstance(const InstanceTypeRecord& record, int n)
{
    const InstanceSlot* found = nullptr;
    int seen = 0;
    ForEachInstance(record,
                    [&](const InstanceSlot& slot)
                    {
                        if (seen++ == n)
                            found = &slot;
                        return found == nullptr;
                    });
    return found;
}

SQInteger InstanceFind(HSQUIRRELVM vm)
{
    int n = 0;
    if (!ScriptArgInt(vm, 3, n))
        return ScriptBadArgument(vm);
    const InstanceTypeRecord* record = GetInstanceTable().FindRecord(vm, 2);
    // A negative index answers null without a search.
    return PushSlotOrNull(vm, record && n >= 0 ? NthInstance(*record, n) : nullptr);
}

SQInteger InstanceRandom(HSQUIRRELVM vm)
{
    const InstanceTypeRecord* record = GetInstanceTable().FindRecord(vm, 2);
    if (!record || record->liveCount == 0)
        return PushSlotOrNull(vm, nullptr);
    // The index counts live slots, as NthInstance does.
    const int n = Rand() % static_cast<int>(record->liveCount);
    return PushSlotOrNull(vm, NthInstance(*record, n));
}

SQInteger ClearAllInstances(HSQUIRRELVM vm)
{
    GetInstanceTable().ClearAll(vm, Profile());
    return 0;
}

// Finds the first slot in slot order whose net id can be read and matches; slots with no readable
// id are passed over.
const InstanceSlot* FindNetId(const InstanceTypeRecord& record, int id)
{
    const InstanceSlot* found = nullptr;
    ForEachInstance(record,
                    [&](const InstanceSlot& slot)
                    {
                        int32_t slotId = 0;
                        if (GetInstanceTable().NetIdOf(record, slot, slotId) && slotId == id)
                            found = &slot;
                        return found == nullptr;
                    });
    return found;
}

SQInteger InstanceFindWithNetID(HSQUIRRELVM vm)
{
    int id = 0;
    if (!ScriptArgInt(vm, 3, id))
        return ScriptBadArgument(vm);
    const InstanceTypeRecord* record = GetInstanceTable().FindRecord(vm, 2);
    return PushSlotOrNull(vm, record ? FindNetId(*record, id) : nullptr);
}

SQInteger FindActorWithNetID(HSQUIRRELVM vm)
{
    int id = 0;
    if (!ScriptArgInt(vm, 2, id))
        return ScriptBadArgument(vm);
    // The id is at slot 2 because no class is given. Records are tried in entry order, empty
    // entries are skipped, and the first match wins.
    for (int entry = 0; entry < kInstanceTypeCount; ++entry)
    {
        const InstanceTypeRecord* record = GetInstanceTable().RecordAt(entry);
        const InstanceSlot* found = record ? FindNetId(*record, id) : nullptr;
        if (found)
            return PushSlotOrNull(vm, found);
    }
    return PushSlotOrNull(vm, nullptr);
}

SQInteger InstanceDestroyAllOfType(HSQUIRRELVM vm)
{
    GetInstanceTable().DestroyAllOfType(vm, 2, Profile());
    return 0;
}
} // namespace

void RegisterInstanceScriptAPI(HSQUIRRELVM vm)
{
    // Masks use Squirrel's typemask letters, the first for the root: . for any value, x for an
    // instance, n for a number. InstanceCreate has no mask; it checks its class itself and treats
    // the position as optional.
    static const ScriptMethodRow kGlobals[] = {
        {"InstanceCreate", InstanceCreate, nullptr},
        {"InstanceDestroy", InstanceDestroy, ".x"},
        {"InstanceStep", InstanceStep, "..n"},
        {"InstanceExists", InstanceExists, ".."},
        {"InstanceNumber", InstanceNumber, ".."},
        {"InstanceInRangeXZ", InstanceInRangeXZ, "..xn"},
        {"InstanceNearestXZ", InstanceNearestXZ, "..x"},
        {"AllInstanceInRangeXZ", AllInstanceInRangeXZ, "..xn"},
        {"InstanceRandom", InstanceRandom, ".."},
        {"InstanceArray", InstanceArray, ".."},
        {"InstanceFind", InstanceFind, "..n"},
        {"ClearAllInstances", ClearAllInstances, "."},
        {"InstanceFindWithNetID", InstanceFindWithNetID, "..n"},
        {"FindActorWithNetID", FindActorWithNetID, ".n"},
        {"InstanceDestroyAllOfType", InstanceDestroyAllOfType, ".."},
    };
    ScriptAddGlobals(vm, kGlobals);
}

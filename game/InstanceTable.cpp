/*
 * Keeps, for each script class it is given, a record and a fixed row of slots holding strong
 * references to instances made through Create, with each instance's native user pointer and a
 * serial. A record is found by class identity, made in the first empty entry on its class's first
 * Create, and takes its native kind (position, netId and stepParity callbacks) from the nearest
 * class in its base chain whose type tag was registered through InstanceTableAddNativeKind.
 * Create, Destroy, Step, DestroyAllOfType and ClearAll call script methods that may re-enter the
 * table, so they guard with record generations and slot serials drawn from one counter. Release
 * and FreeRecord let references go without calling scripts.
 */
#include "game/InstanceTable.h"

#include "core/LogError.h"
#include "script/ScriptBinding.h"
#include "script/ScriptHost.h"

namespace
{
// Registrations past eight distinct type tags are dropped by InstanceTableAddNativeKind without a
// message.
constexpr int kNativeKindLimit = 8;

struct NativeKinds
{
    // Only the first count entries are meaningful; the rest stay default.
    InstanceNativeKind kinds[kNativeKindLimit];
    int count = 0;
};
NativeKinds g_nativeKinds;
InstanceTable g_instanceTable;

// Turns a negative stack index into the absolute one it names now, so later pushes don't move it:
// with top 5, -1 becomes 5 and -2 becomes 4; non-negative indexes pass through.
SQInteger AbsoluteIndex(HSQUIRRELVM vm, SQInteger index)
{
    return index < 0 ? sq_gettop(vm) + index + 1 : index;
}

// Identity, not value: two distinct instances of one class differ, and a class matches only the
// same class object.
bool SameObject(const HSQOBJECT& a, const HSQOBJECT& b)
{
    return a._type == b._type && a._unVal.pRefCounted == b._unVal.pRefCounted;
}

const InstanceNativeKind* KindOfTag(SQUserPointer tag)
{
    // A null tag never matches, so a class without a type tag falls through to its base.
    for (int i = 0; i < g_nativeKinds.count; ++i)
        if (tag && g_nativeKinds.kinds[i].typeTag == tag)
            return &g_nativeKinds.kinds[i];
    return nullptr;
}

// The nearest family in the class's chain of bases that the table knows.
const InstanceNativeKind* KindOfClass(HSQUIRRELVM vm, const HSQOBJECT& classObject)
{
    // Records the top so that every class pushed while walking is dropped by one sq_settop;
    // sq_getbase pushes each base above the current class, and the loop stops at the first known
    // tag or when the pushed base is no longer a class.
    const SQInteger top = sq_gettop(vm);
    sq_pushobject(vm, classObject);
    const InstanceNativeKind* kind = nullptr;
    while (!kind && sq_gettype(vm, -1) == OT_CLASS)
    {
        SQUserPointer tag = nullptr;
        sq_gettypetag(vm, -1, &tag);
        kind = KindOfTag(tag);
        sq_getbase(vm, -1);
    }
    sq_settop(vm, top);
    return kind;
}

void CallMethod(HSQUIRRELVM vm, const char* method, bool profile)
{
    // Calls the named method with no arguments on the object at the stack top; the object stays
    // for the caller to pop.
    ScriptCallMethod(vm, -1, method, 0, profile);
}
} // namespace

void InstanceTableAddNativeKind(const InstanceNativeKind& kind)
{
    // A kind whose tag is already known replaces the old entry in place, so its callbacks can be
    // registered again without using another entry.
    for (int i = 0; i < g_nativeKinds.count; ++i)
    {
        if (g_nativeKinds.kinds[i].typeTag == kind.typeTag)
        {
            g_nativeKinds.kinds[i] = kind;
            return;
        }
    }
    if (g_nativeKinds.count < kNativeKindLimit)
        g_nativeKinds.kinds[g_nativeKinds.count++] = kind;
}

bool InstancePositionAt(HSQUIRRELVM vm, SQInteger index, Vec3& position)
{
    // Made absolute because sq_getclass pushes the class above it.
    index = AbsoluteIndex(vm, index);
    SQUserPointer native = nullptr;
    // Only instances carrying a native user pointer can have a position; anything else fails
    // before anything is pushed.
    if (sq_gettype(vm, index) != OT_INSTANCE || SQ_FAILED(sq_getinstanceup(vm, index, &native, nullptr)) ||
        !native)
        return false;
    sq_getclass(vm, index);
    HSQOBJECT classObject;
    sq_getstackobj(vm, -1, &classObject);
    const InstanceNativeKind* kind = KindOfClass(vm, classObject);
    sq_pop(vm, 1);
    // False unless the class, or one of its bases, has a registered kind with a position callback
    // and that callback succeeds.
    return kind && kind->position && kind->position(native, position);
}

InstanceTable::InstanceTable() = default;
InstanceTable::~InstanceTable() = default;

InstanceTypeRecord* InstanceTable::FindRecord(HSQUIRRELVM vm, SQInteger classIndex)
{
    HSQOBJECT classObject;
    // Read once before anything is pushed, so a relative index is fine here.
    sq_getstackobj(vm, classIndex, &classObject);
    if (classObject._type != OT_CLASS)
        return nullptr;
    for (auto& record : m_records)
        if (record && SameObject(record->classObject, classObject))
            return record.get();
    return nullptr;
}

InstanceTypeRecord* InstanceTable::MakeRecord(HSQUIRRELVM vm, const HSQOBJECT& classObject)
{
    // Takes the first empty entry; returns null when all kInstanceTypeCount entries hold records.
    for (uint32_t entry = 0; entry < kInstanceTypeCount; ++entry)
    {
        if (m_records[entry])
            continue;
        auto record = std::make_unique<InstanceTypeRecord>();
        record->classObject = classObject;
        // The record holds its own reference, so the class stays alive until FreeRecord releases
        // it.
        sq_addref(vm, &record->classObject);
        record->index = entry;
        // The generation comes from the serial shared with instance slots, so an entry freed and
        // reused gets a new value and IsCurrent can tell old from new.
        record->generation = m_serial++;
        // The kind is fixed here, at the class's first Create, from its chain of bases.
        record->kind = KindOfClass(vm, classObject);
        // Each entry's row is allocated once and kept when its record is freed; FreeRecord empties
        // the slots, so a later record in the same entry starts with every slot unused.
        if (!m_rows[entry])
            m_rows[entry] = std::make_unique<InstanceSlot[]>(kInstanceSlotCount);
        m_records[entry] = std::move(record);
        return m_records[entry].get();
    }
    return nullptr;
}

// Instances still held (made by a script while its class was being
// destroyed) are let go without further calls.
void InstanceTable::FreeRecord(HSQUIRRELVM vm, InstanceTypeRecord& record)
{
    // Only slots below slotEnd can be used, so the scan stops there. The class reference is
    // released last and the record destroyed, so the reference passed in must not be used after
    // this returns.
    InstanceSlot* row = Row(record);
    for (uint32_t i = 0; i < record.slotEnd; ++i)
    {
        if (!row[i].used)
            continue;
        sq_release(vm, &row[i].instance);
        row[i] = InstanceSlot();
    }
    sq_release(vm, &record.classObject);
    m_records[record.index].reset();
}

bool InstanceTable::IsCurrent(uint32_t entry, uint32_t generation) const
{
    // True while the entry still holds the record seen earlier; loops that run scripts check this
    // because a script may free the record, or free it and let another class take the entry.
    return m_records[entry] && m_records[entry]->generation == generation;
}

void InstanceTable::TakeOut(HSQUIRRELVM vm, InstanceTypeRecord& record, InstanceSlot& slot)
{
    // The instance is pushed before its slot reference is released, so the stack keeps it alive
    // through the method calls that follow; the caller must pop it.
    sq_pushobject(vm, slot.instance);
    sq_release(vm, &slot.instance);
    slot = InstanceSlot();
    --record.liveCount;
}

// The slot holds the instance and the count includes it before any script
// runs, so a "constructor" or "Created" that destroys it finds it in place.
void InstanceTable::Create(HSQUIRRELVM vm, SQInteger classIndex, const Vec3& position, bool profile)
{
    // Absolute because the instance, the position and the method calls are pushed above it.
    classIndex = AbsoluteIndex(vm, classIndex);
    HSQOBJECT classObject;
    sq_getstackobj(vm, classIndex, &classObject);
    InstanceTypeRecord* record = FindRecord(vm, classIndex);
    if (!record)
        record = MakeRecord(vm, classObject);
    if (!record)
    {
        LogError("Pendrel Instances: no room for another class\n");
        // Null is pushed in place of an instance, here and when the row is full.
        sq_pushnull(vm);
        return;
    }
    InstanceSlot* row = Row(*record);
    uint32_t free = 0;
    // First free slot from the start, so freed slots are reused: with slots 0 to 2 used and 1
    // destroyed, the next instance takes 1 and slotEnd stays 3.
    while (free < kInstanceSlotCount && row[free].used)
        ++free;
    if (free == kInstanceSlotCount)
    {
        LogError("Pendrel Instances: no room for another instance of the class\n");
        sq_pushnull(vm);
        return;
    }
    // The instance is created without running its constructor; the constructor is called below,
    // with a Vec3, once the slot holds it.
    sq_createinstance(vm, classIndex);
    InstanceSlot& slot = row[free];
    sq_getstackobj(vm, -1, &slot.instance);
    sq_addref(vm, &slot.instance);
    sq_getinstanceup(vm, -1, &slot.native, nullptr);
    // Step skips any slot whose serial is not below the serial at the start of its pass.
    slot.serial = m_serial++;
    slot.used = true;
    ++record->liveCount;
    if (free >= record->slotEnd)
        record->slotEnd = free + 1;

    // At -2 the instance sits below the pushed Vec3. If the Vec3 cannot be made, the constructor
    // is skipped but Created still runs.
    if (SQ_SUCCEEDED(ScriptPushNewValue(vm, "Vec3", position)))
        ScriptCallMethod(vm, -2, "constructor", 1, profile);
    CallMethod(vm, "Created", profile);
}

void InstanceTable::Destroy(HSQUIRRELVM vm, SQInteger instanceIndex, bool profile)
{
    // Absolute because sq_getclass pushes above it.
    instanceIndex = AbsoluteIndex(vm, instanceIndex);
    HSQOBJECT instance;
    sq_getstackobj(vm, instanceIndex, &instance);
    // Non-instances, instances of a class with no record and instances not in the row are ignored
    // without a message.
    if (instance._type != OT_INSTANCE)
        return;
    sq_getclass(vm, instanceIndex);
    InstanceTypeRecord* record = FindRecord(vm, -1);
    sq_pop(vm, 1);
    if (!record)
        return;
    InstanceSlot* row = Row(*record);
    for (uint32_t i = 0; i < record->slotEnd; ++i)
    {
        if (!row[i].used || !SameObject(row[i].instance, instance))
            continue;
        // Taken out before any script runs, so a Destroyed that calls Destroy again finds no slot
        // and returns; the instance stays alive on the stack until the pop.
        TakeOut(vm, *record, row[i]);
        CallMethod(vm, "Destroyed", profile);
        CallMethod(vm, "destructor", profile);
        sq_pop(vm, 1);
        return;
    }
}

// Instances made during the pass wait for the next one; each stepped instance
// stays on the stack through its call, so one that destroys itself lives on
// until the call returns. A script error ends the pass: the host's flag then
// holds every engine call into the scripts, as it holds the frame's.
void InstanceTable::Step(HSQUIRRELVM vm, SQInteger classIndex, float dt, uint32_t parity, bool profile)
{
    // An instance whose kind's stepParity returns 0 steps every pass with dt; a non-zero value
    // makes it step only in passes whose parity equals it, with twice dt: parity 1 is skipped on a
    // pass of 2 and, on a pass of 1 with dt 0.016, gets 0.032.
    InstanceTypeRecord* record = FindRecord(vm, classIndex);
    if (!record)
        return;
    const uint32_t entry = record->index;
    const uint32_t generation = record->generation;
    const uint32_t startSerial = m_serial;
    // Captured once, so slots first used during the pass at or past the old end are not visited.
    const uint32_t slotEnd = record->slotEnd;
    const InstanceNativeKind* kind = record->kind;
    InstanceSlot* row = Row(*record);
    for (uint32_t i = 0; i < slotEnd && IsCurrent(entry, generation) && !ScriptGetErrorFlag(); ++i)
    {
        const InstanceSlot& slot = row[i];
        if (!slot.used || slot.serial >= startSerial)
            continue;
        const uint32_t slotParity =
            (kind && kind->stepParity && slot.native) ? kind->stepParity(slot.native) : 0;
        if (slotParity != 0 && slotParity != parity)
            continue;
        sq_pushobject(vm, slot.instance);
        sq_pushfloat(vm, slotParity == 0 ? dt : 2.0f * dt);
        ScriptCallMethod(vm, -2, "Step", 1, profile);
        sq_pop(vm, 1);
    }
}

void InstanceTable::DestroyAllOfType(HSQUIRRELVM vm, SQInteger classIndex, bool profile)
{
    // Each instance gets Destroyed then destructor, in slot order, and the record is then freed
    // with its class reference; instances a script makes in slots already passed are released by
    // FreeRecord without calls.
    InstanceTypeRecord* record = FindRecord(vm, classIndex);
    if (!record)
        return;
    const uint32_t entry = record->index;
    const uint32_t generation = record->generation;
    InstanceSlot* row = Row(*record);
    for (uint32_t i = 0; i < record->slotEnd && IsCurrent(entry, generation); ++i)
    {
        if (!row[i].used)
            continue;
        TakeOut(vm, *record, row[i]);
        CallMethod(vm, "Destroyed", profile);
        CallMethod(vm, "destructor", profile);
        sq_pop(vm, 1);
    }
    // A script may have freed the record itself, or another class may hold the entry now; only the
    // same record is freed.
    if (IsCurrent(entry, generation))
        FreeRecord(vm, *m_records[entry]);
}

void InstanceTable::ClearAll(HSQUIRRELVM vm, bool profile)
{
    // Every record is emptied in entry order; instances get only their destructor, not Destroyed,
    // before the record is freed.
    for (uint32_t entry = 0; entry < kInstanceTypeCount; ++entry)
    {
        if (!m_records[entry])
            continue;
        const uint32_t generation = m_records[entry]->generation;
        InstanceSlot* row = m_rows[entry].get();
        // IsCurrent is tested before slotEnd is read, so a record freed by a destructor is not
        // read again.
        for (uint32_t i = 0; IsCurrent(entry, generation) && i < m_records[entry]->slotEnd; ++i)
        {
            if (!row[i].used)
                continue;
            TakeOut(vm, *m_records[entry], row[i]);
            CallMethod(vm, "destructor", profile);
            sq_pop(vm, 1);
        }
        if (IsCurrent(entry, generation))
            FreeRecord(vm, *m_records[entry]);
    }
}

void InstanceTable::Release(HSQUIRRELVM vm)
{
    // Releases every held reference without calling any script method, unlike ClearAll.
    for (auto& record : m_records)
        if (record)
            FreeRecord(vm, *record);
}

bool InstanceTable::PositionOf(const InstanceTypeRecord& record, const InstanceSlot& slot,
                               Vec3& position) const
{
    // False when the class has no kind, the kind has no position callback, the slot has no native
    // pointer, or the callback fails.
    return record.kind && record.kind->position && slot.native &&
           record.kind->position(slot.native, position);
}

bool InstanceTable::NetIdOf(const InstanceTypeRecord& record, const InstanceSlot& slot, int32_t& id) const
{
    // Same checks as PositionOf, with the netId callback.
    return record.kind && record.kind->netId && slot.native && record.kind->netId(slot.native, id);
}

const InstanceSlot* InstanceTable::NearestXZ(const InstanceTypeRecord& record, const Vec3& position,
                                             float range)
{
    const InstanceSlot* row = Row(record);
    const InstanceSlot* nearest = nullptr;
    // Squared distances on x and z only, so no square root is taken: range 5 gives 25, and an
    // instance 3 off on x and 4 on z, at 25, still counts.
    float best = range * range;
    for (uint32_t i = 0; i < record.slotEnd; ++i)
    {
        Vec3 at;
        if (!row[i].used || !PositionOf(record, row[i], at))
            continue;
        const float dx = position.x - at.x;
        const float dz = position.z - at.z;
        const float d = dx * dx + dz * dz;
        // With <= a later slot at an equal distance replaces an earlier one.
        if (d <= best)
        {
            best = d;
            nearest = &row[i];
        }
    }
    // Null when no used slot with a position lies within range.
    return nearest;
}

InstanceTable& GetInstanceTable()
{
    // One table for the whole program, made at static initialization.
    return g_instanceTable;
}

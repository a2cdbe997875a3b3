/*
 * Binds a static script class "Collision" over the collision manager. Its natives read script
 * arguments and then create, free, enable or disable collision objects owned by actors and props,
 * or register named script functions as pair callbacks. Each object the script registers carries a
 * record in its user data, and that record holds a reference to the owning script instance. One
 * record is shared by all objects of a registration and counted, and ReleaseRecord, installed as
 * the manager's release function, drops the reference with the last of them. When two recorded
 * objects meet, CollisionScriptCallback calls the named function with both instances.
 */
#include "game/CollisionScriptAPI.h"

#include "core/FixedString.h"
#include "core/Hash.h"
#include "core/LogError.h"
#include "cross/Model.h"
#include "game/Actor.h"
#include "game/ActorScriptAPI.h"
#include "game/Collision.h"
#include "game/DebugKeys.h"
#include "game/GameFixedAnswers.h"
#include "game/Prop.h"
#include "game/PropScriptAPI.h"
#include "script/ScriptArguments.h"
#include "script/ScriptHost.h"
#include "script/ScriptMethodRow.h"

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

namespace
{
// Function names are copied to the stack for the call, since the callback
// may shut the manager down and free them.
using CollisionFunctionName = FixedString256;

struct CollisionScriptState
{
    // Keyed by the record's own address, which is what an object's user data holds, so a user data
    // pointer can be looked up before it is used as a record; erasing the entry destroys the
    // record.
    std::unordered_map<const CollisionScriptRef*, std::unique_ptr<CollisionScriptRef>> records;
    // A deque keeps each name where it is as more are added.
    std::deque<std::string> functionNames;
};
CollisionScriptState g_collisionScript;

const char kNotAnInstance[] = "the object is not a class instance";

CollisionScriptRef* RecordOf(const CollisionObject* object)
{
    // User data that is no record of this file, null or set elsewhere, is simply not found and
    // yields null rather than being cast.
    const auto found =
        g_collisionScript.records.find(static_cast<const CollisionScriptRef*>(object->userData));
    return found == g_collisionScript.records.end() ? nullptr : found->second.get();
}

void ReleaseRecord(CollisionObject* object)
{
    CollisionScriptRef* record = RecordOf(object);
    // Objects without a record have nothing to release; otherwise the reference goes only with the
    // last attached object, e.g. three actor spheres sharing one record release it on the third
    // call.
    if (!record || --record->objects > 0)
        return;
    // The instance is released before the erase, because the erase destroys the record whose
    // fields are read here.
    sq_release(record->vm, &record->instance);
    g_collisionScript.records.erase(record);
}

CollisionScriptRef* MakeRecord(HSQUIRRELVM vm, SQInteger index, const void* native)
{
    auto record = std::make_unique<CollisionScriptRef>();
    record->vm = vm;
    sq_resetobject(&record->instance);
    // The stack value is copied into the record and given its own reference, so the instance
    // outlives the script call until ReleaseRecord drops it.
    sq_getstackobj(vm, index, &record->instance);
    sq_addref(vm, &record->instance);
    record->native = native;
    // The raw pointer is taken before the move empties the unique_ptr; it also serves as the map
    // key.
    CollisionScriptRef* made = record.get();
    g_collisionScript.records.emplace(made, std::move(record));
    return made;
}

void Attach(CollisionObject* object, CollisionScriptRef* record)
{
    CollisionSetUserData(object, record);
    // Each attachment adds one to the count that ReleaseRecord counts down.
    ++record->objects;
}

// The entity behind an instance: an actor or a prop that was constructed.
Entity* EntityAt(HSQUIRRELVM vm, SQInteger index)
{
    // An actor is tried first; only otherwise is the value read as a prop, which may give null.
    if (Actor* actor = ScriptGetActor(vm, index))
        return actor;
    return ScriptGetProp(vm, index);
}

SQInteger NotAnEntity(HSQUIRRELVM vm)
{
    return sq_throwerror(vm, "Collision: the instance is not an actor or a prop");
}

// A count given as a number; a float is truncated, and one beyond the
// integers becomes 0, which the manager refuses.
int ArgCapacity(HSQUIRRELVM vm, SQInteger index)
{
    if (sq_gettype(vm, index) == OT_INTEGER)
    {
        int capacity = 0;
        ScriptArgInt(vm, index, capacity);
        return capacity;
    }
    float capacity = 0.0f;
    ScriptArgFloat(vm, index, capacity);
    // Both bounds are strict and NaN fails both, so NaN and values outside int's range give 0;
    // e.g. 12.9 becomes 12 and -3.5 becomes -3.
    return capacity > -2147483648.0f && capacity < 2147483648.0f ? int(capacity) : 0;
}

bool ArgFloats(HSQUIRRELVM vm, SQInteger first, float* values, int count)
{
    // Values are read at consecutive stack indices from first; the first failure stops the loop
    // and leaves later entries unread.
    for (int i = 0; i < count; ++i)
        if (!ScriptArgFloat(vm, first + i, values[i]))
            return false;
    return true;
}

const void* NativeAt(HSQUIRRELVM vm, SQInteger index)
{
    SQUserPointer native = nullptr;
    // If the read fails, the pointer keeps its null start.
    sq_getinstanceup(vm, index, &native, nullptr);
    return native;
}

bool ActorHasSpheres(HSQUIRRELVM vm, SQInteger index)
{
    if (sq_gettype(vm, index) != OT_INSTANCE)
        return false;
    const Actor* actor = ScriptGetActor(vm, index);
    // An actor whose model has no spheres is handled like a prop, through its single object of
    // index -1.
    return actor && Model::GetSphereCount(actor->m_actorInstance.m_model) > 0;
}

template <class Visit> void ForEachActorSphere(const void* owner, uint32_t kind, Visit visit)
{
    // Slots are walked by number up to the capacity, so visit may free the object it is handed
    // without disturbing the walk.
    for (int slot = 0; slot < CollisionCapacity(); ++slot)
    {
        CollisionObject* object = CollisionObjectAt(slot);
        // Index -1 marks an object that is no actor sphere, so plain sphere and slice objects of
        // the same owner and kind are left out.
        if (object->used && object->owner == owner && object->kind == kind && object->index != -1)
            visit(object);
    }
}

// The natives up to RegisterCallback read counts as integer or float, take any
// instance as the owner and hold a reference on it: more than a row reads.
SQInteger Collision_InitAsGrid(HSQUIRRELVM vm)
{
    float bounds[5];
    // The five floats are arguments 3 to 7; the capacity at 2 is read only after they have all
    // been read.
    if (!ArgFloats(vm, 3, bounds, 5))
        return ScriptBadArgument(vm);
    CollisionInitAsGrid(ArgCapacity(vm, 2), bounds[0], bounds[1], bounds[2], bounds[3], bounds[4]);
    return 0;
}

SQInteger Collision_InitIn3d(HSQUIRRELVM vm)
{
    CollisionInitIn3d(ArgCapacity(vm, 2));
    return 0;
}

// One sphere or slice object over the entity's world matrix; a full table
// has been reported and the registration holds nothing.
template <class Shape> SQInteger RegisterObject(HSQUIRRELVM vm, Shape setShape)
{
    // Argument 2's entity becomes both the owner given to the manager and the record's native,
    // which the callback compares to skip an entity meeting itself.
    if (sq_gettype(vm, 2) != OT_INSTANCE)
        return sq_throwerror(vm, kNotAnInstance);
    Entity* entity = EntityAt(vm, 2);
    if (!entity)
        return NotAnEntity(vm);
    const char* kind = nullptr;
    if (!ScriptArgString(vm, 3, kind))
        return ScriptBadArgument(vm);
    CollisionObject* object =
        CollisionCreateObject(entity, HashString(kind), entity->GetMatrix(), -1, nullptr);
    if (!object)
        return 0;
    // The record keeps a reference to the instance at 2 until the object's release drops it.
    Attach(object, MakeRecord(vm, 2, entity));
    setShape(object);
    return 0;
}

SQInteger Collision_RegisterSphereObject(HSQUIRRELVM vm)
{
    float extent = 0.0f;
    if (!ScriptArgFloat(vm, 4, extent))
        return ScriptBadArgument(vm);
    return RegisterObject(vm, [extent](CollisionObject* object) { CollisionSetSphere(object, extent); });
}

SQInteger Collision_RegisterSliceObject(HSQUIRRELVM vm)
{
    float slice[3];
    if (!ArgFloats(vm, 4, slice, 3))
        return ScriptBadArgument(vm);
    // Capturing the array by reference is enough, because RegisterObject calls the lambda before
    // this function returns.
    return RegisterObject(vm, [&slice](CollisionObject* object)
                          { CollisionSetSlice(object, slice[0], slice[1], slice[2]); });
}

// Sphere records hold the radius, then the offset in the actor's frame.
SQInteger Collision_RegisterActorSphereObjects(HSQUIRRELVM vm)
{
    Actor* actor = ScriptGetActor(vm, 2);
    if (!actor)
        return NotAnEntity(vm);
    const char* kind = nullptr;
    // The typemask ".xs" already requires a string at 3, so the read's result is not checked.
    ScriptArgString(vm, 3, kind);
    const Model* model = actor->m_actorInstance.m_model;
    const int count = Model::GetSphereCount(model);
    if (count <= 0)
        return 0;
    const uint32_t hash = HashString(kind);
    for (int i = 0; i < count; ++i)
    {
        // Each sphere becomes its own object, with the model's sphere number as its index and the
        // actor's scale passed along; e.g. a model with 4 spheres gives objects 0 to 3.
        if (CollisionCreateObject(actor, hash, actor->GetMatrix(), i, &actor->m_actorInstance.m_scale))
            continue;
        // The table filled part way: none of this registration stays.
        ForEachActorSphere(actor, hash,
                           [i](CollisionObject* object)
                           {
                               // This call's objects are those below i that still have no user
                               // data; an earlier registration of the same kind already has a
                               // record, so it survives.
                               if (object->index < i && !object->userData)
                                   CollisionFreeObject(object);
                           });
        return 0;
    }
    // One record, holding one instance reference, serves every sphere of this registration.
    CollisionScriptRef* record = MakeRecord(vm, 2, actor);
    const Vec4* spheres = model->GetSpheres();
    ForEachActorSphere(actor, hash,
                       [record, spheres](CollisionObject* object)
                       {
                           // Attached objects belong to an earlier registration; only the ones
                           // just made get a shape and this record.
                           if (object->userData)
                               return;
                           const Vec4& sphere = spheres[object->index];
                           CollisionSetActorSphere(object, sphere.x, sphere.y, sphere.z, sphere.w);
                           Attach(object, record);
                       });
    return 0;
}

// Every actor sphere of that actor and kind, however many its model has now.
SQInteger Collision_DeregisterActorSphereObjects(HSQUIRRELVM vm)
{
    const char* kind = nullptr;
    ScriptArgString(vm, 3, kind);
    // No actor check is made: the instance's raw pointer is matched against owners directly.
    ForEachActorSphere(NativeAt(vm, 2), HashString(kind), CollisionFreeObject);
    return 0;
}

SQInteger Collision_DeregisterObject(HSQUIRRELVM vm)
{
    if (sq_gettype(vm, 2) != OT_INSTANCE)
        return sq_throwerror(vm, kNotAnInstance);
    const char* kind = nullptr;
    if (!ScriptArgString(vm, 3, kind))
        return ScriptBadArgument(vm);
    // Only the plain object with index -1 is looked up, so actor spheres of the same kind are
    // untouched.
    CollisionFreeObject(CollisionFindObject(NativeAt(vm, 2), HashString(kind), -1));
    return 0;
}

SQInteger SetEnabled(HSQUIRRELVM vm, bool enabled)
{
    if (sq_gettype(vm, 2) != OT_INSTANCE)
        return sq_throwerror(vm, kNotAnInstance);
    const char* kind = nullptr;
    if (!ScriptArgString(vm, 3, kind))
        return ScriptBadArgument(vm);
    const void* native = NativeAt(vm, 2);
    const uint32_t hash = HashString(kind);
    // Both manager functions share one signature, so one pointer serves either path.
    const auto set = enabled ? CollisionEnable : CollisionDisable;
    // An actor with spheres switches all its sphere objects of the kind; anything else switches at
    // most its one plain object.
    if (ActorHasSpheres(vm, 2))
        ForEachActorSphere(native, hash, set);
    else if (CollisionObject* object = CollisionFindObject(native, hash, -1))
        set(object);
    return 0;
}

SQInteger Collision_Enable(HSQUIRRELVM vm)
{
    return SetEnabled(vm, true);
}

SQInteger Collision_Disable(HSQUIRRELVM vm)
{
    return SetEnabled(vm, false);
}

void RegisterCallback(const char* kindA, const char* kindB, const char* function, bool flag, float range)
{
    // The name must fit the stack copy the callback makes; a longer one is refused, and only its
    // first 40 characters are logged.
    if (strlen(function) > size_t(CollisionFunctionName::kCapacity))
    {
        LogError("Pendrel Collision: the callback name %.40s... is longer than %d characters.\n", function,
                 CollisionFunctionName::kCapacity);
        return;
    }
    std::deque<std::string>& names = g_collisionScript.functionNames;
    // The name is stored before the manager is asked, since the callback's user pointer must point
    // at the kept copy.
    names.emplace_back(function);
    // A refused callback gives its name back at once, so only names of added callbacks stay; the
    // flag goes in as 1 or 0.
    if (!CollisionAddCallback(HashString(kindA), HashString(kindB), CollisionScriptCallback,
                              const_cast<char*>(names.back().c_str()), range, flag ? 1 : 0))
        names.pop_back();
}

// Dump and RenderDebug are bound from kGameFixedAnswers instead of natives of this file.
constexpr ScriptMethodRow kQuiet[] = {
    ScriptFixedAnswerRow(kGameFixedAnswers, "Collision", "Dump"),
    ScriptFixedAnswerRow(kGameFixedAnswers, "Collision", "RenderDebug"),
};
} // namespace

void CollisionScriptCallback(CollisionObject* a, CollisionObject* b, float dt, void* functionName)
{
    const CollisionScriptRef* first = RecordOf(a);
    const CollisionScriptRef* second = RecordOf(b);
    // Only objects registered through this file have records; when an entity's own objects meet,
    // such as two spheres of one actor, nothing is called.
    if (!first || !second || first->native == second->native)
        return;
    const CollisionFunctionName name(static_cast<const char*>(functionName));
    HSQUIRRELVM vm = first->vm;
    sq_pushobject(vm, first->instance);
    sq_pushobject(vm, second->instance);
    sq_pushfloat(vm, dt);
    int count = 3;
    // Indices are pushed only when both objects are actor spheres: an actor sphere meeting a plain
    // prop object gives 3 arguments, two actor spheres give 5.
    if (a->index != -1 && b->index != -1)
    {
        sq_pushinteger(vm, a->index);
        sq_pushinteger(vm, b->index);
        count = 5;
    }
    ScriptCall(vm, "game", name, count, false, GetStepLogRequest());
}

void CollisionScriptShutdown()
{
    // The tables go first, and the names are cleared after, since added callbacks hold pointers
    // into them.
    CollisionShutdownTables();
    g_collisionScript.functionNames.clear();
}

void RegisterCollisionScriptAPI(HSQUIRRELVM vm)
{
    // The release hook is installed before any native that attaches records is bound.
    CollisionSetReleaseFunction(ReleaseRecord);
    ScriptClassHandle handle;
    ScriptBindClass(handle, vm, "Collision", 0, nullptr, nullptr);
    // In each typemask the first character is the class itself; n takes an integer or float, s a
    // string, x an instance, and . anything.
    static const ScriptMethodRow kCollisionStaticMethods[] = {
        {"InitAsGrid", Collision_InitAsGrid, ".nnnnnn"},
        {"InitIn3d", Collision_InitIn3d, ".n"},
        ScriptTypedFunction<CollisionScriptShutdown>("Shutdown"),
        {"RegisterSphereObject", Collision_RegisterSphereObject, "..sn"},
        {"RegisterSliceObject", Collision_RegisterSliceObject, "..snnn"},
        {"RegisterActorSphereObjects", Collision_RegisterActorSphereObjects, ".xs"},
        {"DeregisterActorSphereObjects", Collision_DeregisterActorSphereObjects, ".xs"},
        {"DeregisterObject", Collision_DeregisterObject, "..s"},
        {"Enable", Collision_Enable, "..s"},
        {"Disable", Collision_Disable, "..s"},
        ScriptTypedFunction<RegisterCallback>("RegisterCallback"),
    };
    ScriptAddStaticMethods(handle, kCollisionStaticMethods);
    ScriptAddStaticMethods(handle, kQuiet);
}

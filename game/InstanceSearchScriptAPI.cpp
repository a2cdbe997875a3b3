/*
 * Adds static methods to a script class INSTANCE that search an array of instances the script
 * passes, rather than the instance table. Distances are measured either in the ground plane or in
 * full space. ForEachPlacedElement keeps each element on the stack top while its visitor runs, so
 * a visitor that keeps a match takes it from there. Each search answers null, or an empty table,
 * when nothing qualifies.
 */
#include "game/InstanceSearchScriptAPI.h"

#include "core/LogError.h"
#include "game/InstanceTable.h"
#include "script/ScriptArguments.h"
#include "script/ScriptMethodRow.h"

namespace
{
enum class Distance
{
    GroundPlane,
    Space,
};

float SquaredDistance(const Vec3& a, const Vec3& b, Distance distance)
{
    const float dx = a.x - b.x;
    // GroundPlane drops the height difference.
    const float dy = distance == Distance::Space ? a.y - b.y : 0.0f;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The array being searched holds what these point at while the native runs.
HSQOBJECT NullObject()
{
    HSQOBJECT object;
    // A reset object is null, which is the answer pushed when nothing matched.
    sq_resetobject(&object);
    return object;
}

// Calls the visitor with the squared distance of each element that has a
// position, the element on the stack top; non-instances are reported and
// skipped, instances without a position skipped.
template <class Visit>
void ForEachPlacedElement(HSQUIRRELVM vm, SQInteger arrayIndex, const Vec3& centre, Distance distance,
                          Visit visit)
{
    // arrayIndex is an absolute slot, so the pushes in this loop leave it pointing at the array.
    const SQInteger count = sq_getsize(vm, arrayIndex);
    for (SQInteger i = 0; i < count; ++i)
    {
        sq_pushinteger(vm, i);
        if (SQ_FAILED(sq_rawget(vm, arrayIndex)))
            continue;
        Vec3 at;
        if (sq_gettype(vm, -1) != OT_INSTANCE)
            LogError("the object is not a class instance\n");
        else if (InstancePositionAt(vm, -1, at))
            visit(SquaredDistance(centre, at, distance));
        // Pops the element, which both branches leave on top.
        sq_pop(vm, 1);
    }
}

SQInteger NearestWithin(HSQUIRRELVM vm, Distance distance)
{
    Vec3* centre = nullptr;
    float range = 0.0f;
    if (!ScriptCheckInstance(vm, 2, centre) || !ScriptArgFloat(vm, 3, range))
        return SQ_ERROR;
    const Vec3 from = *centre;
    float best = range * range;
    HSQOBJECT found = NullObject();
    ForEachPlacedElement(vm, 4, from, distance,
                         [&](float d)
                         {
                             // The range is inclusive and ties go to the later element: at range
                             // 5, an element exactly 5 away gives 25, which is not above 25, so it
                             // is taken.
                             if (d > best)
                                 return;
                             best = d;
                             sq_getstackobj(vm, -1, &found);
                         });
    sq_pushobject(vm, found);
    return 1;
}

SQInteger Instance_InRangeXZ(HSQUIRRELVM vm)
{
    return NearestWithin(vm, Distance::GroundPlane);
}

SQInteger Instance_InRange(HSQUIRRELVM vm)
{
    return NearestWithin(vm, Distance::Space);
}

SQInteger Instance_Nearest(HSQUIRRELVM vm)
{
    Vec3* centre = nullptr;
    if (!ScriptCheckInstance(vm, 2, centre))
        return SQ_ERROR;
    const Vec3 from = *centre;
    bool any = false;
    float best = 0.0f;
    HSQOBJECT found = NullObject();
    ForEachPlacedElement(vm, 3, from, Distance::Space,
                         [&](float d)
                         {
                             // There is no range here: the first placed element is taken, and ties
                             // keep the earlier one.
                             if (any && d >= best)
                                 return;
                             any = true;
                             best = d;
                             sq_getstackobj(vm, -1, &found);
                         });
    sq_pushobject(vm, found);
    return 1;
}

SQInteger Instance_GetAllInRange(HSQUIRRELVM vm)
{
    Vec3* centre = nullptr;
    float range = 0.0f;
    if (!ScriptCheckInstance(vm, 2, centre) || !ScriptArgFloat(vm, 3, range))
        return SQ_ERROR;
    const Vec3 from = *centre;
    const float limit = range * range;
    sq_newtable(vm);
    const SQInteger table = sq_gettop(vm);
    SQInteger key = 0;
    ForEachPlacedElement(vm, 4, from, Distance::Space,
                         [&](float d)
                         {
                             // Unlike InRange, this bound is exclusive: with range 5, an element
                             // exactly 5 away is left out.
                             if (d >= limit)
                                 return;
                             sq_pushinteger(vm, key++);
                             sq_push(vm, -2);
                             // Keys count matches from 0. The element, at -2 under the key, is
                             // copied to the top; newslot then pops the key and the copy, leaving
                             // the original for the loop to pop.
                             sq_newslot(vm, table, SQFalse);
                         });
    return 1;
}
} // namespace

void RegisterInstanceSearchScriptAPI(HSQUIRRELVM vm)
{
    ScriptClassHandle handle;
    // Bound with no size, members or constructor; only static methods are added to it.
    ScriptBindClass(handle, vm, "INSTANCE", 0, nullptr, nullptr);
    // Masks are in Squirrel's letters: . for the class, x for the centre instance, n for the
    // range, a for the array.
    static const ScriptMethodRow kInstanceStaticMethods[] = {
        {"InRangeXZ", Instance_InRangeXZ, ".xna"},
        {"InRange", Instance_InRange, ".xna"},
        {"Nearest", Instance_Nearest, ".xa"},
        {"GetAllInRange", Instance_GetAllInRange, ".xna"},
    };
    ScriptAddStaticMethods(handle, kInstanceStaticMethods);
}

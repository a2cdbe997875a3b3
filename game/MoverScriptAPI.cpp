/*
 * Binds MoverOneD, Mover3D and Rotator as script classes, each made with its default constructor
 * and given a method table that forwards to its native methods. MoverOneD and Mover3D share one
 * table template and differ only in the type mask for SetValue and SetDestination: "xn" for
 * MoverOneD and "xx" for Mover3D.
 */
#include "game/MoverScriptAPI.h"

#include "core/Mover3D.h"
#include "core/MoverOneD.h"
#include "core/Rotator.h"
#include "script/ScriptArguments.h"
#include "script/ScriptMethodRow.h"

PENDREL_SCRIPT_CLASS(MoverOneD, "MoverOneD");
PENDREL_SCRIPT_CLASS(Mover3D, "Mover3D");
PENDREL_SCRIPT_CLASS(Rotator, "Rotator");

namespace
{
template <class T, size_t N> void RegisterClass(HSQUIRRELVM vm, const ScriptMethodRow (&methods)[N])
{
    ScriptClassHandle handle;
    // N is taken from the table's length; the classes are bound with no member list.
    ScriptBindClass(handle, vm, ScriptClassOf<T>::name, sizeof(T), nullptr, ScriptConstructDefault<T>);
    ScriptAddMethods(handle, methods);
}

template <class M> void RegisterMover(HSQUIRRELVM vm, const char* numberMask)
{
    // Static, so each mover type builds its table once and the rows outlive registration.
    static const ScriptMethodRow kMethods[] = {
        PENDREL_METHOD_ROW(M, Update),
        PENDREL_METHOD_ROW(M, GetValue),
        PENDREL_METHOD_ROW(M, GetDestination),
        {"SetValue", ScriptMethod<&M::SetValue>, numberMask},
        {"SetDestination", ScriptMethod<&M::SetDestination>, numberMask},
        PENDREL_METHOD_ROW(M, SetMaxAccel),
        PENDREL_METHOD_ROW(M, SetMaxSpeed),
        PENDREL_METHOD_ROW(M, SetMaxDeccel),
    };
    RegisterClass<M>(vm, kMethods);
}

void RegisterRotator(HSQUIRRELVM vm)
{
    using R = Rotator;
    static const ScriptMethodRow kMethods[] = {
        PENDREL_METHOD_ROW(R, Update),          PENDREL_METHOD_ROW(R, GetRotation),
        PENDREL_METHOD_ROW(R, SetTargetRot),    PENDREL_METHOD_ROW(R, SetTargetRotOff),
        PENDREL_METHOD_ROW(R, SetAcceleration), PENDREL_METHOD_ROW(R, SetRotSpeedMax),
        PENDREL_METHOD_ROW(R, SetTargetRotVel),
    };
    RegisterClass<R>(vm, kMethods);
}
} // namespace

void RegisterMoverScriptAPI(HSQUIRRELVM vm)
{
    RegisterMover<MoverOneD>(vm, "xn");
    RegisterMover<Mover3D>(vm, "xx");
    RegisterRotator(vm);
}

/*
 * Binds three native classes to Squirrel scripts: FX effect handles, InterpDef keyed curves and
 * Interp cursors over them. Small adapters in the anonymous namespace turn script-facing arguments
 * into native calls: they hash effect names, turn a matrix plus a local offset into a world
 * placement, and supply fixed parameter ids and loop counts. RegisterFXScriptAPI binds each class
 * through one shared ScriptClassHandle, adding that class's methods right after each bind. It then
 * gives Interp a "_heldDef" slot, which SetDef fills so that the curve's script instance stays
 * alive as long as the cursor.
 */
#include "fx/FXScriptAPI.h"

#include "core/Hash.h"
#include "core/Interp.h"
#include "core/InterpDef.h"
#include "core/Mat4.h"
#include "fx/FX.h"
#include "fx/FXelementBase.h"
#include "script/ScriptArguments.h"
#include "script/ScriptMethodRow.h"

#include <climits>

PENDREL_SCRIPT_CLASS(FX, "FX");
PENDREL_SCRIPT_CLASS(Interp, "Interp");

namespace
{
// The member through which an Interp instance keeps its curve's instance
// alive: the cursor reads the curve through a plain pointer.
const char* const kHeldDefMember = "_heldDef";

// ---- FX

void CreateFX(FX& handle, const char* name)
{
    // The name is hashed here, so FX::CreateFX only ever receives the hash, never the string.
    FX::CreateFX(HashString(name), handle);
}

Vec3 Axis(const Mat4& m, int column)
{
    // Each axis is read from four consecutive floats, skipping the fourth, so column 2 reads
    // elements 8, 9 and 10.
    return Vec3(m[column * 4], m[column * 4 + 1], m[column * 4 + 2]);
}

Vec3 OffsetInAxes(const Mat4& m, const Vec3& offset)
{
    // The offset runs along the matrix's own axes, not the world axes. With translation (1,0,0), X
    // axis (0,0,-1) and offset (2,0,0), the result is (1,0,-2). The axes are not normalised, so a
    // scaled matrix scales the offset too.
    return Mat4GetTranslation(m) + Axis(m, 0) * offset.x + Axis(m, 1) * offset.y + Axis(m, 2) * offset.z;
}

void SetPosWithOffset(FX& handle, const Mat4& m, const Vec3& offset)
{
    handle.SetPos(OffsetInAxes(m, offset));
}

void SetMatWithOffsets(FX& handle, const Mat4& m, const Vec3& offset, float y)
{
    // Only the horizontal part of forward is kept and its height is replaced by y. Forward
    // (0.6,0.9,0.8) with y 0 aims along (0.6,0,0.8), rebuilt around world up.
    const Vec3 forward = Axis(m, 2);
    Mat4 aimed = Mat4Identity();
    Mat4FromForwardUp(aimed, Vec3Normalized(Vec3(forward.x, y, forward.z)), Vec3(0, 1, 0));
    // The position comes from the original matrix's axes, not from the re-aimed ones.
    Mat4SetTranslation(aimed, OffsetInAxes(m, offset));
    handle.SetMat(aimed);
}

// The colour must really be a Vec3: another class's smaller area would be over-read.
void SetRGBMultiplyNthPrimitive(FX& handle, const Vec3& colour, int n)
{
    handle.SetRGBMultiplyNthPrimitive(colour, kFXParamColourMultiply, n);
}

void SetParticleRateAddNthPrimitive(FX& handle, float value, int n)
{
    handle.SetParticleRateAddNthPrimitive(value, kFXParamRateAdd, n);
}

// ---- InterpDef

// Scripts pass the begin and end keys only: the stretch repeats without end.
void SetLoop(InterpDef& def, int begin, int end)
{
    def.SetLoop(begin, end, INT_MAX);
}

// ---- Interp

SQInteger SetDef(HSQUIRRELVM vm, Interp& cursor, InterpDef& def)
{
    // Stack slot 1 is the Interp instance and slot 2 the InterpDef argument. The curve's script
    // object is stored before the native pointer changes, so a failed store leaves the cursor on
    // its old curve.
    sq_pushstring(vm, kHeldDefMember, -1);
    sq_push(vm, 2);
    if (SQ_FAILED(sq_set(vm, 1)))
        return sq_throwerror(vm, "the curve cannot be held");
    cursor.SetDef(&def);
    return 0;
}

void AddHeldDefMember(HSQUIRRELVM vm, const char* className)
{
    // The class is found by name in the root table, and a null _heldDef slot is added to it.
    // sq_set on an instance cannot create a slot, so SetDef depends on this one existing.
    sq_pushroottable(vm);
    sq_pushstring(vm, className, -1);
    if (SQ_SUCCEEDED(sq_get(vm, -2)))
    {
        sq_pushstring(vm, kHeldDefMember, -1);
        sq_pushnull(vm);
        sq_newslot(vm, -3, SQFalse);
        // Pops the class. The line after pops the root table, which is pushed even when the lookup
        // fails.
        sq_pop(vm, 1);
    }
    sq_pop(vm, 1);
}

// Every class here binds with only the terminator row, so none exposes data members to scripts.
const ScriptVarDesc kNoMembers[] = {ScriptVarEnd()};
} // namespace

void RegisterFXScriptAPI(HSQUIRRELVM vm)
{
    static const ScriptMethodRow kFXMethods[] = {
        ScriptTypedMethod<CreateFX>("CreateFX"),
        PENDREL_METHOD_ROW(FX, SetPos),
        ScriptTypedMethod<SetPosWithOffset>("SetPosWithOffset"),
        PENDREL_METHOD_ROW(FX, SetMat),
        // 'f': these refuse an integer where the float goes, as scripts were given them.
        {"SetMatWithOffsets", ScriptMethod<SetMatWithOffsets>, "xxxf"},
        {"KillByFadeOut", ScriptMethod<&FX::KillByFadeOut>, "xf"},
        PENDREL_METHOD_ROW(FX, StillAlive),
        ScriptTypedMethod<SetRGBMultiplyNthPrimitive>("SetRGBMultiplyNthPrimitive"),
        ScriptTypedMethod<SetParticleRateAddNthPrimitive>("SetParticleRateAddNthPrimitive"),
    };
    static const ScriptMethodRow kInterpDefMethods[] = {
        {"AddKey", ScriptCommand<&InterpDef::AddKey>, "xff"},
        ScriptTypedMethod<SetLoop>("SetLoop"),
    };
    static const ScriptMethodRow kInterpMethods[] = {
        {"SetDef", ScriptMethod<SetDef>, "xx"},
        PENDREL_METHOD_ROW(Interp, GetVatT),
    };
    // The one handle is reused: each ScriptAddMethods call attaches to the class bound just before
    // it, so binds and method additions must stay paired in this order.
    ScriptClassHandle handle;
    ScriptBindClass(handle, vm, "FX", sizeof(FX), kNoMembers, ScriptConstructDefault<FX>);
    static const ScriptMethodRow kFXStaticMethods[] = {
        {"KillAllEffectsInstant", ScriptFunction<FX::KillAllEffectsInstant>, nullptr},
    };
    ScriptAddStaticMethods(handle, kFXStaticMethods);
    ScriptAddMethods(handle, kFXMethods);
    ScriptBindClass(handle, vm, "InterpDef", sizeof(InterpDef), kNoMembers,
                    ScriptConstructDefault<InterpDef>);
    ScriptAddMethods(handle, kInterpDefMethods);
    ScriptBindClass(handle, vm, "Interp", sizeof(Interp), kNoMembers, ScriptConstructDefault<Interp>);
    ScriptAddMethods(handle, kInterpMethods);
    // Must run after Interp is bound, since the class is looked up by name in the root table.
    AddHeldDefMember(vm, "Interp");
}

/*
 * Exposes the camera controllers, the Resolution record and the display-mode functions to Squirrel
 * scripts. CameraController's field rows are measured by byte offset on one static sample. Small
 * free functions adapt script arguments, turning degrees into radians and unpacking Vec3 and Vec2
 * values, before they call the controller. RegisterCameraScriptAPI binds each class into one
 * reused handle, adds that class's methods straight after its bind, and then adds the global
 * functions.
 */
#include "cross/CameraScriptAPI.h"

#include "core/Vec2.h"
#include "core/Vec3.h"
#include "cross/CameraController.h"
#include "cross/CameraController2Point.h"
#include "opengl/GLCaps.h"
#include "platform/DisplayModeManager.h"
#include "script/MathScriptAPI.h"
#include "script/ScriptArguments.h"
#include "script/ScriptMethodRow.h"

#include <cstddef>

PENDREL_SCRIPT_CLASS(Resolution, "Resolution");

namespace
{
// ---- CameraController

// The controller is not a plain record, so its members' places are measured
// on one made for the purpose.
const CameraController& Sample()
{
    static const CameraController sample;
    return sample;
}

size_t OffsetIn(const void* member)
{
    // For a reference that the accessor hands back into the sample, the difference is the member's
    // byte offset from the object's start.
    return static_cast<size_t>(static_cast<const char*>(member) - reinterpret_cast<const char*>(&Sample()));
}

const ScriptVarDesc* CameraControllerMembers()
{
    const CameraController& sample = Sample();
    // Built on the first call and kept after it; ScriptVarEnd marks the end of the rows for the
    // binder.
    static const ScriptVarDesc rows[] = {
        ScriptVarNested("right", kScriptVarEmbedded, "Vec3", OffsetIn(&sample.GetRight())),
        ScriptVarNested("up", kScriptVarEmbedded, "Vec3", OffsetIn(&sample.GetUp())),
        ScriptVarNested("forward", kScriptVarEmbedded, "Vec3", OffsetIn(&sample.GetForward())),
        ScriptVarNested("m__Position", kScriptVarEmbedded, "Vec3", OffsetIn(&sample.GetPosition())),
        PENDREL_MEMBER_ROW_OF(sample, m__MultipleObjectZoom, OffsetIn),
        PENDREL_MEMBER_ROW_OF(sample, m__MultipleObjectZoomMin, OffsetIn),
        ScriptVarEnd(),
    };
    return rows;
}

// Each Yaw, Pitch or Roll instance of Degrees is its own free function with the member pointer
// fixed at compile time, so ScriptTypedMethod can bind it like any other function.
typedef void (CameraController::*CameraStep)(float);

// One number in degrees, turned into radians.
template <CameraStep Step> void Degrees(CameraController& camera, float value)
{
    (camera.*Step)(value * kDegreesToRadians);
}

void RotateCamera(CameraController& camera, const Vec3& degrees)
{
    // Scales all three axes at once: 90 degrees becomes about 1.571 radians.
    const Vec3 radians = degrees * kDegreesToRadians;
    camera.RotateCamera(radians.x, radians.y, radians.z);
}

void MoveCamera(CameraController& camera, const Vec3& v)
{
    camera.MoveCamera(v.x, v.y, v.z);
}

void SetFollow(CameraController& camera, const Vec3& target, const Vec3& offset, float blend, float degrees)
{
    camera.SetFollow(target, offset, blend, degrees * kDegreesToRadians);
}

// The second value is optional: 1.0 when left out.
void SetSkew(CameraController& camera, float a, ScriptOptional<float, 1> b)
{
    camera.SetSkew(a, b);
}

// The out instance takes the view position in its first two floats.
bool WorldToView(CameraController& camera, const Vec3& point, Vec2& out, float aspect)
{
    return camera.WorldToView(point, out.x, out.y, aspect);
}

// Both camera classes: the field of view of the camera the controller drives.
void RegisterCameraController(HSQUIRRELVM vm)
{
    using C = CameraController;
    // Static, so the rows outlive the call. Script names match the member names except
    // CalculateTransforms, which runs Update. SetFOV is bound through the base class with C as the
    // instance type. SetSkew's row is written by hand with its own type mask and parameter count,
    // so its last number may be left out.
    static const ScriptMethodRow kMethods[] = {
        PENDREL_METHOD_ROW(C, Pan),
        PENDREL_METHOD_ROW(C, Crane),
        PENDREL_METHOD_ROW(C, Dolly),
        ScriptTypedMethod<Degrees<&C::Yaw>>("Yaw"),
        ScriptTypedMethod<Degrees<&C::Pitch>>("Pitch"),
        ScriptTypedMethod<Degrees<&C::Roll>>("Roll"),
        ScriptTypedMethod<RotateCamera>("RotateCamera"),
        ScriptTypedMethod<MoveCamera>("MoveCamera"),
        ScriptTypedMethod<&C::Update>("CalculateTransforms"),
        PENDREL_METHOD_ROW(C, SetPosition),
        PENDREL_METHOD_ROW(C, SetRotation),
        ScriptTypedMethod<&CameraControllerBase::SetFOV, C>("SetFOV"),
        ScriptTypedMethod<SetFollow>("SetFollow"),
        {"SetSkew", ScriptMethod<SetSkew>, "xnn", -2},
        ScriptTypedMethod<WorldToView>("WorldToView"),
        PENDREL_METHOD_ROW(C, ResetToDefault),
    };
    ScriptClassHandle handle;
    ScriptBindClass(handle, vm, "CameraController", sizeof(C), CameraControllerMembers(),
                    ScriptConstructDefault<C>);
    ScriptAddMethods(handle, kMethods);
}

// ---- Resolution and display modes

const ScriptVarDesc kResolutionMembers[] = {
    PENDREL_MEMBER_ROW(Resolution, m_Width),
    PENDREL_MEMBER_ROW(Resolution, m_Height),
    ScriptVarEnd(),
};

bool IsPointLightingSupported()
{
    // Point lighting is read from the hardware field of the deferred capability row; any nonzero
    // value counts as support.
    return GLCapsRow(kGLCapDeferred).hardware != 0;
}

// Debug spheres are not drawn: the arguments are checked by the mask only.
SQInteger DrawDebugSphere(HSQUIRRELVM)
{
    // Returning 0 hands no value back to the script.
    return 0;
}

template <auto Function> SQInteger DisplayModes(HSQUIRRELVM vm)
{
    // Each instantiation pairs one DisplayModeManager member with GetDisplayModeManager, so the
    // table below can list them as plain Squirrel functions.
    return ScriptServiceCall<GetDisplayModeManager, Function>(vm);
}

// A leading '.' in a mask accepts any first argument, which is the root table in a plain global
// call; 'i' marks integer arguments.
const ScriptMethodRow kDisplayGlobals[] = {
    {"IsPointLightingSupported", ScriptFunction<IsPointLightingSupported>, nullptr},
    {"DrawDebugSphere", DrawDebugSphere, ".xn"},
    {"DisplayModeManager_GetNumberOfUniqueResolutions",
     DisplayModes<&DisplayModeManager::GetNumberOfUniqueResolutions>, "."},
    {"DisplayModeManager_GetUniqueResolution", DisplayModes<&DisplayModeManager::GetUniqueResolution>, ".i"},
    {"DisplayModeManager_GetIndexOfResolution", DisplayModes<&DisplayModeManager::GetIndexOfResolution>,
     ".ii"},
    {"DisplayModeManager_AddUniqueResolution", DisplayModes<&DisplayModeManager::AddUniqueResolution>, ".ii"},
    {"DisplayModeManager_SetMinimumUniqueResolution",
     DisplayModes<&DisplayModeManager::SetMinimumUniqueResolution>, ".ii"},
};
} // namespace

void RegisterCameraScriptAPI(HSQUIRRELVM vm)
{
    RegisterCameraController(vm);
    // One handle serves both later classes. Each ScriptAddMethods call follows the bind it belongs
    // to, so moving one would attach methods to the wrong class.
    ScriptClassHandle handle;
    ScriptBindClass(handle, vm, "CameraController2Point", sizeof(CameraController2Point), nullptr,
                    ScriptConstructDefault<CameraController2Point>);
    static const ScriptMethodRow kCameraController2PointMethods[] = {
        PENDREL_METHOD_ROW(CameraController2Point, SetPoints),
        ScriptTypedMethod<&CameraControllerBase::SetFOV, CameraController2Point>("SetFOV"),
    };
    ScriptAddMethods(handle, kCameraController2PointMethods);
    ScriptBindClass(handle, vm, "Resolution", sizeof(Resolution), kResolutionMembers,
                    ScriptConstructDefault<Resolution>);
    static const ScriptMethodRow kResolutionMethods[] = {
        PENDREL_METHOD_ROW(Resolution, IsCompatibleWithFullScreen),
    };
    ScriptAddMethods(handle, kResolutionMethods);
    ScriptAddGlobals(vm, kDisplayGlobals);
}

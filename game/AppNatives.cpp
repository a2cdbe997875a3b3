/*
 * Binds the game's native functions into the Squirrel VM. RegisterAppNatives adds three things: a
 * table of global rows, a SetAsCurrentCamera method on each of two camera controller classes, and
 * a LightModeTypeEnum class of static integers. Most rows wrap a plain C++ function whose
 * parameter types give the argument mask; some light rows give their own masks instead. The
 * App-prefixed functions are also called from C++. Pausing and in-game changes only act when the
 * state really changes. A screen size change first rewrites the command line's display options,
 * then rebuilds the window, the input and the renderer's size.
 */
#include "game/AppNatives.h"
#include "game/AppUI.h"

#include "core/LogError.h"
#include "core/Scalar.h"
#include "core/Vec2.h"
#include "core/Vec3.h"
#include "core/pd_ofstream.h"
#include "cross/CameraBase.h"
#include "cross/CameraController.h"
#include "cross/CameraController2Point.h"
#include "cross/CameraScriptAPI.h"
#include "cross/LightManager.h"
#include "cross/Render.h"
#include "game/App.h"
#include "game/AppScriptCalls.h"
#include "game/GameFixedAnswers.h"
#include "game/StepTimes.h"
#include "game/StreamListener.h"
#include "game/TolvanFixedUpdate.h"
#include "platform/CommandLine.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/Shell.h"
#include "script/ScriptArguments.h"
#include "script/ScriptMethodRow.h"
#include "script/SmallBlockPool.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// The display options ChangeScreenSize added last, taken out again before
// the next ones go in, so repeated changes never fill the command line.
std::string g_addedDisplayOptions;

void ReplaceDisplayOptions(const char* options)
{
    // Works on a copy of the whole command line, so the earlier options can be cut out before it
    // is set back.
    std::string line = CommandLineGet();
    if (!g_addedDisplayOptions.empty())
    {
        // Searches from the end, since the last options added sit at the tail. If the line was
        // replaced since, so that the old text is no longer found, nothing is cut and the new
        // options are only appended.
        const size_t at = line.rfind(g_addedDisplayOptions);
        if (at != std::string::npos)
            line.erase(at, g_addedDisplayOptions.size());
    }
    CommandLineSet(line.c_str());
    CommandLineAppend(options);
    // Remembered verbatim, so the next call can find and erase exactly this text; for example "
    // -rsize 800 600 -windowed" gives way to " -rsize 1920 1080 -fullscreen".
    g_addedDisplayOptions = options;
}

bool IsPaused()
{
    return g_fixedUpdate.IsPaused();
}

// Stays hand-written: the pattern may be left out (every name matches).
SQInteger HotloadNative(HSQUIRRELVM vm)
{
    // Stack slot 1 holds the environment the native was called on, so a pattern given by the
    // script sits at slot 2. With no argument, or a non-string one, the pattern stays null.
    const char* pattern = nullptr;
    if (sq_gettop(vm) < 2 || !ScriptArgString(vm, 2, pattern))
        pattern = nullptr;
    Hotload(pattern);
    return 0;
}

void ChangeScreenSize(float width, float height, bool fullScreen)
{
    // The script passes numbers as floats; they become ints here, and AppChangeScreenSize then
    // refuses any size that is not positive.
    AppChangeScreenSize(SaturatingIntFromFloat(width), SaturatingIntFromFloat(height), fullScreen);
}

void SetLightMode(int mode)
{
    if (mode < LIGHT_MODE_TYPE_DAY || mode >= kLightModeCount)
        LogError("Error: Invalid light mode type \n");
    RenderSetLightMode(mode);
}

int CreatePointLight()
{
    // The new light's id is narrowed to int, as the script receives it as an integer.
    return static_cast<int>(LightManagerInstance().AddPointLight(PointLight()));
}

int CreateDirectionalLight()
{
    return static_cast<int>(LightManagerInstance().AddDirectionalLight(DirectionalLight()));
}

// Position, colour, second colour, radius and intensity, in argument order.
void SetPointLight(uint32_t id, const Vec3& position, const Vec3& colour, const Vec3& second, float radius,
                   float intensity)
{
    // The colours and scalars are packed in this fixed order: first colour, second colour, radius,
    // intensity.
    const float values[8] = {colour.x, colour.y, colour.z, second.x, second.y, second.z, radius, intensity};
    LightManagerInstance().SetPointLight(id, position, values);
}

void SetDirectionalLight(uint32_t id, const Vec3& direction, const Vec3& diffuse, const Vec3& specular,
                         float power)
{
    // Directional lights set from script always get a zero ambient colour.
    LightManagerInstance().SetDirectionalLight(id, direction, diffuse, specular, Vec3(0.0f, 0.0f, 0.0f),
                                               power);
}

// Direction, diffuse, specular, ambient, power and the point colour.
template <void (*Store)(const float[16])>
void SetGlobalLight(const Vec3& direction, const Vec3& diffuse, const Vec3& specular, const Vec3& ambient,
                    float power, const Vec3& point)
{
    // The four vectors are copied in order into values 0 to 11, three floats each, so direction is
    // 0 to 2 and ambient is 9 to 11.
    const Vec3* colours[4] = {&direction, &diffuse, &specular, &ambient};
    float values[16];
    for (int i = 0; i < 4; ++i)
    {
        values[i * 3] = colours[i]->x;
        values[i * 3 + 1] = colours[i]->y;
        values[i * 3 + 2] = colours[i]->z;
    }
    // Power sits at 12 and the point colour at 13 to 15, filling all sixteen floats that Store
    // reads.
    values[12] = power;
    values[13] = point.x;
    values[14] = point.y;
    values[15] = point.z;
    // Store is fixed per row in kGlobals, so one template serves the default, snow and night
    // global lights.
    Store(values);
}

// Both controller classes derive from the same base; the main camera
// follows the controller given last, so the engine's own stops driving it.
template <class Controller> void SetAsCurrentCamera(Controller& controller)
{
    // The global controller lets go of the camera first, so that two controllers never hold it at
    // once.
    GetGlobalCameraController().SetCamera(nullptr);
    static_cast<CameraControllerBase&>(controller).SetCamera(&GetGlobalCamera());
}

// A class of static integers, read as LightModeTypeEnum.LIGHT_MODE_TYPE_NIGHT.
void RegisterLightModeTypeEnum(HSQUIRRELVM vm)
{
    // The names are the exact strings the scripts use; the values come from the C++ enumerators,
    // so the two cannot drift apart.
    const struct
    {
        const char* name;
        int value;
    } values[] = {
        {"LIGHT_MODE_TYPE_DAY", LIGHT_MODE_TYPE_DAY},
        {"LIGHT_MODE_TYPE_DAY_SNOW", LIGHT_MODE_TYPE_DAY_SNOW},
        {"LIGHT_MODE_TYPE_NIGHT", LIGHT_MODE_TYPE_NIGHT},
    };
    // The stack then holds the root table, the class name and the new class; newslot at -3 inside
    // the loop targets the class.
    sq_pushroottable(vm);
    sq_pushstring(vm, "LightModeTypeEnum", -1);
    sq_newclass(vm, SQFalse);
    for (const auto& value : values)
    {
        sq_pushstring(vm, value.name, -1);
        sq_pushinteger(vm, value.value);
        // SQTrue makes each entry a static member, readable through the class without an instance.
        sq_newslot(vm, -3, SQTrue);
    }
    // This stores the class under its name in the root table, leaving only the root, which is
    // popped next.
    sq_newslot(vm, -3, SQFalse);
    sq_pop(vm, 1);
}

// Masks come from the functions' types but where scripts were given other
// ones: the light natives take the id as any number ('n'), converted.
constexpr ScriptMethodRow kGlobals[] = {
    {"QuitGame", ScriptFunction<RequestQuit>, nullptr},
    {"IsPaused", ScriptFunction<IsPaused>, nullptr},
    ScriptTypedFunction<AppSetPaused>("SetPaused"),
    ScriptTypedFunction<AppSetInGame>("SetInGame"),
    {"Hotload", HotloadNative, ".s", -1},
    ScriptTypedFunctionCommand<RenderOverlaySetOffset>("SetRenderOverlayOffset"),
    ScriptTypedFunctionCommand<AppSetNearFarPlanes>("SetNearFarPlanes"),
    ScriptTypedFunction<ChangeScreenSize>("ChangeScreenSize"),
    ScriptTypedFunction<RenderSetAmbientOcclusion>("SetAmbientOcclusion"),
    ScriptTypedFunction<SetLightMode>("SetLightMode"),
    ScriptFixedAnswerRow(kGameFixedAnswers, nullptr, "InitializeSaveLoadSystem"),
    ScriptFixedAnswerRow(kGameFixedAnswers, nullptr, "SetUpTrophySystem"),
    {"CreatePointLight", ScriptFunction<CreatePointLight>, nullptr},
    {"CreateDirectionalLight", ScriptFunction<CreateDirectionalLight>, nullptr},
    // The light id as any number.
    {"DeleteLight", ScriptServiceCall<LightManagerInstance, &LightManager::DeleteLight>, ".n"},
    {"DeleteAllLights", ScriptServiceCall<LightManagerInstance, &LightManager::DeleteAll>, nullptr},
    {"ActivateLight", ScriptServiceCall<LightManagerInstance, &LightManager::ActivateLight>, ".nb"},
    {"SetPointLight", ScriptFunction<SetPointLight>, ".nxxxnn"},
    {"SetPointLightPos", ScriptServiceCall<LightManagerInstance, &LightManager::SetPointLightPos>, ".nx"},
    {"SetDirectionalLight", ScriptFunction<SetDirectionalLight>, ".nxxxn"},
    ScriptTypedFunction<SetGlobalLight<LightSetDefaultGlobal>>("SetDefaultGlobalLight"),
    ScriptTypedFunction<SetGlobalLight<LightSetSnowGlobal>>("SetSnowGlobalLight"),
    ScriptTypedFunction<SetGlobalLight<LightSetNightGlobal>>("SetNightGlobalLight"),
};
// Each table holds one method, bound to the controller type its class expects.
const ScriptMethodRow kControllerMethods[] = {
    ScriptTypedMethod<SetAsCurrentCamera<CameraController>>("SetAsCurrentCamera"),
};
const ScriptMethodRow kTwoPointMethods[] = {
    ScriptTypedMethod<SetAsCurrentCamera<CameraController2Point>>("SetAsCurrentCamera"),
};
} // namespace

void RegisterAppNatives(HSQUIRRELVM vm)
{
    // The globals go in first; the two classes are then found by name and given their method.
    ScriptAddGlobals(vm, kGlobals);
    ScriptClassHandle controller{vm, "CameraController"};
    ScriptAddMethods(controller, kControllerMethods);
    ScriptClassHandle twoPoint{vm, "CameraController2Point"};
    ScriptAddMethods(twoPoint, kTwoPointMethods);
    RegisterLightModeTypeEnum(vm);
}

void AppSetPaused(bool paused)
{
    // Setting the same state again does nothing, so OnPause and OnUnpause only run on a real
    // change.
    if (paused == g_fixedUpdate.IsPaused())
        return;
    g_fixedUpdate.SetPaused(paused);
    // The fixed update is paused before the script hears of it, so OnPause already sees the paused
    // state.
    AppCallScript(paused ? "OnPause" : "OnUnpause");
}

void AppSetInGame(bool inGame)
{
    // Equal states return at once, so the pool switch and the sample log happen once per
    // transition.
    const bool wasInGame = GetInGameFlag();
    if (wasInGame == inGame)
        return;
    if (inGame)
    {
        SmallBlockPoolSwitchOn();
        // Entering play clears the step-time samples, so the log written on leaving covers only
        // this stretch of play.
        g_stepTimes.ClearSamples();
    }
    else if (AppGetOptions().logStepTime && AppLogFile())
    {
        // Samples are written only when the logStepTime option is on and the log file exists.
        g_stepTimes.WriteSampleLog(*AppLogFile());
    }
    // The flag changes last, after the pool and samples are handled for the transition.
    SetInGameFlag(inGame);
}

bool AppSetNearFarPlanes(float nearPlane, float farPlane)
{
    // Written so that a NaN fails too.
    if (!(nearPlane > 0.0f && farPlane > nearPlane))
    {
        // For example, near 0.1 and far 1000 pass, while near 5 with far 5 or near 0 are refused
        // and the current planes are kept.
        LogError("SetNearFarPlanes: near %g and far %g make no view volume; the planes stay.\n", nearPlane,
                 farPlane);
        return false;
    }
    RenderSetNearFarPlanes(nearPlane, farPlane);
    return true;
}

void AppChangeScreenSize(int width, int height, bool fullScreen)
{
    if (width <= 0 || height <= 0)
    {
        LogError("ChangeScreenSize: %d x %d is no screen size.\n", width, height);
        return;
    }
    char options[64];
    // The longest result, two ten-digit negative-free ints plus " -fullscreen", stays well under
    // the 64 bytes.
    snprintf(options, sizeof options, " -rsize %d %d%s", width, height,
             fullScreen ? " -fullscreen" : " -windowed");
    // The command line is updated before the window is rebuilt, so the new window's settings and
    // any later restart see the new size.
    ReplaceDisplayOptions(options);
    DisplaySetScreenSize(width, height);
    DisplayReleaseWindow();
    QuitDisallow();
    DestroyMainWindow();
    QuitAllow();
    // The old window is released from the display and destroyed before its replacement is created.
    CreateMainWindow(fullScreen);
    InputShutdown();
    // Input is restarted only after the new window exists.
    InputInit();
    // The renderer and interface are resized only when the display takes the new window; otherwise
    // they keep their old size.
    if (DisplayAdoptWindow(width, height, fullScreen))
    {
        RenderResize();
        AppUIResize();
    }
}

/*
 * Drives every frame of the renderer: it creates the display from command-line options, loads one
 * shader program per role, and chooses between a deferred frame (off-screen targets with ambient
 * occlusion, point lights and a mix pass) and a forward frame. All state sits in the file-scope
 * record g_render, which the public getters and setters read and write. InitializeRenderSystem
 * must run first: RenderAll, RenderLoadingFrame and RenderResize return early until it sets the
 * initialised flag, and RenderShutdown clears it. RenderAll times the frame, draws the scene
 * through RenderScene and then the overlay, and presents. Game-specific drawing goes through the
 * callbacks in the hooks, each tested for null before it is called.
 */
#include "cross/Render.h"

#include "core/Clock.h"
#include "core/LogError.h"
#include "cross/CameraBase.h"
#include "cross/Model.h"
#include "cross/ModelCache.h"
#include "cross/ObjAnim.h"
#include "cross/RenderInstance.h"
#include "cross/RenderQueue.h"
#include "cross/UVAnim.h"
#include "opengl/GLCaps.h"
#include "opengl/GLCheckError.h"
#include "opengl/GLState.h"
#include "opengl/PrimBatch.h"
#include "opengl/RenderTarget.h"
#include "opengl/Screenshot.h"
#include "opengl/ShaderProgram.h"
#include "opengl/Texture.h"
#include "opengl/TextureBuiltins.h"
#include "opengl/VertexMap.h"
#include "platform/CommandLine.h"
#include "platform/Display.h"
#include "script/ScriptHost.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr uint32_t kClearColour = 0xFF929292; // grey 146, opaque
// Matches the default 1280 by 720 size below, 1280 / 720 = 1.7777778.
constexpr float kDefaultAspect = 1.7777778f;
constexpr float kAspectTolerance = 0.01f;
constexpr float kQuadDepthRange = 1111.1111f;
constexpr uint32_t kColourMaskAll = 15;

// The single renderer record. The values here are defaults until InitializeRenderSystem replaces
// the sizes and aspect with the display's.
struct RenderState
{
    bool initialised = false;
    // True only when the deferred capability is usable, the render targets initialise and every
    // role in kDeferredPrograms has a program. ChooseFrameShape sets it.
    bool deferred = false;
    unsigned width = 1280;
    unsigned height = 720;
    unsigned viewWidth = 1280;
    unsigned viewHeight = 720;
    // RenderOverlaySetOffset only accepts rectangles whose ratio is within kAspectTolerance of
    // this value.
    float aspect = kDefaultAspect;
    float nearPlane = 100.0f;
    float farPlane = 1700.0f;
    // Indexed by role. A slot is null where its role has no program for the current GL
    // capabilities.
    ShaderProgram* programs[kRenderProgramCount] = {};
    GlobalLight light;
    int lightMode = LIGHT_MODE_TYPE_DAY;
    // Set once an invalid mode has been logged. RenderSetLightMode clears it, so each newly set
    // invalid mode is logged once.
    bool lightModeReported = false;
    bool ambientOcclusion = true;
    // Sum of every frameTime passed to RenderScene. The UV and object animations are driven by
    // this total, not by the per-frame step.
    float sceneTime = 0.0f;
    float frameTimes[kRenderTimeRing] = {};
    float overlayTimes[kRenderTimeRing] = {};
    // The cursors move before each write, so each one indexes the newest entry of its ring.
    int frameCursor = 0;
    int overlayCursor = 0;
    uint64_t lastFrameClock = 0;
    float overlayScale = 1.0f;
    Vec3 overlayOffset = Vec3(0.0f, 0.0f, 0.0f);
    // Captured after GLPerspective on every RenderScene. The point-light volumes are drawn with
    // it.
    Mat4 projection = Mat4Identity();
    RenderHooks hooks;
};

RenderState g_render;

struct ProgramNames
{
    const char* withVertexArrays;
    const char* withoutVertexArrays; // null: not loaded without them
    bool deferredOnly;
};

// Indexed by role, so the row order must follow the role constants. Two roles may name the same
// program; each is loaded into its own slot.
const ProgramNames kProgramNames[kRenderProgramCount] = {
    {"hud", "hud_Non_VAO", false},
    {"fx", "fx_Non_VAO", false},
    {"basic", "basic_Non_VAOUniBone", false},
    {"basic", "basicStatic_Non_VAO", false},
    {"basic16", "basic16_Non_VAO", false},
    {"basic16ActorFade", "basic_Non_VAOUniBone", false},
    {"ssao", nullptr, false},
    {"blurX", nullptr, false},
    {"blurY", nullptr, false},
    {"mix", "mix", true},
    {"copy", "copy", true},
    {"point", nullptr, false},
    {"directional", nullptr, false},
    {"sample", "sample", true},
};

// The programs the deferred frame cannot run without.
const int kDeferredPrograms[] = {
    kRenderProgramDeferredGeometry,
    kRenderProgramActorFade,
    kRenderProgramSsao,
    kRenderProgramBlurX,
    kRenderProgramBlurY,
    kRenderProgramMix,
    kRenderProgramCopy,
    kRenderProgramPoint,
};

// Has no range check. Callers here pass role constants, and RenderGetProgram does the check for
// outside callers.
ShaderProgram* Program(int role)
{
    return g_render.programs[role];
}

// Advances first, then writes. If the cursor is at kRenderTimeRing - 1, the next write goes to
// slot 0 and overwrites the oldest entry.
void RecordTime(float* ring, int& cursor, float milliseconds)
{
    cursor = (cursor + 1) % kRenderTimeRing;
    ring[cursor] = milliseconds;
}

float MillisecondsSince(uint64_t start)
{
    // The clock difference is unsigned, so start must not be later than now.
    return float(ClockNow() - start) / 1000.0f;
}

// atoi gives 0 for text that is not a number, so the fallback applies only when there is no
// argument at all.
int ReadNumber(const char* text, int fallback)
{
    return text ? atoi(text) : fallback;
}

// Appends display attribute codes into the options' fixed array and silently drops any codes once
// the array is full.
struct AttributeWriter
{
    uint32_t* list;
    int count = 0;
    void Add(uint32_t code)
    {
        // One slot stays for the terminating zero.
        if (count < kRenderDisplayAttributesMax - 1)
            list[count++] = code;
    }
    // Checks that a group of codes fits while still leaving the terminating slot. If the maximum
    // were 8 and count were 5, HasRoom(2) tests 7 < 8 and passes; Add then fills slots 5 and 6.
    bool HasRoom(int codes) const { return count + codes < kRenderDisplayAttributesMax; }
};

// Consumes the width argument, and the height argument only when a width exists. The size changes
// only when both parse as positive; otherwise the arguments are still used up.
void ReadSizeOption(int& width, int& height)
{
    const char* w = CommandLineNextArgument();
    const char* h = w ? CommandLineNextArgument() : nullptr;
    if (w && h && atoi(w) > 0 && atoi(h) > 0)
    {
        width = atoi(w);
        height = atoi(h);
    }
}

// Roles that need framebuffers are skipped when those are unusable, so their slots stay as they
// are: null at start, and null again after RenderShutdown. A role with no non-vertex-array name
// gets null when vertex arrays are unusable.
void LoadPrograms()
{
    ShaderSetRoot("shaders/GLSL/");
    const bool vertexArrays = GLCapsUsable(kGLCapVertexArrayObjects);
    const bool framebuffers = GLCapsUsable(kGLCapDeferred);
    for (int role = 0; role < kRenderProgramCount; ++role)
    {
        const ProgramNames& names = kProgramNames[role];
        if (names.deferredOnly && !framebuffers)
            continue;
        const char* name = vertexArrays ? names.withVertexArrays : names.withoutVertexArrays;
        g_render.programs[role] = name ? ShaderLoad(name) : nullptr;
    }
}

bool DeferredProgramsLoaded()
{
    for (int role : kDeferredPrograms)
        if (!Program(role))
            return false;
    return true;
}

// Falls back to the forward frame if the capability, the targets at the current size, or any
// required program is missing. RenderResize calls this only while deferred, so once the forward
// frame is chosen it is not retried.
void ChooseFrameShape()
{
    g_render.deferred = false;
    if (!GLCapsUsable(kGLCapDeferred))
        return;
    const bool targets = RenderTargetsInit(int(g_render.width), int(g_render.height));
    g_render.deferred = targets && DeferredProgramsLoaded();
    if (!g_render.deferred)
        LogError("Pendrel Render cannot draw the deferred frame; drawing the forward frame.\n");
}

// The preset of the light mode into the global light. An invalid mode keeps
// the last light and is reported once, not every frame.
void ApplyLightMode()
{
    // On success the preset is written into the light and the function returns.
    if (LightGetPresetForMode(g_render.lightMode, g_render.light))
        return;
    if (!g_render.lightModeReported)
        LogError("Error: Invalid Light Type \n");
    g_render.lightModeReported = true;
}

// Pushes frameTime as the single argument and calls the named function on "game". When there is no
// VM, the call is skipped.
void CallOverlayScript(const char* name, float frameTime)
{
    HSQUIRRELVM vm = ScriptGetVM();
    if (!vm)
        return;
    sq_pushfloat(vm, frameTime);
    ScriptCall(vm, "game", name, 1, false, false);
}

void SetOrthoForOverlay()
{
    // Bottom is the height and top is 0, so overlay y runs downward from the top-left corner in
    // pixels.
    GLOrtho(0.0f, float(g_render.width), float(g_render.height), 0.0f, -1.0f, 1.0f);
}

// At 1280 by 720 the first vector is (1280, 720, 0.00078, 0.00139): the size and its reciprocal
// texel step.
void SetScreenQuadParams()
{
    const float w = float(g_render.width);
    const float h = float(g_render.height);
    RenderTargetSetQuadParams(Vec4(w, h, 1.0f / w, 1.0f / h), Vec4(RenderTargetsBlurScale(), kQuadDepthRange,
                                                                   g_render.nearPlane, g_render.farPlane));
}

void DrawQuadPass(int role)
{
    ShaderBind(Program(role));
    RenderTargetDrawQuad();
}

// Ping-pongs between targets: occlusion is drawn, blurred along X into the blur target, then
// blurred along Y back into occlusion. This leaves the result where MixPass reads it on unit 2.
void AmbientOcclusionPasses()
{
    RenderTargetBegin(kRenderTargetOcclusion, 0, kColourMaskAll, 0, 0);
    RenderTargetBindTextures(kRenderTargetDepth, 0, 0, 0, 0, 0, 0, 0);
    RenderTargetBindTexture(TextureBuiltin(kTextureSsaoRandom), 1);
    DrawQuadPass(kRenderProgramSsao);

    RenderTargetBegin(kRenderTargetBlur, 0, kColourMaskAll, 0, 0);
    RenderTargetBindTextures(kRenderTargetOcclusion, 0, 0, 0, 0, 0, 0, 0);
    DrawQuadPass(kRenderProgramBlurX);

    RenderTargetBegin(kRenderTargetOcclusion, 0, kColourMaskAll, 0, 0);
    RenderTargetBindTextures(kRenderTargetBlur, 0, 0, 0, 0, 0, 0, 0);
    DrawQuadPass(kRenderProgramBlurY);
}

// The target is cleared, then one-one blending adds each light volume onto the others. Blending is
// switched off afterwards so later passes do not accumulate.
void PointLightPass(const Mat4& view)
{
    RenderTargetBegin(kRenderTargetPointLights, 0, kColourMaskAll, 0, 0);
    RenderTargetClear();
    RenderTargetBindTextures(kRenderTargetSceneColour, kRenderTargetDepth, 0, 0, 0, 0, 0, 0);
    ShaderBind(Program(kRenderProgramPoint));
    ShaderSetUniformFloat(Program(kRenderProgramPoint), "aspect", g_render.aspect);
    GLBlendOneOne();
    LightManagerInstance().DrawLightVolumes(view, g_render.projection);
    GLBlendOff();
}

// The mix draws into the scene colour, so it reads a copy of it.
void MixPass()
{
    RenderTargetCopy(kRenderTargetSceneColour, kRenderTargetSceneCopy);
    RenderTargetBegin(kRenderTargetSceneColour, 0, kColourMaskAll, 0, 0);
    // The depth on unit 3 gives the mix each surface's facing for the global
    // light, which the deferred geometry does not apply.
    RenderTargetBindTextures(kRenderTargetSceneCopy, kRenderTargetPointLights, kRenderTargetOcclusion,
                             kRenderTargetDepth, 0, 0, 1, 0);
    ShaderProgram* mix = Program(kRenderProgramMix);
    ShaderBind(mix);
    ShaderSetUniformFloat(mix, "aspect", g_render.aspect);
    SetLightUniforms(mix);
    RenderTargetDrawQuad();
    // What follows binds its own textures and must not sample the targets.
    RenderTargetBindTextures(0, 0, 0, 0, 0, 0, 0, 0);
    // Returns drawing to the default target with depth, ready for the transparent passes that
    // RenderScene runs next.
    RenderTargetBegin(kRenderTargetDefault, 0, kColourMaskAll, 0, kRenderTargetDepth);
    GLCullBack();
}

// Full-screen quads need blend, alpha test and culling off. Occlusion and point lights must be
// complete before MixPass reads them.
void DeferredScreenPasses(const Mat4& view)
{
    GLBlendOff();
    GLAlphaTestOff();
    GLCullOff();
    SetScreenQuadParams();
    AmbientOcclusionPasses();
    PointLightPass(view);
    MixPass();
}

// The effects hook gets the world frustum and the entities hook gets the view-space one. The tile
// terrain is always submitted, whether or not a terrain hook is set.
void SubmitScene(float frameTime, const Frustum& world, const Frustum& viewSpace)
{
    if (g_render.hooks.submitTerrain)
        g_render.hooks.submitTerrain();
    RenderTileTerrain();
    if (g_render.hooks.submitEffects)
        g_render.hooks.submitEffects(world);
    if (g_render.hooks.submitEntities)
        g_render.hooks.submitEntities(frameTime, viewSpace);
}

void SetUseLight(int role, float value)
{
    ShaderSetUniformFloat(Program(role), "useLight", value);
}

void BindForOpaque(int role, bool lit)
{
    ShaderProgram* program = Program(role);
    ShaderBind(program);
    if (lit)
        SetLightUniforms(program);
    // Set after binding, on the program just bound.
    ShaderSetUniformInt(program, "numjoints", 0);
}

// The fading list blends over the scene colour, which the actor-fade
// program reads on unit 1: it reads a copy, as it draws into the scene.
void DrawDeferredFadingList()
{
    if (RenderQueueFadingList().empty())
        return;
    RenderTargetCopy(kRenderTargetSceneColour, kRenderTargetSceneCopy);
    RenderTargetBegin(kRenderTargetDefault, 0, kColourMaskAll, 0, kRenderTargetDepth);
    RenderTargetBindTextures(0, kRenderTargetSceneCopy, 0, 0, 0, 0, 0, 0);
    ShaderBind(Program(kRenderProgramActorFade));
    DrawFadingList();
}

// The deferred path draws both sets with the unlit geometry program, binding it again before each
// set. The forward path uses the lit static and skinned programs and blends the fading list over
// them.
void OpaquePasses()
{
    if (g_render.deferred)
    {
        BindForOpaque(kRenderProgramDeferredGeometry, false);
        DrawOpaque(kRenderSetStatic);
        BindForOpaque(kRenderProgramDeferredGeometry, false);
        DrawOpaque(kRenderSetSkinned);
        DrawDeferredFadingList();
        return;
    }
    // TransparentPasses sets useLight to 0 on these same programs, so each frame must set it back
    // to 1 before the opaque draw.
    SetUseLight(kRenderProgramStatic, 1.0f);
    SetUseLight(kRenderProgramSkinned, 1.0f);
    BindForOpaque(kRenderProgramStatic, true);
    DrawOpaque(kRenderSetStatic);
    BindForOpaque(kRenderProgramSkinned, true);
    DrawOpaque(kRenderSetSkinned);
    ShaderBind(Program(kRenderProgramActorFade));
    SetLightUniforms(Program(kRenderProgramActorFade));
    GLBlendAlpha();
    DrawFadingList();
}

// Draws unlit, in this order: alpha, then additive, then subtractive.
void TransparentPasses(int role, int set)
{
    ShaderProgram* program = Program(role);
    ShaderBind(program);
    ShaderSetUniformInt(program, "numjoints", 0);
    ShaderSetUniformFloat(program, "useLight", 0.0f);
    DrawAlpha(set);
    DrawAdditive(set);
    DrawSubtractive(set);
}

void EffectsPass(const Mat4& view, const Frustum& world)
{
    GLCullOff();
    if (g_render.hooks.drawEffects)
        g_render.hooks.drawEffects(world);
    // The view is loaded again after the effects hook, before the fx program is bound for the
    // flush.
    GLLoadMatrix(view);
    ShaderBind(Program(kRenderProgramFx));
    GLCullOff();
    if (g_render.hooks.flushEffects)
        g_render.hooks.flushEffects();
}

void BarsPass(const Mat4& view)
{
    GLLoadMatrix(view);
    ShaderBind(Program(kRenderProgramHud));
    // Depth test and depth write stay off from here into the overlay. RenderAll turns depth
    // writing back on at the start of the next frame.
    GLDepthTestOff();
    GLDepthWriteOff();
    GLBlendAlpha();
    if (g_render.hooks.drawBars)
        g_render.hooks.drawBars(view);
}

void BeginFrameTarget()
{
    // The deferred frame draws into the render targets' default target with depth. The forward
    // frame sets the viewport to the whole display.
    if (g_render.deferred)
        RenderTargetBegin(kRenderTargetDefault, 0, kColourMaskAll, 0, kRenderTargetDepth);
    else
        glViewport(0, 0, GLsizei(g_render.width), GLsizei(g_render.height));
}

void PresentFrameTarget()
{
    // Only the deferred frame has an off-screen image to copy to the screen with the copy program.
    if (!g_render.deferred)
        return;
    ShaderBind(Program(kRenderProgramCopy));
    RenderTargetPresent();
}
} // namespace

// The render size starts at the screen size. Options not listed here are ignored. CommandLineReset
// makes each call read from the first option again.
RenderDisplayOptions RenderReadDisplayOptions(int screenWidth, int screenHeight)
{
    RenderDisplayOptions options;
    options.renderWidth = screenWidth;
    options.renderHeight = screenHeight;
    AttributeWriter attributes{options.attributes};
    CommandLineReset();
    while (const char* option = CommandLineNextOption())
    {
        if (strcmp(option, "rsize") == 0)
            ReadSizeOption(options.renderWidth, options.renderHeight);
        else if (strcmp(option, "vsize") == 0)
            ReadSizeOption(options.viewWidth, options.viewHeight);
        else if (strcmp(option, "windowed") == 0)
            attributes.Add(kDisplayAttributeWindowed);
        else if (strcmp(option, "fullscreen") == 0)
            attributes.Add(kDisplayAttributeFullScreen);
        else if (strcmp(option, "threadgl") == 0)
            attributes.Add(kDisplayAttributeThreadGL);
        else if (strcmp(option, "sync") == 0)
        {
            int interval = ReadNumber(CommandLineNextArgument(), 1);
            // Clamped to 0 through kDisplayMaxSwapInterval and added to the base code. For
            // example, "sync -3" gives interval 0, and "sync" with no argument gives 1.
            interval =
                interval < 0 ? 0 : (interval > kDisplayMaxSwapInterval ? kDisplayMaxSwapInterval : interval);
            attributes.Add(kDisplayAttributeSwapInterval + uint32_t(interval));
        }
        else if (strcmp(option, "msaa") == 0)
        {
            // A sample count of 0 would end the list early: no count, no code.
            const int samples = ReadNumber(CommandLineNextArgument(), 0);
            // Both codes are written only if both fit, so the list never holds a multisample code
            // without its count.
            if (samples > 0 && attributes.HasRoom(2))
            {
                attributes.Add(kDisplayAttributeMultisample);
                attributes.Add(uint32_t(samples));
            }
        }
    }
    return options;
}

void RenderSetHooks(const RenderHooks& hooks)
{
    g_render.hooks = hooks;
}

// The steps must stay in order. The display must exist before any GL call, and the capabilities
// are read before programs load. ChooseFrameShape runs after LoadPrograms because it checks the
// loaded programs. On a failed display, false is returned and the initialised flag stays unset.
bool InitializeRenderSystem()
{
    int screenWidth = 0;
    int screenHeight = 0;
    DisplayGetScreenSize(screenWidth, screenHeight);
    const RenderDisplayOptions options = RenderReadDisplayOptions(screenWidth, screenHeight);
    g_render.viewWidth = unsigned(options.viewWidth);
    g_render.viewHeight = unsigned(options.viewHeight);
    if (!DisplayCreate(options.renderWidth, options.renderHeight, options.attributes))
        return false;
    g_render.width = unsigned(DisplayGetWidth());
    g_render.height = unsigned(DisplayGetHeight());
    g_render.aspect = DisplayGetAspect();

    GLCapsInit();
    // The ambient-occlusion setting is read only here, so RenderSetAmbientOcclusion changes the
    // frame shape only if called before this.
    GLCapsSetClient(kGLCapDeferred, g_render.ambientOcclusion);
    GLClearStencil(0);
    GLDefaultState();
    GLDepthTestOff();
    GLStencilMask(0xFFFFFFFFu);
    GLBlendAlpha();
    PrimSetColor4ub(255, 255, 255, 255);
    TextureBuiltinsCreate();
    LoadPrograms();
    ModelSetFoliageShaderBucket(RenderQueueStaticShaderBucket());
    ChooseFrameShape();
    GLClearColorPacked(kClearColour);
    if (g_render.hooks.resetEffects)
        g_render.hooks.resetEffects();
    LightManagerInstance().CreateBuffers();
    // The first recorded frame time is then measured from the end of initialisation.
    g_render.lastFrameClock = ClockNow();
    g_render.initialised = true;
    GL_CHECK_ERROR("InitializeRenderSystem");
    return true;
}

void RenderResize()
{
    if (!g_render.initialised)
        return;
    g_render.width = unsigned(DisplayGetWidth());
    g_render.height = unsigned(DisplayGetHeight());
    g_render.aspect = DisplayGetAspect();
    if (g_render.deferred)
        ChooseFrameShape();
}

// ApplyLightMode runs before the early returns, so the light follows its mode even on frames that
// draw nothing.
void RenderAll(float frameTime)
{
    ApplyLightMode();
    // Nothing drawn reaches a lost window system, and the driver's calls on
    // its dead connection only fail.
    if (!g_render.initialised || DisplayIsLost())
        return;
    // While the loading screen is active, no time is recorded and the last clock is kept. The next
    // recorded frame time therefore includes the skipped span.
    if (g_render.hooks.loadingScreenActive && g_render.hooks.loadingScreenActive())
        return;
    const uint64_t now = ClockNow();
    // Divided by 1000, the same way MillisecondsSince converts clock ticks.
    RecordTime(g_render.frameTimes, g_render.frameCursor, float(now - g_render.lastFrameClock) / 1000.0f);
    g_render.lastFrameClock = now;

    BeginFrameTarget();
    GLDepthWriteOn();
    GLClearAll();
    VertexMapBind(0);
    GLCullBack();
    GLBindTexture(0, nullptr);
    GLBindTexture(1, nullptr);
    RenderStatsClear();
    RenderScene(frameTime, GetGlobalCamera().GetViewMatrix());
    RenderOverlay(frameTime);
    PresentFrameTarget();
    ScreenshotTakeIfRequested();
    GL_CHECK_ERROR("RenderAll");
    DisplayPresent();
}

// The order matters. The projection is captured before the point-light pass needs it, opaque and
// deferred passes run before the transparent ones, and the animations advance only after
// everything is drawn.
void RenderScene(float frameTime, const Mat4& view)
{
    g_render.sceneTime += frameTime;
    GLBlendAlpha();
    RenderQueueClear();
    GLPerspective(GetGlobalCamera().GetFOV(), g_render.aspect, g_render.nearPlane, g_render.farPlane);
    GLGetProjection(g_render.projection);
    GLDepthTestFunc(3);
    GL_CHECK_ERROR("RenderScene");

    GLLoadMatrix(view);
    GLFixedLightsApply();
    Frustum world;
    Frustum viewSpace;
    FrustumFromProjectionModelView(world);
    // The world frustum goes to culling in world space, and viewSpace goes to the entities hook.
    FrustumFromProjection(viewSpace);
    SubmitScene(frameTime, world, viewSpace);
    GL_CHECK_ERROR("RenderScene");

    OpaquePasses();
    if (g_render.deferred)
        DeferredScreenPasses(view);
    // Skinned transparent geometry is drawn before static.
    TransparentPasses(kRenderProgramSkinned, kRenderSetSkinned);
    TransparentPasses(kRenderProgramStatic, kRenderSetStatic);
    GLLoadMatrix(view);
    GLFixedLightsOff();
    EffectsPass(view, world);
    BarsPass(view);
    UVAnimUpdateAll(g_render.sceneTime);
    ObjAnimUpdateAll(g_render.sceneTime);
    GL_CHECK_ERROR("RenderScene");
}

// The scaled overlay script draws under the overlay matrix. It is flushed before the matrix is
// reset to identity, so its batched primitives use the scale and offset. Only the time spent in
// this function is recorded.
void RenderOverlay(float frameTime)
{
    const uint64_t start = ClockNow();
    GLDepthTestOff();
    GLAlphaTestOff();
    GL_CHECK_ERROR("RenderOverlay");
    ShaderBind(Program(kRenderProgramHud));
    SetOrthoForOverlay();
    GLBlendAlpha();
    PrimSetColor4ub(255, 255, 255, 255);
    GLLoadMatrix(RenderOverlayMatrix());
    CallOverlayScript("RenderOverlayStepScaled", frameTime);
    PrimFlush();
    GLLoadMatrix(Mat4Identity());
    if (g_render.hooks.drawScreens)
        g_render.hooks.drawScreens();
    CallOverlayScript("RenderOverlayStep", frameTime);
    if (g_render.hooks.drawSystemMessages)
        g_render.hooks.drawSystemMessages();
    PrimFlush();
    if (g_render.hooks.drawConsole)
        g_render.hooks.drawConsole();
    RecordTime(g_render.overlayTimes, g_render.overlayCursor, MillisecondsSince(start));
    GL_CHECK_ERROR("RenderOverlay");
}

// Draws only the loading screen and the console. Unit 0 gets a white texture for untextured
// primitives.
void RenderLoadingFrame(float frameTime)
{
    if (!g_render.initialised || DisplayIsLost())
        return;
    BeginFrameTarget();
    GLClearAll();
    GLDepthTestOff();
    GLAlphaTestOff();
    GLBlendOff();
    GLBindTexture(0, TextureBuiltin(kTextureDefaultWhite));
    VertexMapBind(0);
    SetOrthoForOverlay();
    GLLoadMatrix(Mat4Identity());
    ShaderBind(Program(kRenderProgramHud));
    GLBlendAlpha();
    PrimSetColor4ub(255, 255, 255, 255);
    if (g_render.hooks.drawLoadingScreen)
        g_render.hooks.drawLoadingScreen(frameTime);
    PrimFlush();
    if (g_render.hooks.drawConsole)
        g_render.hooks.drawConsole();
    PresentFrameTarget();
    GL_CHECK_ERROR("RenderLoadingFrame");
    DisplayPresent();
}

void RenderShutdown()
{
    // The effects hook is shut down even when the renderer never initialised.
    if (g_render.hooks.shutdownEffects)
        g_render.hooks.shutdownEffects();
    if (!g_render.initialised)
        return;
    ShaderUnbindGL();
    ShaderBind(nullptr);
    // Slots are nulled after release, so a later LoadPrograms starts from empty slots.
    for (ShaderProgram*& program : g_render.programs)
    {
        ShaderRelease(program);
        program = nullptr;
    }
    RenderQueueReleasePrograms();
    RenderQueueClear();
    VertexMapBind(0);
    LightManagerInstance().DestroyBuffers();
    RenderTargetsShutdown();
    PrimBatchDestroy();
    TextureBuiltinsDestroy();
    GLBindTextureCacheReset();
    g_render.initialised = false;
    g_render.deferred = false;
    DisplayDestroy();
}

bool RenderIsDeferred()
{
    return g_render.deferred;
}

bool RenderIsInitialised()
{
    return g_render.initialised;
}

void RenderGetSize(unsigned& width, unsigned& height)
{
    width = g_render.width;
    height = g_render.height;
}

float RenderGetAspect()
{
    return g_render.aspect;
}

ShaderProgram* RenderGetProgram(int role)
{
    // Any role outside 0 to kRenderProgramCount - 1 gives null instead of indexing past the array.
    return role >= 0 && role < kRenderProgramCount ? g_render.programs[role] : nullptr;
}

void RenderSetNearFarPlanes(float nearPlane, float farPlane)
{
    g_render.nearPlane = nearPlane;
    g_render.farPlane = farPlane;
}

void RenderGetNearFarPlanes(float& nearPlane, float& farPlane)
{
    nearPlane = g_render.nearPlane;
    farPlane = g_render.farPlane;
}

void RenderSetLightMode(int mode)
{
    g_render.lightMode = mode;
    g_render.lightModeReported = false;
}

int RenderGetLightMode()
{
    return g_render.lightMode;
}

void RenderSetAmbientOcclusion(bool on)
{
    g_render.ambientOcclusion = on;
}

bool RenderGetAmbientOcclusion()
{
    return g_render.ambientOcclusion;
}

const GlobalLight& RenderGetGlobalLight()
{
    return g_render.light;
}

void SetLightUniforms(ShaderProgram* program)
{
    const GlobalLight& light = g_render.light;
    ShaderSetUniformVec3(program, "l_direction", light.direction);
    ShaderSetUniformVec3(program, "l_diffuse", light.diffuse);
    ShaderSetUniformVec3(program, "l_specular", light.specular);
    ShaderSetUniformVec3(program, "l_ambient", light.ambient);
    ShaderSetUniformFloat(program, "l_power", light.power);
    ShaderSetUniformVec3(program, "l_point", light.point);
}

// Culls each tile by the model's bounding sphere. The sphere is centred at the model centre plus
// the tile position, so a model centre of (1, 0, 0) at position (10, 0, 5) tests the sphere at
// (11, 0, 5). The transform is pushed around each submit so it does not leak to the next tile.
void RenderTileTerrain()
{
    const RenderHooks& hooks = g_render.hooks;
    if (!hooks.tileTerrainTileCount || !hooks.tileTerrainTile)
        return;
    Frustum world;
    FrustumFromProjectionModelView(world);
    const int count = hooks.tileTerrainTileCount();
    for (int i = 0; i < count; ++i)
    {
        RenderTile tile;
        // A tile the hook cannot supply, or one without a model, is skipped.
        if (!hooks.tileTerrainTile(i, tile) || !tile.model)
            continue;
        const Vec3 centre = tile.model->Centre() + tile.position;
        if (!SphereInFrustum(centre.x, centre.y, centre.z, tile.model->Radius(), &world))
            continue;
        GLPushMatrix();
        GLMultMatrix(tile.transform);
        RenderInstance::Submit(tile.instance, tile.model, nullptr, nullptr, -1.0f);
        GLPopMatrix();
    }
}

bool RenderOverlaySetOffset(const Vec2& topLeft, const Vec2& bottomRight)
{
    const float width = bottomRight.x - topLeft.x;
    const float height = bottomRight.y - topLeft.y;
    // Written as a negated comparison, so NaN widths and heights are rejected too.
    if (!(width > 0.0f) || !(height > 0.0f))
    {
        LogError("SetRenderOverlayOffset needs a rectangle with width and height; not changing the render "
                 "overlay\n");
        return false;
    }
    // At aspect 1.7778, a 640 by 360 rectangle has ratio 1.7778 and passes, while 640 by 480 gives
    // 1.3333 and fails.
    if (std::fabs(width / height - g_render.aspect) >= kAspectTolerance)
    {
        LogError(
            "Aspect ratio should not change when calling SetRenderOverlayOffset, Not changing offset or size "
            "of render overlay");
        return false;
    }
    const float renderDiagonal = std::sqrt(float(g_render.width) * float(g_render.width) +
                                           float(g_render.height) * float(g_render.height));
    // The ratio of the diagonals. For 640 by 360 against 1280 by 720 it is 734.3 / 1468.6 = 0.5.
    // The offset's z is left unchanged.
    g_render.overlayScale = std::sqrt(width * width + height * height) / renderDiagonal;
    g_render.overlayOffset.x = topLeft.x;
    g_render.overlayOffset.y = topLeft.y;
    return true;
}

float RenderOverlayScale()
{
    return g_render.overlayScale;
}

Vec3 RenderOverlayOffset()
{
    return g_render.overlayOffset;
}

Mat4 RenderOverlayMatrix()
{
    // Entries 0 and 5 take the x and y scale, and entries 12 to 14 the offset. Entry 10 stays 1,
    // so z is not scaled.
    Mat4 m = Mat4Identity();
    m[0] = g_render.overlayScale;
    m[5] = g_render.overlayScale;
    m[12] = g_render.overlayOffset.x;
    m[13] = g_render.overlayOffset.y;
    m[14] = g_render.overlayOffset.z;
    return m;
}

// Holds kRenderTimeRing entries in ring order. The newest entry sits at a cursor that is not
// returned.
const float* RenderFrameTimes()
{
    return g_render.frameTimes;
}

const float* RenderOverlayTimes()
{
    return g_render.overlayTimes;
}

float RenderSceneTime()
{
    return g_render.sceneTime;
}

// The application's script globals, called from scripts as the game calls
// them.

#include "game/AppNatives.h"

#include "../script/ScriptTestFixture.h"
#include "cross/CameraBase.h"
#include "cross/CameraController.h"
#include "cross/LightManager.h"
#include "cross/ModelCache.h"
#include "cross/Render.h"
#include "game/AppScriptAPI.h"
#include "game/BufferModelTable.h"
#include "game/TolvanFixedUpdate.h"
#include "script/SmallBlockPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace
{
// Runs script snippets through the application's script API and checks the engine state they
// change: pause and its script callbacks, light mode, near and far planes, lights, global light
// presets, the current camera controller, and the in-game flag with the small block pool. A final
// plain test checks the buffer model table without a VM. The fixture registers the API on each VM.
// SetUp puts engine globals into a known state and defines OnPause and OnUnpause script functions
// that append to the global string calls. TearDown restores those globals so one test's engine
// state does not reach the next.
class AppNativesTest : public ScriptTest
{
protected:
    void Register(HSQUIRRELVM vm) override { RegisterAppScriptAPI(vm); }

    void SetUp() override
    {
        ScriptTest::SetUp();
        // Pause, lights and planes are process-wide, so each test starts from unpaused, no lights
        // and the same planes that TearDown restores.
        g_fixedUpdate.SetPaused(false);
        LightManagerInstance().DeleteAll();
        RenderSetNearFarPlanes(100.0f, 1700.0f);
        // calls keeps every pause notification in order, so a test can check both how many arrived
        // and which came first.
        Run("calls <- \"\";"
            "function OnPause() { ::calls += \"OnPause,\"; }"
            "function OnUnpause() { ::calls += \"OnUnpause,\"; }");
    }

    void TearDown() override
    {
        g_fixedUpdate.SetPaused(false);
        // Tests may leave the light mode at night or at an invalid value, so day mode is restored
        // explicitly.
        RenderSetLightMode(LIGHT_MODE_TYPE_DAY);
        RenderSetNearFarPlanes(100.0f, 1700.0f);
        LightManagerInstance().DeleteAll();
        // Hands the global camera back to the engine's controller, undoing any script controller
        // made current with SetAsCurrentCamera.
        GetGlobalCameraController().SetCamera(&GetGlobalCamera());
        ScriptTest::TearDown();
    }
};

// A second SetPaused with the same value must not notify the script again, so two pauses and two
// unpauses leave exactly one OnPause and one OnUnpause in calls.
TEST_F(AppNativesTest, PausingTwiceTellsTheScriptOnce)
{
    Run("SetPaused(true); SetPaused(true); paused <- IsPaused() ? \"yes\" : \"no\";");
    EXPECT_EQ(GlobalString("calls"), "OnPause,");
    EXPECT_EQ(GlobalString("paused"), "yes");
    EXPECT_TRUE(g_fixedUpdate.IsPaused());
    Run("SetPaused(false); SetPaused(false);");
    EXPECT_EQ(GlobalString("calls"), "OnPause,OnUnpause,");
    EXPECT_FALSE(g_fixedUpdate.IsPaused());
}

// A valid enum value is stored without a report. The out-of-range value 5 is still stored as
// given, but an error is reported.
TEST_F(AppNativesTest, AnInvalidLightModeIsReportedAndStillStored)
{
    Run("SetLightMode(LightModeTypeEnum.LIGHT_MODE_TYPE_NIGHT);");
    EXPECT_EQ(RenderGetLightMode(), LIGHT_MODE_TYPE_NIGHT);
    EXPECT_EQ(Reports(), "");
    Run("SetLightMode(5);");
    EXPECT_EQ(RenderGetLightMode(), 5);
    // The expected text includes the space before the newline, so the report must match it
    // character for character.
    EXPECT_TRUE(ReportsContain("Error: Invalid light mode type \n")) << Reports();
}

// The rows imply that a pair is kept only when near is above zero and below far. For example, (20,
// 20) is refused because the planes are equal, and (30, 10) is refused because they are reversed.
TEST_F(AppNativesTest, NearAndFarPlanesMustMakeAViewVolume)
{
    struct
    {
        const char* call;
        float nearPlane, farPlane;
        bool reported;
    } const cases[] = {
        {"SetNearFarPlanes(1, 50.5);", 1.0f, 50.5f, false},
        {"SetNearFarPlanes(0, 500);", 1.0f, 50.5f, true},
        {"SetNearFarPlanes(-5.0, 500);", 1.0f, 50.5f, true},
        {"SetNearFarPlanes(20, 20);", 1.0f, 50.5f, true},
        {"SetNearFarPlanes(30, 10);", 1.0f, 50.5f, true},
        {"SetNearFarPlanes(2.5, 3000);", 2.5f, 3000.0f, false},
    };
    // Rows run in sequence without a reset, so every refused row expects the planes left by the
    // first accepted row, 1 and 50.5.
    for (const auto& c : cases)
    {
        ClearReports();
        Run(c.call);
        float nearPlane = 0.0f, farPlane = 0.0f;
        RenderGetNearFarPlanes(nearPlane, farPlane);
        EXPECT_EQ(nearPlane, c.nearPlane) << c.call;
        EXPECT_EQ(farPlane, c.farPlane) << c.call;
        // Only whether any report appeared is compared, not its wording.
        EXPECT_EQ(!Reports().empty(), c.reported) << c.call << Reports();
    }
}

// SetPointLight takes a position, two colour vectors, a radius and a factor, in that order. The
// numbers 1 to 11.5 make any swapped argument show up as a wrong index.
TEST_F(AppNativesTest, LightsTakeTheirValuesInArgumentOrder)
{
    Run("point <- CreatePointLight();"
        "SetPointLight(point, Vec3(1, 2, 3), Vec3(4, 5, 6), Vec3(7, 8, 9), 10, 11.5);"
        "sun <- CreateDirectionalLight();"
        "SetDirectionalLight(sun, Vec3(0, -1, 0), Vec3(0.5, 0.5, 0.5), Vec3(1, 1, 1), 2);"
        "ActivateLight(point, false);");
    // A light id keeps its light type in the bits selected by kLightIdTypeMask, so a point id and
    // a directional id can be told apart without looking them up.
    const uint32_t point = static_cast<uint32_t>(GlobalInt("point"));
    const uint32_t sun = static_cast<uint32_t>(GlobalInt("sun"));
    EXPECT_EQ(point & kLightIdTypeMask, static_cast<uint32_t>(kLightIdPoint));
    EXPECT_EQ(sun & kLightIdTypeMask, static_cast<uint32_t>(kLightIdDirectional));
    const PointLight* light = LightManagerInstance().FindPointLight(point);
    ASSERT_NE(light, nullptr);
    // The eleven stored floats are flattened in argument order so one loop can report which
    // position is wrong.
    const float expected[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11.5f};
    const float got[11] = {light->position[0], light->position[1], light->position[2], light->first[0],
                           light->first[1],    light->first[2],    light->second[0],   light->second[1],
                           light->second[2],   light->radius,      light->factor};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(got[i], expected[i]) << "value " << i;
    // ActivateLight(point, false) leaves active at 0 while keeping the light findable.
    EXPECT_EQ(light->active, 0u);
    const DirectionalLight* directional = LightManagerInstance().FindDirectionalLight(sun);
    ASSERT_NE(directional, nullptr);
    EXPECT_EQ(directional->direction[1], -1.0f);
    EXPECT_EQ(directional->specular[0], 1.0f);
    EXPECT_EQ(directional->power, 2.0f);

    // Moving the point light changes only its position. Deleting the sun removes just that light,
    // and DeleteAllLights then removes the point light as well.
    Run("SetPointLightPos(point, Vec3(-1, -2, -3)); DeleteLight(sun);");
    EXPECT_EQ(LightManagerInstance().FindPointLight(point)->position[2], -3.0f);
    EXPECT_EQ(LightManagerInstance().FindDirectionalLight(sun), nullptr);
    Run("DeleteAllLights();");
    EXPECT_EQ(LightManagerInstance().FindPointLight(point), nullptr);
}

// The sixteen values are four Vec3 arguments (12 floats), one power and a final Vec3 that lands in
// point.
TEST_F(AppNativesTest, GlobalLightPresetsTakeSixteenValues)
{
    Run("SetNightGlobalLight(Vec3(0, -1, 0), Vec3(0.1, 0.2, 0.3), Vec3(0.4, 0.5, 0.6), Vec3(0.7, 0.8, 0.9), "
        "3,"
        " Vec3(1, 0.5, 0.25));");
    const GlobalLight night = LightGetNightPreset();
    EXPECT_EQ(night.direction[1], -1.0f);
    EXPECT_FLOAT_EQ(night.diffuse[2], 0.3f);
    EXPECT_FLOAT_EQ(night.specular[0], 0.4f);
    EXPECT_FLOAT_EQ(night.ambient[1], 0.8f);
    EXPECT_EQ(night.power, 3.0f);
    EXPECT_EQ(night.point[2], 0.25f);
    // Presets are not restored by TearDown, so this test resets them itself.
    LightResetPresets();
}

// Once a script controller is current, its transforms drive the global camera, and updating the
// engine's own controller leaves the camera where the script put it.
TEST_F(AppNativesTest, TheCurrentCameraControllerDrivesTheMainCamera)
{
    Run("camera <- CameraController(); camera.SetPosition(Vec3(10, 20, 30)); camera.SetAsCurrentCamera();"
        "camera.CalculateTransforms();");
    EXPECT_EQ(Reports(), "");
    EXPECT_EQ(Mat4GetTranslation(GetGlobalCamera().GetWorldMatrix()).y, 20.0f);
    // The engine's own controller no longer moves it.
    GetGlobalCameraController().SetPosition(Vec3(0.0f, 0.0f, 0.0f));
    GetGlobalCameraController().Update();
    EXPECT_EQ(Mat4GetTranslation(GetGlobalCamera().GetWorldMatrix()).y, 20.0f);
    // Making a second controller type current must also raise no report. TearDown returns the
    // camera afterwards.
    Run("other <- CameraController2Point(); other.SetAsCurrentCamera();");
    EXPECT_EQ(Reports(), "");
}

// Entering the game twice is harmless and turns the pool on. Leaving the game clears the flag but
// leaves the pool on.
TEST_F(AppNativesTest, EnteringTheGameSwitchesThePoolOn)
{
    Run("SetInGame(true); SetInGame(true);");
    EXPECT_TRUE(GetInGameFlag());
    EXPECT_TRUE(SmallBlockPoolIsOn());
    Run("SetInGame(false);");
    EXPECT_FALSE(GetInGameFlag());
    EXPECT_TRUE(SmallBlockPoolIsOn()) << "nothing switches the pool off";
}

// Filling the table sets every row's path to the one BufferModelTablePath gives for that row and
// loads no model.
TEST(BufferModelTable, HoldsItsRowsInOrderWithoutModels)
{
    BufferModelTableFill();
    const BufferModelRow* rows = ModelBufferModelTable();
    std::set<std::string> distinct;
    for (int row = 0; row < kBufferModelRows; ++row)
    {
        EXPECT_STREQ(rows[row].path, BufferModelTablePath(row));
        EXPECT_EQ(rows[row].model, nullptr);
        distinct.insert(rows[row].path.c_str());
    }
    // The rows must contain 130 distinct paths.
    EXPECT_EQ(distinct.size(), 130u);
    EXPECT_STREQ(rows[0].path, "props/set01/Cloud.chmodel");
    EXPECT_STREQ(rows[57].path, "terrain/set01/00_000_Grass.chmodel");
    EXPECT_STREQ(rows[kBufferModelRows - 1].path, "props/set01/TreeSpongeGroup01Shadow.chmodel");
    // One past the last row yields a null path.
    EXPECT_EQ(BufferModelTablePath(kBufferModelRows), nullptr);
    // Each row's path is reset so the filled table does not carry into later tests.
    for (int row = 0; row < kBufferModelRows; ++row)
        ModelBufferModelSetPath(row, "");
}
} // namespace

// The script classes FX, InterpDef and Interp, called from scripts.
#include "script/ScriptTestFixture.h"

#include "core/Hash.h"
#include "fx/EParticleSystem.h"
#include "fx/FX.h"
#include "fx/FXDefinitions.h"
#include "fx/FXElementKinds.h"
#include "fx/FXElementPool.h"
#include "fx/FXScriptAPI.h"

namespace
{
// Adds the FX script classes to the VM's registrations and gives each test empty definitions and a
// reset effect system. The system is shut down before the base teardown runs.
class FXScriptAPITest : public ScriptTest
{
protected:
    void Register(HSQUIRRELVM vm) override
    {
        ScriptTest::Register(vm);
        RegisterFXScriptAPI(vm);
    }
    void SetUp() override
    {
        ScriptTest::SetUp();
        FXClearDefinitions();
        FXSystemReset();
    }
    void TearDown() override
    {
        FXSystemShutdown();
        ScriptTest::TearDown();
    }

    // An effect without elements: alive until the next step.
    static void AddEmptyEffect(const char* name)
    {
        FXDefinitionTables& tables = FXGetDefinitionTables();
        FXEffectDef& effect = tables.effects[tables.effectCount++];
        effect = FXEffectDef();
        effect.nameHash = HashString(name);
        // The four distances ascend from 1 to 4. No element range is set, so those fields keep
        // FXEffectDef's defaults.
        effect.lodHighDistance = 1;
        effect.lodLowDistance = 2;
        effect.fadeInDistance = 3;
        effect.fadeOutDistance = 4;
    }
};

TEST_F(FXScriptAPITest, HandlesAnswerStillAliveUntilTheirEffectDies)
{
    AddEmptyEffect("puff");
    // A default FX handle answers not alive. CreateFX with an unknown name also leaves a handle
    // that answers not alive. The handle of a known effect is alive at once, before any step.
    Run("never <- FX().StillAlive() ? 1 : 0;\n"
        "fx <- FX(); fx.CreateFX(\"puff\");\n"
        "alive <- fx.StillAlive() ? 1 : 0;\n"
        "fx.SetPos(Vec3(1.0, 2.0, 3.0));\n"
        "unknown <- FX(); unknown.CreateFX(\"nothing\");\n"
        "unknownAlive <- unknown.StillAlive() ? 1 : 0;\n");
    EXPECT_EQ(GlobalInt("never"), 0);
    EXPECT_EQ(GlobalInt("alive"), 1);
    EXPECT_EQ(GlobalInt("unknownAlive"), 0);
    // One step ends the effect that has no elements.
    FXStep(0.1f);
    Run("after <- fx.StillAlive() ? 1 : 0;\n"
        "fx.KillByFadeOut(1.0); fx.SetPos(Vec3(0.0, 0.0, 0.0));\n"
        "FX.KillAllEffectsInstant();\n");
    // KillByFadeOut and SetPos on the dead handle, and the static KillAllEffectsInstant, must all
    // run without a report.
    EXPECT_EQ(GlobalInt("after"), 0);
    EXPECT_EQ(Reports(), "");
}

TEST_F(FXScriptAPITest, NthElementMethodsReachTheParticleSystem)
{
    // This test installs the element kinds itself, so it also clears their pools at its end.
    FXInstallElementKinds();
    FXDefinitionTables& tables = FXGetDefinitionTables();
    AddEmptyEffect("smoke");
    FXEffectDef& effect = tables.effects[tables.effectCount - 1];
    effect.firstElement = tables.elementCount;
    effect.elementCount = 1;
    // The element is appended after the empty effect and tied to it through firstElement and an
    // elementCount of 1.
    FXElementDef& element = tables.elements[tables.elementCount++];
    element.Reset();
    element.type = kFXParticleSystem;
    element.lifeTime = 10.0f;
    // From scripts, the parameter index is left out: the methods take the value and the element
    // index. Index 1 lies past the one element and is expected to change nothing and report
    // nothing.
    Run("fx <- FX(); fx.CreateFX(\"smoke\");\n"
        "fx.SetRGBMultiplyNthPrimitive(Vec3(0.5, 0.0, 2.0), 0);\n"
        "fx.SetParticleRateAddNthPrimitive(2.5, 0);\n"
        "fx.SetParticleRateAddNthPrimitive(7.0, 1);\n");
    EXPECT_EQ(Reports(), "");
    ASSERT_EQ(FXLiveInstanceCount(), 1);
    // This is the first element object of the only live instance, cast because its type is
    // kFXParticleSystem.
    const EParticleSystem& system = *static_cast<EParticleSystem*>(FXGetLiveInstance(0)->elements->element);
    EXPECT_FLOAT_EQ(system.colourMultiply.x, 0.5f);
    EXPECT_FLOAT_EQ(system.colourMultiply.z, 2.0f);
    EXPECT_FLOAT_EQ(system.rate, 2.5f);
    // A smaller native object in the colour's place is refused, not over-read.
    Run("fx.SetRGBMultiplyNthPrimitive(Vec2(1.0, 1.0), 0);\n");
    EXPECT_FALSE(Reports().empty());
    // The refused call leaves the earlier colour in place.
    EXPECT_FLOAT_EQ(system.colourMultiply.x, 0.5f);
    FX::KillAllEffectsInstant();
    for (int type = 0; type < kFXElementTypeCount; ++type)
        FXSetElementPool(type, nullptr);
}

TEST_F(FXScriptAPITest, SetPosWithOffsetUsesTheMatrixAxes)
{
    AddEmptyEffect("puff");
    // Forward along x, up along y, so right is -z.
    Run("fx <- FX(); fx.CreateFX(\"puff\");\n"
        "local m = Mat4(); m.orientY(Vec3(1.0, 0.0, 0.0)); m.x = 10.0;\n"
        "fx.SetPosWithOffset(m, Vec3(1.0, 2.0, 3.0));\n");
    EXPECT_EQ(Reports(), "");
    ASSERT_EQ(FXLiveInstanceCount(), 1);
    // The offset's components run along right, up and forward. (1, 2, 3) gives (0, 0, -1) + (0, 2,
    // 0) + (3, 0, 0), and adding the translation (10, 0, 0) gives (13, 2, -1).
    const Vec3 p = FXGetLiveInstance(0)->position;
    EXPECT_NEAR(p.x, 13.0f, 1e-4f);
    EXPECT_NEAR(p.y, 2.0f, 1e-4f);
    EXPECT_NEAR(p.z, -1.0f, 1e-4f);
}

TEST_F(FXScriptAPITest, CurvesEvaluateAndLoopFromScripts)
{
    // The keys are (0, 0), (1, 10) and (2, 30). An unbound cursor gives 0, t = 0.5 interpolates to
    // 5, and t = -1 stays at the first key's 0. SetLoop is called on the definition after binding
    // and still changes what the cursor returns, so the cursor reads the definition itself. The
    // loop spans keys 0 and 1, one unit, so 1000.5 wraps to 0.5 and gives 5.
    Run("local d = InterpDef();\n"
        "d.AddKey(0.0, 0.0); d.AddKey(1.0, 10.0); d.AddKey(2.0, 30.0);\n"
        "curve <- Interp();\n"
        "unbound <- curve.GetVatT(1.0);\n"
        "curve.SetDef(d);\n"
        "half <- curve.GetVatT(0.5);\n"
        "before <- curve.GetVatT(-1);\n"
        "d.SetLoop(0, 1);\n"
        "looped <- curve.GetVatT(1000.5);\n");
    EXPECT_EQ(Reports(), "");
    EXPECT_FLOAT_EQ(GlobalFloat("unbound"), 0.0f);
    EXPECT_FLOAT_EQ(GlobalFloat("half"), 5.0f);
    EXPECT_FLOAT_EQ(GlobalFloat("before"), 0.0f);
    EXPECT_FLOAT_EQ(GlobalFloat("looped"), 5.0f);
}

TEST_F(FXScriptAPITest, SetLoopTakesExactlyTwoKeys)
{
    // SetLoop called with three arguments raises a script error.
    Run("local d = InterpDef(); d.SetLoop(0, 1, 3);\n");
    EXPECT_FALSE(Reports().empty());
}

TEST_F(FXScriptAPITest, ACursorKeepsItsDroppedCurveAlive)
{
    // Under the address sanitizer a freed curve read here would stop the test.
    Run("curve <- Interp();\n"
        "function Bind() { local d = InterpDef(); d.AddKey(0.0, 4.0); d.AddKey(2.0, 8.0); curve.SetDef(d); "
        "}\n"
        "Bind();\n"
        "local filler = []; for (local i = 0; i < 50; ++i) { local other = InterpDef(); other.AddKey(0.0, "
        "99.0); filler.append(other); }\n"
        "value <- curve.GetVatT(1.0);\n");
    // Bind drops the only script reference to its definition when it returns, and the fifty filler
    // definitions are allocated afterwards. 1.0 lies halfway between (0, 4) and (2, 8), so a value
    // of 6 shows the cursor still reads its own curve.
    EXPECT_EQ(Reports(), "");
    EXPECT_FLOAT_EQ(GlobalFloat("value"), 6.0f);
}
} // namespace

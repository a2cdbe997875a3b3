// The effect system as a whole: the installed kinds, their shared pools, and
// the passes walking live instances.

#include "fx/FXRenderPass.h"
#include "core/GameTimer.h"
#include "core/Hash.h"
#include "fx/EParticleSystem.h"
#include "fx/FX.h"
#include "fx/FXDefinitions.h"
#include "fx/FXDrawBatch.h"
#include "fx/FXElementKinds.h"
#include "fx/FXElementPool.h"
#include "fx/FxAnchorTable.h"
#include "opengl/Frustum.h"

#include <gtest/gtest.h>

namespace
{
// Each test starts from empty definition tables with the element kinds installed, a reset effect
// system and reset time channels, and an identity view set both in the anchor table and as the
// pass view. TearDown removes the anchors and the pools so later suites start without them.
class FXSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FXClearDefinitions();
        FXInstallElementKinds();
        FXSystemReset();
        GameTimeChannelsReset();
        Mat4 view = Mat4Identity();
        const FxAnchorPair pair{&view, nullptr};
        FxAnchorTable_Update(&pair, 1, 0.0f);
        FXBeginPassView(view);
        // Planes nothing lies behind.
        for (auto& plane : m_everything.planes)
        {
            // With a zero normal and a distance of 1, every point evaluates to 0·x + 0·y + 0·z + 1
            // = 1 against each plane.
            plane[0] = plane[1] = plane[2] = 0.0f;
            plane[3] = 1.0f;
        }
    }
    void TearDown() override
    {
        FXSystemShutdown();
        FxAnchorTable_Update(nullptr, 0, 0.0f);
        // Other tests expect kinds without pools.
        for (int type = 0; type < kFXElementTypeCount; ++type)
            FXSetElementPool(type, nullptr);
    }

    // Appends one effect and its single element. firstElement is read before the element count
    // grows, so the effect points at exactly the element added below. The LOD and fade distances
    // ascend 100, 200, 300, 400, and maxRadius 4 is the bound the culling test steps across. The
    // returned reference lets a test set one more field before it creates instances.
    static FXElementDef& AddEffect(const char* name, int32_t type)
    {
        FXDefinitionTables& tables = FXGetDefinitionTables();
        FXEffectDef& effect = tables.effects[tables.effectCount++];
        effect = FXEffectDef();
        effect.nameHash = HashString(name);
        effect.firstElement = tables.elementCount;
        effect.elementCount = 1;
        effect.lodHighDistance = 100;
        effect.lodLowDistance = 200;
        effect.fadeInDistance = 300;
        effect.fadeOutDistance = 400;
        effect.maxRadius = 4.0f;
        FXElementDef& element = tables.elements[tables.elementCount++];
        element.Reset();
        element.type = type;
        // Lifetimes of 100 lie far beyond the total time any of these tests steps.
        element.lifeTime = 100.0f;
        element.particleLifeTime = 100.0f;
        for (float& multiply : element.lowLodMultiply)
            multiply = 1.0f;
        // A single key on each curve gives a constant size and alpha of 1.
        element.sizeCurve.AddKey(0.0f, 1.0f);
        element.alphaCurve.AddKey(0.0f, 1.0f);
        return element;
    }

    // Looks the effect up by its name hash and places it; the handle is returned so a test can
    // kill or query that instance later.
    static FX Create(const char* name, const Vec3& at)
    {
        FX handle;
        FX::CreateFX(HashString(name), handle);
        handle.SetPos(at);
        return handle;
    }

    Frustum m_everything;
};

TEST_F(FXSystemTest, ExhaustedParticlesReturnWhenTheirInstanceDies)
{
    // Each instance asks for 10000 particles, so two instances together exhaust the shared pool
    // and the free count reaches 0.
    AddEffect("burst", kFXParticleSystem).initialParticleCount = 10000;
    FX first = Create("burst", Vec3(0, 0, 0));
    FXStep(0.01f);
    Create("burst", Vec3(0, 0, 0));
    FXStep(0.01f);
    EXPECT_EQ(FXFreeParticleCount(), 0);
    first.KillInstant();
    FXStep(0.01f);
    // The first instance's particles come back at the next step. The second instance is then
    // expected to hold exactly 5000, so kFXMaxParticles - 5000 are free.
    EXPECT_EQ(FXFreeParticleCount(), kFXMaxParticles - 5000);
    Create("burst", Vec3(0, 0, 0));
    FXStep(0.01f);
    // A new instance takes back everything that was freed.
    EXPECT_EQ(FXFreeParticleCount(), 0);
    FX::KillAllEffectsInstant();
    // Killing all instances returns every particle and every batch at once, without a step.
    EXPECT_EQ(FXFreeParticleCount(), kFXMaxParticles);
    EXPECT_EQ(FXFreeParticleBatchCount(), kFXMaxParticleBatches);
}

TEST_F(FXSystemTest, NthElementParametersReachTheParticleSystem)
{
    // Only the first particle curve gets a key, at 100.
    AddEffect("smoke", kFXParticleSystem).particleCurves[0].AddKey(0.0f, 100.0f);
    const FX smoke = Create("smoke", Vec3(0, 0, 0));
    FXStep(0.01f);
    // Index 0 addresses the effect's only element. A rate add of 3 is expected to yield exactly 3
    // particles after one further step of 0.01.
    smoke.SetParticleRateAddNthPrimitive(3.0f, kFXParamRateAdd, 0);
    smoke.SetRGBMultiplyNthPrimitive(Vec3(0, 1, 0), kFXParamColourMultiply, 0);
    FXStep(0.01f);
    // The instance's first element object is an EParticleSystem because the element's type is
    // kFXParticleSystem.
    const EParticleSystem* system = static_cast<const EParticleSystem*>(smoke.instance->elements->element);
    EXPECT_EQ(system->ParticleCount(), 3);
    ASSERT_NE(system->batches, nullptr);
    // The multiply (0, 1, 0) zeroes the first channel. The second channel stays 0 even under a
    // multiply of 1.
    EXPECT_EQ(system->batches->colour[0], 0);
    EXPECT_EQ(system->batches->colour[1], 0) << "no green curve";
}

TEST_F(FXSystemTest, PassOneCullsByMaxRadiusAndSkipsWhatIsNotShown)
{
    AddEffect("glow", kFXBillboard);
    // Only x >= 0 is in view.
    Frustum right = m_everything;
    // The left plane becomes normal (1, 0, 0) with distance 0, so a point is in front when x ≥ 0.
    right.planes[kFrustumLeft][0] = 1.0f;
    right.planes[kFrustumLeft][3] = 0.0f;
    const struct
    {
        float x;
        bool drawn;
    } cases[] = {{1.0f, true}, {-3.9f, true}, {-4.1f, false}};
    for (const auto& c : cases)
    {
        // Killing everything first leaves exactly one instance for each case.
        FX::KillAllEffectsInstant();
        Create("glow", Vec3(c.x, 0, 0));
        FXStep(0.01f);
        FXSubmitPass(right, 1);
        EXPECT_EQ(FXGetDrawBatch()->ItemCount(), c.drawn ? 1 : 0) << c.x;
        FXSubmitPass(right, 0);
        // The batch is not cleared between the two passes, so an unchanged count shows that pass 0
        // added no billboard.
        EXPECT_EQ(FXGetDrawBatch()->ItemCount(), c.drawn ? 1 : 0) << "billboards are not drawn in pass 0";
        FXGetDrawBatch()->Clear();
    }
}

TEST_F(FXSystemTest, NothingIsDrawnBeforeTheStartDelayOrTheFirstDistanceCheck)
{
    AddEffect("late", kFXBillboard).startDelay = 0.5f;
    Create("late", Vec3(0, 0, 0));
    // Before any FXStep the instance has not been through a distance check.
    FXSubmitPass(m_everything, 1);
    EXPECT_EQ(FXGetDrawBatch()->ItemCount(), 0) << "distance not yet evaluated";
    FXStep(0.1f);
    FXSubmitPass(m_everything, 1);
    EXPECT_EQ(FXGetDrawBatch()->ItemCount(), 0) << "before its start delay";
    // Five more steps bring the time to 0.6, past the 0.5 start delay.
    for (int i = 0; i < 5; ++i)
        FXStep(0.1f);
    FXSubmitPass(m_everything, 1);
    EXPECT_EQ(FXGetDrawBatch()->ItemCount(), 1);
}
} // namespace

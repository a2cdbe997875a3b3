/*
 * Tests the life of effect instances and their elements. The fixture fills the definition tables
 * directly and serves billboard and light elements from pools of RecordingElement. Each
 * RecordingElement appends its calls to a log the tests compare against, and the light pool holds
 * a single element. Handles from CreateFX are advanced with FXStep. The tests check handle
 * validity by serial, the order of element calls, start delays, fade-out kills, fade and LOD
 * driven by distance, anchors taken from view matrices, and velocity.
 */
#include "core/GameTimer.h"
#include "core/Hash.h"
#include "fx/FX.h"
#include "fx/FXDefinitions.h"
#include "fx/FXElementPool.h"
#include "fx/FxAnchorTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// An element kind that records what the instance asks of it.
class RecordingElement : public FXelementBase
{
public:
    // Log lines name the element by its life time times ten, so an element of life 0.2 logs as 2.
    void Update(float dt) override { log->push_back("update " + Name() + " " + std::to_string(dt)); }
    void Render(const Mat4&) override {}
    void Start() override { log->push_back("start " + Name()); }
    void Stop() override { log->push_back("stop " + Name()); }
    void SetParamScalar(float value, int32_t kind) override
    {
        log->push_back("scalar " + Name() + " " + std::to_string(value) + " " + std::to_string(kind));
    }
    void KillInstant() override { log->push_back("kill " + Name()); }
    void KillByFadeOut(float seconds) override
    {
        log->push_back("fade " + Name() + " " + std::to_string(seconds));
    }

    // The element's life time names it in the log.
    std::string Name() const { return std::to_string(static_cast<int>(def->lifeTime * 10.0f)); }

    // SetUp points this at the fixture's log; every element in both pools shares it.
    static std::vector<std::string>* log;
};
std::vector<std::string>* RecordingElement::log = nullptr;

class FXInstanceTest : public ::testing::Test
{
protected:
    // Pools must be set before instances are created, and the anchor at the origin gives each
    // effect a known distance.
    void SetUp() override
    {
        RecordingElement::log = &m_log;
        FXClearDefinitions();
        FXSetElementPool(kFXBillboard, &m_pool);
        FXSetElementPool(kFXLight, &m_smallPool);
        FXSystemReset();
        GameTimeChannelsReset();
        SetAnchor(Vec3(0, 0, 0));
    }
    void TearDown() override
    {
        FXSystemShutdown();
        FXSetElementPool(kFXBillboard, nullptr);
        FXSetElementPool(kFXLight, nullptr);
        // Clears the anchors so the next test starts without one.
        FxAnchorTable_Update(nullptr, 0, 0.0f);
    }

    // An effect of elements of the given life times (type billboard unless given).
    static uint32_t AddEffect(const char* name, std::vector<float> lifeTimes, int32_t type = kFXBillboard)
    {
        // Rows are appended after those already present, so firstElement is the element count
        // before this effect, and each element starts from its Reset values.
        FXDefinitionTables& tables = FXGetDefinitionTables();
        FXEffectDef& effect = tables.effects[tables.effectCount++];
        effect = FXEffectDef();
        effect.nameHash = HashString(name);
        effect.firstElement = tables.elementCount;
        effect.elementCount = static_cast<int32_t>(lifeTimes.size());
        effect.lodHighDistance = 10;
        effect.lodLowDistance = 20;
        effect.fadeInDistance = 30;
        effect.fadeOutDistance = 40;
        effect.maxRadius = 1;
        effect.updateWhenFaded = 1;
        for (float life : lifeTimes)
        {
            FXElementDef& element = tables.elements[tables.elementCount++];
            element.Reset();
            element.type = type;
            element.lifeTime = life;
        }
        return effect.nameHash;
    }
    // Returns the most recently added effect, so a test can change a field after AddEffect.
    static FXEffectDef& LastEffect()
    {
        return FXGetDefinitionTables().effects[FXGetDefinitionTables().effectCount - 1];
    }

    // A view matrix whose eye stands at the point.
    static void SetAnchor(const Vec3& eye)
    {
        // With an identity rotation the translation is the negated eye, so the eye sits at the
        // point.
        Mat4 view = Mat4Identity();
        Mat4SetTranslation(view, -eye);
        const FxAnchorPair pair{&view, nullptr};
        FxAnchorTable_Update(&pair, 1, 0.0f);
    }

    static FX Create(uint32_t hash)
    {
        FX handle;
        // CreateFX writes the handle, and Create returns it even when it is empty.
        FX::CreateFX(hash, handle);
        return handle;
    }

    std::vector<std::string> m_log;
    FXElementPoolOf<RecordingElement, 2048> m_pool;
    FXElementPoolOf<RecordingElement, 1> m_smallPool;
};

TEST_F(FXInstanceTest, HandlesOutliveTheirInstances)
{
    const uint32_t hash = AddEffect("spark", {0.5f});
    FX first = Create(hash);
    ASSERT_TRUE(first.StillAlive());
    // Serials run on for the whole process (earlier tests took some).
    EXPECT_EQ(first.instance->serial, first.serial);
    // Life 0.5: still alive after 0.3 s, gone after 0.6 s.
    FXStep(0.3f);
    EXPECT_TRUE(first.StillAlive());
    FXStep(0.3f);
    EXPECT_FALSE(first.StillAlive());
    const FX second = Create(hash);
    // The slot is reused; the old handle must not reach the new instance.
    EXPECT_EQ(second.instance, first.instance);
    // The reused slot takes the next serial, which is what makes the first handle stale.
    EXPECT_EQ(second.serial, first.serial + 1);
    EXPECT_FALSE(first.IsValid());
    // A call through the stale handle must leave the new instance at the origin.
    first.SetPos(Vec3(5, 5, 5));
    EXPECT_TRUE(Vec3Equals(second.instance->position, Vec3(0, 0, 0)));
    EXPECT_FALSE(FX().StillAlive());
}

TEST_F(FXInstanceTest, UnknownNamesAndFullPoolsLeaveEmptyHandles)
{
    FX handle;
    // A junk pointer checks that a failed CreateFX clears the handle instead of leaving it as it
    // was.
    handle.instance = reinterpret_cast<FXInstance*>(&handle);
    FX::CreateFX(HashString("nothing"), handle);
    EXPECT_EQ(handle.instance, nullptr);
    EXPECT_EQ(handle.serial, kFXNoSerial);
    EXPECT_EQ(FXLiveInstanceCount(), 0);

    const uint32_t hash = AddEffect("empty", {});
    // An effect with no elements still takes an instance slot, so kFXMaxInstances of them fill the
    // table.
    for (int i = 0; i < kFXMaxInstances; ++i)
        ASSERT_TRUE(Create(hash).IsValid()) << i;
    const FX extra = Create(hash);
    EXPECT_FALSE(extra.IsValid());
    EXPECT_EQ(extra.instance, nullptr);
    // Effects without elements die in their first step.
    FXStep(0.01f);
    EXPECT_EQ(FXLiveInstanceCount(), 0);
}

TEST_F(FXInstanceTest, ElementsStartUpdateAndStopInOrder)
{
    const uint32_t hash = AddEffect("pair", {1.0f, 0.2f});
    FX handle = Create(hash);
    // Elements start in definition order at creation: life 1.0 logs as 10 and life 0.2 as 2.
    EXPECT_EQ(m_log, (std::vector<std::string>{"start 10", "start 2"}));
    m_log.clear();
    FXStep(0.25f);
    // The short element is past its life: no longer updated.
    EXPECT_EQ(m_log, (std::vector<std::string>{"update 10 0.250000"}));
    m_log.clear();
    // The kills are sent at once in list order. The next step still updates the living element
    // before both are stopped and their nodes freed.
    handle.KillInstant();
    FXStep(0.1f);
    // The list runs in reverse definition order.
    EXPECT_EQ(m_log,
              (std::vector<std::string>{"kill 2", "kill 10", "update 10 0.100000", "stop 2", "stop 10"}));
    EXPECT_EQ(FXLiveNodeCount(), 0);
}

TEST_F(FXInstanceTest, StartDelayHoldsUpdatesButKeepsTheInstance)
{
    const uint32_t hash = AddEffect("late", {0.5f});
    // Delay 1.0 against life 0.5: the life counts from the end of the delay, so the element is
    // still updated at 1.25 s.
    FXGetDefinitionTables().elements[0].startDelay = 1.0f;
    FX handle = Create(hash);
    m_log.clear();
    FXStep(0.5f);
    EXPECT_TRUE(m_log.empty());
    EXPECT_TRUE(handle.StillAlive());
    FXStep(0.75f);
    // The update that crosses the delay gets the whole step of 0.75, not the 0.25 that lies past
    // the delay.
    EXPECT_EQ(m_log, (std::vector<std::string>{"update 5 0.750000"}));
}

TEST_F(FXInstanceTest, NthElementCallsFollowDefinitionOrder)
{
    const uint32_t hash = AddEffect("three", {1.0f, 2.0f, 3.0f});
    const FX handle = Create(hash);
    m_log.clear();
    // n counts from 0, so n = 1 reaches the second element (life 2, logged as 20); n = 3 is past
    // the three elements and does nothing.
    handle.SetParticleRateAddNthPrimitive(4.0f, 2, 1);
    handle.SetParticleRateAddNthPrimitive(4.0f, 2, 3);
    EXPECT_EQ(m_log, (std::vector<std::string>{"scalar 20 4.000000 2"}));

    // With an element missing the list no longer matches: nothing is called.
    const uint32_t lights = AddEffect("lights", {1.0f, 2.0f}, kFXLight);
    // The one-slot light pool supplies only the first light.
    const FX partial = Create(lights);
    EXPECT_EQ(partial.instance->CountElements(), 1);
    m_log.clear();
    partial.SetParticleRateAddNthPrimitive(1.0f, 2, 0);
    EXPECT_TRUE(m_log.empty());
}

TEST_F(FXInstanceTest, AnElementOfUnknownTypeMakesNothingAndTheOthersRun)
{
    const uint32_t hash = AddEffect("gap", {1.0f, 2.0f, 3.0f});
    // Element 1 of the new effect gets type -1, which no pool serves.
    FXGetDefinitionTables().elements[LastEffect().firstElement + 1].type = -1;
    const FX handle = Create(hash);
    ASSERT_TRUE(handle.IsValid());
    EXPECT_EQ(handle.instance->CountElements(), 2);
    EXPECT_EQ(m_log, (std::vector<std::string>{"start 10", "start 30"}));
    // The list is shorter than the definition, so no element answers in another's place.
    m_log.clear();
    for (int n = 0; n < 3; ++n)
        handle.SetParticleRateAddNthPrimitive(1.0f, 2, n);
    EXPECT_TRUE(m_log.empty());
    // The two elements that were made keep the instance alive through the step.
    FXStep(0.5f);
    EXPECT_EQ(handle.instance->dead, 0);
    EXPECT_EQ(FXLiveNodeCount(), 2);
}

TEST_F(FXInstanceTest, EmptyAndMissingPoolsGiveNoElement)
{
    const uint32_t ribbon = AddEffect("ribbon", {1.0f}, kFXRibbon);
    // Neither kFXRibbon nor type 9 has a pool set by this fixture, so each instance is made with
    // no element and marked dead at once.
    const uint32_t bad = AddEffect("bad", {1.0f}, 9);
    for (const uint32_t hash : {ribbon, bad})
    {
        const FX handle = Create(hash);
        ASSERT_TRUE(handle.IsValid());
        EXPECT_EQ(handle.instance->dead, 1);
    }
    FXStep(0.01f);
    EXPECT_EQ(FXLiveInstanceCount(), 0);
    EXPECT_EQ(FXLiveNodeCount(), 0);
}

// A 2 s fade ramps from 1 to 0, so after ten steps of 0.1 s it is about 0.5.
TEST_F(FXInstanceTest, FadeOutKillFollowsTheRamp)
{
    const uint32_t hash = AddEffect("smoke", {100.0f});
    const FX handle = Create(hash);
    handle.KillByFadeOut(2.0f);
    handle.KillByFadeOut(50.0f); // ignored: a fade-out already runs
    for (int i = 0; i < 10; ++i)
        FXStep(0.1f);
    EXPECT_LE(handle.instance->GetFade(), 0.5f + 1e-5f);
    EXPECT_GT(handle.instance->GetFade(), 0.4f);
    for (int i = 0; i < 9; ++i)
        FXStep(0.1f);
    // At 1.9 s the instance is still alive; the step to 2.01 s ends it.
    EXPECT_TRUE(handle.StillAlive());
    FXStep(0.11f);
    EXPECT_FALSE(handle.StillAlive());
    EXPECT_EQ(FXLiveInstanceCount(), 0);
}

TEST_F(FXInstanceTest, FadeOutOfZeroKillsAtOnce)
{
    const FX handle = Create(AddEffect("flash", {100.0f}));
    m_log.clear();
    handle.KillByFadeOut(0.0f);
    // A zero fade kills the elements at once, logged as kill 1000 for life 100.
    EXPECT_EQ(m_log, (std::vector<std::string>{"kill 1000"}));
    FXStep(0.01f);
    EXPECT_FALSE(handle.StillAlive());
}

struct DistanceCase
{
    float start;     // distance at creation
    float later;     // distance after the first evaluation
    float fadeAfter; // fade after a second of steps
    float lodAfter;
};

// lod runs from 1 at HIGH to 0 at LOW, so at 15 it is (20 - 15) / (20 - 10) = 0.5. The fade shows
// below IN and hides beyond OUT, keeping its state in between.
TEST_F(FXInstanceTest, DistanceDecidesFadeAndLodWithHysteresis)
{
    // HIGH 10, LOW 20, IN 30, OUT 40.
    const uint32_t hash = AddEffect("far", {100.0f});
    // clang-format off
    const DistanceCase cases[] = {
        {5, 5, 1.0f, 1.0f},    {15, 15, 1.0f, 0.5f}, {25, 25, 1.0f, 0.0f},
        {35, 35, 0.0f, 0.0f},  // between IN and OUT: starts hidden and stays
        {35, 25, 1.0f, 0.0f},  // comes inside IN: fades in
        {5, 35, 1.0f, 0.0f},   // shown, moves between IN and OUT: stays shown
        {5, 45, 0.0f, 0.0f},   // beyond OUT: fades out
    };
    // clang-format on
    for (const DistanceCase& c : cases)
    {
        // Reset between cases, so each case starts from a fresh instance and a first evaluation.
        FXSystemReset();
        const FX handle = Create(hash);
        handle.SetPos(Vec3(c.start, 0, 0));
        FXStep(1.0f / 30.0f);
        // The first evaluation sets the fade directly, with no ramp: shown below IN 30, hidden
        // from 30 on.
        EXPECT_EQ(handle.instance->GetFade(), c.start < 30 ? 1.0f : 0.0f) << c.start;
        handle.SetPos(Vec3(c.later, 0, 0));
        // Thirty steps of 1/30 s make the one second of steps the cases expect.
        for (int i = 0; i < 30; ++i)
            FXStep(1.0f / 30.0f);
        EXPECT_FLOAT_EQ(handle.instance->GetFade(), c.fadeAfter) << c.start << " -> " << c.later;
        EXPECT_NEAR(handle.instance->lod, c.lodAfter, 1e-5f) << c.start << " -> " << c.later;
    }
}

TEST_F(FXInstanceTest, LowNotAboveHighIsAStep)
{
    const uint32_t hash = AddEffect("step", {100.0f});
    // With low equal to high, lod is 1 below 10 and 0 from 10 on, with no blend.
    LastEffect().lodLowDistance = 10.0f;
    for (const float distance : {5.0f, 10.0f, 15.0f})
    {
        FXSystemReset();
        const FX handle = Create(hash);
        handle.SetPos(Vec3(distance, 0, 0));
        FXStep(0.2f);
        FXStep(0.2f);
        EXPECT_EQ(handle.instance->lod, distance < 10.0f ? 1.0f : 0.0f) << distance;
    }
}

TEST_F(FXInstanceTest, WithoutAnAnchorEffectsAreHidden)
{
    // With no anchors there is no distance, so every effect counts as faded.
    FxAnchorTable_Update(nullptr, 0, 0.0f);
    const FX kept = Create(AddEffect("kept", {100.0f}));
    const FX dropped = Create(AddEffect("dropped", {100.0f}));
    // The flag is set after creation yet applies in the first step, so it is read from the
    // definition during steps.
    LastEffect().dieWhenFaded = 1;
    FXStep(0.01f);
    EXPECT_TRUE(kept.StillAlive());
    EXPECT_EQ(kept.instance->GetFade(), 0.0f);
    EXPECT_FALSE(dropped.StillAlive());
}

TEST_F(FXInstanceTest, FadedInstancesWithoutUpdatesStillDie)
{
    const uint32_t hash = AddEffect("distant", {1.0f});
    // Far beyond OUT with updates off while faded, no update is logged; the instance still dies
    // within two seconds, logging at most a stop.
    LastEffect().updateWhenFaded = 0;
    const FX handle = Create(hash);
    handle.SetPos(Vec3(100, 0, 0));
    m_log.clear();
    for (int i = 0; i < 20 && handle.StillAlive(); ++i)
        FXStep(0.1f);
    EXPECT_TRUE(m_log.empty() || m_log == (std::vector<std::string>{"stop 10"}));
    EXPECT_FALSE(handle.StillAlive());
}

TEST_F(FXInstanceTest, VelocityMovesThePosition)
{
    const FX handle = Create(AddEffect("moving", {100.0f}));
    handle.SetPos(Vec3(1, 2, 3));
    handle.SetVelocity(Vec3(2, 0, 0));
    // 0.5 s at velocity 2 moves x from 1 to 2.
    FXStep(0.5f);
    EXPECT_TRUE(Vec3Equals(handle.instance->position, Vec3(2, 2, 3)));
}

TEST(FxAnchors, EyeVelocityAndTies)
{
    Mat4 view = Mat4Identity();
    // A quarter turn about Y; the translation is minus the rotated eye, so the table must undo the
    // rotation to recover (3, 4, 5).
    Mat4SetRotationAxisAngle(view, 1.5707964f, Vec3(0, 1, 0));
    const Vec3 eye(3, 4, 5);
    Mat4SetTranslation(view, -Mat4RotateVec3(view, eye));
    FxAnchorPair pairs[6] = {{&view, nullptr}};
    FxAnchorTable_Update(pairs, 1, 0.0f);
    const Vec3 p = FxAnchorGetPosition(0);
    EXPECT_NEAR(p.x, 3, 1e-4f);
    EXPECT_NEAR(p.y, 4, 1e-4f);
    EXPECT_NEAR(p.z, 5, 1e-4f);

    Mat4SetTranslation(view, -Mat4RotateVec3(view, Vec3(4, 4, 5)));
    // The eye moves 1 along x in 0.5 s, so velocity.x is 2.
    FxAnchorTable_Update(pairs, 1, 0.5f);
    EXPECT_NEAR(FxGetAnchorTable().anchors[0].velocity.x, 2.0f, 1e-3f);
    // Absent first matrix: the position stays and the anchor still counts.
    pairs[0] = {nullptr, nullptr};
    // A null first matrix keeps the previous position, and the anchor is still returned as
    // nearest.
    FxAnchorTable_Update(pairs, 1, 0.5f);
    EXPECT_EQ(FxGetAnchorTable().anchors[0].matrixA, nullptr);
    EXPECT_EQ(FxAnchorFindNearest(Vec3(100, 0, 0)), 0);

    Mat4 a = Mat4Identity(), b = Mat4Identity();
    Mat4SetTranslation(a, Vec3(-1, 0, 0));
    Mat4SetTranslation(b, Vec3(1, 0, 0));
    for (FxAnchorPair& pair : pairs)
        pair = {&b, nullptr};
    pairs[1] = {&a, nullptr};
    // Each translation is minus the eye, so b puts anchor 0 at x -1 and a puts anchor 1 at x +1.
    FxAnchorTable_Update(pairs, 6, 0.0f);
    EXPECT_EQ(FxGetAnchorTable().count, kFxMaxAnchors);
    // Anchors at -1 and +1: from 0 both are as near; the lower index wins.
    EXPECT_EQ(FxAnchorFindNearest(Vec3(0, 0, 0)), 0);
    EXPECT_EQ(FxAnchorFindNearest(Vec3(0.9f, 0, 0)), 1);
    // An empty table has no nearest anchor and returns -1.
    FxAnchorTable_Update(pairs, 0, 0.0f);
    EXPECT_EQ(FxAnchorFindNearest(Vec3(0, 0, 0)), -1);
}
} // namespace

// The built demo tree's effects: every definition loads without a report,
// and the effects made of lights, sounds, meshes and spawns run from it.
#include "SceneKindsFixture.h"

#include "core/FileTable.h"
#include "cross/AnimBuffer.h"
#include "cross/RenderQueue.h"
#include "fx/EMesh.h"
#include "fx/ESpawn.h"
#include "fx/FXEffectFile.h"
#include "opengl/GLState.h"
#include "opengl/ShaderProgram.h"
#include "support/LogCapture.h"
#include "support/gl/GLTestContext.h"

#include <vector>

namespace
{
// Runs the effect system on the built demo data tree under a GL context. SetUp mounts the tree and
// the shader root after the effect fixture is ready, and TearDown undoes both only when the test
// was not skipped.
class DemoEffectsTest : public GLContextTest, protected SceneKindsEffects
{
protected:
    void SetUp() override
    {
        GLContextTest::SetUp();
        // A skipped or failed context leaves nothing to mount, and TearDown checks IsSkipped so
        // that it matches.
        if (IsSkipped() || HasFatalFailure())
            return;
        SetUpEffects();
        FileTableMountDataTree(PENDREL_BINARY_DIR "/demo/");
        ShaderSetRoot("shaders/GLSL/");
    }

    void TearDown() override
    {
        if (!IsSkipped())
        {
            TearDownEffects();
            UnmountDataTree();
        }
        GLContextTest::TearDown();
    }

    // Lists the element types of the named effect in definition order by reading elementCount
    // element definitions from firstElement on. An unknown name gives an empty list, so a missing
    // effect fails the comparison instead of crashing.
    static std::vector<int32_t> Types(const char* name)
    {
        std::vector<int32_t> types;
        const FXEffectDef* effect = FXFindEffectDef(HashString(name));
        for (int i = 0; effect != nullptr && i < effect->elementCount; ++i)
            types.push_back(FXGetElementDef(effect->firstElement + i)->type);
        return types;
    }
};
} // namespace

TEST_F(DemoEffectsTest, TheSceneEffectsLoadWithoutAReport)
{
    // Captures every report made while the definitions load, so any warning fails the test and
    // prints its text.
    LogCapture log;
    FXInit("effects");
    EXPECT_TRUE(log.Empty()) << log.Text();
    struct Case
    {
        const char* name;
        std::vector<int32_t> types;
    };
    const Case cases[] = {
        {"lamp", {kFXBillboard, kFXBillboard, kFXLight}},
        {"sky", {kFXBillboard}},
        {"sky_night", {kFXBillboard}},
        {"spark_gold", {kFXLight}},
        {"spark_blue", {kFXLight}},
        {"spark_red", {kFXLight}},
        {"fireworks", {kFXSpawn, kFXSpawn, kFXSpawn}},
        {"fireball", {kFXLight, kFXParticleSystem, kFXParticleSystem, kFXSound}},
        {"house_fire", {kFXParticleSystem, kFXParticleSystem, kFXParticleSystem}},
        {"crystal", {kFXMesh, kFXLight}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Types(c.name), c.types) << c.name;
    const FXEffectDef* crystal = FXFindEffectDef(HashString("crystal"));
    ASSERT_NE(crystal, nullptr);
    // The crystal's first element is its mesh, as its expected types start with kFXMesh, so this
    // reads the mesh definition.
    const FXElementDef* mesh = FXGetElementDef(crystal->firstElement);
    EXPECT_NE(mesh->model, nullptr);
    EXPECT_NE(mesh->anim, nullptr);
}

TEST_F(DemoEffectsTest, TheFireworksLightTheirBurstsAndTheCrystalIsQueued)
{
    FXInit("effects");
    const FX fireworks = Create("fireworks");
    ASSERT_TRUE(fireworks.IsValid());
    // Thirty steps of 1/30 s advance the effects by one second.
    for (int i = 0; i < 30; ++i)
        FXStep(1.0f / 30.0f);
    // Each spawner's first burst, and any at their rates since.
    EXPECT_GE(FXLiveInstanceCount(), 4);
    // The fireworks effect holds three spawn elements, and this expects at least one point light
    // per spawner by now.
    EXPECT_GE(LightManagerInstance().PointLights().size(), 3u);

    const FX crystal = Create("crystal");
    ASSERT_TRUE(crystal.IsValid());
    FXStep(0.5f);
    // Walks the instance's element list until it reaches the mesh node.
    FXElementNode* node = crystal.instance->elements;
    while (node != nullptr && node->def->type != kFXMesh)
        node = node->next;
    ASSERT_NE(node, nullptr);
    // Starts from an empty queue, so only the items of this one render are counted.
    RenderQueueClear();
    GLLoadIdentity();
    node->element->Render(crystal.instance->matrix);
    size_t posed = 0;
    // Counts the queued items in every bucket of the skinned set that use the mesh's own bone
    // palette. Exactly one means the posed mesh went in once.
    for (int bucket = 0; bucket < kRenderBucketCount; ++bucket)
        for (const RenderItem& item : RenderQueueBucket(kRenderSetSkinned, bucket))
            posed += item.palette == static_cast<EMesh*>(node->element)->Bones();
    EXPECT_EQ(posed, 1u);
}

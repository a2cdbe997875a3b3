// Effects: the fixed step with the particle pools full (plain motion, and
// with drag, pull, a speed limit and random turns) against a flat-array move
// of as many particles; and under a software driver (run it under Xvfb) at
// 1280 x 720, a full draw batch (10,000 quads in 500 items, 8 textures, two
// blends) built and flushed against one upload and one draw of the same quads.

#include "BenchDataTree.h"
#include "core/FileTable.h"
#include "core/GameTimer.h"
#include "core/Hash.h"
#include "core/Random.h"
#include "cross/Render.h"
#include "fx/EParticleSystem.h"
#include "fx/FX.h"
#include "fx/FXDefinitions.h"
#include "fx/FXDrawBatch.h"
#include "fx/FXElementKinds.h"
#include "fx/FXTextureSet.h"
#include "fx/FxAnchorTable.h"
#include "opengl/GLState.h"
#include "opengl/Image.h"
#include "opengl/ShaderProgram.h"
#include "opengl/Texture.h"
#include "platform/CommandLine.h"
#include "platform/Shell.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Times the effect system in two halves. The first runs the fixed step with every particle-system
// slot filled by one smoke effect, beside moving a plain vector of position and velocity pairs.
// The second, with a window and render system started, builds and flushes the effect draw batch,
// beside uploading the same vertices once and drawing them in one call. FillPools and
// StartRenderer set up the global state that a benchmark then reads, and FXSystemShutdown or
// StopRenderer tear it down at its end. BM_BatchBuild creates only the draw batch, so it needs no
// display.
constexpr float kStep = 1.0f / 30.0f;

// Clears the curve first so no key from an earlier definition remains, then leaves a single key at
// time 0.
void Constant(InterpDef& curve, float value)
{
    curve.Clear();
    curve.AddKey(0.0f, value);
}

// One particle system per instance: a batch every 0.15 s, about 28 living
// particles each, so 512 of them fill the particle pool.
void DefineSmoke(bool forces)
{
    FXClearDefinitions();
    FXDefinitionTables& tables = FXGetDefinitionTables();
    // Appends the effect after the last one in the table and resets it to a default-built value,
    // so any field not set below keeps its default.
    FXEffectDef& effect = tables.effects[tables.effectCount++];
    effect = FXEffectDef();
    effect.nameHash = HashString("smoke");
    effect.elementCount = 1;
    effect.lodHighDistance = 1000;
    effect.lodLowDistance = 2000;
    effect.fadeInDistance = 3000;
    effect.fadeOutDistance = 4000;
    effect.maxRadius = 10;
    FXElementDef& element = tables.elements[tables.elementCount++];
    element.Reset();
    element.type = kFXParticleSystem;
    // The element lives for 1e6 s, longer than any run, while each particle lives 1 s.
    element.lifeTime = 1e6f;
    element.particleLifeTime = 1.0f;
    for (float& multiply : element.lowLodMultiply)
        multiply = 1.0f;
    // p points one slot before the array, so p[1] is particleCurves[0] and only indices from 1
    // upward are used.
    InterpDef* p = element.particleCurves - 1; // p[n] is Pn
    Constant(element.sizeCurve, 1.0f);
    Constant(element.alphaCurve, 1.0f);
    Constant(p[1], 0.15f);
    Constant(p[10], 0.93f);
    Constant(p[11], 0.0f);
    Constant(p[12], 1.0f);
    Constant(p[13], 1.0f);
    Constant(p[14], 2.0f);
    Constant(p[15], 0.0f);
    Constant(p[16], 30.0f);
    Constant(p[17], 0.0f);
    Constant(p[18], 20.0f);
    Constant(p[21], 1.0f);
    // The forces argument changes only P2 to P6. Every other curve is the same in both runs.
    Constant(p[2], forces ? 0.98f : 1.0f);
    Constant(p[3], forces ? 1.5f : -1.0f);
    Constant(p[4], forces ? 0.3f : 0.0f);
    Constant(p[5], forces ? 0.2f : 0.0f);
    Constant(p[6], forces ? 1.0f : 0.0f);
    Constant(p[8], 5.0f);
}

void FillPools(bool forces)
{
    // Seeding with 7 makes both arguments start from the same random sequence. Kinds are installed
    // and the system is reset before the definition is made.
    RandSeed(7);
    FXInstallElementKinds();
    FXSystemReset();
    DefineSmoke(forces);
    Mat4 view = Mat4Identity();
    const FxAnchorPair anchor{&view, nullptr};
    FxAnchorTable_Update(&anchor, 1, 0.0f);
    // Makes one instance per particle-system slot, 32 to a row and 3 units apart. For example,
    // instance 40 sits at (24, 0, 3).
    for (int i = 0; i < kFXMaxParticleSystems; ++i)
    {
        FX handle;
        FX::CreateFX(HashString("smoke"), handle);
        handle.SetPos(Vec3(float(i % 32) * 3.0f, 0.0f, float(i / 32) * 3.0f));
    }
    // 90 steps of 1/30 s is 3 s of simulated time, past the 1 s particle lifetime, so emission and
    // expiry are under way before timing starts.
    for (int i = 0; i < 90; ++i)
        FXStep(kStep);
}

// Argument 0 uses the plain-motion definition and 1 the one with forces. The pools are filled
// once, and only FXStep is timed.
void BM_FXStepFullPools(benchmark::State& state)
{
    const bool forces = state.range(0) != 0;
    FillPools(forces);
    for (auto _ : state)
        FXStep(kStep);
    // Pool capacity minus free entries gives the particles and batches still in use after the last
    // step.
    state.counters["particles"] = double(kFXMaxParticles - FXFreeParticleCount());
    state.counters["batches"] = double(kFXMaxParticleBatches - FXFreeParticleBatchCount());
    FXSystemShutdown();
    // After shutdown, the anchor table is updated with no pairs.
    FxAnchorTable_Update(nullptr, 0, 0.0f);
}
BENCHMARK(BM_FXStepFullPools)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

struct FlatParticle
{
    Vec3 position;
    Vec3 velocity;
};

void BM_FlatArrayMove(benchmark::State& state)
{
    // Every particle has the same velocity and moves by velocity times one step per iteration.
    // DoNotOptimize keeps the writes from being dropped.
    std::vector<FlatParticle> particles(14300, FlatParticle{Vec3(0, 0, 0), Vec3(1, 2, 3)});
    for (auto _ : state)
    {
        for (FlatParticle& particle : particles)
            particle.position += particle.velocity * kStep;
        benchmark::DoNotOptimize(particles.data());
    }
}
BENCHMARK(BM_FlatArrayMove)->Unit(benchmark::kMillisecond);

// ---- Drawing

constexpr int kItems = 500;
// 500 items of 20 quads each make the 10,000 quads of the batch.
constexpr int kQuadsPerItem = 20;
constexpr int kTextures = 8;
// Made once, for every renderer the benchmarks start.
const BenchDataTree& Tree()
{
    // The lambda runs only on the first call. Later calls return the same tree with its copied
    // shaders.
    static const BenchDataTree tree = []
    {
        BenchDataTree made("fx");
        made.CopyShippedShaders();
        return made;
    }();
    return tree;
}

// The data tree is mounted first. The command line is set to windowed 1280 x 720 before
// InitializeRenderSystem. It returns false if the window or the render system fails, which the
// callers report as "no display". The draw batch and an effect buffer of kFXMaxDrawVertices
// vertices are created only after both succeed.
bool StartRenderer()
{
    FileTableMountDataTree(Tree().Root().c_str());
    if (!CreateMainWindow(true))
        return false;
    CommandLineSet("-windowed -rsize 1280 720");
    if (!InitializeRenderSystem())
        return false;
    FXDrawBatchCreate();
    EffectBufferCreate(kFXMaxDrawVertices);
    return true;
}

// Undoes StartRenderer in reverse order, releasing first the textures MakeTextures placed in the
// set.
void StopRenderer()
{
    FXReleaseTextures();
    FXDrawBatchDestroy();
    RenderShutdown();
    DestroyMainWindow();
}

// Makes kTextures 16 x 16 RGBA textures, each filled with its own byte pattern and set to nearest
// filtering. The set's count is written only once all of them exist.
void MakeTextures()
{
    FXTextureSet& set = FXGetTextureSet();
    for (int t = 0; t < kTextures; ++t)
    {
        Image image;
        image.Allocate(kImageFormatRGBA, 16, 16);
        for (uint32_t i = 0; i < 16 * 16 * 4; ++i)
            image.pixels[i] = uint8_t(i * (t + 3));
        set.textures[t] = TextureFromImage(image);
        TextureSetNearestFilter(set.textures[t]);
    }
    set.count = kTextures;
}

// Pixel coordinates, depth cleared, the effect program bound.
void PrepareFrame()
{
    GLSetProjection(Mat4Ortho(0, 1280, 0, 720, -1, 1));
    GLLoadIdentity();
    ShaderBind(RenderGetProgram(kRenderProgramFx));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void BuildBatch(float quadSize)
{
    FXDrawBatch& batch = *FXGetDrawBatch();
    for (int item = 0; item < kItems; ++item)
    {
        // Item i takes texture (5i) mod 8, and blending alternates alpha and additive, so
        // consecutive items always differ in blend. For example, item 3 uses texture 7, additive.
        batch.BeginItem((item * 5) % kTextures, item % 2 == 0 ? kFXBlendAlpha : kFXBlendAdditive);
        batch.SetColour(200, 150, 100, 128);
        for (int q = 0; q < kQuadsPerItem; ++q)
        {
            const int index = item * kQuadsPerItem + q;
            // 100 quads per row, 12.8 px apart, and rows 7.2 px apart, so the 10,000 quads span
            // 1280 x 720. For example, quad 250 sits at (640, 14.4).
            const float x = float(index % 100) * 12.8f;
            const float y = float(index / 100) * 7.2f;
            const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            // Each corner sets its texture coordinate to its own unit offset before its vertex, so
            // every quad maps the whole texture.
            for (const auto& c : corners)
            {
                batch.SetTexcoord(c[0], c[1]);
                batch.AddVertex(x + c[0] * quadSize, y + c[1] * quadSize, 0.0f);
            }
        }
        batch.EndItem();
    }
}

void BM_BatchBuild(benchmark::State& state)
{
    // Only the batch is created, with no renderer, so this times the CPU writing of vertices. The
    // batch is cleared every iteration so each pass starts empty.
    FXDrawBatchCreate();
    for (auto _ : state)
    {
        BuildBatch(2.0f);
        benchmark::DoNotOptimize(FXGetDrawBatch()->Vertices());
        FXGetDrawBatch()->Clear();
    }
    FXDrawBatchDestroy();
}
BENCHMARK(BM_BatchBuild)->Unit(benchmark::kMillisecond);

void BM_BatchBuildAndFlush(benchmark::State& state)
{
    if (!StartRenderer())
    {
        state.SkipWithError("no display");
        return;
    }
    MakeTextures();
    // The argument is the quad side in pixels, 2 or 16. It varies how much the rasteriser fills
    // while the vertex count stays the same.
    const float size = float(state.range(0));
    for (auto _ : state)
    {
        PrepareFrame();
        BuildBatch(size);
        FXDrawBatchFlush();
        // glFinish waits for the driver, so the real-time measurement includes the GPU work of the
        // flush.
        glFinish();
    }
    StopRenderer();
}
BENCHMARK(BM_BatchBuildAndFlush)->Arg(2)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainUploadAndDraw(benchmark::State& state)
{
    if (!StartRenderer())
    {
        state.SkipWithError("no display");
        return;
    }
    MakeTextures();
    // The batch is built once only to capture its vertices, then cleared. The timed loop sets a
    // single state (depth test on, depth writes off, alpha blend, texture 0) and uploads and draws
    // every vertex in one call, without per-item texture or blend changes.
    BuildBatch(float(state.range(0)));
    const FXDrawBatch& batch = *FXGetDrawBatch();
    const std::vector<EffectVertex> vertices(batch.Vertices(), batch.Vertices() + batch.VertexCount());
    FXGetDrawBatch()->Clear();
    for (auto _ : state)
    {
        PrepareFrame();
        GLDepthTestOn();
        GLDepthWriteOff();
        GLBlendAlpha();
        GLBindTexture(0, FXGetTextureSet().textures[0]);
        EffectBufferUpload(vertices.data(), int(vertices.size()));
        EffectBufferDrawQuads(0, int(vertices.size()));
        EffectBufferUnbind();
        glFinish();
    }
    StopRenderer();
}
BENCHMARK(BM_PlainUploadAndDraw)->Arg(2)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();

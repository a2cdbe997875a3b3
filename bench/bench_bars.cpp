// Billboard bars under a software driver (run it under Xvfb): 1536 bars a
// frame (512 fill bars, 512 labels of 8 characters, 512 pictures) drawn by
// BillboardBars::Draw, against the same quads at the same world places sent
// straight through the batch.

#include "BenchDataTree.h"
#include "core/FileTable.h"
#include "cross/Render.h"
#include "frontend/BasicText.h"
#include "frontend/BillboardBars.h"
#include "opengl/GLState.h"
#include "opengl/PrimBatch.h"
#include "opengl/ShaderProgram.h"
#include "opengl/Texture.h"
#include "opengl/TextureBuiltins.h"
#include "platform/CommandLine.h"
#include "platform/Shell.h"
#include "tools/formats/FontWriter.h"
#include "tools/formats/TgaWriter.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The same size feeds both the -rsize command line and the projection's aspect ratio.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Bars of each of the three kinds, 1536 in all per frame.
constexpr int kPerKind = 512;
const char* const kLabel = "abcdefgh";

// Lays 32 bars to a row, with x running from -16 to 15 and rows 0.5 apart, and offsets each kind
// by 8 on y; for example, kind 1 and i 40 give x = 8 - 16 = -8 and y = 1 × 0.5 + 8 - 12 = -3.5.
// Each kind's 16 rows span 8 units, so the kinds never overlap, and all of them sit at z -30.
Vec3 PlaceOf(int kind, int i)
{
    return Vec3(float(i % 32) - 16.0f, float(i / 32) * 0.5f + float(kind) * 8.0f - 12.0f, -30.0f);
}

// One textured quad as the bars draw it, already in the world.
struct RawQuad
{
    // World-space corners, so sending them needs no per-bar matrix.
    Vec3 corners[4];
    float u[4];
    float v[4];
    // Packed the way PrimSetColorPacked takes it.
    uint32_t colour;
};

// Holds both sides of the comparison: the BillboardBars being measured and the raw quads
// precomputed to match them.
struct BarsBench
{
    BenchDataTree tree{"bars"};
    std::unique_ptr<BillboardBars> bars = std::make_unique<BillboardBars>();
    BasicText* font = nullptr;
    Mat4 view = Mat4Identity();
    std::vector<RawQuad> plainQuads;
    std::vector<RawQuad> pictureQuads;
    std::vector<RawQuad> glyphQuads;

    // Files are written and the tree is mounted before BasicTextGet and AddTextureToPool read
    // through the table, and the render system must exist before a program is bound; the method
    // fails if the font has no glyphs or the pool texture does not load.
    bool Start()
    {
        tree.CopyShippedShaders();
        FontWriterOutput out;
        if (!FontWrite(FontSolidBoxes("Boxes", 10, 33, 126, 5, 8, 6), "Boxes_0.tga", out))
            return false;
        tree.Write("data/fonts/Boxes.fnt", out.text);
        tree.Write("data/fonts/Boxes_0.tga", out.page);
        // A 4 by 4 all-white picture, 16 pixels of 4 bytes.
        const std::vector<uint8_t> white(16 * 4, 255);
        const std::vector<uint8_t> tga = TgaWrite(white.data(), 4, 4, TgaWriteOptions());
        tree.Write("data/bars/picture.tga", tga);
        FileTableMountDataTree(tree.Root().c_str());
        if (!CreateMainWindow(true))
            return false;
        CommandLineSet(
            ("-windowed -rsize " + std::to_string(kWidth) + " " + std::to_string(kHeight)).c_str());
        if (!InitializeRenderSystem())
            return false;
        ShaderBind(RenderGetProgram(kRenderProgramHud));
        GLPerspective(60.0f, float(kWidth) / float(kHeight), 0.1f, 100.0f);
        // The view is the identity, and the same matrix feeds BillboardBarsMatrix for the raw
        // quads.
        GLLoadMatrix(view);
        GLBlendAlpha();
        GLCullOff();
        GLDepthTestOff();
        font = BasicTextGet("fonts/Boxes.fnt");
        return font->HasGlyphs() && AddBars();
    }

    bool AddBars()
    {
        // A negative pool index means the picture did not load.
        const int pool = bars->AddTextureToPool("bars/picture.tga");
        if (pool < 0)
            return false;
        const rgba8888 white{255, 255, 255, 255};
        for (int i = 0; i < kPerKind; ++i)
        {
            bars->AddBar(0.6f, PlaceOf(0, i), 0.8f, 0.2f, rgba8888{0, 255, 0, 255}, rgba8888{80, 0, 0, 255},
                         true);
            bars->AddStringBar(kLabel, font, PlaceOf(1, i), 0.02f, white);
            bars->AddPictureBarFromPool(pool, PlaceOf(2, i), 0.4f, 0.4f, white);
        }
        MakeRawQuads();
        return true;
    }

    // Builds one quad from the billboard matrix, taking elements 0 to 2 as the across axis and 4
    // to 6 as the down axis, scaled by the offsets from the place. Corners run right-bottom,
    // left-bottom, left-top, right-top, with u1 and v1 on the right and bottom.
    void Quad(std::vector<RawQuad>& into, const Mat4& billboard, const Vec3& at, float left, float top,
              float right, float bottom, float u0, float v0, float u1, float v1, uint32_t colour) const
    {
        const Vec3 across(billboard[0], billboard[1], billboard[2]);
        const Vec3 down(billboard[4], billboard[5], billboard[6]);
        RawQuad quad;
        const float xs[4] = {right, left, left, right};
        const float ys[4] = {bottom, bottom, top, top};
        const float us[4] = {u1, u0, u0, u1};
        const float vs[4] = {v1, v1, v0, v0};
        for (int i = 0; i < 4; ++i)
        {
            quad.corners[i] = at + across * xs[i] + down * ys[i];
            quad.u[i] = us[i];
            quad.v[i] = vs[i];
        }
        quad.colour = colour;
        into.push_back(quad);
    }

    void MakeRawQuads()
    {
        const Mat4 billboard = BillboardBarsMatrix(view);
        // Every character quad takes glyph 'a''s coordinates, so the count and texture of the raw
        // glyph quads follow the labels while the shapes stay uniform.
        const BasicTextGlyph* glyph = font->FindGlyph('a');
        for (int i = 0; i < kPerKind; ++i)
        {
            // The background spans the bar's 0.8 by 0.2 and is packed with red in the low byte, as
            // the {80,0,0,255} given to AddBar.
            Quad(plainQuads, billboard, PlaceOf(0, i), -0.4f, -0.1f, 0.4f, 0.1f, 0, 0, 1, 1, 0xFF000050u);
            // The fill ends at -0.4 + 0.6 × 0.8 = 0.08, mirroring the 0.6 passed to AddBar.
            Quad(plainQuads, billboard, PlaceOf(0, i), -0.4f, -0.1f, 0.08f, 0.1f, 0, 0, 1, 1, 0xFF00FF00u);
            Quad(pictureQuads, billboard, PlaceOf(2, i), -0.2f, -0.2f, 0.2f, 0.2f, 0, 0, 1, 1, 0xFFFFFFFFu);
            for (int c = 0; c < 8; ++c)
            {
                // Characters sit 6 units apart at the label scale 0.02, centred on 24: c 0 starts
                // at -0.48 and c 7 at 0.36, and each is 0.1 wide and 0.16 tall.
                const float x = (float(c * 6) - 24.0f) * 0.02f;
                Quad(glyphQuads, billboard, PlaceOf(1, i), x, 0.0f, x + 0.1f, 0.16f, glyph->uLeft,
                     glyph->vTop, glyph->uRight, glyph->vBottom, 0xFFFFFFFFu);
            }
        }
    }

    // Pool and font are released while the render system still exists, and the window goes last.
    void Stop()
    {
        bars->ReleasePool();
        BasicTextRelease(font, "fonts/Boxes.fnt");
        RenderShutdown();
        DestroyMainWindow();
    }
};

// Built by the first Ready call and shared by both benchmarks; main stops and deletes it after all
// runs.
BarsBench* g_bench = nullptr;

// Declared ahead because Ready warms up the raw path before its definition.
void DrawRawQuads();

// Only the first call builds and warms up; later calls return at once.
bool Ready(benchmark::State& state)
{
    if (g_bench)
        return true;
    g_bench = new BarsBench;
    if (!g_bench->Start())
    {
        state.SkipWithError("no display");
        return false;
    }
    // The driver compiles its pipelines on first use: neither side pays for it.
    g_bench->bars->Draw(g_bench->view);
    DrawRawQuads();
    // Waits for the warm-up frames to finish so none of their work spills into a timed iteration.
    glFinish();
    return true;
}

// Sets the colour once per quad and gives both texture units the same coordinates per vertex; the
// flush at the end draws these quads before the caller binds the next texture.
void SendQuads(const std::vector<RawQuad>& quads)
{
    for (const RawQuad& quad : quads)
    {
        PrimSetColorPacked(quad.colour);
        for (int i = 0; i < 4; ++i)
        {
            PrimSetTexCoord(0, quad.u[i], quad.v[i]);
            PrimSetTexCoord(1, quad.u[i], quad.v[i]);
            PrimVertexVec3(quad.corners[i]);
        }
    }
    PrimFlush();
}

// The draw count is taken after Ready, so draws/frame covers only the timed frames, and each frame
// counts as 512 × 3 = 1536 items.
void CountDraws(benchmark::State& state, uint32_t drawsBefore)
{
    state.counters["draws/frame"] =
        benchmark::Counter(double(PrimBatchDrawCalls() - drawsBefore) / double(state.iterations()));
    state.SetItemsProcessed(int64_t(state.iterations()) * kPerKind * 3);
}

void BM_BillboardBarsDraw(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const uint32_t before = PrimBatchDrawCalls();
    for (auto _ : state)
    {
        g_bench->bars->Draw(g_bench->view);
        // Finishing inside the loop makes each iteration include the GPU completing the frame, not
        // just its submission.
        glFinish();
    }
    CountDraws(state, before);
}
BENCHMARK(BM_BillboardBarsDraw)->Unit(benchmark::kMicrosecond);

void DrawRawQuads()
{
    // Fill bars draw with the built-in white texture on both units; unit 0 then switches to the
    // pool picture and the font page, and each SendQuads flushes, giving at least three batches a
    // frame.
    const Texture* white = TextureBuiltin(kTextureDefaultWhite);
    PrimSetType(GL_QUADS);
    GLBindTexture(1, white);
    GLBindTexture(0, white);
    SendQuads(g_bench->plainQuads);
    GLBindTexture(0, g_bench->bars->PoolTexture(0));
    SendQuads(g_bench->pictureQuads);
    GLBindTexture(0, g_bench->font->PageTexture());
    SendQuads(g_bench->glyphQuads);
}

// The same quads at the same places, without slots, layout or per-label matrices.
void BM_RawQuads(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const uint32_t before = PrimBatchDrawCalls();
    for (auto _ : state)
    {
        DrawRawQuads();
        glFinish();
    }
    CountDraws(state, before);
}
BENCHMARK(BM_RawQuads)->Unit(benchmark::kMicrosecond);
} // namespace

// A custom main lets Stop and delete run after every benchmark, while the window still exists.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_bench)
        g_bench->Stop();
    delete g_bench;
    benchmark::Shutdown();
    return 0;
}

// Text drawing under a software driver (run it under Xvfb): glyphs a
// millisecond through BasicText::DrawString (lines broken at words, glyphs
// looked up and placed) against the same number of textured quads sent
// straight through the batch.

#include "BenchDataTree.h"
#include "core/FileTable.h"
#include "cross/Render.h"
#include "frontend/BasicText.h"
#include "opengl/GLState.h"
#include "opengl/PrimBatch.h"
#include "opengl/ShaderProgram.h"
#include "opengl/Texture.h"
#include "platform/CommandLine.h"
#include "platform/Shell.h"
#include "tools/formats/FontWriter.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
// Builds a data tree holding the shipped shaders and a generated font of solid boxes, opens a
// window and starts the render system on it, then times drawing the same 1600 glyphs two ways. One
// TextBench is made by whichever benchmark runs first and kept in g_bench for the whole run. main
// stops and frees it after every benchmark has run. Both benchmarks report glyphs per second
// through the items counter.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

void WriteTree(const BenchDataTree& tree)
{
    tree.CopyShippedShaders();
    FontWriterFont font = FontSolidBoxes("Boxes", 10, 33, 126, 5, 8, 6);
    // The generated font gets a blank glyph for the space, advancing 6 pixels like the raw quads'
    // 6-pixel step.
    FontWriterGlyph blank;
    blank.id = ' ';
    blank.xadvance = 6;
    font.glyphs.push_back(blank);
    FontWriterOutput out;
    // If the font cannot be written, the tree has no font files and Start fails at HasGlyphs.
    if (FontWrite(font, "Boxes_0.tga", out))
    {
        tree.Write("data/fonts/Boxes.fnt", out.text);
        tree.Write("data/fonts/Boxes_0.tga", out.page);
    }
}

// Words of five letters and a blank: the whole box full of lines.
std::string Text()
{
    std::string text;
    // Every sixth character is a blank: i = 0..4 give "abcde", i = 5 a space, and the letters keep
    // cycling through the alphabet.
    for (int i = 0; i < 1600; ++i)
        text += (i % 6 == 5) ? ' ' : char('a' + i % 26);
    return text;
}

struct TextBench
{
    BenchDataTree tree{"text"};
    std::unique_ptr<BasicText> font;
    std::string text = Text();
    // Must equal the length of Text(); both benchmarks multiply their iterations by it.
    int glyphs = 1600;

    bool Start()
    {
        WriteTree(tree);
        FileTableMountDataTree(tree.Root().c_str());
        if (!CreateMainWindow(true))
            return false;
        CommandLineSet(
            ("-windowed -rsize " + std::to_string(kWidth) + " " + std::to_string(kHeight)).c_str());
        if (!InitializeRenderSystem())
            return false;
        ShaderBind(RenderGetProgram(kRenderProgramHud));
        // Puts y = 0 at the top so y grows downward, as the quad rows do.
        GLOrtho(0.0f, float(kWidth), float(kHeight), 0.0f, -1.0f, 1.0f);
        GLLoadMatrix(Mat4Identity());
        GLBlendAlpha();
        font = std::make_unique<BasicText>("fonts/Boxes.fnt");
        return font->HasGlyphs();
    }
    void Stop()
    {
        font.reset();
        RenderShutdown();
        DestroyMainWindow();
    }
};

TextBench* g_bench = nullptr;

bool Ready(benchmark::State& state)
{
    if (g_bench)
        return true;
    g_bench = new TextBench;
    if (!g_bench->Start())
    {
        state.SkipWithError("no display");
        return false;
    }
    return true;
}

void BM_DrawString(benchmark::State& state)
{
    if (!Ready(state))
        return;
    for (auto _ : state)
    {
        g_bench->font->DrawString(g_bench->text.c_str(), 0xFFFFFFFFu, 0, 0, kWidth, kHeight, -1, 0, 0, 1.0f,
                                  -1);
        // Waiting for the driver makes each iteration include the drawing itself, not only
        // queueing it.
        glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * g_bench->glyphs);
}
BENCHMARK(BM_DrawString)->Unit(benchmark::kMicrosecond);

// The same quads at the same places, without lines, lookups or clipping.
void BM_RawQuads(benchmark::State& state)
{
    if (!Ready(state))
        return;
    // Every quad uses the texture corners of 'a'.
    const BasicTextGlyph* glyph = g_bench->font->FindGlyph('a');
    for (auto _ : state)
    {
        GLBindTexture(0, g_bench->font->PageTexture());
        PrimSetType(GL_QUADS);
        PrimSetColorPacked(0xFFFFFFFFu);
        for (int i = 0; i < g_bench->glyphs; ++i)
        {
            // 100 quads a row, 6 pixels apart, rows 11 pixels apart: quad 250 sits at x = 300, y =
            // 22.
            const int x = (i % 100) * 6, y = (i / 100) * 11;
            PrimSetTexCoord(0, glyph->uRight, glyph->vTop);
            PrimVertex3i(x + 5, y, 0);
            PrimSetTexCoord(0, glyph->uLeft, glyph->vTop);
            PrimVertex3i(x, y, 0);
            PrimSetTexCoord(0, glyph->uLeft, glyph->vBottom);
            PrimVertex3i(x, y + 8, 0);
            PrimSetTexCoord(0, glyph->uRight, glyph->vBottom);
            PrimVertex3i(x + 5, y + 8, 0);
        }
        // The batch is sent once, after all 1600 quads are queued.
        PrimFlush();
        glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * g_bench->glyphs);
}
BENCHMARK(BM_RawQuads)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Stop releases the font before the render system and the window it was made on.
    if (g_bench)
        g_bench->Stop();
    delete g_bench;
    benchmark::Shutdown();
    return 0;
}

/*
 * Drives the primitive batcher against a real GL context and checks both what it draws and when it
 * flushes. The fixture's UsePath must run first. It picks the vertex path, creates the batch,
 * loads and binds the matching hud program, puts the white texture on unit 0, sets a pixel-space
 * projection, clears the window and zeroes the draw counter. Tests then queue vertices, read
 * PrimBatchDrawCalls and PrimGetVertexCount to see which calls flushed, and compare read-back
 * pixels against the colours drawn.
 */
#include "opengl/PrimBatch.h"

#include "ShippedShaders.h"
#include "opengl/GLState.h"
#include "opengl/ShaderProgram.h"
#include "opengl/TextureBuiltins.h"
#include "support/LogCapture.h"
#include "support/gl/GLDrawTest.h"

#include <GL/glew.h>

#include <cstring>

namespace
{
// The batch in pixel space (y up) with the hud program of the vertex path
// and white on unit 0, so pixels take the batch's colour.
class PrimBatchTest : public GLDrawTest
{
protected:
    // Can be called again within one test: the previous path's batch, program and textures are
    // released before the new path is set up, so each pass of the loops over both paths starts
    // from a fresh batch.
    void UsePath(bool vertexArrays)
    {
        if (m_program)
            Release();
        GLTestUseVertexArrays(vertexArrays);
        PrimBatchCreate();
        m_program = m_shaders.Load(vertexArrays ? "hud" : "hud_Non_VAO");
        ShaderBind(m_program);
        TextureBuiltinsCreate();
        GLBindTexture(0, TextureBuiltin(kTextureDefaultWhite));
        // Maps x 0..kGLTestWidth and y 0..kGLTestHeight straight onto the window, so vertex
        // coordinates are pixel coordinates with y growing upward.
        GLOrtho(0, kGLTestWidth, 0, kGLTestHeight, -1, 1);
        GLLoadIdentity();
        glClear(GL_COLOR_BUFFER_BIT);
        // Done last so each test's counts begin at zero, whatever the set-up above may have
        // flushed.
        PrimBatchClearDrawCalls();
    }

    void Release()
    {
        PrimBatchDestroy();
        ShaderBind(nullptr);
        ShaderRelease(m_program);
        m_program = nullptr;
        TextureBuiltinsDestroy();
    }

    // m_program is set only by UsePath and cleared by Release, so this undoes exactly what UsePath
    // made and leaves alone tests that never called it.
    void TearDown() override
    {
        if (m_program)
            Release();
        GLDrawTest::TearDown();
    }

    // Adds one square as four corners counter-clockwise from (x, y); with GL_QUADS it fills
    // x..x+size by y..y+size, so Quad(32, 32, 32) covers 32..64 on both axes.
    static void Quad(int x, int y, int size)
    {
        PrimVertex3i(x, y, 0);
        PrimVertex3i(x + size, y, 0);
        PrimVertex3i(x + size, y + size, 0);
        PrimVertex3i(x, y + size, 0);
    }

    static std::string Pixel(const std::vector<uint8_t>& pixels, int x, int y)
    {
        // Texel (x, y) starts at byte (y * kGLTestWidth + x) * 4; only the three colour bytes are
        // returned, as a string, so a mismatch prints readably.
        return std::string(reinterpret_cast<const char*>(&pixels[(size_t(y) * kGLTestWidth + x) * 4]), 3);
    }

    ShippedShaders m_shaders;
    ShaderProgram* m_program = nullptr;
};
} // namespace

TEST_F(PrimBatchTest, DrawsKnownPixelsOnBothVertexPaths)
{
    for (const bool vertexArrays : {true, false})
    {
        UsePath(vertexArrays);
        PrimSetType(GL_QUADS);
        PrimSetColor4ub(255, 0, 0, 255);
        Quad(0, 0, 32);
        PrimSetColor4ub(0, 255, 0, 255);
        Quad(32, 32, 32);
        PrimFlush();
        // The colour change between the quads causes no flush: both quads go out in one draw, so
        // colour travels with each vertex.
        EXPECT_EQ(PrimBatchDrawCalls(), 1u);
        const std::vector<uint8_t> pixels = GLTestReadPixels();
        // These literals carry an explicit length of 3 because they contain zero bytes, which
        // would otherwise end them early.
        EXPECT_EQ(Pixel(pixels, 10, 10), std::string("\xff\0\0", 3)) << vertexArrays;
        EXPECT_EQ(Pixel(pixels, 50, 50), std::string("\0\xff\0", 3)) << vertexArrays;
        // (50, 10) lies right of the red square and below the green one, so it must still be
        // black.
        EXPECT_EQ(Pixel(pixels, 50, 10), std::string("\0\0\0", 3)) << vertexArrays;
    }
}

TEST_F(PrimBatchTest, TheHundredAndTwentiethVertexFlushes)
{
    UsePath(true);
    PrimSetType(GL_POINTS);
    // 119 points, laid out in rows of 64, fill the batch to one vertex short of flushing.
    for (int i = 0; i < 119; ++i)
        PrimVertex3i(i % 64, i / 64, 0);
    EXPECT_EQ(PrimGetVertexCount(), 119);
    EXPECT_EQ(PrimBatchDrawCalls(), 0u);
    // The 120th vertex flushes the batch as it is added, leaving nothing queued; the next vertex
    // starts a new batch with a count of 1.
    PrimVertex3i(0, 10, 0);
    EXPECT_EQ(PrimGetVertexCount(), 0);
    EXPECT_EQ(PrimBatchDrawCalls(), 1u);
    PrimVertex3i(0, 11, 0);
    EXPECT_EQ(PrimGetVertexCount(), 1);
    PrimEnd();
    EXPECT_EQ(PrimBatchDrawCalls(), 2u);
    PrimFlush(); // empty: no draw
    EXPECT_EQ(PrimBatchDrawCalls(), 2u);
}

TEST_F(PrimBatchTest, ChangingTheTypeFlushesWhatCameBefore)
{
    UsePath(true);
    PrimSetType(GL_TRIANGLES);
    PrimVertex3i(0, 0, 0);
    PrimVertex3i(10, 0, 0);
    PrimVertex3i(0, 10, 0);
    // Setting the type already in use keeps the three queued vertices; only a different type
    // flushes them and empties the batch.
    PrimSetType(GL_TRIANGLES);
    EXPECT_EQ(PrimBatchDrawCalls(), 0u);
    PrimSetType(GL_LINES);
    EXPECT_EQ(PrimBatchDrawCalls(), 1u);
    EXPECT_EQ(PrimGetVertexCount(), 0);
}

TEST_F(PrimBatchTest, VerticesDrawUnderTheMatrixTheyWereGivenUnder)
{
    for (const bool vertexArrays : {true, false})
    {
        UsePath(vertexArrays);
        PrimSetType(GL_QUADS);
        PrimSetColor4ub(255, 255, 255, 255);
        Quad(0, 0, 16);
        GLPushMatrix();
        // The translate flushes the first quad under the old matrix before changing it, hence one
        // draw while the second quad is still queued. The pop then flushes that quad under the
        // translation, at 40..56, leaving (24, 24) between the squares black.
        GLTranslate(40, 40, 0);
        Quad(0, 0, 16);
        EXPECT_EQ(PrimBatchDrawCalls(), 1u);
        GLPopMatrix();
        PrimFlush();
        const std::vector<uint8_t> pixels = GLTestReadPixels();
        EXPECT_EQ(Pixel(pixels, 8, 8), "\xff\xff\xff") << vertexArrays;
        EXPECT_EQ(Pixel(pixels, 48, 48), "\xff\xff\xff") << vertexArrays;
        EXPECT_EQ(Pixel(pixels, 24, 24), std::string("\0\0\0", 3)) << vertexArrays;
        Mat4 modelView;
        GLGetModelView(modelView);
        EXPECT_EQ(modelView[12], 0.0f); // the caller's matrix is back
    }
}

TEST_F(PrimBatchTest, EveryMatrixChangeFlushesAndPushingAloneDoesNot)
{
    // Each case names a matrix operation and the draws it must cause with one point queued: 1 for
    // each change of the matrix, 0 for a push alone.
    struct Case
    {
        const char* name;
        void (*change)();
        uint32_t drawCalls;
    };
    static const Case kCases[] = {
        {"load", [] { GLLoadMatrix(Mat4Identity()); }, 1},
        {"identity", [] { GLLoadIdentity(); }, 1},
        {"multiply", [] { GLMultMatrix(Mat4Identity()); }, 1},
        {"rotate", [] { GLRotate(90.0f, Vec3(0, 0, 1)); }, 1},
        {"translate", [] { GLTranslate(1, 2, 3); }, 1},
        {"scale", [] { GLScaleUniform(2.0f); }, 1},
        {"projection", [] { GLOrtho(0, 1, 0, 1, -1, 1); }, 1},
        {"push", [] { GLPushMatrix(); }, 0},
        {"pop", [] { GLPopMatrix(); }, 1},
    };
    UsePath(true);
    GLPushMatrix(); // for "pop"
    PrimSetType(GL_POINTS);
    for (const Case& c : kCases)
    {
        // Zeroed per case so each expectation counts only its own operation.
        PrimBatchClearDrawCalls();
        PrimVertex3i(1, 1, 0);
        c.change();
        EXPECT_EQ(PrimBatchDrawCalls(), c.drawCalls) << c.name;
        EXPECT_EQ(PrimGetVertexCount(), c.drawCalls ? 0 : 1) << c.name;
        // Sends the point the push case left, so the next case starts with an empty batch.
        PrimFlush();
    }
    GLPopMatrix();
}

// With the batch destroyed, a flush still empties the queue and logs how many vertices were lost,
// 2 here. The later one-vertex flush and the empty flush add no line, so the drop is reported
// once.
TEST(PrimBatchWithoutBuffer, AFlushWithNoBatchReportsTheDroppedVerticesOnce)
{
    PrimBatchDestroy();
    LogCapture log;
    PrimVertex3i(0, 0, 0);
    PrimVertex3i(1, 0, 0);
    PrimFlush();
    EXPECT_EQ(PrimGetVertexCount(), 0);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("2 vertices dropped")) << log.Text();
    PrimVertex3i(0, 0, 0);
    PrimFlush();
    PrimFlush(); // empty: nothing to report
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(PrimBatchColour, FloatColoursTruncateAndKeepTheLowByte)
{
    // Channels are scaled by 255 and truncated, with red in the low byte and alpha in the high
    // byte: 0.5 gives 127.5, truncated to 0x7F, for 0xFF007FFF.
    PrimSetColor4f(1.0f, 0.5f, 0.0f, 1.0f);
    EXPECT_EQ(PrimGetColorPacked(), 0xFF007FFFu);
    // Out-of-range values keep only their low byte: 2.0 gives 510, low byte 0xFE; -0.5 gives -127,
    // low byte 0x81; 0.999 gives 254.7, truncated to 0xFE.
    PrimSetColor4f(2.0f, -0.5f, 1e20f, 0.999f);
    EXPECT_EQ(PrimGetColorPacked(), 0xFE0081FEu);
    PrimSetColorPacked(0x11223344u);
    EXPECT_EQ(PrimGetColorPacked(), 0x11223344u);
}

TEST_F(PrimBatchTest, ATransformMovesVerticesAsTheyAreAddedWithoutAFlush)
{
    UsePath(true);
    PrimSetType(GL_QUADS);
    PrimSetColor4ub(255, 255, 255, 255);
    Quad(0, 0, 8);
    // Doubles and moves to (40, 40): the second quad covers 40..56.
    Mat4 transform = Mat4Identity();
    // Indices 0 and 5 are the first two diagonal entries, so x and y double while z keeps a scale
    // of 1.
    transform[0] = transform[5] = 2.0f;
    Mat4SetTranslation(transform, Vec3(40.0f, 40.0f, 0.0f));
    // Unlike a matrix change, installing the transform queues no flush, as the zero draw count
    // before PrimFlush confirms.
    PrimSetTransform(&transform);
    Quad(0, 0, 8);
    // Clearing the transform puts later vertices back where they are given: the third quad fills
    // 20..24 by 0..4, checked at (22, 2).
    PrimSetTransform(nullptr);
    Quad(20, 0, 4);
    EXPECT_EQ(PrimBatchDrawCalls(), 0u);
    PrimFlush();
    EXPECT_EQ(PrimBatchDrawCalls(), 1u);
    const std::vector<uint8_t> pixels = GLTestReadPixels();
    EXPECT_EQ(Pixel(pixels, 4, 4), "\xff\xff\xff");
    EXPECT_EQ(Pixel(pixels, 54, 54), "\xff\xff\xff");
    EXPECT_EQ(Pixel(pixels, 42, 42), "\xff\xff\xff");
    EXPECT_EQ(Pixel(pixels, 38, 38), std::string("\0\0\0", 3));
    EXPECT_EQ(Pixel(pixels, 58, 58), std::string("\0\0\0", 3));
    EXPECT_EQ(Pixel(pixels, 22, 2), "\xff\xff\xff") << "the transform ends when cleared";
}

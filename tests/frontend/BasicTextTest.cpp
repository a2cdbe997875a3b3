/*
 * Tests BasicText drawing and measuring on a font written by the test, judging each draw by lit
 * and dark pixels. Before each test the fixture writes BoxFont as fonts/Boxes.fnt, loads it and
 * resets the once-only boundary reports. Each case clears the target, draws, captures, then reads
 * pixels with Lit, LitIn and Pixel. Further tests cover the built-in console font, the shared font
 * cache and a font that fails to open.
 */
#include "FrontendDrawTest.h"

#include "frontend/BasicText.h"
#include "frontend/BuiltinFont.h"
#include "frontend/FontFile.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Solid 3 x 6 boxes advancing by 4 on a line of 8; a blank of advance 4, a
// one-pixel cursor and an underscore that hangs below the line.
FontWriterFont BoxFont()
{
    FontWriterFont font = FontSolidBoxes("Boxes", 8, 33, 126, 3, 6, 4);
    for (FontWriterGlyph& glyph : font.glyphs)
    {
        // '|' is narrowed to one column so that the cursor, as the table's cursor cases show,
        // lights a single column.
        if (glyph.id == '|')
            glyph.width = 1;
        // yoffset 4 puts the underscore's 6 rows at 4 to 9 below the line top, past the line
        // height of 8.
        if (glyph.id == '_')
            glyph.yoffset = 4;
    }
    // The solid range starts at 33, so the space is added by hand. It has only an advance and no
    // size, so it moves the pen but lights nothing.
    FontWriterGlyph blank;
    blank.id = ' ';
    blank.xadvance = 4;
    font.glyphs.push_back(blank);
    return font;
}

class BasicTextDrawTest : public FrontendDrawTest
{
protected:
    void SetUp() override
    {
        FrontendDrawTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        WriteFont("fonts/Boxes", BoxFont());
        m_font = std::make_unique<BasicText>("fonts/Boxes.fnt");
        ASSERT_TRUE(m_font->HasGlyphs()) << m_reports.Text();
        BasicTextResetBoundaryReports();
    }
    void TearDown() override
    {
        m_font.reset();
        FrontendDrawTest::TearDown();
    }

    std::unique_ptr<BasicText> m_font;
};

// cursor and limit are -1 for none. alignX 0, 1 and 2 are left, right and centre, and alignY 0, 1
// and 2 are top, bottom and centre. lit and dark list pixels that must and must not be set.
struct DrawCase
{
    const char* name;
    const char* text;
    int boxWidth, boxHeight;
    int cursor, alignX, alignY, limit;
    std::vector<std::pair<int, int>> lit;
    std::vector<std::pair<int, int>> dark;
};

// Every box starts at (10, 10); a glyph covers 3 x 6 pixels from its pen.
const DrawCase kDrawCases[] = {
    {"left top", "AB", 40, 20, -1, 0, 0, -1, {{10, 10}, {12, 15}, {14, 10}}, {{13, 12}, {10, 16}, {18, 12}}},
    {"right", "AB", 40, 20, -1, 1, 0, -1, {{42, 12}, {48, 12}}, {{10, 12}, {41, 12}}},
    {"centre", "AB", 40, 20, -1, 2, 0, -1, {{26, 12}, {32, 12}}, {{25, 12}, {10, 12}}},
    {"bottom", "AB", 40, 20, -1, 0, 1, -1, {{10, 18}, {10, 23}}, {{10, 17}, {10, 12}}},
    {"vertical centre", "AB", 40, 20, -1, 0, 2, -1, {{10, 16}, {10, 21}}, {{10, 15}, {10, 22}}},
    {"wrap at word", "AB CD", 12, 30, -1, 0, 0, -1, {{10, 19}, {14, 19}}, {{22, 12}, {26, 12}}},
    {"line feed", "A\nB", 40, 30, -1, 0, 0, -1, {{10, 19}}, {{14, 12}}},
    {"cursor inside", "AB", 40, 20, 1, 0, 0, -1, {{13, 12}}, {{17, 12}}},
    {"cursor at end", "AB", 40, 20, 2, 0, 0, -1, {{17, 12}}, {{13, 12}}},
    {"cursor at the box's edge", "AB", 40, 20, 0, 0, 0, -1, {{10, 12}}, {{9, 12}}},
    {"limit keeps places", "AB CD", 40, 20, -1, 2, 0, 2, {{20, 12}, {24, 12}}, {{32, 12}, {36, 12}}},
    {"limit 0 keeps the cursor", "AB", 40, 20, 0, 0, 0, 0, {{10, 12}}, {{11, 12}, {14, 12}}},
    {"clipped below", "_", 40, 8, -1, 0, 0, -1, {{10, 17}}, {{10, 18}, {10, 19}}},
    {"carriage return ignored", "A\rB", 40, 20, -1, 0, 0, -1, {{14, 12}}, {{18, 12}}},
};

// Worked cases from the table. Right alignment of "AB" (two advances, 8) in a 40-wide box starts
// at 50 - 8 = 42, and centring starts at 10 + 16 = 26. With limit 2, "AB CD" is still centred on
// its full 20 pixels, so A is at 20 and C, D at 32 and 36 stay dark. The cursor lights the column
// before the pen, 13 after A, but never left of the box, so at index 0 it lights 10. In "clipped
// below", the underscore spans rows 14 to 19 and the box ends at 17.
TEST_F(BasicTextDrawTest, PlacesGlyphsInTheBox)
{
    for (const DrawCase& c : kDrawCases)
    {
        SCOPED_TRACE(c.name);
        Clear();
        m_font->DrawString(c.text, kWhite, 10, 10, c.boxWidth, c.boxHeight, c.cursor, c.alignX, c.alignY,
                           1.0f, c.limit);
        Capture();
        for (const auto& p : c.lit)
            EXPECT_TRUE(Lit(p.first, p.second)) << p.first << "," << p.second;
        for (const auto& p : c.dark)
            EXPECT_FALSE(Lit(p.first, p.second)) << p.first << "," << p.second;
    }
}

TEST_F(BasicTextDrawTest, ALongWordShrinksUntilItFits)
{
    Clear();
    // Ten advances of 4 make 40 pixels, twice the 20-pixel box, and there is no space to wrap at.
    // The word is drawn smaller: nothing right of column 30, and nothing at or below row 15.
    m_font->DrawString("ABCDEFGHIJ", kWhite, 10, 10, 20, 20, -1, 0, 0, 1.0f, -1);
    Capture();
    EXPECT_GT(LitIn(10, 10, 30, 30), 0);
    EXPECT_EQ(LitIn(30, 0, 64, 64), 0);
    EXPECT_EQ(LitIn(10, 15, 30, 64), 0) << "shrunk to half height or less";
}

TEST_F(BasicTextDrawTest, EmptyBoxesAndMissingTextDrawNothing)
{
    Clear();
    // A zero width, a negative height and null text each draw nothing.
    m_font->DrawString("AB", kWhite, 10, 10, 0, 20, 0, 0, 0, 1.0f, -1);
    m_font->DrawString("AB", kWhite, 10, 10, 20, -3, 0, 0, 0, 1.0f, -1);
    m_font->DrawString(nullptr, kWhite, 10, 10, 20, 20, 0, 0, 0, 1.0f, -1);
    Capture();
    EXPECT_EQ(LitIn(0, 0, 64, 64), 0);
}

TEST_F(BasicTextDrawTest, ColourEscapesPickFromThePalette)
{
    m_font->SetTextMode(kBasicTextLatin1);
    Clear();
    // In Latin-1 mode 0xFF starts a colour escape and the next byte picks a palette entry. A stays
    // white, and B takes entry 0x0C, read back as red 255 and green 76. The literal is split so
    // that B is not read as a hex digit of the \x0C escape.
    m_font->DrawString("A\xFF\x0C"
                       "B",
                       kWhite, 10, 10, 40, 20, -1, 0, 0, 1.0f, -1);
    Capture();
    EXPECT_EQ(Pixel(11, 12).g, 255);
    EXPECT_EQ(Pixel(15, 12).r, 255);
    EXPECT_EQ(Pixel(15, 12).g, 76);
}

TEST_F(BasicTextDrawTest, TextEndsAtItsTerminator)
{
    struct Case
    {
        BasicTextMode mode;
        const char* text;
    };
    // A cut UTF-8 sequence and an escape cut by the terminator end the text.
    const Case cases[] = {{kBasicTextUtf8, "A\xC3"}, {kBasicTextUtf8, "A\xF8Z"}, {kBasicTextLatin1, "A\xFF"}};
    for (const Case& c : cases)
    {
        m_font->SetTextMode(c.mode);
        // Each text ends right after A, so its length is A's single advance of 4. The three ends
        // are a cut two-byte UTF-8 lead, the lead byte 0xF8 (Z after it is not counted), and a cut
        // Latin-1 escape.
        EXPECT_EQ(m_font->GetStringLength(c.text), 4) << c.text;
    }
}

TEST_F(BasicTextDrawTest, MeasuresLengthAndWrappedHeight)
{
    // "AB C" is four advances of 4, giving 16. For heights: a line feed gives two lines of 8, and
    // "AB CD EF" wraps in width 12 to three lines, giving 24.
    EXPECT_EQ(m_font->GetStringLength("AB C"), 16);
    EXPECT_EQ(m_font->GetStringHeight("a\nb", 100), 16);
    EXPECT_EQ(m_font->GetStringHeight("AB CD EF", 12), 24);
    EXPECT_EQ(m_font->GetStringHeight("ABCDEFGH", 4), 8) << "a word wider than the box keeps one line";
}

TEST_F(BasicTextDrawTest, AGlyphOutsideTheBoxIsReportedOnce)
{
    LogCapture log;
    FontWriterFont font = BoxFont();
    for (FontWriterGlyph& glyph : font.glyphs)
        if (glyph.id == 'A')
            glyph.yoffset = 40;
    WriteFont("fonts/Low", font);
    BasicText low("fonts/Low.fnt");
    low.DrawString("AB", kWhite, 10, 10, 40, 20, -1, 0, 0, 1.0f, -1);
    low.DrawString("AB", kWhite, 10, 10, 40, 20, -1, 0, 0, 1.0f, -1);
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"Error:Character is trying to be rendered outside of boundries\n",
                                        "Error: Text outside of boundries\n"}));
}

TEST_F(BasicTextDrawTest, BuiltInGlyphsStandUprightWithClearSpaceAround)
{
    BasicText builtin(ConsoleBuiltinFont());
    // The built-in font's line is 12 rows, so the pen stands at row 22 when the box starts at row
    // 10.
    EXPECT_EQ(builtin.LineHeight(), 12);
    Clear();
    builtin.DrawString("T", kWhite, 10, 10, 40, 20, -1, 0, 0, 1.0f, -1);
    Capture();
    // The pen stands one line below the top; a 7-row T rests on it.
    for (int x = 10; x < 15; ++x)
        EXPECT_TRUE(Lit(x, 15)) << x;
    EXPECT_TRUE(Lit(12, 21));
    EXPECT_FALSE(Lit(10, 21));
    EXPECT_FALSE(Lit(14, 20));
    EXPECT_EQ(LitIn(0, 0, 64, 15), 0);
    EXPECT_EQ(LitIn(15, 0, 64, 64), 0);
    EXPECT_EQ(LitIn(0, 22, 64, 64), 0);
}

TEST_F(BasicTextDrawTest, BuiltInFontHoldsTheLatin1Range)
{
    BasicText builtin(ConsoleBuiltinFont());
    int present = 0;
    for (int code = 32; code < 256; ++code)
    {
        const BasicTextGlyph* glyph = builtin.FindGlyph(code);
        present += glyph && glyph->xadvance > 0 ? 1 : 0;
    }
    // Codes 32 to 255 are 224 in all; 191 of them have a glyph with a non-zero advance. Code 127
    // has a glyph whose advance is 0, and the byte 0xE9 must measure the same as 'e'.
    EXPECT_EQ(present, 191);
    EXPECT_EQ(builtin.FindGlyph(127)->xadvance, 0);
    EXPECT_EQ(builtin.GetStringLength("\xE9"), builtin.GetStringLength("e"));
}

TEST_F(BasicTextDrawTest, FontsAreSharedThroughTheCache)
{
    // The cache is reference counted per path, so every BasicTextGet needs its own
    // BasicTextRelease. After two gets and one release, a third get still returns the same object.
    BasicText* first = BasicTextGet("fonts/Boxes.fnt");
    BasicText* second = BasicTextGet("fonts/Boxes.fnt");
    EXPECT_EQ(first, second);
    BasicTextRelease(first, "fonts/Boxes.fnt");
    BasicText* third = BasicTextGet("fonts/Boxes.fnt");
    EXPECT_EQ(third, second) << "one reference is left";
    BasicTextRelease(second, "fonts/Boxes.fnt");
    BasicTextRelease(third, "fonts/Boxes.fnt");
}

TEST_F(BasicTextDrawTest, AMissingFontIsReportedAndDrawsNothing)
{
    LogCapture log;
    // Opening a font that does not exist logs the failure and leaves no glyphs, and drawing with
    // it lights nothing.
    BasicText missing("fonts/None.fnt");
    EXPECT_TRUE(log.Contains("Open basic text font fonts/None.fnt failed.\n"));
    EXPECT_FALSE(missing.HasGlyphs());
    Clear();
    missing.DrawString("AB", kWhite, 10, 10, 40, 20, 0, 0, 0, 1.0f, -1);
    Capture();
    EXPECT_EQ(LitIn(0, 0, 64, 64), 0);
}
} // namespace

/*
 * Parses a text font description, made of lines that each hold a tag and key=value pairs, into a
 * FontFileData, and puts the first problem found into `why` as text. FontFileParse resets both
 * outputs and runs a FontFileReader. The reader cuts the input into lines and splits each one into
 * spans that point into the input, so nothing is copied until Int or Text converts a value.
 * TakeLine picks a handler by tag, and each handler fills its part of the output and sets a seen
 * flag. Char lines may only follow the common and chars lines, and Finish checks that every
 * required line came and that the char lines match the count.
 */
#include "frontend/FontFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
// Pairs past this many on one line are not read: SplitLine stops, so a key further along that line
// counts as missing.
constexpr int kMaxPairs = 24;
// Highest chars count accepted; it also caps how many glyphs are reserved up front.
constexpr int kMaxGlyphs = 65536;

// A view into the input text with no terminator, so every comparison goes by length.
struct Span
{
    const char* begin = nullptr;
    size_t length = 0;

    // The lengths must match exactly, so the tag "chars" is not taken for "char".
    bool Is(const char* word) const { return strlen(word) == length && memcmp(begin, word, length) == 0; }
};

// One line split into its tag and key=value pairs; a quoted value may hold blanks.
struct FontLine
{
    Span tag;
    Span keys[kMaxPairs];
    Span values[kMaxPairs];
    int count = 0;

    // Linear search in line order; when a key appears twice, the first value wins.
    const Span* Find(const char* key) const
    {
        for (int i = 0; i < count; ++i)
            if (keys[i].Is(key))
                return &values[i];
        return nullptr;
    }
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

void SkipBlanks(const char*& p, const char* end)
{
    while (p < end && IsBlank(*p))
        ++p;
}

// Stops at a blank or the end, and also at '=' when a key or tag is read; p is left on the
// stopping character, and the span is empty if p already sits on one.
Span ReadWord(const char*& p, const char* end, bool stopAtEquals)
{
    Span word{p, 0};
    while (p < end && !IsBlank(*p) && !(stopAtEquals && *p == '='))
        ++p;
    word.length = size_t(p - word.begin);
    return word;
}

// A quoted value runs to the next quote, blanks included, and has no escapes; the closing quote is
// stepped over, and an unclosed quote takes the rest of the line. For example, face="Open Sans"
// size=12 gives the value Open Sans.
Span ReadValue(const char*& p, const char* end)
{
    if (p < end && *p == '"')
    {
        ++p;
        Span value{p, 0};
        while (p < end && *p != '"')
            ++p;
        value.length = size_t(p - value.begin);
        if (p < end)
            ++p;
        return value;
    }
    return ReadWord(p, end, false);
}

// A key with no '=' after it gets an empty value, which Int rejects as a bad value but Text
// accepts as an empty string.
void SplitLine(const char* p, const char* end, FontLine& line)
{
    SkipBlanks(p, end);
    line.tag = ReadWord(p, end, true);
    line.count = 0;
    while (line.count < kMaxPairs)
    {
        SkipBlanks(p, end);
        if (p >= end)
            return;
        Span key = ReadWord(p, end, true);
        Span value{p, 0};
        if (p < end && *p == '=')
        {
            ++p;
            value = ReadValue(p, end);
        }
        line.keys[line.count] = key;
        line.values[line.count] = value;
        ++line.count;
    }
}

class FontFileReader
{
public:
    FontFileReader(FontFileData& out, FixedString256& why) : m_out(out), m_why(why) {}

    // Lines end at '\n', '\r' or a NUL, so "\r\n" leaves an empty line between the two characters;
    // its tag is empty and it is skipped.
    bool Read(const char* text, size_t length)
    {
        const char* p = text;
        const char* end = text + length;
        while (p < end)
        {
            const char* lineEnd = p;
            while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r' && *lineEnd != 0)
                ++lineEnd;
            FontLine line;
            SplitLine(p, lineEnd, line);
            if (line.tag.length != 0 && !TakeLine(line))
                return false;
            // A NUL ends the whole text, not just the line, and Finish still checks what was read.
            if (lineEnd < end && *lineEnd == 0)
                break;
            p = lineEnd + 1;
        }
        return Finish();
    }

private:
    // Always returns false so handlers can return it directly; the message is the reason and then
    // the key, for example "missing key size".
    bool Fail(const char* reason, const char* key = nullptr)
    {
        m_why.Format("%s%s%s", reason, key ? " " : "", key ? key : "");
        return false;
    }

    // The span is copied out to terminate it for strtol, and a value of 24 or more characters is
    // refused. The whole value must parse, so "12a" fails with stop on 'a'. Values are held to
    // half the int range, so x + width in TakeChar stays within int32_t.
    bool Int(const FontLine& line, const char* key, int32_t& value)
    {
        const Span* span = line.Find(key);
        if (!span)
            return Fail("missing key", key);
        char buffer[24];
        if (span->length == 0 || span->length >= sizeof buffer)
            return Fail("bad value of", key);
        memcpy(buffer, span->begin, span->length);
        buffer[span->length] = 0;
        char* stop = nullptr;
        // Cleared first so a stale errno is not taken for an overflow.
        errno = 0;
        const long parsed = strtol(buffer, &stop, 10);
        if (*stop != 0 || errno != 0 || parsed < INT_MIN / 2 || parsed > INT_MAX / 2)
            return Fail("bad value of", key);
        value = static_cast<int32_t>(parsed);
        return true;
    }

    // Values of 256 characters or more fail, which leaves room for the terminator in the buffer.
    bool Text(const FontLine& line, const char* key, FixedString256& value)
    {
        const Span* span = line.Find(key);
        if (!span)
            return Fail("missing key", key);
        if (span->length >= 256)
            return Fail("value too long of", key);
        char buffer[256];
        memcpy(buffer, span->begin, span->length);
        buffer[span->length] = 0;
        value = buffer;
        return true;
    }

    bool TakeLine(const FontLine& line)
    {
        if (line.tag.Is("info"))
            return TakeInfo(line);
        if (line.tag.Is("common"))
            return TakeCommon(line);
        if (line.tag.Is("page"))
            return TakePage(line);
        if (line.tag.Is("chars"))
            return TakeChars(line);
        if (line.tag.Is("char"))
            return TakeChar(line);
        return true; // kerning pairs and anything newer are not read
    }

    // The flag is set before the keys are checked; a failure ends the parse anyway.
    bool TakeInfo(const FontLine& line)
    {
        m_seenInfo = true;
        return Text(line, "face", m_out.face) && Int(line, "size", m_out.size) &&
               Int(line, "bold", m_out.bold) && Int(line, "italic", m_out.italic);
    }

    bool TakeCommon(const FontLine& line)
    {
        m_seenCommon = true;
        if (!Int(line, "lineHeight", m_out.lineHeight) || !Int(line, "base", m_out.base) ||
            !Int(line, "scaleW", m_out.scaleW) || !Int(line, "scaleH", m_out.scaleH) ||
            !Int(line, "pages", m_out.pages))
            return false;
        // Checked after all five keys are read, so a missing key is reported before a bad range.
        if (m_out.scaleW <= 0 || m_out.scaleH <= 0)
            return Fail("page size not above 0");
        if (m_out.lineHeight <= 0)
            return Fail("lineHeight not above 0");
        if (m_out.pages != 1)
            return Fail("pages other than 1");
        return true;
    }

    bool TakePage(const FontLine& line)
    {
        int32_t id = 0;
        if (!Int(line, "id", id))
            return false;
        // Only one page, with id 0, is accepted.
        if (id != 0 || m_seenPage)
            return Fail("a second page");
        m_seenPage = true;
        return Text(line, "file", m_out.pageFile);
    }

    bool TakeChars(const FontLine& line)
    {
        if (!Int(line, "count", m_count))
            return false;
        if (m_count < 0 || m_count > kMaxGlyphs)
            return Fail("char count out of range");
        m_seenChars = true;
        // The count was checked against kMaxGlyphs just above, so this reservation is bounded.
        m_out.glyphs.reserve(size_t(m_count));
        return true;
    }

    bool TakeChar(const FontLine& line)
    {
        // Common gives the page size for the bounds check and chars gives the count, so both must
        // come first.
        if (!m_seenCommon || !m_seenChars)
            return Fail("char line before common and chars");
        if (int(m_out.glyphs.size()) >= m_count)
            return Fail("more char lines than the count");
        FontFileGlyph glyph;
        if (!Int(line, "id", glyph.id) || !Int(line, "x", glyph.x) || !Int(line, "y", glyph.y) ||
            !Int(line, "width", glyph.width) || !Int(line, "height", glyph.height) ||
            !Int(line, "xoffset", glyph.xoffset) || !Int(line, "yoffset", glyph.yoffset) ||
            !Int(line, "xadvance", glyph.xadvance) || !Int(line, "page", glyph.page))
            return false;
        if (glyph.page != 0)
            return Fail("glyph on a second page");
        // Example: with scaleW 256, a glyph at x 250 with width 10 ends at 260 and fails.
        if (glyph.x < 0 || glyph.y < 0 || glyph.width < 0 || glyph.height < 0 ||
            glyph.x + glyph.width > m_out.scaleW || glyph.y + glyph.height > m_out.scaleH)
            return Fail("glyph off the page");
        m_out.glyphs.push_back(glyph);
        return true;
    }

    bool Finish()
    {
        if (!m_seenInfo)
            return Fail("no info line");
        if (!m_seenCommon)
            return Fail("no common line");
        if (!m_seenPage)
            return Fail("no page line");
        if (!m_seenChars)
            return Fail("no chars line");
        if (int(m_out.glyphs.size()) != m_count)
            return Fail("fewer char lines than the count");
        return true;
    }

    FontFileData& m_out;
    FixedString256& m_why;
    // The count from the chars line; it stays 0 until that line is read.
    int32_t m_count = 0;
    bool m_seenInfo = false;
    bool m_seenCommon = false;
    bool m_seenPage = false;
    bool m_seenChars = false;
};
} // namespace

// On failure, out keeps whatever had been filled before the error.
bool FontFileParse(const char* text, size_t length, FontFileData& out, FixedString256& why)
{
    out = FontFileData();
    why.Clear();
    return FontFileReader(out, why).Read(text, length);
}

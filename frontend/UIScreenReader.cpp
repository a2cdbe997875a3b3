/*
 * Builds the UI's screens and items from a token stream of a screen file. Read takes the shared
 * element file from the header, then ReadScreens loops over BEGIN_SCREEN blocks. Each screen reads
 * its name, back item, element file and font, then ReadItem handles each BEGIN_UI_ITEM block by
 * creating the item's widget and letting it read its own trailing fields through NameHash,
 * TextBlock and Tokens. Every reader advances the same m_tokens cursor, so each must consume
 * exactly its own fields. A truncated file stops the read through Cut, and screens and items over
 * the limits are still parsed but then dropped and counted.
 */
#include "frontend/UIScreenReader.h"

#include "core/Hash.h"
#include "core/KeywordTable.h"
#include "core/LogError.h"
#include "core/StringKeeper.h"
#include "frontend/BasicText.h"
#include "frontend/UIWidget.h"

#include <cctype>
#include <cstring>

namespace
{
// Marks a name written as NONE; UIButton tests the same value to tell that it has no target
// screen.
constexpr uint32_t kNoHash = 0xFFFFFFFFu;
const char* const kTypeWords[] = {"BUTTON", "LABEL", "RADIOBUTTON", "CHECKBOX",
                                  "MASTER", "LIST",  "TEXTBOX",     "PIC"};

// Looks up a type word in the table built from kTypeWords after upper-casing it, so "button" and
// "Button" both hash as "BUTTON", and returns what the table's Find gives for that hash.
int TypeOfWord(const char* word)
{
    // The table is filled on the first call only; Count stays non-zero after that.
    static KeywordTable table;
    if (table.Count() == 0)
        table.Build(kTypeWords, int(sizeof kTypeWords / sizeof kTypeWords[0]));
    char upper[128];
    size_t i = 0;
    // Copies at most 127 characters and always leaves room for the terminator, so a longer word is
    // cut before hashing.
    for (; word[i] && i + 1 < sizeof upper; ++i)
        upper[i] = char(toupper(static_cast<unsigned char>(word[i])));
    upper[i] = 0;
    return table.Find(HashString(upper));
}

bool IsFalse(const char* word)
{
    // The comparison ignores case, so "false" and "False" also count.
    return strcasecmp(word, "FALSE") == 0;
}
} // namespace

// Logs where the text ran out and always returns false, so callers can write return Cut(...).
bool UIScreenReader::Cut(const char* where)
{
    LogError("Screen file ends inside %s.\n", where);
    return false;
}

bool UIScreenReader::Read()
{
    if (!m_tokens.LabelledValue())
        return Cut("the header");
    // The header value names the element file shared by all screens; it is loaded before any
    // screen is read.
    m_ui.m_sharedElementFile = m_tokens.Hand();
    ScreenElementDataLoad(m_ui.m_sharedElements, m_ui.m_dataDirectory, m_ui.m_sharedElementFile);
    // The drop counts are reported even when reading failed part way.
    const bool read = ReadScreens();
    if (m_droppedScreens > 0)
        LogError("Screen file: more than %d screens; the last %d are left out.\n", kUIMaxScreens,
                 m_droppedScreens);
    if (m_droppedItems > 0)
        LogError("Screen file: screens of more than %d items; %d items are left out.\n", kUIMaxItemsPerScreen,
                 m_droppedItems);
    return read;
}

bool UIScreenReader::ReadScreens()
{
    // Stops quietly, returning true, at the end of the text or at the first token that is not
    // BEGIN_SCREEN.
    while (m_tokens.Next() && m_tokens.HandIs("BEGIN_SCREEN"))
    {
        auto screen = std::make_unique<UIScreen>();
        screen->owner = &m_ui;
        // A screen past kUIMaxScreens is still read in full so the cursor ends after it; only then
        // is it discarded.
        if (!ReadScreen(*screen))
            return false;
        if (m_ui.m_screens.size() < size_t(kUIMaxScreens))
            m_ui.m_screens.push_back(std::move(screen));
        else
            ++m_droppedScreens;
    }
    return true;
}

bool UIScreenReader::ReadScreen(UIScreen& screen)
{
    if (!m_tokens.LabelledValue())
        return Cut("a screen name");
    screen.name = m_tokens.Hand();
    screen.nameHash = HashString(screen.name);
    if (!m_tokens.LabelledValue())
        return Cut("a back item");
    // NONE leaves the back item name empty.
    screen.backItemName = m_tokens.HandIs("NONE") ? "" : m_tokens.Hand();
    if (!m_tokens.LabelledValue())
        return Cut("an element file");
    screen.elementFile = m_tokens.Hand();
    // Next moves onto the font section's first token before ReadFontInfo, which itself begins with
    // another Next.
    if (!m_tokens.Next() || !ReadFontInfo(screen.fontInfo))
        return Cut("the screen's font");
    // The token after the last item closes the screen; the end of the text does too.
    while (m_tokens.Next() && m_tokens.HandIs("BEGIN_UI_ITEM"))
    {
        auto item = std::make_unique<UIItem>();
        item->screen = &screen;
        if (!ReadItem(screen, *item))
            return false;
        // As with screens, an extra item is fully read to keep the cursor aligned, then dropped.
        if (screen.items.size() < size_t(kUIMaxItemsPerScreen))
            screen.items.push_back(std::move(item));
        else
            ++m_droppedItems;
    }
    return true;
}

// Reads a font section: an optional COLOR_R block of four channels, a font file, a labelled scale,
// an optional ALIGN_TYPE_HORIZONTAL block and an integer reference height. Returns false as soon
// as the text ends.
bool UIScreenReader::ReadFontInfo(UIFontInfo& info)
{
    if (!m_tokens.Next())
        return false;
    if (m_tokens.HandIs("COLOR_R"))
    {
        int channels[4] = {};
        for (int i = 0; i < 4; ++i)
            if ((i > 0 && !m_tokens.Next()) || !m_tokens.Int(channels[i]))
                return false;
        // Each channel is narrowed to 8 bits by the cast, so 300 becomes 44.
        info.colour =
            rgba8888(uint8_t(channels[0]), uint8_t(channels[1]), uint8_t(channels[2]), uint8_t(channels[3]));
        info.hasColour = 1;
        if (!m_tokens.Next())
            return false;
    }
    if (!m_tokens.Next())
        return false;
    FixedString256 path;
    // The font file is resolved under the UI's font directory: "fonts" and "big.fnt" give
    // "fonts/big.fnt".
    path.Format("%s/%s", m_ui.FontDirectory().c_str(), m_tokens.Hand());
    info.font = m_ui.SharedFont(path);
    if (!m_tokens.LabelledFloat(info.scale) || !m_tokens.Next())
        return false;
    if (m_tokens.HandIs("ALIGN_TYPE_HORIZONTAL"))
    {
        if (!m_tokens.Next())
            return false;
        // LEFT gives 0, RIGHT gives 1 and any other word gives 2; the vertical word follows the
        // same pattern with TOP and BOTTOM.
        info.alignX = m_tokens.HandIs("LEFT") ? 0 : m_tokens.HandIs("RIGHT") ? 1 : 2;
        if (!m_tokens.LabelledValue())
            return false;
        info.alignY = m_tokens.HandIs("TOP") ? 0 : m_tokens.HandIs("BOTTOM") ? 1 : 2;
        info.hasAlignment = 1;
        if (!m_tokens.Next())
            return false;
    }
    int referenceHeight = 0;
    if (!m_tokens.Int(referenceHeight))
        return false;
    info.referenceHeight = float(referenceHeight);
    return true;
}

// Reads the next token as a flag: only "false", in any case, gives 0, and every other word, such
// as "no" or "0", gives 1.
bool UIScreenReader::Boolean(uint8_t& value)
{
    if (!m_tokens.Next())
        return false;
    value = IsFalse(m_tokens.Hand()) ? 0 : 1;
    return true;
}

bool UIScreenReader::ReadItem(UIScreen& screen, UIItem& item)
{
    if (!m_tokens.Next())
        return Cut("an item");
    // An unknown word still reaches UIWidgetCreate, which returns null for it.
    item.type = TypeOfWord(m_tokens.Hand());
    item.widget = UIWidgetCreate(item.type, item);
    if (!item.widget)
    {
        // Only buttons, labels, masters and lists have widgets.
        LogError("Screen file: item type %s is read as a label.\n", m_tokens.Hand());
        item.type = kUILabel;
        item.widget = UIWidgetCreate(kUILabel, item);
    }
    // Init runs before the fields are read so that the widget's properties are registered on the
    // item.
    item.widget->Init();
    if (!m_tokens.LabelledValue())
        return Cut("an item name");
    item.name = m_tokens.Hand();
    item.nameHash = HashString(item.name);
    if (!m_tokens.Next())
        return Cut("an item");
    // The optional tags must appear in this order; a tag out of order is taken as the next field
    // instead.
    if (m_tokens.HandIs("IS_BACKGROUND_STRETCH"))
    {
        if (!m_tokens.Next())
            return Cut("an item");
        // Only the exact token TRUE turns stretching on; FADEWITHSCREENFADE below works the other
        // way and turns off only on FALSE.
        item.backgroundStretch = m_tokens.HandIs("TRUE") ? 1 : 0;
        if (!m_tokens.Next())
            return Cut("an item");
    }
    if (m_tokens.HandIs("FADEWITHSCREENFADE"))
    {
        if (!m_tokens.Next())
            return Cut("an item");
        item.fadeWithScreenFade = m_tokens.HandIs("FALSE") ? 0 : 1;
        if (!m_tokens.Next())
            return Cut("an item");
    }
    if (!Boolean(item.focusable) || !m_tokens.Next())
        return Cut("an item");
    if (m_tokens.HandIs("FUNCTION_SELECTED"))
    {
        if (!m_tokens.Next())
            return Cut("an item");
        item.functionSelected = m_tokens.HandIs("NONE") ? "" : m_tokens.Hand();
        if (!m_tokens.Next())
            return Cut("an item");
    }
    if (!Boolean(item.visible) || !m_tokens.Next() || !Boolean(item.enabled) || !m_tokens.Next())
        return Cut("an item");
    // Without FONTINFORMATION, hasFontInfo is left as it was and the item draws with whatever
    // FontInForce returns.
    if (m_tokens.HandIs("FONTINFORMATION"))
    {
        if (!ReadFontInfo(item.fontInfo) || !m_tokens.Next())
            return Cut("an item's font");
        item.hasFontInfo = 1;
    }
    if (!m_tokens.Next())
        return Cut("an item's element");
    item.elementHash = HashString(m_tokens.Hand());
    // The widget reads its type-specific fields from the same cursor; on failure the widget's own
    // reads have already logged the cut.
    if (!item.widget->ReadItemData(*this))
        return false;
    (void)screen;
    // Consumes the token that closes the item.
    if (!m_tokens.Next())
        return Cut("an item's end");
    return true;
}

bool UIScreenReader::NameHash(uint32_t& hash)
{
    if (!m_tokens.LabelledValue())
        return Cut("a name");
    // NONE becomes kNoHash, and any other value is hashed.
    hash = m_tokens.HandIs("NONE") ? kNoHash : HashString(m_tokens.Hand());
    return true;
}

bool UIScreenReader::TextBlock(UIItem& item, UITextBlock& text)
{
    if (!m_tokens.LabelledValue())
        return Cut("a text");
    if (m_tokens.HandIs("NONE"))
    {
        text.text.Clear();
        text.textIdHash = kNoHash;
        text.hasText = 0;
    }
    else
    {
        // The value is a string id; if the keeper has no text for it, the text is empty but
        // hasText is still 1 and the id hash is kept.
        const char* found = StringKeeperGetString(m_tokens.Hand());
        text.text = found ? found : "";
        text.textIdHash = HashString(m_tokens.Hand());
        text.hasText = 1;
    }
    // Alignment from the font section overrides the text block's own.
    if (item.FontInForce().hasAlignment)
    {
        text.alignX = item.fontInfo.alignX;
        text.alignY = item.fontInfo.alignY;
    }
    return true;
}

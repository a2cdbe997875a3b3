/*
 * Draws and drives each kind of screen item. UIWidgetCreate picks a widget class from the item
 * type. Init registers the item's fields in numbered property slots, ReadItemData reads the type's
 * trailing fields through the screen reader, and Render draws the element's textured quad and then
 * its text, both scaled by the screen fade. Buttons and masters colour their text by the
 * interaction state from StateOf, and a list lays its rows out from its header and row elements.
 * Activate responds to a press: a button shows a short pressed look, runs its function and may
 * change screen.
 */
#include "frontend/UIWidget.h"

#include "core/Hash.h"
#include "frontend/BasicText.h"
#include "frontend/Draw2D.h"
#include "frontend/UIScreenReader.h"
#include "opengl/PrimBatch.h"

#include <algorithm>

namespace
{
// How long, in seconds, a button keeps the pressed colour after Activate.
constexpr float kPressSeconds = 0.1f;
constexpr rgba8888 kWhite{255, 255, 255, 255};
// The button state indexes this table directly, so every state a button can take, pressed
// included, must be below five.
constexpr rgba8888 kButtonColours[] = {{255, 255, 255, 255},
                                       {255, 255, 0, 255},
                                       {255, 255, 228, 255},
                                       {190, 190, 190, 190},
                                       {255, 200, 200, 255}};
// Masters index this with the state from StateOf alone, which is why it has four entries.
constexpr rgba8888 kMasterColours[] = {
    {255, 255, 255, 255}, {255, 255, 0, 255}, {255, 255, 228, 255}, {220, 220, 220, 255}};

uint32_t Packed(const rgba8888& c)
{
    // Red goes in the lowest byte and alpha in the highest, so {255, 200, 0, 128} packs to
    // 0x8000C8FF.
    return uint32_t(c.r) | (uint32_t(c.g) << 8) | (uint32_t(c.b) << 16) | (uint32_t(c.a) << 24);
}

uint8_t ModulateChannel(uint8_t a, uint8_t b)
{
    // Multiplies the channels as fractions of 255 and truncates the result, so 200 and 128 give
    // 100.
    return uint8_t(float(a) / 255.0f * (float(b) / 255.0f) * 255.0f);
}

rgba8888 Modulate(const rgba8888& a, const rgba8888& b)
{
    return {ModulateChannel(a.r, b.r), ModulateChannel(a.g, b.g), ModulateChannel(a.b, b.b),
            ModulateChannel(a.a, b.a)};
}

rgba8888 WithAlpha(rgba8888 c, float alpha)
{
    // The alpha is on the 0 to 255 scale and its fraction is dropped, so 127.5 gives 127.
    c.a = uint8_t(alpha);
    return c;
}

void DrawQuad(const ScreenElementRect& rect, float alpha)
{
    // Nothing is drawn when the element was not found or has no texture.
    if (!rect.found || !rect.texture)
        return;
    PrimSetColorPacked(Packed(WithAlpha(kWhite, alpha)));
    Draw2D::TexturedQuad(float(rect.x), float(rect.y), float(rect.width), float(rect.height), rect.texture);
}

// Later checks win: a disabled item shows as disabled even when selected or hovered, and selection
// beats hover.
int StateOf(const UIItem& item, bool selected)
{
    int state = kUIStateNormal;
    if (item.hovered)
        state = kUIStateHovered;
    if (selected)
        state = kUIStateSelected;
    if (!item.enabled)
        state = kUIStateDisabled;
    return state;
}

void DrawText(const UIItem& item, const char* text, const ScreenElementRect& rect, const rgba8888& colour,
              int alignX, int alignY)
{
    const UIFontInfo& info = item.FontInForce();
    // Skips drawing when there is no font, no element rect or the text is empty.
    if (!info.font || !rect.found || !text[0])
        return;
    float scale = info.scale;
    const float screenHeight = item.screen->owner->ElementsFor(item).screen.height;
    // Text scales with the screen: scale 1.0 with reference height 480 on a 960-high screen draws
    // at 2.0. A zero reference height keeps the scale as read.
    if (info.referenceHeight > 0.0f)
        scale *= screenHeight / info.referenceHeight;
    info.font->DrawString(text, Packed(colour), rect.x, rect.y, rect.width, rect.height, -1, alignX, alignY,
                          scale, -1);
}
} // namespace

// Slots 0 to 9 are shared by every widget; subclasses add theirs after calling this.
void UIWidget::Init()
{
    m_item.Register(0, kUIPropertyInt, &m_item.type);
    m_item.Register(1, kUIPropertyString, &m_item.name);
    m_item.Register(2, kUIPropertyInt, &m_item.nameHash);
    m_item.Register(3, kUIPropertyString, &m_text.text);
    m_item.Register(4, kUIPropertyInt, &m_text.textIdHash);
    m_item.Register(5, kUIPropertyInt, &m_text.hasText);
    m_item.Register(6, kUIPropertyInt, &m_item.elementHash);
    m_item.Register(7, kUIPropertyBool, &m_item.focusable);
    m_item.Register(8, kUIPropertyBool, &m_item.visible);
    m_item.Register(9, kUIPropertyBool, &m_item.enabled);
}

// A plain widget's item data is only its text block.
bool UIWidget::ReadItemData(UIScreenReader& reader)
{
    return reader.TextBlock(m_item, m_text);
}

bool UIWidget::HitTest(const float* cursor) const
{
    // Uses the element's first state rect, and the edges count as inside.
    const ScreenElementRect rect = m_item.Rect(m_item.elementHash, 0);
    return rect.found && float(rect.x) <= cursor[0] && cursor[0] <= float(rect.x + rect.width) &&
           float(rect.y) <= cursor[1] && cursor[1] <= float(rect.y + rect.height);
}

// ---- UIButton

void UIButton::Reset()
{
    // 0xFFFFFFFF is the no-target value, the same one NameHash produces for NONE.
    m_hasTarget = 0;
    m_targetHash = 0xFFFFFFFFu;
}

bool UIButton::ReadItemData(UIScreenReader& reader)
{
    // Reads the text block, then the target screen name, then the function name; NONE for either
    // one means none.
    if (!reader.TextBlock(m_item, m_text) || !reader.NameHash(m_targetHash))
        return false;
    m_hasTarget = m_targetHash != 0xFFFFFFFFu;
    if (!reader.Tokens().LabelledValue())
        return reader.Cut("a button function");
    m_functionName = reader.Tokens().HandIs("NONE") ? "" : reader.Tokens().Hand();
    return true;
}

void UIButton::Render(bool selected) const
{
    int state = StateOf(m_item, selected);
    // Shows as pressed for kPressSeconds after Activate has started the timer, overriding the
    // state from StateOf.
    if (m_pressTimer.IsStarted() && m_pressTimer.GetTime() < kPressSeconds)
        state = kUIStatePressed;
    const UIFontInfo& info = m_item.FontInForce();
    rgba8888 colour = kButtonColours[state];
    // A font colour tints the state colour by channel product rather than replacing it.
    if (info.hasColour)
        colour = Modulate(colour, info.colour);
    const float fade = m_item.screen->owner->ShownFade();
    const ScreenElementRect rect = m_item.Rect(m_item.elementHash, state);
    DrawQuad(rect, fade * 255.0f);
    // Text alpha is the colour's own alpha times the fade, so 255 at half fade gives 127.
    DrawText(m_item, m_text.text, rect, WithAlpha(colour, float(colour.a) * fade), m_text.alignX,
             m_text.alignY);
}

// The function call comes before any screen change.
void UIButton::Activate(bool, const float*)
{
    m_pressTimer.Start();
    UIInterface& ui = *m_item.screen->owner;
    if (!m_functionName.IsEmpty())
        ui.CallButtonFunction(m_functionName);
    if (m_hasTarget)
        ui.ChangeScreenByName(m_targetHash, false);
}

// ---- UILabel

void UILabel::Init()
{
    // Adds the texture index, alpha and text alignment slots to the shared ones.
    UIWidget::Init();
    m_item.Register(11, kUIPropertyInt, &m_item.textureIndex);
    m_item.Register(15, kUIPropertyInt, &m_item.alpha);
    m_item.Register(16, kUIPropertyInt, &m_text.alignX);
    m_item.Register(17, kUIPropertyInt, &m_text.alignY);
}

void UILabel::Render(bool) const
{
    // Follows the screen fade only when the item asks for it; otherwise the label draws at full
    // strength.
    const float factor = m_item.fadeWithScreenFade ? m_item.screen->owner->ShownFade() : 1.0f;
    // textureIndex picks which state rect of the element is drawn.
    const ScreenElementRect rect = m_item.Rect(m_item.elementHash, m_item.textureIndex);
    // The quad's alpha is the item's alpha times the factor, so 200 at a factor of 0.5 gives 100.
    DrawQuad(rect, float(m_item.alpha) * factor);
    rgba8888 colour = WithAlpha(kWhite, 255.0f * factor);
    const UIFontInfo& info = m_item.FontInForce();
    if (info.hasColour)
        colour = Modulate(colour, info.colour);
    DrawText(m_item, m_text.text, rect, colour, m_text.alignX, m_text.alignY);
}

// ---- UIMaster

void UIMaster::Reset()
{
    leftHash = rightHash = textElementHash = 0xFFFFFFFFu;
}

bool UIMaster::ReadItemData(UIScreenReader& reader)
{
    // After the text block come the left and right names, then the element whose rect holds the
    // text.
    if (!reader.TextBlock(m_item, m_text) || !reader.NameHash(leftHash) || !reader.NameHash(rightHash))
        return false;
    if (!reader.Tokens().LabelledValue())
        return reader.Cut("a text element");
    textElementHash = HashString(reader.Tokens().Hand());
    return true;
}

void UIMaster::Render(bool selected) const
{
    const int state = StateOf(m_item, selected);
    const UIFontInfo& info = m_item.FontInForce();
    rgba8888 colour = kMasterColours[state];
    if (info.hasColour)
        colour = Modulate(colour, info.colour);
    const float fade = m_item.screen->owner->ShownFade();
    DrawQuad(m_item.Rect(m_item.elementHash, state), fade * 255.0f);
    // Unlike the button, the master draws its text in its own element rather than in the quad's
    // rect.
    DrawText(m_item, m_text.text, m_item.Rect(textElementHash, 0), WithAlpha(colour, float(colour.a) * fade),
             m_text.alignX, m_text.alignY);
}

void UIMaster::InputLeft()
{
    // A negative index means there is no neighbour; otherwise the item at that position on the
    // same screen is activated without a cursor.
    if (leftIndex >= 0)
        m_item.screen->owner->Activate(*m_item.screen->items[size_t(leftIndex)], false, nullptr);
}

void UIMaster::InputRight()
{
    if (rightIndex >= 0)
        m_item.screen->owner->Activate(*m_item.screen->items[size_t(rightIndex)], false, nullptr);
}

// ---- UIList

void UIList::Init()
{
    UIWidget::Init();
    // Slots 12 to 14 expose the row count, the selected row and the first visible row.
    m_item.Register(12, kUIPropertyInt, &rowCount);
    m_item.Register(13, kUIPropertyInt, &selectedRow);
    m_item.Register(14, kUIPropertyInt, &firstRow);
}

void UIList::Reset()
{
    m_rows.clear();
    rowCount = selectedRow = firstRow = 0;
}

bool UIList::ReadItemData(UIScreenReader& reader)
{
    if (!reader.TextBlock(m_item, m_text))
        return false;
    if (!reader.Tokens().LabelledValue())
        return reader.Cut("a list header");
    m_headerElementHash = HashString(reader.Tokens().Hand());
    if (!reader.Tokens().LabelledValue())
        return reader.Cut("a list row");
    m_rowElementHash = HashString(reader.Tokens().Hand());
    return true;
}

void UIList::AddRow(const char* text)
{
    m_rows.emplace_back(text);
    // After each add, rowCount equals the number of rows held.
    rowCount = int32_t(m_rows.size());
}

int UIList::RowsPerPage() const
{
    const ScreenElementRect item = m_item.Rect(m_item.elementHash, 0);
    const ScreenElementRect header = m_item.Rect(m_headerElementHash, 0);
    const ScreenElementRect row = m_item.Rect(m_rowElementHash, 0);
    // The row element's y is the gap above each row, so the pitch from one row to the next is the
    // gap plus the height.
    const int pitch = row.y + row.height;
    if (pitch <= 0)
        return 0;
    const int start = header.y + header.height;
    // Counts the rows that fit below the header inside the item: an item starting at 100 with
    // height 300, a header ending at 140 and a pitch of 30 give (400 - 140) / 30 = 8. A
    // non-positive pitch gives 0.
    return (item.y + item.height - start) / pitch;
}

ScreenElementRect UIList::RowRect(int row) const
{
    const ScreenElementRect header = m_item.Rect(m_headerElementHash, 0);
    ScreenElementRect rect = m_item.Rect(m_rowElementHash, 0);
    const int pitch = rect.y + rect.height;
    rect.x = header.x + rect.x;
    // Row i sits below the header, offset by the row element: with a header ending at 140, a gap
    // of 5 and a pitch of 30, row 2 lands at 140 + 5 + 60 = 205.
    rect.y = header.y + header.height + rect.y + row * pitch;
    return rect;
}

void UIList::Render(bool) const
{
    const float fade = m_item.screen->owner->ShownFade();
    DrawQuad(m_item.Rect(m_item.elementHash, 0), fade * 255.0f);
    const ScreenElementRect header = m_item.Rect(m_headerElementHash, 0);
    DrawQuad(header, fade * 255.0f);
    const rgba8888 colour = WithAlpha(kWhite, 255.0f * fade);
    DrawText(m_item, m_text.text, header, colour, kAlignLeftTop, kAlignCentre);
    // Rows the script set beyond those held are not drawn.
    const int held = int(m_rows.size());
    // Draws no more rows than fit on a page and no more than remain after firstRow: 10 rows held,
    // firstRow 4 and 8 per page draw 6.
    const int count = std::min(RowsPerPage(), std::min(rowCount, held) - firstRow);
    for (int i = 0; i < count; ++i)
    {
        // A negative first row skips the rows before index 0.
        if (firstRow + i < 0)
            continue;
        const ScreenElementRect rect = RowRect(i);
        DrawQuad(rect, fade * 255.0f);
        DrawText(m_item, m_rows[size_t(firstRow + i)], rect, colour, kAlignLeftTop, kAlignCentre);
    }
}

void UIList::Activate(bool, const float* cursor)
{
    // Only a pointer press selects a row; activation without a cursor does nothing.
    if (!cursor)
        return;
    const int perPage = RowsPerPage();
    for (int i = 0; i < perPage; ++i)
    {
        const ScreenElementRect rect = RowRect(i);
        // Row edges are excluded here, unlike in HitTest.
        if (float(rect.x) < cursor[0] && cursor[0] < float(rect.x + rect.width) &&
            float(rect.y) < cursor[1] && cursor[1] < float(rect.y + rect.height))
        {
            // Sets selectedRow to the row under the cursor, counted from firstRow, and stops at
            // the first match.
            if (firstRow + i != selectedRow)
                selectedRow = firstRow + i;
            return;
        }
    }
}

// Only buttons, labels, masters and lists get a widget; the reader turns any other type into a
// label.
std::unique_ptr<UIWidget> UIWidgetCreate(int type, UIItem& item)
{
    switch (type)
    {
    case kUIButton:
        return std::make_unique<UIButton>(item);
    case kUILabel:
        return std::make_unique<UILabel>(item);
    case kUIMaster:
        return std::make_unique<UIMaster>(item);
    case kUIList:
        return std::make_unique<UIList>(item);
    default:
        return nullptr;
    }
}

/*
 * Builds three tab-separated text formats for the UI: lists of screen elements, lists of managed
 * elements (plain or animated), and screen files with their UI items. Each begins with a PLAYER or
 * SHARED_ELEMENTS line and then one BEGIN/END block per entry. Pair builds every "label<tab>value"
 * line, and FontBlock, Item and WidgetData are pieces shared between blocks. Some keys are written
 * only when set, so their presence varies from block to block.
 */
#include "tools/formats/ScreenWriter.h"

#include <cctype>
#include <cstdio>

namespace
{
std::string Pair(const char* label, const std::string& value)
{
    return std::string(label) + "\t" + value + "\n";
}

// "%g" keeps six significant digits: 0.75 stays "0.75", 1.2345678 becomes "1.23457".
std::string Number(float value)
{
    char text[32];
    snprintf(text, sizeof text, "%g", double(value));
    return text;
}

// The colour lines appear only with hasColour. The two alignment lines are both written or both
// left out, by alignX alone, so alignY is written even when it is empty.
std::string FontBlock(const UIFontSpec& font)
{
    std::string text;
    if (font.hasColour)
        text += Pair("COLOR_R", std::to_string(font.colour[0])) +
                Pair("COLOR_G", std::to_string(font.colour[1])) +
                Pair("COLOR_B", std::to_string(font.colour[2])) +
                Pair("COLOR_A", std::to_string(font.colour[3]));
    text += Pair("FONT", font.file) + Pair("SCALE", Number(font.scale));
    if (!font.alignX.empty())
        text += Pair("ALIGN_TYPE_HORIZONTAL", font.alignX) + Pair("ALIGN_TYPE_VERTICAL", font.alignY);
    return text + Pair("REFERENCE_HEIGHT", std::to_string(font.referenceHeight));
}

// The type is compared in upper case, so "Button" also gets TARGET and FUNCTION from first and
// second. Any other type gets only the TEXT line.
std::string WidgetData(const UIItemSpec& item)
{
    std::string text = Pair("TEXT", item.text);
    std::string upper = item.type;
    for (char& c : upper)
        c = char(toupper(static_cast<unsigned char>(c)));
    if (upper == "BUTTON")
        return text + Pair("TARGET", item.first) + Pair("FUNCTION", item.second);
    if (upper == "MASTER")
        return text + Pair("LEFT", item.first) + Pair("RIGHT", item.second) +
               Pair("TEXT_ELEMENT", item.third);
    if (upper == "LIST")
        return text + Pair("HEADER", item.first) + Pair("ROW", item.second);
    return text;
}

// Items keep their type as given, on a line of its own. IS_BACKGROUND_STRETCH is written only when
// true and FADEWITHSCREENFADE only when false, so each default is the missing line.
std::string Item(const UIItemSpec& item)
{
    std::string text = "BEGIN_UI_ITEM\n" + item.type + "\n" + Pair("NAME", item.name);
    if (item.backgroundStretch)
        text += Pair("IS_BACKGROUND_STRETCH", "TRUE");
    if (!item.fadeWithScreen)
        text += Pair("FADEWITHSCREENFADE", "FALSE");
    text += Pair("FOCUSABLE", item.focusable);
    if (!item.functionSelected.empty())
        text += Pair("FUNCTION_SELECTED", item.functionSelected);
    text += Pair("VISIBLE", item.visible) + Pair("ENABLED", item.enabled);
    if (item.hasFont)
        text += "FONTINFORMATION\n" + FontBlock(item.font);
    return text + Pair("ELEMENT", item.element) + WidgetData(item) + "END_UI_ITEM\n";
}
} // namespace

std::string ScreenElementText(const std::vector<ScreenElementSpec>& elements, int player)
{
    std::string text = Pair("PLAYER", std::to_string(player));
    for (const ScreenElementSpec& e : elements)
    {
        text += "SCREEN_ELEMENT_BEGIN\n" + Pair("NAME", e.name);
        if (!e.imitates.empty())
            text += Pair("IMITATE_ELEMENT_NAME", e.imitates);
        text += Pair("SCREEN_WIDTH", std::to_string(e.layoutWidth)) +
                Pair("SCREEN_HEIGHT", std::to_string(e.layoutHeight)) +
                Pair("WIDTH", std::to_string(e.width)) + Pair("HEIGHT", std::to_string(e.height)) +
                Pair("X", std::to_string(e.x)) + Pair("Y", std::to_string(e.y));
        // An element may carry zero or more TEXTURE lines.
        for (const std::string& texture : e.textures)
            text += Pair("TEXTURE", texture);
        text += "SCREEN_ELEMENT_END\n";
    }
    return text;
}

std::string ManagedElementText(const std::vector<ManagedElementSpec>& elements, int player)
{
    std::string text = Pair("PLAYER", std::to_string(player));
    for (const ManagedElementSpec& e : elements)
    {
        // Animated elements open with ANIM_SCREEN_ELEMENT_BEGIN but close with the same
        // SCREEN_ELEMENT_END.
        text += std::string(e.animated ? "ANIM_SCREEN_ELEMENT_BEGIN\n" : "SCREEN_ELEMENT_BEGIN\n") +
                Pair("NAME", e.name);
        for (const ScreenLayoutSpec& layout : e.layouts)
        {
            text += Pair("SCREEN_WIDTH", std::to_string(layout.layoutWidth)) +
                    Pair("SCREEN_HEIGHT", std::to_string(layout.layoutHeight)) +
                    Pair("WIDTH", std::to_string(layout.width)) +
                    Pair("HEIGHT", std::to_string(layout.height)) + Pair("X", std::to_string(layout.x)) +
                    Pair("Y", std::to_string(layout.y));
            if (e.animated)
            {
                // FRAMES gives the count and is followed by one FRAME line for each texture, in
                // order.
                text += Pair("FRAMES", std::to_string(layout.textures.size()));
                for (const std::string& frame : layout.textures)
                    text += Pair("FRAME", frame);
            }
            else
            {
                // A plain layout writes a single texture: the first one, or NONE when it has none;
                // any others are left out.
                text += Pair("TEXTURE", layout.textures.empty() ? std::string("NONE") : layout.textures[0]);
            }
        }
        text += "SCREEN_ELEMENT_END\n";
    }
    return text;
}

std::string UIScreenFileText(const std::string& sharedElementFile, const std::vector<UIScreenSpec>& screens)
{
    std::string text = Pair("SHARED_ELEMENTS", sharedElementFile);
    for (const UIScreenSpec& screen : screens)
    {
        // Every screen gets a FONTINFORMATION block, while items get one only when hasFont is set.
        text += "BEGIN_SCREEN\n" + Pair("NAME", screen.name) + Pair("BACK", screen.back) +
                Pair("ELEMENTS", screen.elementFile) + "FONTINFORMATION\n" + FontBlock(screen.font);
        for (const UIItemSpec& item : screen.items)
            text += Item(item);
        text += "END_SCREEN\n";
    }
    return text;
}

/*
 * Binds the front end to Squirrel: a BasicText font class, a DrawText method added to the Sprite
 * class, 2D drawing and UI screen globals, and a UIItemInterfaceProxy class. The UI globals
 * forward to the UIInterface service through UI and ScriptServiceCall. The proxy finds an item by
 * hashed name and reads or writes its typed properties by key, and ProxyProperty and ProxyList
 * check the item, key and kind before any field is touched. Fonts are fetched only when the
 * renderer is initialised; without them, measuring answers 0 and drawing does nothing.
 */
#include "frontend/FrontendScriptAPI.h"

#include "core/FixedString.h"
#include "core/Hash.h"
#include "core/Vec2.h"
#include "core/rgba8888.h"
#include "cross/Render.h"
#include "frontend/BarsScriptAPI.h"
#include "frontend/BasicText.h"
#include "frontend/Draw2D.h"
#include "frontend/ElementScriptAPI.h"
#include "frontend/FrontendElement.h"
#include "frontend/HudScriptAPI.h"
#include "frontend/ScreenElementManagerScriptAPI.h"
#include "frontend/ScriptBasicText.h"
#include "frontend/SystemUserMessageQueue.h"
#include "frontend/TextureMeterScriptAPI.h"
#include "frontend/UIInterface.h"
#include "frontend/UIWidget.h"
#include "script/ScriptArguments.h"
#include "script/ScriptMethodRow.h"

#include <cstdio>
#include <cstring>

namespace
{
// The name is stored even without a renderer; only the font lookup is skipped, which leaves font
// null.
SQInteger BasicText_constructor(HSQUIRRELVM vm)
{
    const char* name = nullptr;
    if (!ScriptArgString(vm, 2, name))
        return ScriptBadArgument(vm);
    ScriptBasicText* text = ScriptConstructInPlace<ScriptBasicText>(vm);
    if (!text)
        return SQ_ERROR;
    text->name = name;
    if (RenderIsInitialised())
        text->font = BasicTextGet(name);
    return 0;
}

// Answers 0 when the instance has no font.
int StringLength(const ScriptBasicText& text, const char* string)
{
    return text.font ? text.font->GetStringLength(string) : 0;
}

int StringHeight(const ScriptBasicText& text, const char* string, int width)
{
    return text.font ? text.font->GetStringHeight(string, width) : 0;
}

// Text in a sprite's rectangle with a script font; the two integers are the
// alignments across and down.
SQInteger Sprite_DrawText(HSQUIRRELVM vm)
{
    const char* text = nullptr;
    int alignX = 0, alignY = 0;
    float scale = 1.0f;
    // Index 1 is `this`; a Sprite or an AnimSprite is accepted.
    const Sprite* sprite = ElementScriptSprite(vm, 1);
    const rgba8888* colour = ScriptCheckInstance<rgba8888>(vm, 3, "rgba8888");
    const ScriptBasicText* font = ScriptCheckInstance<ScriptBasicText>(vm, 4, "BasicText");
    if (!sprite || !colour || !font)
        return SQ_ERROR;
    if (!ScriptArgString(vm, 2, text) || !ScriptArgInt(vm, 5, alignX) || !ScriptArgInt(vm, 6, alignY))
        return ScriptBadArgument(vm);
    // The seventh argument, the scale, is optional and defaults to 1.
    if (sq_gettop(vm) >= 7 && !ScriptArgFloat(vm, 7, scale))
        return ScriptBadArgument(vm);
    // Nothing is drawn when the sprite is not to be rendered or the font is absent, but the call
    // still succeeds.
    if (sprite->ShouldRender && font->font)
        font->font->DrawString(text, PackColour(*colour), sprite->x, sprite->y, sprite->width, sprite->height,
                               -1, alignX, alignY, scale, -1);
    return 0;
}

// A Vec2, or a Vec3 or Mat4 whose first two floats are x and y.
bool ArgPoint(HSQUIRRELVM vm, SQInteger index, Vec2& point)
{
    const Vec2* given = ScriptCheckInstance<Vec2>(vm, index);
    // On failure the point is left as it was.
    if (given)
        point = *given;
    return given != nullptr;
}

// The colour's four bytes in memory order, as the 2D drawing takes them.
uint32_t ColourBytes(const rgba8888& colour)
{
    // Bytes {0x10, 0x20, 0x30, 0x40} in memory give 0x40302010 whatever the host's byte order.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&colour);
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
           (uint32_t(bytes[3]) << 24);
}

bool ArgColour(HSQUIRRELVM vm, SQInteger index, uint32_t& colour)
{
    const rgba8888* object = ScriptCheckInstance<rgba8888>(vm, index);
    if (object)
        colour = ColourBytes(*object);
    return object != nullptr;
}

void DrawLine(const Vec2& from, const Vec2& to, const rgba8888& colour)
{
    Draw2D::Line(from, to, ColourBytes(colour));
}

// The corners and colours are read in pairs (corner, then its colour), so the
// first bad pair's error is the one reported.
SQInteger DrawQuad2D(HSQUIRRELVM vm)
{
    // Corner i is argument 2 + i and its colour is argument 6 + i, so the first pass reads
    // arguments 2 and 6.
    Vec2 corners[4];
    uint32_t colours[4] = {};
    for (int i = 0; i < 4; ++i)
        if (!ArgPoint(vm, 2 + i, corners[i]) || !ArgColour(vm, 6 + i, colours[i]))
            return SQ_ERROR;
    Draw2D::GradientQuad(corners[0], corners[1], corners[2], corners[3], colours[0], colours[1], colours[2],
                         colours[3]);
    return 0;
}

// ---- the UI screen system

void ClickInput()
{
    // Always passes false.
    GetUIInterface().ClickInput(false);
}

void ChangeScreenByName(const char* name, bool instant)
{
    // The screen is looked up by the hash of its name, not by the name itself.
    GetUIInterface().ChangeScreenByName(HashString(name), instant);
}

// Calls the member Function on the object GetUIInterface returns, with the script's arguments.
template <auto Function> SQInteger UI(HSQUIRRELVM vm)
{
    return ScriptServiceCall<GetUIInterface, Function>(vm);
}

// The "." rows take no argument besides the root, and ".b" takes one bool.
const ScriptMethodRow kUIGlobals[] = {
    ScriptTypedFunction<DrawLine>("DrawLine"),
    ScriptTypedFunction<ChangeScreenByName>("UIInterface_ChangeScreenByName"),
    {"UIInterface_GetCurrentScreenName", UI<&UIInterface::GetCurrentScreenName>, "."},
    {"UIInterface_Enable", UI<&UIInterface::Enable>, ".b"},
    ScriptTypedFunction<ClickInput>("UIInterface_ClickInput"),
    {"UIInterface_TabForward", UI<&UIInterface::TabForward>, "."},
    {"UIInterface_TabBack", UI<&UIInterface::TabBack>, "."},
    {"UIInterface_InputLeft", UI<&UIInterface::InputLeft>, "."},
    {"UIInterface_InputRight", UI<&UIInterface::InputRight>, "."},
    {"UIInterface_InputBack", UI<&UIInterface::InputBack>, "."},
};

// The proxy's native object: the item it points at.
struct UIItemProxy
{
    // Null until SetToItemByName sets it; each proxy call then answers a "no item" error.
    UIItem* item = nullptr;
};
} // namespace

PENDREL_SCRIPT_CLASS(UIItemProxy, "UIItemInterfaceProxy");

namespace
{

// The proxy's natives below read keys as whole or fractional numbers before
// `this`, and answer a script error for a missing item or property.
SQInteger ProxyError(HSQUIRRELVM vm, const char* what, int key)
{
    // snprintf truncates the message to fit 96 bytes; list calls pass -1 as the key.
    char text[96];
    snprintf(text, sizeof text, "UIItemInterfaceProxy: %s (key %d)", what, key);
    return sq_throwerror(vm, text);
}

// The property of the key and kind on the proxied item; null after a script error.
void* ProxyProperty(HSQUIRRELVM vm, int key, UIPropertyKind kind, SQInteger& error)
{
    UIItemProxy* proxy = nullptr;
    error = 0;
    if (!ScriptCheckInstance(vm, 1, proxy))
    {
        error = SQ_ERROR;
        return nullptr;
    }
    // The key range is checked before properties is indexed, so an out-of-range key never reads
    // past the array.
    if (!proxy->item)
        error = ProxyError(vm, "no item", key);
    else if (key < 0 || key >= kUIPropertyKeys || proxy->item->properties[key].kind == kUIPropertyNone)
        error = ProxyError(vm, "no such property", key);
    else if (proxy->item->properties[key].kind != kind)
        error = ProxyError(vm, "a property of another kind", key);
    return error ? nullptr : proxy->item->properties[key].field;
}

void SetToItemByName(UIItemProxy& proxy, const char* name)
{
    // Replaces the item each time, so a name that is not found leaves the proxy without an item if
    // FindItemByName answers null.
    proxy.item = GetUIInterface().FindItemByName(HashString(name));
}

// An integer is tried first; a float is truncated toward zero, so 2.9 gives 2 and -0.5 gives 0.
bool ArgKey(HSQUIRRELVM vm, SQInteger index, int& key)
{
    float value = 0.0f;
    if (ScriptArgInt(vm, index, key))
        return true;
    if (!ScriptArgFloat(vm, index, value))
        return false;
    key = int(value);
    return true;
}

SQInteger UIItemInterfaceProxy_GetUIPropertyInt(HSQUIRRELVM vm)
{
    int key = 0;
    SQInteger error = 0;
    if (!ArgKey(vm, 2, key))
        return ScriptBadArgument(vm);
    const void* field = ProxyProperty(vm, key, kUIPropertyInt, error);
    return field ? ScriptReturnInt(vm, *static_cast<const int32_t*>(field)) : error;
}

SQInteger UIItemInterfaceProxy_GetUIPropertyBool(HSQUIRRELVM vm)
{
    int key = 0;
    SQInteger error = 0;
    if (!ArgKey(vm, 2, key))
        return ScriptBadArgument(vm);
    const void* field = ProxyProperty(vm, key, kUIPropertyBool, error);
    // A bool property is one byte, and any nonzero byte reads as true.
    return field ? ScriptReturnBool(vm, *static_cast<const uint8_t*>(field) != 0) : error;
}

SQInteger UIItemInterfaceProxy_GetUIPropertyString(HSQUIRRELVM vm)
{
    int key = 0;
    SQInteger error = 0;
    if (!ArgKey(vm, 2, key))
        return ScriptBadArgument(vm);
    const void* field = ProxyProperty(vm, key, kUIPropertyString, error);
    return field ? ScriptReturnString(vm, static_cast<const FixedString256*>(field)->c_str()) : error;
}

// The value is argument 2 and the key is argument 3, as in the mask "xnn"; the value also goes
// through ArgKey, so a float value is truncated.
SQInteger UIItemInterfaceProxy_SetUIPropertyInt(HSQUIRRELVM vm)
{
    int value = 0, key = 0;
    SQInteger error = 0;
    if (!ArgKey(vm, 2, value) || !ArgKey(vm, 3, key))
        return ScriptBadArgument(vm);
    void* field = ProxyProperty(vm, key, kUIPropertyInt, error);
    if (field)
        *static_cast<int32_t*>(field) = value;
    return error;
}

SQInteger UIItemInterfaceProxy_SetUIPropertyBool(HSQUIRRELVM vm)
{
    bool value = false;
    int key = 0;
    SQInteger error = 0;
    if (!ScriptArgBool(vm, 2, value) || !ArgKey(vm, 3, key))
        return ScriptBadArgument(vm);
    void* field = ProxyProperty(vm, key, kUIPropertyBool, error);
    if (field)
        *static_cast<uint8_t*>(field) = value ? 1 : 0;
    return error;
}

SQInteger UIItemInterfaceProxy_SetUIPropertyString(HSQUIRRELVM vm)
{
    const char* value = nullptr;
    int key = 0;
    SQInteger error = 0;
    if (!ScriptArgString(vm, 2, value) || !ArgKey(vm, 3, key))
        return ScriptBadArgument(vm);
    void* field = ProxyProperty(vm, key, kUIPropertyString, error);
    if (field)
        *static_cast<FixedString256*>(field) = value;
    return error;
}

// Only an item of type kUIList passes, and only then is its widget cast to UIList.
UIList* ProxyList(HSQUIRRELVM vm, SQInteger& error)
{
    UIItemProxy* proxy = nullptr;
    error = 0;
    if (!ScriptCheckInstance(vm, 1, proxy))
        error = SQ_ERROR;
    else if (!proxy->item)
        error = ProxyError(vm, "no item", -1);
    else if (proxy->item->type != kUIList)
        error = ProxyError(vm, "a list call on an item that is no list", -1);
    return error ? nullptr : static_cast<UIList*>(proxy->item->widget.get());
}

SQInteger UIItemInterfaceProxy_AddItemToBack(HSQUIRRELVM vm)
{
    const char* text = nullptr;
    SQInteger error = 0;
    if (!ScriptArgString(vm, 2, text))
        return ScriptBadArgument(vm);
    UIList* list = ProxyList(vm, error);
    if (list)
        list->AddRow(text);
    return error;
}

SQInteger UIItemInterfaceProxy_RemoveAllItems(HSQUIRRELVM vm)
{
    SQInteger error = 0;
    UIList* list = ProxyList(vm, error);
    if (list)
        list->Reset();
    return error;
}

SQInteger UIItemInterfaceProxy_GetItemsPerPage(HSQUIRRELVM vm)
{
    SQInteger error = 0;
    UIList* list = ProxyList(vm, error);
    // The rows per page come from the list widget itself.
    return list ? ScriptReturnInt(vm, list->RowsPerPage()) : error;
}
} // namespace

void RegisterFrontendGeneralScriptAPI(HSQUIRRELVM vm)
{
    // DrawQuad2D takes eight instances, four corners and then four colours.
    static const ScriptMethodRow kGeneralGlobals[] = {
        {"DrawQuad2D", DrawQuad2D, ".xxxxxxxx"},
        ScriptTypedFunction<SysMsgAdd>("SystemUserMessage"),
    };
    ScriptAddGlobals(vm, kGeneralGlobals);
    RegisterBarsScriptAPI(vm);
    RegisterScreenElementManagerScriptAPI(vm);
}

void RegisterFrontendScriptAPI(HSQUIRRELVM vm)
{
    // Runs first so that the Sprite class exists when DrawText is added to it below.
    RegisterElementScriptAPI(vm);
    RegisterHudScriptAPI(vm);
    RegisterTextureMeterScriptAPI(vm);
    ScriptClassHandle handle;
    // The handle is reused for UIItemInterfaceProxy further down, after the BasicText methods are
    // added.
    ScriptBindClass(handle, vm, "BasicText", sizeof(ScriptBasicText), nullptr, BasicText_constructor);
    static const ScriptMethodRow kBasicTextMethods[] = {
        // `button.Text = BasicText(name)`: the member takes the same font, with a
        // reference of its own.
        {"__assign", ScriptCommand < &ScriptBasicText::operator=>, "xx"},
        ScriptTypedMethod<StringLength>("GetStringLength"),
        ScriptTypedMethod<StringHeight>("GetStringHeight"),
    };
    ScriptAddMethods(handle, kBasicTextMethods);
    // The -6 asks for at least six parameters, `this` included, so the seventh, the scale, may be
    // left out.
    static const ScriptMethodRow kSpriteTextMethods[] = {
        {"DrawText", Sprite_DrawText, "xsxxnnn", -6},
    };
    // A handle to the Sprite class already bound under its script name.
    ScriptClassHandle sprite{vm, ScriptClassOf<Sprite>::name};
    ScriptAddMethods(sprite, kSpriteTextMethods);
    ScriptAddGlobals(vm, kUIGlobals);
    ScriptBindClass(handle, vm, "UIItemInterfaceProxy", sizeof(UIItemProxy), nullptr,
                    ScriptConstructDefault<UIItemProxy>);
    static const ScriptMethodRow kUIItemInterfaceProxyMethods[] = {
        ScriptTypedCommand<SetToItemByName>("SetToItemByName"),
        {"GetUIPropertyInt", UIItemInterfaceProxy_GetUIPropertyInt, "xn"},
        // The key is the argument these take as well.
        {"GetUIPropertyBool", UIItemInterfaceProxy_GetUIPropertyBool, "xn"},
        {"GetUIPropertyString", UIItemInterfaceProxy_GetUIPropertyString, "xn"},
        {"SetUIPropertyInt", UIItemInterfaceProxy_SetUIPropertyInt, "xnn"},
        {"SetUIPropertyBool", UIItemInterfaceProxy_SetUIPropertyBool, "xbn"},
        {"SetUIPropertyString", UIItemInterfaceProxy_SetUIPropertyString, "xsn"},
        {"AddItemToBack", UIItemInterfaceProxy_AddItemToBack, "xs"},
        {"RemoveAllItems", UIItemInterfaceProxy_RemoveAllItems, "x"},
        {"GetItemsPerPage", UIItemInterfaceProxy_GetItemsPerPage, "x"},
    };
    // The handle refers to UIItemInterfaceProxy now, not to BasicText.
    ScriptAddMethods(handle, kUIItemInterfaceProxyMethods);
}

#include "frontend/ScreenElementManagerScriptAPI.h"

#include "core/Hash.h"
#include "core/Vec2.h"
#include "frontend/ElementScriptAPI.h"
#include "frontend/FrontendElement.h"
#include "frontend/ScreenElementManager.h"
#include "script/ScriptMethodRow.h"

PENDREL_SCRIPT_CLASS(ScreenElementManager, "ScreenElementManager");

namespace
{
const ScriptVarDesc kManagerMembers[] = {
    ScriptVarConstantValue("TEXT_ALIGN_TYPE_HORIZONTAL_LEFT", 0),
    ScriptVarConstantValue("TEXT_ALIGN_TYPE_HORIZONTAL_RIGHT", 1),
    ScriptVarConstantValue("TEXT_ALIGN_TYPE_HORIZONTAL_CENTER", 2),
    ScriptVarConstantValue("TEXT_ALIGN_TYPE_HORIZONTAL_MAX", 3),
    ScriptVarConstantValue("TEXT_ALIGN_TYPE_VERTICAL_TOP", 0),
    ScriptVarConstantValue("TEXT_ALIGN_TYPE_VERTICAL_BOTTOM", 1),
    ScriptVarConstantValue("TEXT_ALIGN_TYPE_VERTICAL_MIDDLE", 2),
    ScriptVarConstantValue("TEXT_ALIGN_TYPE_VERTICAL_MAX", 3),
    ScriptVarEnd(),
};

constexpr const char* kClass = "ScreenElementManager";
using Manager = ScreenElementManager;

// A third argument, of any value, keeps one variant per element.
SQInteger Load(HSQUIRRELVM vm, Manager& manager, const char* folder, const char* file)
{
    manager.Load(folder, file, sq_gettop(vm) >= 4);
    return 0;
}

// Into a Vec2 and nothing else: no other value class stands for the pair.
SQInteger WriteOut(HSQUIRRELVM vm, float x, float y)
{
    Vec2* out = nullptr;
    if (!ScriptCheckInstance(vm, 2, "Vec2", out))
        return SQ_ERROR;
    out->x = x;
    out->y = y;
    return 0;
}

SQInteger GetScreenWidthAndHeight(HSQUIRRELVM vm, const Manager& manager)
{
    return WriteOut(vm, manager.Screen().width, manager.Screen().height);
}

SQInteger GetScreenPosition(HSQUIRRELVM vm, const Manager& manager)
{
    return WriteOut(vm, manager.Screen().x, manager.Screen().y);
}

// The name's element into the sprite or animated sprite; the integer is not used.
SQInteger GetScreenElementData(HSQUIRRELVM vm, const Manager& manager)
{
    Sprite* sprite = ElementScriptSprite(vm, 2);
    const char* name = nullptr;
    if (!sprite)
        return SQ_ERROR;
    if (!ScriptArgString(vm, 3, name))
        return ScriptBadArgument(vm);
    manager.GetScreenElementData(*sprite, HashString(name));
    return 0;
}

void GetAnimScreenElementData(const Manager& manager, AnimSprite& sprite, const char* name)
{
    manager.GetAnimScreenElementData(sprite, HashString(name));
}

// The scripts' one scratch sprite: it keeps its place from call to call but
// never a texture, so that nothing of the renderer outlives it.
Sprite& ScratchSprite()
{
    static Sprite scratch;
    return scratch;
}

// A new Sprite each call, a copy of the scratch sprite with the element placed
// into it, so that scripts may keep what they get.
SQInteger GetScratchScreenElement(HSQUIRRELVM vm, const Manager& manager, const char* name)
{
    Sprite& scratch = ScratchSprite();
    scratch.Rotation = 0.0f;
    scratch.ReleaseTexture();
    scratch.animated = 0;
    scratch.Scale = 1.0f;
    scratch.Color = rgba8888(255, 255, 255, 255);
    manager.GetScreenElementData(scratch, HashString(name));
    SQUserPointer area = nullptr;
    const bool made = SQ_SUCCEEDED(CreateScriptInstance(vm, "Sprite", &area)) && area;
    if (made)
    {
        new (area) Sprite(scratch);
        sq_setreleasehook(vm, -1, DestroyInPlaceHook<Sprite>);
    }
    scratch.ReleaseTexture();
    return made ? 1 : sq_throwerror(vm, "the object is not a class instance");
}
} // namespace

void RegisterScreenElementManagerScriptAPI(HSQUIRRELVM vm)
{
    ScriptClassHandle handle;
    ScriptBindClass(handle, vm, kClass, sizeof(Manager), kManagerMembers, ScriptConstructDefault<Manager>);
    static const ScriptMethodRow kMethods[] = {
        {"Load", ScriptMethod<Load>, "xss.", -3},
        {"SetScreenProperties", ScriptCommand<&Manager::SetScreenProperties>, "xnnnn"},
        {"GetScreenWidthAndHeight", ScriptMethod<GetScreenWidthAndHeight>, "xx"},
        {"GetScreenPosition", ScriptMethod<GetScreenPosition>, "xx"},
        PENDREL_METHOD_ROW(Manager, GetAspectRatio),
        {"GetScreenElementData", ScriptMethod<GetScreenElementData>, "xxsn"},
        ScriptTypedCommand<GetAnimScreenElementData>("GetAnimScreenElementData"),
        {"GetScratchScreenElement", ScriptMethod<GetScratchScreenElement>, "xsi"},
    };
    ScriptAddMethods(handle, kMethods);
}

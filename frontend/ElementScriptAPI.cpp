#include "frontend/ElementScriptAPI.h"

#include "core/Vec3.h"
#include "frontend/ButtonManager.h"
#include "frontend/CurveBar.h"
#include "frontend/DropdownMenu.h"
#include "frontend/LoadingScreen.h"
#include "frontend/ScrollableMenu.h"
#include "frontend/Slider.h"
#include "platform/Display.h"
#include "script/ScriptArguments.h"
#include "script/ScriptMethodRow.h"

#include <cstddef>
#include <vector>

namespace
{

constexpr char kSpriteClass[] = "Sprite";
constexpr char kAnimSpriteClass[] = "AnimSprite";
constexpr char kButtonClass[] = "Button";
constexpr char kMenuClass[] = "Menu";
constexpr char kScrollableMenuClass[] = "ScrollableMenu";
constexpr char kSliderClass[] = "Slider";
constexpr char kDropdownMenuClass[] = "DropdownMenu";
constexpr char kCurveBarClass[] = "CurveBar";

// ---- instances kept alive by the elements that point at them

struct Hold
{
    const void* holder;
    HSQUIRRELVM vm;
    HSQOBJECT object;
};

std::vector<Hold>& Holds()
{
    static std::vector<Hold> holds;
    return holds;
}

void HoldArgument(HSQUIRRELVM vm, SQInteger index, const void* holder)
{
    Hold hold{holder, vm, {}};
    sq_resetobject(&hold.object);
    sq_getstackobj(vm, index, &hold.object);
    sq_addref(vm, &hold.object);
    Holds().push_back(hold);
}

// Releasing may end other elements whose own holds go then: take the
// matching ones out first.
template <class Match> void DropHolds(Match match)
{
    std::vector<Hold> dropped;
    std::vector<Hold>& holds = Holds();
    for (size_t i = 0; i < holds.size();)
    {
        if (match(holds[i]))
        {
            dropped.push_back(holds[i]);
            holds.erase(holds.begin() + std::ptrdiff_t(i));
        }
        else
            ++i;
    }
    for (Hold& hold : dropped)
        sq_release(hold.vm, &hold.object);
}

void DropHoldsWithin(const void* begin, size_t size)
{
    const char* first = static_cast<const char*>(begin);
    DropHolds(
        [first, size](const Hold& hold)
        {
            const char* at = static_cast<const char*>(hold.holder);
            return at >= first && at < first + size;
        });
}

// Textures and fonts are made in GL: without a context the elements keep none.
bool CanLoadTextures()
{
    return DisplayHasCurrentContext();
}

template <class T> T* Arg(HSQUIRRELVM vm, SQInteger index, const char* className)
{
    return ScriptCheckInstance<T>(vm, index, className);
}

// A sprite, an animated sprite or a button; the error names the sprite class.
FrontendElement* ArgElement(HSQUIRRELVM vm, SQInteger index)
{
    if (ScriptIsInstanceOf(vm, index, kAnimSpriteClass))
        return Arg<AnimSprite>(vm, index, kAnimSpriteClass);
    if (ScriptIsInstanceOf(vm, index, kButtonClass))
        return Arg<Button>(vm, index, kButtonClass);
    return Arg<Sprite>(vm, index, kSpriteClass);
}

Sprite* ArgSprite(HSQUIRRELVM vm, SQInteger index)
{
    if (ScriptIsInstanceOf(vm, index, kAnimSpriteClass))
        return Arg<AnimSprite>(vm, index, kAnimSpriteClass);
    return Arg<Sprite>(vm, index, kSpriteClass);
}

bool ArgColour(HSQUIRRELVM vm, SQInteger index, rgba8888& colour)
{
    const rgba8888* given = Arg<rgba8888>(vm, index, "rgba8888");
    if (given)
        colour = *given;
    return given != nullptr;
}

// A Vec2 or a Vec3 instance; a Vec2 lies at z 0.
bool ArgPoint(HSQUIRRELVM vm, SQInteger index, Vec3& point)
{
    if (ScriptIsInstanceOf(vm, index, "Vec3"))
    {
        const Vec3* given = Arg<Vec3>(vm, index, "Vec3");
        if (given)
            point = *given;
        return given != nullptr;
    }
    const Vec2* flat = Arg<Vec2>(vm, index, "Vec2");
    if (!flat)
        return false;
    point = Vec3(flat->x, flat->y, 0.0f);
    return true;
}

template <class T> SQInteger Construct(HSQUIRRELVM vm)
{
    return ElementScriptConstruct<T>(vm);
}

// ---- shared by the element classes

void SetVisible(FrontendElement& element, bool on)
{
    element.visible = on ? 1 : 0;
}

// A Vec2 and nothing else: no other value class stands for the point.
SQInteger SetPosition(HSQUIRRELVM vm, FrontendElement& element)
{
    const Vec2* point = Arg<Vec2>(vm, 2, "Vec2");
    if (!point)
        return SQ_ERROR;
    element.SetPosition(point->x, point->y);
    return 0;
}

// Through the element's own slots, so that an override is reached.
template <class T> void AddElementMethods(ScriptClassHandle& handle)
{
    static const ScriptMethodRow kElementMethods[] = {
        ScriptTypedCommand<SetVisible, T>("SetVisible"),
        {"SetPosition", ScriptMethod<SetPosition, T>, "xx"},
        ScriptTypedMethod<&FrontendElement::GetPosition, T>("GetPosition"),
        ScriptTypedMethod<&FrontendElement::GetDimensions, T>("GetDimensions"),
        ScriptTypedCommand<&FrontendElement::Update, T>("Update"),
        ScriptTypedCommand<&FrontendElement::Play, T>("Play"),
        ScriptTypedCommand<&FrontendElement::Render, T>("Render"),
        ScriptTypedCommand<&FrontendElement::Init, T>("Init"),
    };
    ScriptAddMethods(handle, kElementMethods);
}

// ---- Sprite and AnimSprite
// The elements have virtual operations, so they are not plain records and
// offsetof over them is conditionally supported; GCC and Clang give a
// member's place as for any class without virtual bases, and these tables
// read nothing else.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define SPRITE_MEMBERS(Type)                                                                                 \
    PENDREL_MEMBER_ROW(Type, x), PENDREL_MEMBER_ROW(Type, y), PENDREL_MEMBER_ROW(Type, PanDirection),        \
        PENDREL_MEMBER_ROW(Type, width), PENDREL_MEMBER_ROW(Type, height),                                   \
        PENDREL_MEMBER_ROW(Type, Rotation), PENDREL_MEMBER_ROW(Type, Scale)

const ScriptVarDesc kSpriteMembers[] = {
    SPRITE_MEMBERS(Sprite),
    PENDREL_MEMBER_ROW(Sprite, Color),
    PENDREL_MEMBER_ROW(Sprite, StartAlpha),
    PENDREL_MEMBER_ROW(Sprite, EndAlpha),
    PENDREL_MEMBER_ROW(Sprite, ShouldRender),
    PENDREL_MEMBER_ROW(Sprite, ExternalAlpha),
    ScriptVarEnd(),
};

const ScriptVarDesc kAnimSpriteMembers[] = {
    SPRITE_MEMBERS(AnimSprite),
    PENDREL_MEMBER_ROW(AnimSprite, AnimationSpeed),
    PENDREL_MEMBER_ROW(AnimSprite, CurrentFrame),
    // No script class views a texture: the member reads as null.
    ScriptVarNested("Texture", kScriptVarPointer, nullptr, offsetof(AnimSprite, texture)),
    PENDREL_MEMBER_ROW(AnimSprite, Color),
    PENDREL_MEMBER_ROW(AnimSprite, StartAlpha),
    PENDREL_MEMBER_ROW(AnimSprite, EndAlpha),
    PENDREL_MEMBER_ROW(AnimSprite, ActAsSprite),
    PENDREL_MEMBER_ROW(AnimSprite, ShouldRender),
    PENDREL_MEMBER_ROW(AnimSprite, ExternalAlpha),
    ScriptVarEnd(),
};

// ---- Button

SQInteger SetConnectedButton(HSQUIRRELVM vm, Button& button, Button& connected)
{
    // One connected button at a time, held while linked.
    DropHolds([&button](const Hold& hold) { return hold.holder == &button; });
    button.SetConnectedButton(&connected);
    HoldArgument(vm, 2, &button);
    return 0;
}

void SetButtonDisabled(Button& button, ScriptOptional<bool, true> flag)
{
    button.SetButtonDisabled(flag);
}

const ScriptVarDesc* ButtonMembers()
{
    static const ScriptVarDesc rows[] = {
        PENDREL_MEMBER_ROW(Button, x),
        PENDREL_MEMBER_ROW(Button, y),
        PENDREL_MEMBER_ROW(Button, PanDirection),
        PENDREL_MEMBER_ROW(Button, width),
        PENDREL_MEMBER_ROW(Button, height),
        PENDREL_MEMBER_ROW(Button, State),
        PENDREL_MEMBER_ROW(Button, Rotation),
        PENDREL_MEMBER_ROW(Button, Scale),
        PENDREL_MEMBER_ROW(Button, Color),
        PENDREL_MEMBER_ROW(Button, SelectedColor),
        PENDREL_MEMBER_ROW(Button, UpImage),
        PENDREL_MEMBER_ROW(Button, OverImage),
        PENDREL_MEMBER_ROW(Button, LockedImage),
        PENDREL_MEMBER_ROW(Button, OverlayImage),
        PENDREL_MEMBER_ROW(Button, SelectedImage),
        PENDREL_MEMBER_ROW(Button, DisabledImage),
        PENDREL_MEMBER_ROW(Button, LeftArrow),
        PENDREL_MEMBER_ROW(Button, RightArrow),
        PENDREL_MEMBER_ROW(Button, LeftButton),
        PENDREL_MEMBER_ROW(Button, RightButton),
        PENDREL_MEMBER_ROW(Button, UpButton),
        PENDREL_MEMBER_ROW(Button, DownButton),
        PENDREL_MEMBER_ROW(Button, ConnectedButton),
        PENDREL_MEMBER_ROW(Button, ID),
        PENDREL_MEMBER_ROW(Button, HasOverLay),
        PENDREL_MEMBER_ROW(Button, IsLocked),
        PENDREL_MEMBER_ROW(Button, OverlayOffsetX),
        PENDREL_MEMBER_ROW(Button, OverlayOffsetY),
        PENDREL_MEMBER_ROW(Button, StartAlpha),
        PENDREL_MEMBER_ROW(Button, EndAlpha),
        PENDREL_MEMBER_ROW(Button, IsPlaying),
        PENDREL_MEMBER_ROW(Button, AnimTransition),
        PENDREL_MEMBER_ROW(Button, ExtraTextOffset),
        PENDREL_MEMBER_ROW(Button, TextOffset),
        PENDREL_MEMBER_ROW(Button, OverlayTextOffset),
        PENDREL_MEMBER_ROW(Button, AlignType),
        PENDREL_MEMBER_ROW(Button, Text),
        PENDREL_MEMBER_ROW(Button, SelectedButtonOffsetX),
        PENDREL_MEMBER_ROW(Button, m_GoalX),
        PENDREL_MEMBER_ROW(Button, TimePassed),
        PENDREL_MEMBER_ROW(Button, TimeTrigger),
        PENDREL_MEMBER_ROW(Button, ShowLeftArrow),
        PENDREL_MEMBER_ROW(Button, ShowRightArrow),
        PENDREL_MEMBER_ROW(Button, LeftArrowOffset),
        PENDREL_MEMBER_ROW(Button, RightArrowOffset),
        PENDREL_MEMBER_ROW(Button, ShouldRender),
        PENDREL_MEMBER_ROW(Button, BaseAlpha),
        PENDREL_MEMBER_ROW(Button, ExternalAlpha),
        PENDREL_MEMBER_ROW(Button, HasGoal),
        PENDREL_MEMBER_ROW_AS("PulseAlpha", Button, pulse),
        PENDREL_MEMBER_ROW_AS("AlwaysPulse", Button, pulseOnUp),
        PENDREL_MEMBER_ROW_AS("IsClickableWithMouse", Button, enabled),
        ScriptVarEnd(),
    };
    return rows;
}

// ---- Menu and ScrollableMenu

// The added button lives as long as the menu that lists it.
SQInteger AddButton(HSQUIRRELVM vm, Menu& menu, Button& button)
{
    menu.AddButton(&button);
    HoldArgument(vm, 2, &menu);
    return 0;
}

void ClearButtons(Menu& menu)
{
    menu.ClearButtons();
    const Menu* base = &menu;
    DropHolds([base](const Hold& hold) { return hold.holder == base; });
}

template <class T> void AddMenuMethods(ScriptClassHandle& handle)
{
    static const ScriptMethodRow kCommonMenuMethods[] = {
        {"AddButton", ScriptMethod<AddButton, T>, "xx"},
        ScriptTypedMethod<&T::Input, T>("Input"),
        ScriptTypedCommand<&Menu::Update, T>("Update"),
        ScriptTypedCommand<&Menu::AutoAlignButtons, T>("AutoAlignButtons"),
        ScriptTypedCommand<&Menu::AutoAlignButtonsInGrid, T>("AutoAlignButtonsInGrid"),
        ScriptTypedCommand<&Menu::SetAlpha, T>("SetAlpha"),
        ScriptTypedCommand<&Menu::SetSelectedAlpha, T>("SetSelectedAlpha"),
        ScriptTypedCommand<&Menu::SetSelectedLArrowsAlpha, T>("SetSelectedLArrowsAlpha"),
        ScriptTypedCommand<&Menu::SetSelectedRArrowsAlpha, T>("SetSelectedRArrowsAlpha"),
        ScriptTypedCommand<&T::Render, T>("Render"),
    };
    ScriptAddMethods(handle, kCommonMenuMethods);
}

const ScriptVarDesc kMenuMembers[] = {
    PENDREL_MEMBER_ROW(Menu, x),
    PENDREL_MEMBER_ROW(Menu, y),
    PENDREL_MEMBER_ROW(Menu, ButtonOffsetX),
    PENDREL_MEMBER_ROW(Menu, ButtonOffsetY),
    PENDREL_MEMBER_ROW(Menu, SelectedButtonOffsetX),
    PENDREL_MEMBER_ROW(Menu, State),
    PENDREL_MEMBER_ROW(Menu, ID),
    PENDREL_MEMBER_ROW(Menu, CurrentButton),
    PENDREL_MEMBER_ROW(Menu, StartPosition),
    PENDREL_MEMBER_ROW(Menu, EndPosition),
    ScriptVarEnd(),
};

const ScriptVarDesc kScrollableMenuMembers[] = {
    PENDREL_MEMBER_ROW(ScrollableMenu, x),
    PENDREL_MEMBER_ROW(ScrollableMenu, y),
    PENDREL_MEMBER_ROW(ScrollableMenu, ButtonOffsetX),
    PENDREL_MEMBER_ROW(ScrollableMenu, ButtonOffsetY),
    PENDREL_MEMBER_ROW(ScrollableMenu, ScaleOffset),
    PENDREL_MEMBER_ROW(ScrollableMenu, State),
    PENDREL_MEMBER_ROW(ScrollableMenu, ScrollingState),
    PENDREL_MEMBER_ROW(ScrollableMenu, MoveDistance),
    PENDREL_MEMBER_ROW(ScrollableMenu, NumberTillScrollingDown),
    PENDREL_MEMBER_ROW(ScrollableMenu, NumberTillScrollingRight),
    PENDREL_MEMBER_ROW(ScrollableMenu, ID),
    PENDREL_MEMBER_ROW(ScrollableMenu, CurrentButton),
    PENDREL_MEMBER_ROW(ScrollableMenu, Fade),
    PENDREL_MEMBER_ROW(ScrollableMenu, FadeOffset),
    ScriptVarEnd(),
};

// ---- Slider, DropdownMenu, CurveBar

const ScriptVarDesc kSliderMembers[] = {
    PENDREL_MEMBER_ROW(Slider, x),
    PENDREL_MEMBER_ROW(Slider, y),
    PENDREL_MEMBER_ROW(Slider, ButtonOffsetX),
    PENDREL_MEMBER_ROW(Slider, ButtonOffsetY),
    PENDREL_MEMBER_ROW_AS("Button", Slider, knob),
    PENDREL_MEMBER_ROW(Slider, Background),
    PENDREL_MEMBER_ROW(Slider, PercentbetweenTwoPoints),
    ScriptVarEnd(),
};

const ScriptVarDesc kDropdownMenuMembers[] = {
    PENDREL_MEMBER_ROW(DropdownMenu, x),
    PENDREL_MEMBER_ROW(DropdownMenu, y),
    PENDREL_MEMBER_ROW(DropdownMenu, ButtonOffsetX),
    PENDREL_MEMBER_ROW(DropdownMenu, ButtonOffsetY),
    PENDREL_MEMBER_ROW(DropdownMenu, DisplayButton),
    PENDREL_MEMBER_ROW(DropdownMenu, Background),
    PENDREL_MEMBER_ROW(DropdownMenu, DropDownMenu),
    PENDREL_MEMBER_ROW(DropdownMenu, CurrentState),
    ScriptVarEnd(),
};
#pragma GCC diagnostic pop

// The colours are rgba8888 instances and nothing else.
SQInteger RenderCurve(HSQUIRRELVM vm, CurveBar& bar, float fill, float step)
{
    rgba8888 full, start;
    bool spline = false;
    if (!ArgColour(vm, 4, full) || !ArgColour(vm, 5, start))
        return SQ_ERROR;
    if (!ScriptArgBool(vm, 6, spline))
        return ScriptBadArgument(vm);
    bar.Render(fill, step, full, start, spline);
    return 0;
}

SQInteger AddPointPair(HSQUIRRELVM vm, CurveBar& bar)
{
    Vec3 first, second;
    if (!ArgPoint(vm, 2, first) || !ArgPoint(vm, 3, second))
        return SQ_ERROR;
    bar.AddPointPair(first, second);
    return 0;
}

// ---- globals

LoadingScreenRect RectOf(const FrontendElement& element)
{
    return {element.x, element.y, element.width, element.height};
}

SQInteger StartLoadingScreen(HSQUIRRELVM vm)
{
    LoadingScreenSetup setup;
    const FrontendElement* first = ArgElement(vm, 2);
    const FrontendElement* second = ArgElement(vm, 6);
    if (!first || !second)
        return SQ_ERROR;
    if (!ScriptArgString(vm, 3, setup.loadingText) || !ScriptArgString(vm, 4, setup.firstFont) ||
        !ScriptArgString(vm, 7, setup.secondText) || !ScriptArgString(vm, 8, setup.secondFont))
        return ScriptBadArgument(vm);
    if (!ArgColour(vm, 5, setup.firstColour) || !ArgColour(vm, 9, setup.secondColour))
        return SQ_ERROR;
    setup.background = ArgSprite(vm, 10);
    setup.picture = setup.background ? ArgSprite(vm, 11) : nullptr;
    setup.spinner = setup.picture ? ArgSprite(vm, 12) : nullptr;
    if (!setup.spinner)
        return SQ_ERROR;
    if (!CanLoadTextures())
        setup.firstFont = setup.secondFont = "";
    setup.firstRect = RectOf(*first);
    setup.secondRect = RectOf(*second);
    LoadingScreen& screen = GetLoadingScreen();
    screen.Init(setup);
    screen.Start();
    screen.DrawFrame(0.0f);
    return 0;
}

void FinishLoadingScreen()
{
    GetLoadingScreen().Finish();
    GetLoadingScreen().Clear();
}

void UpdateButtonManager()
{
    GetButtonManager().Update();
}

SQInteger GetButtonClicked(HSQUIRRELVM vm)
{
    FixedString128 name;
    if (!GetButtonManager().TakeClicked(name))
        return 0;
    return ScriptReturnString(vm, name.c_str());
}

template <auto Method> constexpr SQFUNCTION kLoadingScreen = ScriptServiceCall<GetLoadingScreen, Method>;

const ScriptMethodRow kGlobals[] = {
    {"StartLoadingScreen", StartLoadingScreen, ".xssxxssxxxx"},
    {"IsLoadingScreenAcitve", kLoadingScreen<&LoadingScreen::IsActive>, "."},
    {"SetLoadingScreenText", kLoadingScreen<&LoadingScreen::SetText>, ".s"},
    ScriptTypedFunction<FinishLoadingScreen>("FinishLoadingScreen"),
    {"SetMinLoadingScreenTime", kLoadingScreen<&LoadingScreen::SetMinimumTime>, ".n"},
    ScriptTypedFunction<UpdateButtonManager>("UpdateButtonManager"),
    ScriptTypedServiceCall<GetButtonManager, &ButtonManager::UpdateLastOver>("UpdateButtonManagerLastOver"),
    {"GetButtonClicked", GetButtonClicked, "."},
};

void RegisterSprites(HSQUIRRELVM vm)
{
    ScriptClassHandle handle;
    ScriptBindClass(handle, vm, kSpriteClass, sizeof(Sprite), kSpriteMembers, Construct<Sprite>);
    static const ScriptMethodRow kSpriteMethods[] = {
        {"SetTexture", ScriptCommandMakingTextures<&Sprite::SetTexture, Sprite>, "xs"},
    };
    ScriptAddMethods(handle, kSpriteMethods);
    AddElementMethods<Sprite>(handle);
    ScriptBindClass(handle, vm, kAnimSpriteClass, sizeof(AnimSprite), kAnimSpriteMembers,
                    Construct<AnimSprite>);
    static const ScriptMethodRow kAnimSpriteMethods[] = {
        {"AddTexture", ScriptCommandMakingTextures<&AnimSprite::AddTexture, AnimSprite>, "xs"},
        {"SetTexture", ScriptCommandMakingTextures<&Sprite::SetTexture, AnimSprite>, "xs"},
        ScriptTypedCommand<&AnimSprite::Stop, AnimSprite>("Stop"),
        ScriptTypedCommand<&AnimSprite::Step, AnimSprite>("Step"),
        ScriptTypedCommand<&AnimSprite::Reset, AnimSprite>("Reset"),
    };
    ScriptAddMethods(handle, kAnimSpriteMethods);
    AddElementMethods<AnimSprite>(handle);
    ScriptBindClass(handle, vm, kCurveBarClass, sizeof(CurveBar), nullptr, Construct<CurveBar>);
    static const ScriptMethodRow kCurveBarMethods[] = {
        {"AddPointPair", ScriptMethod<AddPointPair>, "xxx"},
        {"Render", ScriptMethod<RenderCurve>, "xnnxxb"},
    };
    ScriptAddMethods(handle, kCurveBarMethods);
}

void RegisterButton(HSQUIRRELVM vm)
{
    ScriptClassHandle handle;
    ScriptBindClass(handle, vm, kButtonClass, sizeof(Button), ButtonMembers(), Construct<Button>);
    static const ScriptMethodRow kButtonMethods[] = {
        ScriptTypedCommand<&Button::SetState, Button>("SetState"),
        ScriptTypedCommand<&Button::SetName, Button>("SetName"),
        ScriptTypedCommand<&Button::SetOverlayText, Button>("SetOverlayText"),
        {"SetFontName", ScriptCommandMakingTextures<&Button::SetFontName, Button>, "xs"},
        {"SetConnectedButton", ScriptMethod<SetConnectedButton>, "xx"},
        ScriptTypedCommand<&Button::SetGoal>("SetGoal"),
        {"SetButtonDisabled", ScriptCommand<SetButtonDisabled>, "xb", -1},
        ScriptTypedCommand<&Button::SetAllSpriteVariables, Button>("SetAllSpriteVariables"),
        ScriptTypedCommand<&Button::SetPositionToSprites, Button>("SetPositionToSprites"),
    };
    ScriptAddMethods(handle, kButtonMethods);
    AddElementMethods<Button>(handle);
}

void RegisterMenus(HSQUIRRELVM vm)
{
    ScriptClassHandle handle;
    ScriptBindClass(handle, vm, kMenuClass, sizeof(Menu), kMenuMembers, Construct<Menu>);
    static const ScriptMethodRow kMenuMethods[] = {
        ScriptTypedCommand<&Menu::ResetCurrentButton, Menu>("ResetCurrentButton"),
        ScriptTypedCommand<&Menu::SetButtonToUp, Menu>("SetButtonToUp"),
        ScriptTypedCommand<ClearButtons>("ClearButtons"),
        ScriptTypedCommand<&Menu::SetCurrentButtonToLast, Menu>("SetCurrentButtonToLast"),
    };
    ScriptAddMethods(handle, kMenuMethods);
    AddMenuMethods<Menu>(handle);
    ScriptBindClass(handle, vm, kScrollableMenuClass, sizeof(ScrollableMenu), kScrollableMenuMembers,
                    Construct<ScrollableMenu>);
    static const ScriptMethodRow kScrollableMenuMethods[] = {
        ScriptTypedCommand<&ScrollableMenu::ResetCurrentButton, ScrollableMenu>("ResetCurrentButton"),
    };
    ScriptAddMethods(handle, kScrollableMenuMethods);
    AddMenuMethods<ScrollableMenu>(handle);
    ScriptBindClass(handle, vm, kSliderClass, sizeof(Slider), kSliderMembers, Construct<Slider>);
    static const ScriptMethodRow kSliderMethods[] = {
        ScriptTypedCommand<&Slider::Input, Slider>("Input"),
        ScriptTypedCommand<&Slider::Update, Slider>("Update"),
        ScriptTypedCommand<&Slider::AlignButtonToBar, Slider>("AlignButtonToBar"),
        ScriptTypedCommand<&Slider::Render, Slider>("Render"),
    };
    ScriptAddMethods(handle, kSliderMethods);
    ScriptBindClass(handle, vm, kDropdownMenuClass, sizeof(DropdownMenu), kDropdownMenuMembers,
                    Construct<DropdownMenu>);
    static const ScriptMethodRow kDropdownMenuMethods[] = {
        ScriptTypedCommand<&DropdownMenu::Input, DropdownMenu>("Input"),
        ScriptTypedCommand<&DropdownMenu::Update, DropdownMenu>("Update"),
        ScriptTypedCommand<&DropdownMenu::Render, DropdownMenu>("Render"),
        ScriptTypedCommand<&DropdownMenu::AutoAlignComponents, DropdownMenu>("AutoAlignComponents"),
    };
    ScriptAddMethods(handle, kDropdownMenuMethods);
}
} // namespace

void RegisterElementScriptAPI(HSQUIRRELVM vm)
{
    RegisterSprites(vm);
    RegisterButton(vm);
    RegisterMenus(vm);
    ScriptAddGlobals(vm, kGlobals);
}

Sprite* ElementScriptSprite(HSQUIRRELVM vm, SQInteger index)
{
    return ArgSprite(vm, index);
}

void ElementScriptReleaseHolds()
{
    DropHolds([](const Hold&) { return true; });
}

void ElementScriptHoldArgument(HSQUIRRELVM vm, SQInteger index, const void* holder)
{
    HoldArgument(vm, index, holder);
}

void ElementScriptDropHoldsWithin(const void* begin, size_t size)
{
    DropHoldsWithin(begin, size);
}

bool ElementScriptCanLoadTextures()
{
    return CanLoadTextures();
}

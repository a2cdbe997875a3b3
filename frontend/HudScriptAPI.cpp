/*
 * Binds the HUD frontend classes (pop-up window, player info, upgrade point, bar and menu,
 * leaderboard) into a Squirrel VM. Each registration function first calls ScriptBindClass with the
 * class's script name, its size, an offset-based member table and ElementScriptConstruct for that
 * type. It then attaches a function-local static table of method rows to the same handle. Most
 * rows wrap member functions through ScriptTypedCommand. The font setters and the add-child
 * methods are written by hand with explicit typemasks. RegisterHudScriptAPI is the one exported
 * entry point and runs the four registration functions in turn.
 */
#include "frontend/HudScriptAPI.h"

#include "frontend/ElementScriptAPI.h"
#include "frontend/LeaderBoard.h"
#include "frontend/PlayerInfo.h"
#include "frontend/PopUpWindow.h"
#include "frontend/UpgradeBar.h"
#include "frontend/UpgradeMenu.h"
#include "frontend/UpgradePoint.h"
#include "script/ScriptMethodRow.h"

#include <cstddef>

// The names given to these macros are the same strings held by the constants below, which
// ScriptBindClass receives.
PENDREL_SCRIPT_CLASS(PopUpWindow, "PopUpWindow");
PENDREL_SCRIPT_CLASS(PlayerInfo, "PlayerInfo");
PENDREL_SCRIPT_CLASS(UpgradePoint, "UpgradePoint");
PENDREL_SCRIPT_CLASS(UpgradeBar, "UpgradeBar");
PENDREL_SCRIPT_CLASS(UpgradeMenu, "UpgradeMenu");
PENDREL_SCRIPT_CLASS(LeaderBoard, "LeaderBoard");

namespace
{

// Script-side class names that the registration functions pass to ScriptBindClass.
constexpr char kPopUpWindowClass[] = "PopUpWindow";
constexpr char kPlayerInfoClass[] = "PlayerInfo";
constexpr char kUpgradePointClass[] = "UpgradePoint";
constexpr char kUpgradeBarClass[] = "UpgradeBar";
constexpr char kUpgradeMenuClass[] = "UpgradeMenu";
constexpr char kLeaderBoardClass[] = "LeaderBoard";
constexpr char kSprite[] = "Sprite";
constexpr char kAnimSprite[] = "AnimSprite";
constexpr char kColour[] = "rgba8888";
constexpr char kVec2[] = "Vec2";
constexpr char kBasicText[] = "BasicText";

// Adding a bar to a menu and a point to a bar: the item's instance lives as
// long as the holder that points at it.
template <class Holder, class Item, void (Holder::*Add)(Item*)>
SQInteger AddHeld(HSQUIRRELVM vm, Holder& holder, Item& item)
{
    (holder.*Add)(&item);
    // Squirrel argument 1 is the holder as `this` and argument 2 is the item instance. Holding
    // argument 2 against the holder keeps the item's script object alive while the holder keeps
    // only its raw pointer.
    ElementScriptHoldArgument(vm, 2, &holder);
    // Returning 0 tells Squirrel that the call pushes no result value.
    return 0;
}

// The classes have virtual operations, so they are not plain records and
// offsetof over them is conditionally supported; GCC and Clang give a
// member's place as for any class without virtual bases, and these tables
// read nothing else.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

const ScriptVarDesc kPopUpWindowMembers[] = {
    PENDREL_MEMBER_ROW(PopUpWindow, x),
    PENDREL_MEMBER_ROW(PopUpWindow, y),
    PENDREL_MEMBER_ROW(PopUpWindow, PanDirection),
    PENDREL_MEMBER_ROW(PopUpWindow, width),
    PENDREL_MEMBER_ROW(PopUpWindow, height),
    PENDREL_MEMBER_ROW(PopUpWindow, Rotation),
    PENDREL_MEMBER_ROW(PopUpWindow, Scale),
    PENDREL_MEMBER_ROW(PopUpWindow, Color),
    PENDREL_MEMBER_ROW(PopUpWindow, TitleColor),
    PENDREL_MEMBER_ROW(PopUpWindow, WorthColor),
    PENDREL_MEMBER_ROW(PopUpWindow, StartAlpha),
    PENDREL_MEMBER_ROW(PopUpWindow, EndAlpha),
    PENDREL_MEMBER_ROW(PopUpWindow, TopImage),
    PENDREL_MEMBER_ROW(PopUpWindow, MiddleImage),
    PENDREL_MEMBER_ROW(PopUpWindow, BottomImage),
    PENDREL_MEMBER_ROW(PopUpWindow, ButtonToPress),
    PENDREL_MEMBER_ROW(PopUpWindow, DisplayImage),
    PENDREL_MEMBER_ROW(PopUpWindow, BackgroundDisplayImage),
    PENDREL_MEMBER_ROW(PopUpWindow, TextBoxParams),
    PENDREL_MEMBER_ROW(PopUpWindow, State),
    PENDREL_MEMBER_ROW(PopUpWindow, TriggerForBackgroundExpanding),
    PENDREL_MEMBER_ROW(PopUpWindow, TriggerForIconFadein),
    PENDREL_MEMBER_ROW(PopUpWindow, TriggerForText),
    PENDREL_MEMBER_ROW(PopUpWindow, TriggerForDisappear),
    PENDREL_MEMBER_ROW(PopUpWindow, Cancel),
    PENDREL_MEMBER_ROW(PopUpWindow, ProgressBar),
    PENDREL_MEMBER_ROW(PopUpWindow, ProgressBarOld),
    PENDREL_MEMBER_ROW(PopUpWindow, ProgressBarNew),
    PENDREL_MEMBER_ROW(PopUpWindow, FrontFrameProgressBar),
    PENDREL_MEMBER_ROW(PopUpWindow, MidFrameProgressBar),
    PENDREL_MEMBER_ROW(PopUpWindow, BackFrameProgressBar),
    PENDREL_MEMBER_ROW(PopUpWindow, RealWidth),
    PENDREL_MEMBER_ROW(PopUpWindow, ShowProgressBar),
    PENDREL_MEMBER_ROW(PopUpWindow, MaxSizeofACharacter),
    PENDREL_MEMBER_ROW(PopUpWindow, ProgressBarXFactor),
    PENDREL_MEMBER_ROW(PopUpWindow, NextRankYFactor),
    PENDREL_MEMBER_ROW(PopUpWindow, ProgressBarInsideXFactor),
    ScriptVarEnd(),
};

// Like every member table here, each row pairs a script member name with its field's place, and
// the ScriptVarEnd row marks the end of the table.
const ScriptVarDesc kUpgradePointMembers[] = {
    PENDREL_MEMBER_ROW(UpgradePoint, Cost),
    PENDREL_MEMBER_ROW(UpgradePoint, State),
    PENDREL_MEMBER_ROW(UpgradePoint, PointImage),
    PENDREL_MEMBER_ROW(UpgradePoint, TopImage),
    PENDREL_MEMBER_ROW(UpgradePoint, MiddleImage),
    PENDREL_MEMBER_ROW(UpgradePoint, BottomImage),
    PENDREL_MEMBER_ROW(UpgradePoint, StartAlpha),
    PENDREL_MEMBER_ROW(UpgradePoint, EndAlpha),
    ScriptVarEnd(),
};

// The member name LenthOfBar is used as it stands, since scripts see the C++ member names
// unchanged.
const ScriptVarDesc kUpgradeBarMembers[] = {
    PENDREL_MEMBER_ROW(UpgradeBar, x),
    PENDREL_MEMBER_ROW(UpgradeBar, y),
    PENDREL_MEMBER_ROW(UpgradeBar, CurrentlySelected),
    PENDREL_MEMBER_ROW(UpgradeBar, TempSelected),
    PENDREL_MEMBER_ROW(UpgradeBar, Icon),
    PENDREL_MEMBER_ROW(UpgradeBar, IconGlow),
    PENDREL_MEMBER_ROW(UpgradeBar, LeftArrow),
    PENDREL_MEMBER_ROW(UpgradeBar, RightArrow),
    PENDREL_MEMBER_ROW(UpgradeBar, Cross),
    PENDREL_MEMBER_ROW(UpgradeBar, StartAlpha),
    PENDREL_MEMBER_ROW(UpgradeBar, EndAlpha),
    PENDREL_MEMBER_ROW(UpgradeBar, LenthOfBar),
    ScriptVarEnd(),
};

const ScriptVarDesc kUpgradeMenuMembers[] = {
    PENDREL_MEMBER_ROW(UpgradeMenu, x),
    PENDREL_MEMBER_ROW(UpgradeMenu, y),
    PENDREL_MEMBER_ROW(UpgradeMenu, width),
    PENDREL_MEMBER_ROW(UpgradeMenu, height),
    PENDREL_MEMBER_ROW(UpgradeMenu, CurrentlySelected),
    PENDREL_MEMBER_ROW(UpgradeMenu, SelectedImage),
    PENDREL_MEMBER_ROW(UpgradeMenu, SingleBackgroundImage),
    PENDREL_MEMBER_ROW(UpgradeMenu, TopBackGroundImage),
    PENDREL_MEMBER_ROW(UpgradeMenu, BottomBackGroundImage),
    PENDREL_MEMBER_ROW(UpgradeMenu, MiddleBackGroundImage),
    PENDREL_MEMBER_ROW(UpgradeMenu, UpArrow),
    PENDREL_MEMBER_ROW(UpgradeMenu, DownArrow),
    PENDREL_MEMBER_ROW(UpgradeMenu, Callout),
    PENDREL_MEMBER_ROW(UpgradeMenu, YOffset),
    PENDREL_MEMBER_ROW(UpgradeMenu, UnSpentPoints),
    PENDREL_MEMBER_ROW(UpgradeMenu, FrameScaleX),
    PENDREL_MEMBER_ROW(UpgradeMenu, FrameScaleY),
    PENDREL_MEMBER_ROW(UpgradeMenu, FrameOffsetX),
    PENDREL_MEMBER_ROW(UpgradeMenu, FrameOffsetY),
    PENDREL_MEMBER_ROW(UpgradeMenu, SpacingBasedOnHeight),
    PENDREL_MEMBER_ROW(UpgradeMenu, StartingState),
    PENDREL_MEMBER_ROW(UpgradeMenu, FirstAlign),
    PENDREL_MEMBER_ROW(UpgradeMenu, MouseOverRide),
    ScriptVarEnd(),
};

// Several script-visible names keep the member spellings exactly (ScoreMultipler,
// ShowUnspeantPoints), so scripts must use those spellings.
const ScriptVarDesc kPlayerInfoMembers[] = {
    PENDREL_MEMBER_ROW(PlayerInfo, x),
    PENDREL_MEMBER_ROW(PlayerInfo, y),
    PENDREL_MEMBER_ROW(PlayerInfo, ScoreMultiplerImage),
    PENDREL_MEMBER_ROW(PlayerInfo, ScoreMultiplerFrame),
    PENDREL_MEMBER_ROW(PlayerInfo, RenderScoreMultipler),
    PENDREL_MEMBER_ROW(PlayerInfo, PulseImage),
    PENDREL_MEMBER_ROW(PlayerInfo, RightScoreMultiplerFrame),
    PENDREL_MEMBER_ROW(PlayerInfo, DragonIcon),
    PENDREL_MEMBER_ROW(PlayerInfo, UnSpentPointsSymbol),
    PENDREL_MEMBER_ROW(PlayerInfo, FireBar),
    PENDREL_MEMBER_ROW(PlayerInfo, FireBarBackground),
    PENDREL_MEMBER_ROW(PlayerInfo, FireBarFrontCap),
    PENDREL_MEMBER_ROW(PlayerInfo, FireBarMiddle),
    PENDREL_MEMBER_ROW(PlayerInfo, FireBarBackCap),
    PENDREL_MEMBER_ROW(PlayerInfo, FireBarRightFrontCap),
    PENDREL_MEMBER_ROW(PlayerInfo, FireBarRightBackCap),
    PENDREL_MEMBER_ROW(PlayerInfo, PowerUpSymbol),
    PENDREL_MEMBER_ROW(PlayerInfo, PowerUpSymbolFrame),
    PENDREL_MEMBER_ROW(PlayerInfo, RightPowerUpSymbolFrame),
    PENDREL_MEMBER_ROW(PlayerInfo, TextPosition),
    PENDREL_MEMBER_ROW(PlayerInfo, BarAndScoreOffset),
    PENDREL_MEMBER_ROW(PlayerInfo, PowerUpOffset),
    PENDREL_MEMBER_ROW(PlayerInfo, Color),
    PENDREL_MEMBER_ROW(PlayerInfo, Text),
    PENDREL_MEMBER_ROW(PlayerInfo, TextAlign),
    PENDREL_MEMBER_ROW(PlayerInfo, RealBarWidth),
    PENDREL_MEMBER_ROW(PlayerInfo, RealBarX),
    PENDREL_MEMBER_ROW(PlayerInfo, ShowPowerUp),
    PENDREL_MEMBER_ROW(PlayerInfo, ShowUnspeantPoints),
    PENDREL_MEMBER_ROW(PlayerInfo, Rank),
    PENDREL_MEMBER_ROW(PlayerInfo, IsMoving),
    PENDREL_MEMBER_ROW(PlayerInfo, StartIndex),
    PENDREL_MEMBER_ROW(PlayerInfo, EndIndex),
    PENDREL_MEMBER_ROW(PlayerInfo, TimePassed),
    PENDREL_MEMBER_ROW(PlayerInfo, TimeTrigger),
    PENDREL_MEMBER_ROW(PlayerInfo, StartColor),
    PENDREL_MEMBER_ROW(PlayerInfo, EndColor),
    PENDREL_MEMBER_ROW(PlayerInfo, PlayerTextPosition),
    PENDREL_MEMBER_ROW(PlayerInfo, ShowMultipler),
    ScriptVarEnd(),
};

// Only `menu` is renamed for scripts, to Menu; every other row keeps its C++ member name.
const ScriptVarDesc kLeaderBoardMembers[] = {
    PENDREL_MEMBER_ROW(LeaderBoard, x),
    PENDREL_MEMBER_ROW(LeaderBoard, y),
    PENDREL_MEMBER_ROW_AS("Menu", LeaderBoard, menu),
    PENDREL_MEMBER_ROW(LeaderBoard, CurrentPage),
    PENDREL_MEMBER_ROW(LeaderBoard, MaxPage),
    PENDREL_MEMBER_ROW(LeaderBoard, m_MaxNumberOfRecords),
    PENDREL_MEMBER_ROW(LeaderBoard, Waiting),
    PENDREL_MEMBER_ROW(LeaderBoard, CurrentSection),
    PENDREL_MEMBER_ROW(LeaderBoard, ButtonsPerPage),
    PENDREL_MEMBER_ROW(LeaderBoard, MaxPagesForwholeboard),
    PENDREL_MEMBER_ROW(LeaderBoard, OnBoard),
    ScriptVarEnd(),
};
#pragma GCC diagnostic pop

void RegisterLeaderBoard(HSQUIRRELVM vm)
{
    using L = LeaderBoard;
    ScriptClassHandle handle;
    // ElementScriptConstruct<L> is the constructor scripts reach. The method rows that follow
    // attach to the class this call binds into handle.
    ScriptBindClass(handle, vm, kLeaderBoardClass, sizeof(L), kLeaderBoardMembers, ElementScriptConstruct<L>);
    // These rows are function-local statics, so they are built once, on the first registration,
    // and live for the rest of the program.
    static const ScriptMethodRow kLeaderBoardMethods[] = {
        ScriptTypedCommand<&L::SetElements>("SetElements"), ScriptTypedCommand<&L::SetUpMenu>("SetUpMenu"),
        ScriptTypedCommand<&L::Input, L>("Input"),          ScriptTypedCommand<&L::Update, L>("Update"),
        ScriptTypedCommand<&L::Render, L>("Render"),        ScriptTypedCommand<&L::Init, L>("Init"),
    };
    ScriptAddMethods(handle, kLeaderBoardMethods);
}

void RegisterPopUpWindow(HSQUIRRELVM vm)
{
    using W = PopUpWindow;
    constexpr const char* N = kPopUpWindowClass;
    ScriptClassHandle handle;
    ScriptBindClass(handle, vm, N, sizeof(W), kPopUpWindowMembers, ElementScriptConstruct<W>);
    // SetFont is the one row built by hand. Its typemask "xs" takes the instance and a string, and
    // it goes through ScriptCommandMakingTextures instead of ScriptTypedCommand.
    static const ScriptMethodRow kPopUpWindowMethods[] = {
        ScriptTypedCommand<&W::SetDecription, W>("SetDecription"),
        ScriptTypedCommand<&W::SetTitle, W>("SetTitle"),
        ScriptTypedCommand<&W::SetWorth, W>("SetWorth"),
        ScriptTypedCommand<&W::SetNextRank, W>("SetNextRank"),
        {"SetFont", ScriptCommandMakingTextures<&W::SetFont, W>, "xs"},
        ScriptTypedCommand<&W::AutoAlignComponents, W>("AutoAlignComponents"),
        ScriptTypedCommand<&W::Update, W>("Update"),
        ScriptTypedCommand<&W::Render, W>("Render"),
        ScriptTypedCommand<&W::Init, W>("Init"),
    };
    ScriptAddMethods(handle, kPopUpWindowMethods);
}

void RegisterUpgrades(HSQUIRRELVM vm)
{
    using P = UpgradePoint;
    using B = UpgradeBar;
    using M = UpgradeMenu;
    // One handle is reused for all three classes. Each ScriptAddMethods call therefore has to
    // follow its own class's ScriptBindClass, before the next class is bound into the handle.
    ScriptClassHandle handle;
    ScriptBindClass(handle, vm, kUpgradePointClass, sizeof(P), kUpgradePointMembers,
                    ElementScriptConstruct<P>);
    static const ScriptMethodRow kUpgradePointMethods[] = {
        ScriptTypedCommand<&P::Update, P>("Update"),
        ScriptTypedCommand<&P::Render, P>("Render"),
    };
    ScriptAddMethods(handle, kUpgradePointMethods);
    ScriptBindClass(handle, vm, kUpgradeBarClass, sizeof(B), kUpgradeBarMembers, ElementScriptConstruct<B>);
    // AddPoint uses mask "xx" (a bar instance, then a point instance) and goes through AddHeld, so
    // the script-side point lives as long as the bar that holds it.
    static const ScriptMethodRow kUpgradeBarMethods[] = {
        {"AddPoint", ScriptMethod<AddHeld<B, P, &B::AddPoint>>, "xx"},
        ScriptTypedCommand<&B::AutoAlignBar, B>("AutoAlignBar"),
        ScriptTypedCommand<&B::Update, B>("Update"),
        ScriptTypedCommand<&B::Render, B>("Render"),
    };
    ScriptAddMethods(handle, kUpgradeBarMethods);
    ScriptBindClass(handle, vm, kUpgradeMenuClass, sizeof(M), kUpgradeMenuMembers, ElementScriptConstruct<M>);
    // AddBar works the same way for a menu and a bar. CheckIfThereAreAnyPoints is the one row
    // built through PENDREL_METHOD_ROW.
    static const ScriptMethodRow kUpgradeMenuMethods[] = {
        {"AddBar", ScriptMethod<AddHeld<M, B, &M::AddBar>>, "xx"},
        ScriptTypedCommand<&M::Input, M>("Input"),
        ScriptTypedCommand<&M::ReCalculateAvailablePoints, M>("ReCalculateAvailablePoints"),
        PENDREL_METHOD_ROW(M, CheckIfThereAreAnyPoints),
        ScriptTypedCommand<&M::AutoAlignMenu, M>("AutoAlignMenu"),
        ScriptTypedCommand<&M::IncreaseAllByOne, M>("IncreaseAllByOne"),
        ScriptTypedCommand<&M::Update, M>("Update"),
        ScriptTypedCommand<&M::Render, M>("Render"),
    };
    ScriptAddMethods(handle, kUpgradeMenuMethods);
}

void RegisterPlayerInfo(HSQUIRRELVM vm)
{
    using I = PlayerInfo;
    ScriptClassHandle handle;
    ScriptBindClass(handle, vm, kPlayerInfoClass, sizeof(I), kPlayerInfoMembers, ElementScriptConstruct<I>);
    // Both font setters are hand-built "xs" rows on ScriptCommandMakingTextures, matching
    // PopUpWindow's SetFont.
    static const ScriptMethodRow kPlayerInfoMethods[] = {
        ScriptTypedCommand<&I::SetScore, I>("SetScore"),
        ScriptTypedCommand<&I::SetPlayerName, I>("SetPlayerName"),
        {"SetFont", ScriptCommandMakingTextures<&I::SetFont, I>, "xs"},
        {"SetPlayerFont", ScriptCommandMakingTextures<&I::SetPlayerFont, I>, "xs"},
        ScriptTypedCommand<&I::AutoAlignComponents, I>("AutoAlignComponents"),
        ScriptTypedCommand<&I::Update, I>("Update"),
        ScriptTypedCommand<&I::Render, I>("Render"),
    };
    ScriptAddMethods(handle, kPlayerInfoMethods);
}
} // namespace

// Scripts can only create or call these classes on vm after this has run.
void RegisterHudScriptAPI(HSQUIRRELVM vm)
{
    RegisterPopUpWindow(vm);
    RegisterUpgrades(vm);
    RegisterPlayerInfo(vm);
    RegisterLeaderBoard(vm);
}

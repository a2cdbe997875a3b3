/*
 * Registers the utility API that scripts see: the UTIL class with its static FileTable, the
 * InputMapEnum constants, InputCommand with its members, InputMap, the two timers, then the
 * globals of kGlobals in table order. Typed rows take their mask from the function's parameters;
 * rows whose function takes the VM name a mask themselves, and the fixed answers come from
 * kUtilFixedAnswers by name. The time-part and comma helpers are defined outside the unnamed
 * namespace and share ClampToInt. GetUserName asks the hook that ScriptSetPersonaNameHook stores
 * before it falls back to the login name.
 */
#include "script/UtilScriptAPI.h"

#include "core/Clock.h"
#include "core/FileTable.h"
#include "core/GameTimer.h"
#include "core/RealTimer.h"
#include "core/StringKeeper.h"
#include "core/Vec2.h"
#include "core/Vec3.h"
#include "platform/InputMap.h"
#include "platform/MessageBox.h"
#include "platform/UserLocale.h"
#include "script/ScriptArguments.h"
#include "script/ScriptMethodRow.h"
#include "script/UtilFixedAnswers.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <limits>

// These declarations let the rows below take these types as `this` or as parameters.
PENDREL_SCRIPT_CLASS(InputMap, "InputMap");
PENDREL_SCRIPT_CLASS(InputCommand, "InputCommand");
PENDREL_SCRIPT_CLASS(GameTimer, "GameTimer");
PENDREL_SCRIPT_CLASS(RealTimer, "RealTimer");

namespace
{
// Null until ScriptSetPersonaNameHook sets it; GetUserName also falls back when the hook answers
// false.
PersonaNameHook g_personaNameHook = nullptr;

constexpr int kUserNameSize = 256;

// ---- constants

const ScriptVarDesc kInputMapEnumConstants[] = {
    ScriptVarConstantValue("ANALOG_STICK_LEFT", ANALOG_STICK_LEFT),
    ScriptVarConstantValue("ANALOG_STICK_RIGHT", ANALOG_STICK_RIGHT),
    ScriptVarConstantValue("ANALOG_STICK_DPAD", ANALOG_STICK_DPAD),
    ScriptVarConstantValue("USER_0", 0),
    ScriptVarConstantValue("USER_1", 1),
    ScriptVarConstantValue("USER_2", 2),
    ScriptVarConstantValue("USER_3", 3),
    ScriptVarConstantValue("INPUT_COMMAND_TYPE_KEY", INPUT_COMMAND_TYPE_KEY),
    ScriptVarConstantValue("INPUT_COMMAND_TYPE_KEY_ASCII", INPUT_COMMAND_TYPE_KEY_ASCII),
    ScriptVarConstantValue("INPUT_COMMAND_TYPE_CURSOR", INPUT_COMMAND_TYPE_CURSOR),
    ScriptVarConstantValue("INPUT_COMMAND_TYPE_CURSOR_DELTA", INPUT_COMMAND_TYPE_CURSOR_DELTA),
    ScriptVarConstantValue("INPUT_COMMAND_TYPE_BUTTON", INPUT_COMMAND_TYPE_BUTTON),
    ScriptVarConstantValue("INPUT_COMMAND_TYPE_ANALOG_STICK", INPUT_COMMAND_TYPE_ANALOG_STICK),
    ScriptVarConstantValue("INPUT_COMMAND_TYPE_MOTION_CONTROLLER", INPUT_COMMAND_TYPE_MOTION_CONTROLLER),
    ScriptVarConstantValue("INPUT_COMMAND_TYPE_DPAD", INPUT_COMMAND_TYPE_DPAD),
    ScriptVarConstantValue("INPUT_COMMAND_TYPE_NONE", INPUT_COMMAND_TYPE_NONE),
    ScriptVarConstantValue("NONE", INPUT_COMMAND_CONDITION_NONE),
    ScriptVarConstantValue("INPUT_COMMAND_CONDITION_IS_DOWN", INPUT_COMMAND_CONDITION_IS_DOWN),
    ScriptVarConstantValue("INPUT_COMMAND_CONDITION_IS_NEWLY_DOWN", INPUT_COMMAND_CONDITION_IS_NEWLY_DOWN),
    ScriptVarConstantValue("INPUT_COMMAND_CONDITION_IS_NEWLY_UP", INPUT_COMMAND_CONDITION_IS_NEWLY_UP),
    ScriptVarConstantValue("BAR_TYPE_REGULAR", 0),
    ScriptVarConstantValue("BAR_TYPE_STRING", 1),
    ScriptVarConstantValue("BAR_TYPE_PICTURE", 2),
    ScriptVarEnd(),
};

// ---- UTIL

// The pattern is the last argument; without one every entry matches.
SQInteger UTIL_FileTable(HSQUIRRELVM vm)
{
    // With no argument after `this`, top is 1 and the pattern stays null, so every entry is
    // listed; a last argument that is not a text is a script error.
    const char* pattern = nullptr;
    const SQInteger top = sq_gettop(vm);
    if (top >= 2 && !ScriptArgString(vm, top, pattern))
        return ScriptBadArgument(vm);
    sq_newtable(vm);
    FileTableIterator it;
    for (it.Begin(pattern); it.NotEqual(FileTableEnd()); it.Next())
    {
        // Each name is both key and value; sq_newslot pops the pair and leaves the table on top,
        // and a name met twice keeps one slot.
        sq_pushstring(vm, it.Name(), -1);
        sq_pushstring(vm, it.Name(), -1);
        sq_newslot(vm, -3, SQFalse);
    }
    return 1;
}

// ---- InputCommand and InputMap

const ScriptVarDesc kInputCommandMembers[] = {
    PENDREL_MEMBER_ROW_AS("UserIndex", InputCommand, userIndex),
    PENDREL_MEMBER_ROW_AS("InputCommandType", InputCommand, type),
    PENDREL_MEMBER_ROW_AS("InputCommandCondition", InputCommand, condition),
    PENDREL_MEMBER_ROW_AS("Data", InputCommand, data),
    ScriptVarEnd(),
};

// Answered as 0 or 1, not as a flag.
int IsInputCommandConditionExecuted(const InputMap& map, int id)
{
    // The int result makes the row push an integer rather than a bool.
    return map.GetIsInputCommandConditionExecuted(id) ? 1 : 0;
}

// ---- GameTimer and RealTimer

// An optional channel: 0 the game's fixed step, 1 the effects step.
SQInteger GameTimer_constructor(HSQUIRRELVM vm)
{
    // The channel defaults to 0 and is range-checked before the timer is built in place.
    int channel = 0;
    if (sq_gettop(vm) >= 2 && !ScriptArgInt(vm, 2, channel))
        return ScriptBadArgument(vm);
    if (channel < 0 || channel >= kGameTimeChannels)
        return sq_throwerror(vm, "no such game-time channel");
    return ScriptConstructInPlace<GameTimer>(vm, static_cast<uint32_t>(channel)) ? 0 : SQ_ERROR;
}

// A fresh timer on the same clock is a stopped one.
void StopGameTimer(GameTimer& timer)
{
    // Rebuilding keeps the timer's channel.
    timer = GameTimer(timer.GetChannel());
}

void StopRealTimer(RealTimer& timer)
{
    timer = RealTimer();
}

// Stop is a free function whose first parameter is the timer, so ScriptTypedMethod takes Timer as
// `this`; each instantiation has its own static table.
template <class Timer, void (*Stop)(Timer&)>
void RegisterTimer(HSQUIRRELVM vm, const char* name, SQFUNCTION constructor)
{
    static const ScriptMethodRow kMethods[] = {
        PENDREL_METHOD_ROW(Timer, Start),     ScriptTypedMethod<Stop>("Stop"),
        PENDREL_METHOD_ROW(Timer, IsStarted), PENDREL_METHOD_ROW(Timer, GetTime),
        PENDREL_METHOD_ROW(Timer, AddTime),
    };
    ScriptClassHandle handle;
    ScriptBindClass(handle, vm, name, sizeof(Timer), nullptr, constructor);
    ScriptAddMethods(handle, kMethods);
}

// ---- strings and numbers

int ClampToInt(double seconds)
{
    // NaN gives 0, out-of-range values saturate, and the rest truncate toward zero: 1e10 gives
    // INT_MAX and -3.7 gives -3.
    if (std::isnan(seconds))
        return 0;
    if (seconds >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (seconds <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(seconds);
}

void TwoDigits(int value, char* text, int size)
{
    // Pads to two digits only: 125 gives "125" and -5 gives "-5".
    snprintf(text, static_cast<size_t>(size), "%02d", value);
}

typedef void (*TimePartFormat)(float seconds, char* text, int size);

// Taking the VM, this returns the native's result itself, so its rows name ".n" themselves.
template <TimePartFormat Format> SQInteger TimePart(HSQUIRRELVM vm, float seconds)
{
    char text[32];
    Format(seconds, text, sizeof(text));
    return ScriptReturnString(vm, text);
}

SQInteger AddCommas(HSQUIRRELVM vm)
{
    float number = 0.0f;
    if (!ScriptArgFloat(vm, 2, number))
        return ScriptBadArgument(vm);
    SQInteger whole = 0;
    // An integer argument is read as an integer, because a float keeps only 24 bits of mantissa:
    // 16777217 read as a float would print as 16,777,216.
    if (sq_gettype(vm, 2) == OT_INTEGER)
        sq_getinteger(vm, 2, &whole);
    else
        whole = ClampToInt(number);
    char text[32];
    FormatWithCommas(static_cast<int>(whole), text, sizeof(text));
    return ScriptReturnString(vm, text);
}

int GetMicroSeconds()
{
    // Only the low 32 bits of the clock are kept, so the value wraps and may read negative.
    return static_cast<int>(static_cast<uint32_t>(ClockNow()));
}

// ---- screen edge

// Where the ray from the centre toward d (relative to the centre) meets the
// rectangle of half sizes hx, hy.
Vec2 EdgeTowards(float dx, float dy, float hx, float hy)
{
    // The axis cases avoid dividing by zero; a zero direction lands at (0, hy).
    if (dx == 0.0f)
        return Vec2(0.0f, dy < 0.0f ? -hy : hy);
    if (dy == 0.0f)
        return Vec2(dx < 0.0f ? -hx : hx, 0.0f);
    // Each candidate lies on the line of one side; the nearer of the two is the one the ray meets
    // first. For d=(4,1) and hx=hy=2, onSide=(2,0.5) has squared length 4.25 against 68 for (8,2),
    // so onSide wins.
    const float sideX = dx < 0.0f ? -hx : hx;
    const Vec2 onSide(sideX, sideX * dy / dx);
    const float sideY = dy < 0.0f ? -hy : hy;
    const Vec2 onTopOrBottom(sideY * dx / dy, sideY);
    const float sideLength = onSide.x * onSide.x + onSide.y * onSide.y;
    const float topLength = onTopOrBottom.x * onTopOrBottom.x + onTopOrBottom.y * onTopOrBottom.y;
    return sideLength <= topLength ? onSide : onTopOrBottom;
}

void FindScreenEdgeLocation(Vec2& out, const Vec2& point, float inset, float width, float height)
{
    // The point is made relative to the screen centre, the inset shrinks the rectangle, and the
    // result is moved back. With a 100 by 50 screen, inset 5 and point (100,25), d=(50,0) gives
    // edge (45,0) and out (95,25).
    const float hw = width / 2.0f;
    const float hh = height / 2.0f;
    const Vec2 edge = EdgeTowards(point.x - hw, point.y - hh, hw - inset, hh - inset);
    out = Vec2(hw + edge.x, hh + edge.y);
}

// ---- platform answers

template <bool Modal> bool MessageBoxOk(const char* text)
{
    // The script always gets true.
    MessageBoxShowWarning(text, Modal);
    return true;
}

SQInteger GetUserName(HSQUIRRELVM vm)
{
    // The buffer starts zeroed, and its last byte is forced to 0, so a name written without a
    // terminator is cut at 255 characters.
    char name[kUserNameSize] = {};
    if (!g_personaNameHook || !g_personaNameHook(name, kUserNameSize))
        GetLoginUserName(name, kUserNameSize);
    name[kUserNameSize - 1] = 0;
    return ScriptReturnString(vm, name);
}

// kGlobals is constexpr, so a name missing from kUtilFixedAnswers fails to compile.
constexpr ScriptMethodRow Fixed(const char* name)
{
    return ScriptFixedAnswerRow(kUtilFixedAnswers, nullptr, name);
}

// Registration follows row order.
constexpr ScriptMethodRow kGlobals[] = {
    ScriptTypedFunction<StringKeeperGetString>("GetStringFromIDString"),
    {"GetMinutesPartFromTime", ScriptFunction<TimePart<TimeMinutesPart>>, ".n"},
    {"GetSecondsPartFromTime", ScriptFunction<TimePart<TimeSecondsPart>>, ".n"},
    {"GetHundredsOfSecondsPartFromTime", ScriptFunction<TimePart<TimeHundredthsPart>>, ".n"},
    {"GetMicroSeconds", ScriptFunction<GetMicroSeconds>, nullptr},
    {"AddCommas", AddCommas, ".n"},
    Fixed("UnlockTrophy"),
    ScriptTypedFunction<FindScreenEdgeLocation>("FindScreenEdgeLocation"),
    Fixed("LanuchSignInPrompt"),
    Fixed("UserCancelledSignIn"),
    Fixed("SignInPromptIsDone"),
    Fixed("SignInPromptReset"),
    {"GetUserName", GetUserName, nullptr},
    ScriptTypedFunction<MessageBoxOk<false>>("MessageBoxOk"),
    ScriptTypedFunction<MessageBoxOk<true>>("MessageBoxOkBlocking"),
    Fixed("GetPlatformName"),
    Fixed("MemTrack"),
    {"StringKeeper_GetLang", ScriptFunction<StringKeeperGetLang>, nullptr},
};

void RegisterClasses(HSQUIRRELVM vm)
{
    // One handle is reused for every class, and each AddMethods call goes to the class bound just
    // before it, so each method table must follow its own ScriptBindClass.
    ScriptClassHandle handle;
    ScriptBindClass(handle, vm, "UTIL", 0, nullptr, nullptr);
    static const ScriptMethodRow kUtilStaticMethods[] = {
        {"FileTable", UTIL_FileTable, nullptr},
    };
    ScriptAddStaticMethods(handle, kUtilStaticMethods);
    ScriptBindClass(handle, vm, "InputMapEnum", 0, kInputMapEnumConstants, nullptr);
    ScriptBindClass(handle, vm, "InputCommand", sizeof(InputCommand), kInputCommandMembers,
                    ScriptConstructDefault<InputCommand>);
    ScriptBindClass(handle, vm, "InputMap", sizeof(InputMap), nullptr, ScriptConstructDefault<InputMap>);
    static const ScriptMethodRow kInputMapMethods[] = {
        PENDREL_METHOD_ROW(InputMap, AddInputCommand),
        ScriptTypedMethod<IsInputCommandConditionExecuted>("GetIsInputCommandConditionExecuted"),
        PENDREL_METHOD_ROW(InputMap, GetAxis),
    };
    ScriptAddMethods(handle, kInputMapMethods);
    RegisterTimer<GameTimer, StopGameTimer>(vm, "GameTimer", GameTimer_constructor);
    RegisterTimer<RealTimer, StopRealTimer>(vm, "RealTimer", ScriptConstructDefault<RealTimer>);
}
} // namespace

// Passing null brings back the login-name fallback.
void ScriptSetPersonaNameHook(PersonaNameHook hook)
{
    g_personaNameHook = hook;
}

void TimeMinutesPart(float seconds, char* text, int size)
{
    // 125.9 seconds truncates to 125, and 125 / 60 gives "02".
    TwoDigits(ClampToInt(seconds) / 60, text, size);
}

void TimeSecondsPart(float seconds, char* text, int size)
{
    const int whole = ClampToInt(seconds);
    // Whole seconds modulo 60: 125.9 gives 5, so "05"; -65 gives -5.
    TwoDigits(whole - 60 * (whole / 60), text, size);
}

void TimeHundredthsPart(float seconds, char* text, int size)
{
    // The fraction is taken in double: 2.375 gives 0.375, then 37.5, then 37, so "37"; a negative
    // time gives a negative part.
    const double value = seconds;
    const double fraction = value - std::trunc(value);
    TwoDigits(ClampToInt(fraction * 100.0), text, size);
}

void FormatWithCommas(int value, char* text, int size)
{
    char digits[16];
    // Widening to long long lets INT_MIN be negated without overflow.
    const long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    const int count = snprintf(digits, sizeof(digits), "%lld", magnitude);
    // Ten digits, three commas, a sign and the terminator fit in 15 bytes.
    char grouped[32];
    int length = 0;
    if (value < 0)
        grouped[length++] = '-';
    for (int i = 0; i < count; ++i)
    {
        // A comma goes before each digit that still has a multiple of three digits left. For
        // 1234567 (count 7), commas go before i=1 and i=4, giving 1,234,567.
        if (i > 0 && (count - i) % 3 == 0)
            grouped[length++] = ',';
        grouped[length++] = digits[i];
    }
    grouped[length] = 0;
    // The copy is cut to fit size.
    snprintf(text, static_cast<size_t>(size), "%s", grouped);
}

void RegisterUtilScriptAPI(HSQUIRRELVM vm)
{
    // Classes are bound before the globals.
    RegisterClasses(vm);
    ScriptAddGlobals(vm, kGlobals);
}

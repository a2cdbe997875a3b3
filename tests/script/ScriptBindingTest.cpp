/*
 * Tests binding native C++ objects into Squirrel. Widget's fields are described by the
 * kWidgetMembers table and bound with ScriptBindClass along with native methods. Player exposes a
 * virtual member function, and global functions hand out bound instances of the shared globals.
 * Register rebuilds these bindings for each test's VM after resetting g_shared and g_limit. The
 * tests run script text through the ScriptTest fixture, then check script globals and native
 * objects for assignment conversions, nested views, pointers, constants, ownership, argument masks
 * and class checks.
 */
#include "ScriptTestFixture.h"

#include "core/rgba8888.h"
#include "script/MathScriptAPI.h"
#include "script/ScriptBinding.h"

#include <cstddef>
#include <new>

namespace
{
struct Part
{
    float weight;
};

struct Widget
{
    ~Widget() { ++destroyed; }

    float speed = 1.5f;
    int32_t count = 7;
    uint8_t level = 200;
    // Eight bytes with the terminator, so text assigned from a script keeps at most seven
    // characters.
    char label[8] = "abc";
    rgba8888 colour = rgba8888(1, 2, 3, 4);
    // Null by default; the pointer test aims it at a local colour and sets it back.
    rgba8888* tint = nullptr;
    // Part has no script class, so this member reads as null.
    Part part = {2.0f};

    // Counts destructor calls, letting a test see that the release hook ran.
    static inline int destroyed = 0;
};

struct Player
{
    virtual ~Player() = default;
    virtual void Play() { plays += 1; }
    int plays = 0;
};

struct LoudPlayer : Player
{
    void Play() override { plays += 10; }
};

Widget g_shared;
LoudPlayer g_player;
float g_globalSpeed = 4.0f;
int32_t g_limit = 30;
uint8_t g_shade = 0xF0;

// Each row gives a script name and kind plus either an offset into Widget or a global's address.
// Constants take a value, or a variable read once at binding time, and the list ends at
// ScriptVarEnd.
const ScriptVarDesc kWidgetMembers[] = {
    ScriptVarMember("speed", kScriptVarFloat, offsetof(Widget, speed)),
    ScriptVarMember("count", kScriptVarInt, offsetof(Widget, count)),
    ScriptVarMember("level", kScriptVarByte, offsetof(Widget, level)),
    ScriptVarText("label", sizeof(Widget::label), offsetof(Widget, label)),
    ScriptVarNested("Color", kScriptVarEmbedded, "rgba8888", offsetof(Widget, colour)),
    ScriptVarNested("Tint", kScriptVarPointer, "rgba8888", offsetof(Widget, tint)),
    ScriptVarNested("part", kScriptVarEmbedded, "Part", offsetof(Widget, part)),
    ScriptVarGlobal("globalSpeed", kScriptVarFloat, &g_globalSpeed),
    ScriptVarConstantValue("WIDGET_MAX", 9),
    ScriptVarConstantOf("WIDGET_LIMIT", &g_limit),
    ScriptVarConstantOf("WIDGET_SHADE", &g_shade),
    ScriptVarEnd(),
};

SQInteger Widget_constructor(HSQUIRRELVM vm)
{
    // The instance's area has the size given to ScriptBindClass, and the Widget is built into it
    // in place.
    void* area = ScriptInstanceArea(vm, 1);
    if (!area)
        return sq_throwerror(vm, "no area");
    new (area) Widget();
    // The release hook runs the destructor when the script drops the instance, which bumps
    // Widget::destroyed.
    sq_setreleasehook(vm, 1, DestroyInPlaceHook<Widget>);
    return 0;
}

SQInteger Widget_Describe(HSQUIRRELVM vm)
{
    Widget* self = nullptr;
    const SQChar* prefix = "";
    // Index 1 is the instance and 2 the prefix string; either check failing returns SQ_ERROR.
    if (!ScriptCheckInstance(vm, 1, "Widget", self) || SQ_FAILED(sq_getstring(vm, 2, &prefix)))
        return SQ_ERROR;
    // Pushes the prefix followed by the widget's label and returns 1 for one result.
    sq_pushstring(vm, (std::string(prefix) + self->label).c_str(), -1);
    return 1;
}

SQInteger Widget_ArgumentCount(HSQUIRRELVM vm)
{
    // The top counts `this` as well, so one is taken off: a call with no arguments gives 0.
    sq_pushinteger(vm, sq_gettop(vm) - 1);
    return 1;
}

SQInteger GetSharedWidget(HSQUIRRELVM vm)
{
    // Pushes an instance over g_shared itself, so script writes through it reach the native
    // global.
    ScriptPushBoundInstance(vm, "Widget", &g_shared);
    return 1;
}

SQInteger GetPlayer(HSQUIRRELVM vm)
{
    ScriptPushBoundInstance(vm, "Player", &g_player);
    return 1;
}

SQInteger ReturnOne(HSQUIRRELVM vm)
{
    sq_pushinteger(vm, 1);
    return 1;
}

SQInteger ReturnTwo(HSQUIRRELVM vm)
{
    sq_pushinteger(vm, 2);
    return 1;
}

class ScriptBindingTest : public ScriptTest
{
protected:
    void Register(HSQUIRRELVM vm) override
    {
        // Resets the shared widget so one test's writes do not reach the next.
        g_shared = Widget();
        g_limit = 30;
        ScriptTest::Register(vm);
        ScriptClassHandle widget;
        ScriptBindClass(widget, vm, "Widget", sizeof(Widget), kWidgetMembers, Widget_constructor)
            .AddMethod("Describe", Widget_Describe, "xs")
            .AddMethod("ArgumentCount", Widget_ArgumentCount);
        // Changed after binding: WIDGET_LIMIT keeps the 30 read at binding, as the constants test
        // checks.
        g_limit = 31;
        ScriptClassHandle player;
        // Player has no member table and no constructor, so scripts get one only through
        // GetPlayer.
        ScriptBindClass(player, vm, "Player", sizeof(Player), nullptr, nullptr)
            .BindMemberFunction("Play", &Player::Play);
        ScriptBindGlobalFunction(vm, "GetSharedWidget", GetSharedWidget);
        ScriptBindGlobalFunction(vm, "GetPlayer", GetPlayer);
        // Bound twice under one name; the second binding is the one scripts call.
        ScriptBindGlobalFunction(vm, "Twice", ReturnOne);
        ScriptBindGlobalFunction(vm, "Twice", ReturnTwo);
    }

    void ExpectScriptError(const std::string& code)
    {
        // Cleared before and after so only this code's error is seen and none carries over.
        ScriptSetErrorFlag(false);
        Run(code);
        EXPECT_TRUE(ScriptGetErrorFlag()) << code;
        ScriptSetErrorFlag(false);
    }
};

TEST_F(ScriptBindingTest, MembersOfEveryTypeReadTheNativeObject)
{
    Run("local w = GetSharedWidget(); speed <- w.speed; count <- w.count; level <- w.level; label <- w.label;"
        "red <- w.Color.r; global <- w.globalSpeed;");
    EXPECT_FLOAT_EQ(GlobalFloat("speed"), 1.5f);
    EXPECT_EQ(GlobalType("count"), "integer");
    EXPECT_EQ(GlobalInt("count"), 7);
    EXPECT_EQ(GlobalInt("level"), 200);
    EXPECT_EQ(GlobalString("label"), "abc");
    EXPECT_EQ(GlobalInt("red"), 1);
    EXPECT_FLOAT_EQ(GlobalFloat("global"), 4.0f);
}

TEST_F(ScriptBindingTest, AssignmentsStoreInTheMembersType)
{
    // Each value is stored in the member's type: 3 becomes 3.0f, 3.75 truncates to 3, 259 wraps to
    // 3 in a byte, and "truncated" is cut to seven characters.
    Run("local w = GetSharedWidget(); w.speed = 3; w.count = 3.75; w.level = 259; w.label = \"truncated\";"
        "w.globalSpeed = 8;");
    EXPECT_FALSE(ScriptGetErrorFlag()) << Reports();
    EXPECT_EQ(g_shared.speed, 3.0f);
    EXPECT_EQ(g_shared.count, 3);
    EXPECT_EQ(g_shared.level, 3);
    EXPECT_STREQ(g_shared.label, "truncat");
    EXPECT_EQ(g_globalSpeed, 8.0f);
    g_globalSpeed = 4.0f;
}

TEST_F(ScriptBindingTest, EmbeddedMembersAreViewsOfTheNativeObject)
{
    // held is a view of g_shared.colour, so a native change made after the run shows through it.
    Run("local w = GetSharedWidget(); w.Color.r = 255; held <- w.Color;");
    EXPECT_EQ(g_shared.colour.r, 255);
    g_shared.colour.g = 99;
    Run("green <- held.g;");
    EXPECT_EQ(GlobalInt("green"), 99);
    // Whole-member assignment goes through the nested class's __assign, which
    // rgba8888 does not have.
    ExpectScriptError("GetSharedWidget().Color = rgba8888(5, 6, 7, 8);");
    EXPECT_EQ(g_shared.colour.r, 255);
}

TEST_F(ScriptBindingTest, PointerMembersFollowThePointerAndRefuseNull)
{
    Run("tint <- GetSharedWidget().Tint; GetSharedWidget().Tint = rgba8888(9, 9, 9, 9);");
    EXPECT_EQ(GlobalType("tint"), "null");
    // Assigning through a null pointer member is reported but does not set the error flag.
    EXPECT_EQ(Reports(), "Cannot set C nullptr to squirrel variable: (rgba8888)Tint\n");
    EXPECT_FALSE(ScriptGetErrorFlag());

    rgba8888 tint(0, 0, 0, 0);
    g_shared.tint = &tint;
    // b is written as 77, then overwritten by set, so blue reads 3.
    Run("GetSharedWidget().Tint.b = 77; GetSharedWidget().Tint.set(1, 2, 3, 4); blue <- "
        "GetSharedWidget().Tint.b;");
    EXPECT_EQ(GlobalInt("blue"), 3);
    EXPECT_EQ(tint.r, 1);
    EXPECT_EQ(tint.a, 4);
    g_shared.tint = nullptr;
}

TEST_F(ScriptBindingTest, MemberOfAClassWithoutScriptClassReadsAsNull)
{
    Run("part <- GetSharedWidget().part;");
    EXPECT_EQ(GlobalType("part"), "null");
    EXPECT_FALSE(ScriptGetErrorFlag());
}

enum class Gear : int32_t
{
    kLow,
    kHigh,
};
struct Gearbox
{
    Gear gear = Gear::kLow;
    uint32_t shifts = 0;
};

// A row named once takes the kind (and a nested class) from the member's type.
TEST(ScriptMemberRowTest, RowsTakeNameAndKindFromTheMember)
{
    struct Case
    {
        ScriptVarDesc derived;
        ScriptVarDesc written;
    };
    // Gearbox's enum and unsigned members both come out with the int kind, each derived row taking
    // its kind from the member's type.
    const Case cases[] = {
        {PENDREL_MEMBER_ROW(Widget, speed), kWidgetMembers[0]},
        {PENDREL_MEMBER_ROW(Widget, count), kWidgetMembers[1]},
        {PENDREL_MEMBER_ROW(Widget, level), kWidgetMembers[2]},
        {PENDREL_MEMBER_ROW_AS("Color", Widget, colour), kWidgetMembers[4]},
        {PENDREL_MEMBER_ROW_AS("Tint", Widget, tint), kWidgetMembers[5]},
        {PENDREL_MEMBER_ROW(Gearbox, gear), ScriptVarMember("gear", kScriptVarInt, offsetof(Gearbox, gear))},
        {PENDREL_MEMBER_ROW(Gearbox, shifts),
         ScriptVarMember("shifts", kScriptVarInt, offsetof(Gearbox, shifts))},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.derived.name, c.written.name);
        EXPECT_EQ(c.derived.flags, c.written.flags) << c.written.name;
        EXPECT_EQ(c.derived.textSize, c.written.textSize) << c.written.name;
        EXPECT_EQ(c.derived.location, c.written.location) << c.written.name;
        if (c.written.nestedClass)
            EXPECT_STREQ(c.derived.nestedClass, c.written.nestedClass);
        else
            EXPECT_EQ(c.derived.nestedClass, nullptr) << c.written.name;
    }
}

TEST_F(ScriptBindingTest, UnknownMembersRaiseScriptErrors)
{
    ExpectScriptError("local x = GetSharedWidget().nothing;");
    ExpectScriptError("GetSharedWidget().nothing = 1;");
}

TEST_F(ScriptBindingTest, ConstantsLiveInTheConstTableWithTheirRegistrationValues)
{
    Run("max <- WIDGET_MAX; limit <- WIDGET_LIMIT; shade <- WIDGET_SHADE;");
    EXPECT_EQ(GlobalInt("max"), 9);
    EXPECT_EQ(GlobalInt("limit"), 30);
    EXPECT_EQ(GlobalInt("shade"), 0xF0);
}

TEST_F(ScriptBindingTest, OwnedInstanceHoldsItsObjectAndDestroysItOnRelease)
{
    const int destroyedBefore = Widget::destroyed;
    // The script-made widget is its own object: g_shared keeps 7, and dropping the last reference
    // destroys it once.
    Run("local w = Widget(); w.count = 12; count <- w.count; w = null;");
    EXPECT_EQ(GlobalInt("count"), 12);
    EXPECT_EQ(g_shared.count, 7);
    EXPECT_EQ(Widget::destroyed, destroyedBefore + 1);
}

TEST_F(ScriptBindingTest, ScriptClassDerivedFromABoundClassHoldsTheNativeObject)
{
    // The script constructor calls base.constructor() so the native Widget is built in the
    // instance's area; extra is a plain script member beside it.
    Run("class Gadget extends Widget { extra = 5; constructor() { base.constructor(); } }"
        "local g = Gadget(); g.count = 40; g.Color.g = 17; count <- g.count; green <- g.Color.g;"
        "described <- g.Describe(\"x\"); extra <- g.extra;");
    EXPECT_FALSE(ScriptGetErrorFlag()) << Reports();
    EXPECT_EQ(GlobalInt("count"), 40);
    EXPECT_EQ(GlobalInt("green"), 17);
    EXPECT_EQ(GlobalString("described"), "xabc");
    EXPECT_EQ(GlobalInt("extra"), 5);
}

TEST_F(ScriptBindingTest, MasksRefuseWrongArgumentsAndNoMaskAcceptsAny)
{
    // Describe needs a string, so a missing argument or an integer fails the mask.
    ExpectScriptError("GetSharedWidget().Describe();");
    ExpectScriptError("GetSharedWidget().Describe(5);");
    Run("described <- GetSharedWidget().Describe(\"<\"); none <- GetSharedWidget().ArgumentCount();"
        "three <- GetSharedWidget().ArgumentCount(1, \"two\", null);");
    EXPECT_EQ(GlobalString("described"), "<abc");
    EXPECT_EQ(GlobalInt("none"), 0);
    EXPECT_EQ(GlobalInt("three"), 3);
}

TEST_F(ScriptBindingTest, LaterRegistrationOfAGlobalIsTheOneScriptsSee)
{
    Run("twice <- Twice();");
    EXPECT_EQ(GlobalInt("twice"), 2);
}

TEST_F(ScriptBindingTest, BoundMemberFunctionRunsThroughTheVirtualSlot)
{
    g_player.plays = 0;
    Run("GetPlayer().Play(); GetPlayer().Play();");
    // Play is bound from Player::Play but dispatches virtually, so each call adds LoudPlayer's 10:
    // 20 in all.
    EXPECT_EQ(g_player.plays, 20);
    // Called with a plain table as `this`, the bound function finds no Player and fails.
    ExpectScriptError("local f = GetPlayer().Play; f.call({});");
}

TEST_F(ScriptBindingTest, InstancesThatCannotBeTheNativeObjectAreRefused)
{
    // A plain script instance holds nothing; a colour is smaller than a vector.
    ExpectScriptError("class Plain {} Vec3(1, 2, 3).DistanceTo(Plain());");
    ExpectScriptError("Vec3(1, 2, 3).DistanceTo(rgba8888(1, 2, 3, 4));");
    // A matrix begins with a vector: it passes where a Vec3 is read.
    Run("local m = Mat4(); m.right.x = 3; distance <- Vec3(0, 0, 0).DistanceTo(m);");
    EXPECT_FALSE(ScriptGetErrorFlag()) << Reports();
    EXPECT_FLOAT_EQ(GlobalFloat("distance"), 3.0f);
}

TEST_F(ScriptBindingTest, ValueNativesRefuseObjectsOfOtherClasses)
{
    // A widget is larger than a vector, but its bytes are no vector's: a
    // vector written into it would overwrite its count.
    ExpectScriptError("widget <- Widget(); Vec3.set.call(widget, Vec3(9, 9, 9));");
    // The refused set leaves count at its constructed 7.
    Run("count <- widget.count;");
    EXPECT_EQ(GlobalInt("count"), 7);
    ExpectScriptError("Vec3(1, 2, 3).set(Widget());");
    ExpectScriptError("Vec3(1, 2, 3).DistanceTo(Widget());");
    ExpectScriptError("Vec2(1, 2).DistanceTo(Widget());");
    // An instance of a script class derived from Vec3 is still a vector.
    Run("class Point extends Vec3 { constructor(x, y, z) { base.constructor(x, y, z); } }"
        "distance <- Vec3(0, 0, 0).DistanceTo(Point(0, 4, 0));");
    EXPECT_FALSE(ScriptGetErrorFlag()) << Reports();
    EXPECT_FLOAT_EQ(GlobalFloat("distance"), 4.0f);
}

TEST_F(ScriptBindingTest, BoundInstancesNeedAClassName)
{
    const SQInteger top = sq_gettop(vm());
    // A null or unknown class name gives a negative result and pushes nothing, as the unchanged
    // top shows.
    EXPECT_LT(ScriptPushBoundInstance(vm(), nullptr, &g_shared), 0);
    EXPECT_LT(ScriptPushBoundInstance(vm(), "NoSuchClass", &g_shared), 0);
    SQUserPointer area = nullptr;
    EXPECT_LT(CreateScriptInstance(vm(), nullptr, &area), 0);
    EXPECT_EQ(sq_gettop(vm()), top);
    // A known class gives 0, a non-null area for its native object and the new instance on the
    // stack, which is popped below.
    ASSERT_EQ(CreateScriptInstance(vm(), "Vec3", &area), 0);
    EXPECT_NE(area, nullptr);
    sq_pop(vm(), 1);
}
} // namespace

namespace
{
struct ThisCase
{
    const char* script;
    bool accepted;
};

// A method takes `this` of its own class or of one derived from it, whatever
// the root table's names say; the value classes stand for one another.
TEST_F(ScriptBindingTest, MethodsTakeThisOnlyWhereTheClassTreeSaysSo)
{
    // The classes made here are used by the cases below in the same VM.
    Run("class Gadget extends Widget { constructor() { base.constructor(); } }"
        "class Plain {}");
    // Widget's methods accept Gadget because it derives from Widget, and DistanceTo accepts Mat4
    // as a vector; unrelated bound and script classes are refused. The last case rebinds ::Widget
    // to Player, yet the method held through w still refuses a Player.
    const ThisCase cases[] = {
        {"Widget.Describe.acall([Widget(), \">\"])", true},
        {"Widget.Describe.acall([Gadget(), \">\"])", true},
        {"Gadget.Describe.acall([Gadget(), \">\"])", true},
        {"Vec3.DistanceTo.acall([Mat4(), Vec3()])", true},
        {"Widget.Describe.acall([GetPlayer(), \">\"])", false},
        {"Widget.Describe.acall([Plain(), \">\"])", false},
        {"Player.Play.acall([Widget()])", false},
        {"Player.Play.acall([Gadget()])", false},
        {"Widget.constructor.acall([GetPlayer()])", false},
        {"Vec3.DistanceTo.acall([Widget(), Vec3()])", false},
        {"local w = Widget; ::Widget <- Player; w.Describe.acall([GetPlayer(), \">\"])", false},
    };
    for (const ThisCase& c : cases)
    {
        ScriptSetErrorFlag(false);
        // Reports are cleared per case so the message check sees only this script's output.
        ClearReports();
        Run(c.script);
        // Accepted cases must leave the flag clear; refused ones must set it and report the class
        // mismatch.
        EXPECT_EQ(ScriptGetErrorFlag(), !c.accepted) << c.script << "\n" << Reports();
        if (!c.accepted)
        {
            EXPECT_NE(Reports().find("is not an instance of"), std::string::npos) << c.script;
        }
        ScriptSetErrorFlag(false);
    }
}
} // namespace

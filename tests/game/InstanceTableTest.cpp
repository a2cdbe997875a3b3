// The instance table through its natives: life-cycle calls, stepping with
// parities, destruction inside the table's own calls, full tables and searches.
#include "ScriptWorldFixture.h"

#include "game/InstanceTable.h"

namespace
{
// Script classes shared by every test: Plain is a bare script class logging each callback with its
// tag, and Mob extends the native Walker and logs only Step; tags come from the position's x, and
// Step logs dt in hundredths, rounded, so dt 0.1 logs 10 and 0.2 logs 20.
const char* const kClasses = R"(
log <- "";
function Note(text) { ::log += text + ";"; }
class Plain {
    tag = "";
    constructor(p) { tag = "p" + p.x; }
    function Created() { Note("Created " + tag); }
    function Step(dt) { Note("Step " + tag + " " + (dt * 100 + 0.5).tointeger()); }
    function Destroyed() { Note("Destroyed " + tag); }
    function destructor() { Note("destructor " + tag); }
}
class Mob extends Walker {
    tag = "";
    constructor(p) { base.constructor(p); tag = "m" + p.x; }
    function Step(dt) { Note("Step " + tag + " " + (dt * 100 + 0.5).tointeger()); }
}
)";

class InstanceTableTest : public ScriptWorldTest
{
protected:
    void SetUp() override
    {
        // The base setup runs first so the script world exists before kClasses does; each test
        // then starts with the classes defined and log empty.
        ScriptWorldTest::SetUp();
        Run(kClasses);
    }
};

TEST_F(InstanceTableTest, CreateRunsConstructorThenCreatedAndCounts)
{
    // Created runs inside InstanceCreate, so the log holds the calls in creation order; the
    // instance made without a position has x 0 and the tag p0.
    Run(R"(
::made <- InstanceCreate(Plain, Vec3(3, 0, 0));
::atOrigin <- InstanceCreate(Plain);
::number <- InstanceNumber(Plain);
::exists <- InstanceExists(Plain);
::none <- InstanceNumber(Mob);
)");
    EXPECT_EQ(GlobalString("log"), "Created p3;Created p0;");
    EXPECT_EQ(GlobalType("made"), "instance");
    EXPECT_EQ(GlobalInt("number"), 2);
    EXPECT_EQ(GlobalInt("exists"), 1);
    EXPECT_EQ(GlobalInt("none"), 0);
}

TEST_F(InstanceTableTest, CreateOfANonClassIsAScriptError)
{
    // Only a class may be passed: a number and an instance of Plain both raise.
    EXPECT_TRUE(RaisesError("InstanceCreate(5);"));
    EXPECT_TRUE(RaisesError("InstanceCreate(Plain(Vec3(0,0,0)));"));
}

TEST_F(InstanceTableTest, DestroyCallsDestroyedThenDestructorAndFreesTheLowestSlot)
{
    // The p3 made after destroying a takes a's freed slot, the lowest, so InstanceArray, which
    // lists by slot, gives p3 before p2; destroying a twice still leaves the count at 2.
    Run(R"(
local a = InstanceCreate(Plain, Vec3(1, 0, 0));
InstanceCreate(Plain, Vec3(2, 0, 0));
InstanceDestroy(a);
InstanceDestroy(a);
log = "";
InstanceCreate(Plain, Vec3(3, 0, 0));
::order <- "";
foreach (i in InstanceArray(Plain)) ::order += i.tag;
::count <- InstanceNumber(Plain);
)");
    EXPECT_EQ(GlobalString("order"), "p3p2");
    EXPECT_EQ(GlobalInt("count"), 2);
}

TEST_F(InstanceTableTest, DestroyCallOrder)
{
    // The script's Destroyed runs before its destructor.
    Run(R"(local a = InstanceCreate(Plain, Vec3(1, 0, 0)); log = ""; InstanceDestroy(a);)");
    EXPECT_EQ(GlobalString("log"), "Destroyed p1;destructor p1;");
}

// Parity 0 steps every step with dt; parity 1 or 2 only on that step parity,
// with twice dt.
TEST_F(InstanceTableTest, StepHonoursEachInstancesParityOverManySteps)
{
    // Parity is set on each returned instance after its creation.
    Run(R"(
InstanceCreate(Mob, Vec3(0, 0, 0)).parity = 0;
InstanceCreate(Mob, Vec3(1, 0, 0)).parity = 1;
InstanceCreate(Mob, Vec3(2, 0, 0)).parity = 2;
log = "";
)");
    const struct
    {
        uint32_t parity;
        const char* expected;
    } steps[] = {
        {2, "Step m0 10;Step m2 20;"},
        {1, "Step m0 10;Step m1 20;"},
        {2, "Step m0 10;Step m2 20;"},
        {1, "Step m0 10;Step m1 20;"},
    };
    for (const auto& step : steps)
    {
        Run("log = \"\";");
        // The third argument is the step's parity: m0 steps on each with dt, while m1 and m2 step
        // only on their own parity with dt doubled, 0.2 logging 20.
        StepClass("Mob", 0.1f, step.parity);
        EXPECT_EQ(GlobalString("log"), step.expected) << "parity " << step.parity;
    }
}

TEST_F(InstanceTableTest, PlainScriptInstancesStepEveryStep)
{
    // Plain has no native part and steps on both parities with dt unchanged.
    Run(R"(InstanceCreate(Plain, Vec3(1, 0, 0)); log = "";)");
    StepClass("Plain", 0.1f, 1);
    StepClass("Plain", 0.1f, 2);
    EXPECT_EQ(GlobalString("log"), "Step p1 10;Step p1 10;");
}

// A Step that fails ends the pass, profiled or not: the host's error flag
// holds the engine's calls into the scripts from then on, so the instances
// after it are not stepped. With the flag down again, the next pass steps all.
TEST_F(InstanceTableTest, AFailingStepEndsThePass)
{
    Run(R"(
failing <- "p1";
class Faulty extends Plain {
    function Step(dt) { Note("Step " + tag); if (tag == ::failing) throw "step failed"; }
}
InstanceCreate(Faulty, Vec3(1, 0, 0));
InstanceCreate(Faulty, Vec3(2, 0, 0));
InstanceCreate(Faulty, Vec3(3, 0, 0));
)");
    // Both with profiling and without, the flag is lowered first so a raised flag comes from this
    // pass's p1.
    for (const bool profile : {false, true})
    {
        Run("log = \"\";");
        ScriptSetErrorFlag(false);
        StepClass("Faulty", 0.1f, 1, profile);
        EXPECT_TRUE(ScriptGetErrorFlag()) << "profile " << profile;
        EXPECT_EQ(GlobalString("log"), "Step p1;") << "profile " << profile;
    }
    ScriptSetErrorFlag(false);
    // With the flag lowered and no tag failing, all three step in slot order.
    Run("log = \"\"; failing = \"\";");
    StepClass("Faulty", 0.1f, 1);
    EXPECT_FALSE(ScriptGetErrorFlag());
    EXPECT_EQ(GlobalString("log"), "Step p1;Step p2;Step p3;");
}

TEST_F(InstanceTableTest, DestroyedInCreatedLeavesTheTableConsistent)
{
    // Created destroys the instance inside InstanceCreate, which still answers it: its tag can be
    // read, but it is no longer counted, and destroying it again adds no calls to the log.
    Run(R"(
class Brief extends Plain { function Created() { Note("Created " + tag); InstanceDestroy(this); } }
::made <- InstanceCreate(Brief, Vec3(4, 0, 0));
::count <- InstanceNumber(Brief);
::exists <- InstanceExists(Brief);
::madeTag <- made.tag;
InstanceDestroy(made);
::countAfter <- InstanceNumber(Brief);
)");
    EXPECT_EQ(GlobalString("log"), "Created p4;Destroyed p4;destructor p4;");
    EXPECT_EQ(GlobalString("madeTag"), "p4");
    EXPECT_EQ(GlobalInt("count"), 0);
    EXPECT_EQ(GlobalInt("exists"), 0);
    EXPECT_EQ(GlobalInt("countAfter"), 0);
}

// Each instance alive when the step began steps once unless destroyed
// before its turn; instances made during the step wait for the next one.
TEST_F(InstanceTableTest, DestroyAndCreateDuringStep)
{
    // In p1's Step, once p1 is gone InstanceFind(Busy, 0) is p2, destroyed before its turn; p3
    // creates p9, whose Created runs at once though p9 is not stepped in this pass.
    Run(R"(
class Busy extends Plain {
    function Step(dt) {
        Note("Step " + tag);
        if (tag == "p1") { InstanceDestroy(this); InstanceDestroy(InstanceFind(Busy, 0)); }
        if (tag == "p3") { InstanceCreate(Busy, Vec3(9, 0, 0)); Note("self " + tag); }
    }
}
InstanceCreate(Busy, Vec3(1, 0, 0));
InstanceCreate(Busy, Vec3(2, 0, 0));
InstanceCreate(Busy, Vec3(3, 0, 0));
log = "";
)");
    StepClass("Busy", 0.1f, 1);
    EXPECT_EQ(GlobalString("log"),
              "Step p1;Destroyed p1;destructor p1;Destroyed p2;destructor p2;Step p3;Created p9;"
              "self p3;");
    Run(R"(log = "";)");
    // p9 took the lowest free slot, p1's, so it steps before p3, which then makes another p9.
    StepClass("Busy", 0.1f, 2);
    EXPECT_EQ(GlobalString("log"), "Step p9;Step p3;Created p9;self p3;");
}

TEST_F(InstanceTableTest, FullRowReportsAndAnswersNullTouchingNothing)
{
    // 4000 creations run past the table; the extra one answers null and the count stays at
    // kInstanceSlotCount.
    Run(R"(
class Tiny {}
for (local i = 0; i < 4000; ++i) InstanceCreate(Tiny);
::extra <- InstanceCreate(Tiny);
::count <- InstanceNumber(Tiny);
)");
    EXPECT_EQ(GlobalType("extra"), "null");
    EXPECT_EQ(GlobalInt("count"), kInstanceSlotCount);
    EXPECT_TRUE(ReportsContain("no room for another instance"));
}

TEST_F(InstanceTableTest, FullClassTableReportsAndAnswersNull)
{
    // Each iteration makes a new class and one instance of it; once the class table is full, the
    // next class gets null and no instances, while classes already there keep theirs.
    Run(R"(
::classes <- [];
for (local i = 0; i < 100; ++i) { local c = class {}; classes.append(c); InstanceCreate(c); }
local last = class {};
::extra <- InstanceCreate(last);
::exists <- InstanceExists(last);
::firstCount <- InstanceNumber(classes[0]);
)");
    EXPECT_EQ(GlobalType("extra"), "null");
    EXPECT_EQ(GlobalInt("exists"), 0);
    EXPECT_EQ(GlobalInt("firstCount"), 1);
    EXPECT_TRUE(ReportsContain("no room for another class"));
}

TEST_F(InstanceTableTest, FindAndRandomAnswerNullOutsideTheInstances)
{
    // The constructor stores the position's x as n, so the instance made i-th is found at index i;
    // Find answers null at index 3, the count, at -1, and for Plain, which has no instances here,
    // and Random on an empty class answers null too.
    Run(R"(
class Tiny { n = 0; constructor(p) { n = p.x.tointeger(); } }
::emptyRandom <- InstanceRandom(Tiny);
for (local i = 0; i < 3; ++i) InstanceCreate(Tiny, Vec3(i, 0, 0));
::second <- InstanceFind(Tiny, 1).n;
::atCount <- InstanceFind(Tiny, 3);
::negative <- InstanceFind(Tiny, -1);
::random <- InstanceRandom(Tiny).n;
::unknown <- InstanceFind(Plain, 0);
)");
    EXPECT_EQ(GlobalType("emptyRandom"), "null");
    EXPECT_EQ(GlobalInt("second"), 1);
    EXPECT_EQ(GlobalType("atCount"), "null");
    EXPECT_EQ(GlobalType("negative"), "null");
    EXPECT_GE(GlobalInt("random"), 0);
    EXPECT_LE(GlobalInt("random"), 2);
    EXPECT_EQ(GlobalType("unknown"), "null");
}

TEST_F(InstanceTableTest, GroundSearchesUseNativePositionsAndSkipOthers)
{
    // Plain has no native position and is skipped; the Mobs at (5,100,0) and (-5,0,0) are both 5
    // from the origin in XZ, height ignored, and the tie goes to m-5, the later one.
    Run(R"(
InstanceCreate(Plain, Vec3(0, 0, 0));
InstanceCreate(Mob, Vec3(5, 100, 0));
InstanceCreate(Mob, Vec3(-5, 0, 0));
InstanceCreate(Mob, Vec3(0, 0, 20));
::nearestTie <- InstanceNearestXZ(Mob, Vec3(0, 0, 0)).tag;
::inRange <- InstanceInRangeXZ(Mob, Vec3(0, 0, 0), 5.0).tag;
::outOfRange <- InstanceInRangeXZ(Mob, Vec3(0, 0, 0), 4.9);
::plainNearest <- InstanceNearestXZ(Plain, Vec3(0, 0, 0));
::all <- "";
foreach (i in AllInstanceInRangeXZ(Mob, Vec3(0, 0, 10), 12.0)) ::all += i.tag;
)");
    EXPECT_EQ(GlobalString("nearestTie"), "m-5");
    EXPECT_EQ(GlobalString("inRange"), "m-5");
    EXPECT_EQ(GlobalType("outOfRange"), "null");
    EXPECT_EQ(GlobalType("plainNearest"), "null");
    EXPECT_EQ(GlobalString("all"), "m5m-5m0");
}

TEST_F(InstanceTableTest, NetIdSearchesReadOnlyActors)
{
    // netId is set on Walker-derived instances; the class-bound search ignores a matching id in
    // another class, FindActorWithNetID searches every actor, and -5 matches none.
    Run(R"(
class Other extends Walker { tag = "o"; }
InstanceCreate(Plain);
InstanceCreate(Mob, Vec3(1, 0, 0)).netId = 7;
InstanceCreate(Other).netId = 8;
::inClass <- InstanceFindWithNetID(Mob, 7).tag;
::wrongClass <- InstanceFindWithNetID(Mob, 8);
::anyClass <- FindActorWithNetID(8).tag;
::missing <- FindActorWithNetID(-5);
)");
    EXPECT_EQ(GlobalString("inClass"), "m1");
    EXPECT_EQ(GlobalType("wrongClass"), "null");
    EXPECT_EQ(GlobalString("anyClass"), "o");
    EXPECT_EQ(GlobalType("missing"), "null");
}

TEST_F(InstanceTableTest, ClearAllCallsOnlyDestructorsAndForgetsClasses)
{
    // ClearAllInstances skips Destroyed; Plain logs its destructor, and Mob has none to log.
    Run(R"(
InstanceCreate(Plain, Vec3(1, 0, 0));
InstanceCreate(Mob, Vec3(2, 0, 0));
log = "";
ClearAllInstances();
::count <- InstanceNumber(Plain);
)");
    EXPECT_EQ(GlobalString("log"), "destructor p1;");
    EXPECT_EQ(GlobalInt("count"), 0);
}

TEST_F(InstanceTableTest, DestroyAllOfTypeCallsBothAndLeavesOtherClasses)
{
    // Each Plain gets Destroyed then its destructor before the next one starts; the Mob stays.
    Run(R"(
InstanceCreate(Plain, Vec3(1, 0, 0));
InstanceCreate(Plain, Vec3(2, 0, 0));
InstanceCreate(Mob, Vec3(3, 0, 0));
log = "";
InstanceDestroyAllOfType(Plain);
::plain <- InstanceNumber(Plain);
::mob <- InstanceNumber(Mob);
)");
    EXPECT_EQ(GlobalString("log"), "Destroyed p1;destructor p1;Destroyed p2;destructor p2;");
    EXPECT_EQ(GlobalInt("plain"), 0);
    EXPECT_EQ(GlobalInt("mob"), 1);
}

TEST_F(InstanceTableTest, ReleaseLetsInstancesGoWithoutCalls)
{
    // Watched only through a weak reference, the instance is gone after Release, and no callback
    // runs.
    Run(R"(
::watch <- InstanceCreate(Plain, Vec3(1, 0, 0)).weakref();
log = "";
)");
    GetInstanceTable().Release(vm());
    Run("::alive <- ::watch != null;");
    EXPECT_EQ(GlobalInt("alive"), 0);
    EXPECT_EQ(GlobalString("log"), "");
}
} // namespace

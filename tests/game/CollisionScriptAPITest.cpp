// The script class "Collision": registrations of props and actors, script
// callbacks with three and five arguments, callbacks that deregister or shut
// the manager down under a step, and what registrations hold and let go.
#include "ScriptWorldFixture.h"

#include "game/ActorScriptAPI.h"
#include "game/Collision.h"
#include "game/CollisionScriptAPI.h"
#include "game/PropScriptAPI.h"
#include "tools/formats/ModelWriter.h"

namespace
{
// Drives the script class Collision from a VM that has the actor, prop and collision APIs
// registered, stepping the manager from C++ and reading back what script callbacks recorded. SetUp
// runs this script, which defines an Actor subclass Dragon, a Prop subclass Gem, the helper Placed
// and the callback Note. Placed creates an instance of a class at (x, 0, z). Note appends to the
// global array calls the argument count, the first three arguments and, for five-argument calls,
// the last two as i and j. Tests register objects and callbacks in script, call Step, then count
// or inspect calls. Some tests write sphere-only models and hold weak references to see whether
// the manager still keeps an instance.
const char* const kCollisionScriptClasses = R"(
class Dragon extends Actor {
    constructor(p) { base.constructor(p); }
}
class Gem extends Prop {
    constructor(p) { base.constructor(p); }
}
calls <- [];
function Note(...) {
    local call = { count = vargv.len(), first = vargv[0], second = vargv[1], dt = vargv[2] };
    if (vargv.len() == 5) { call.i <- vargv[3]; call.j <- vargv[4]; }
    ::calls.append(call);
}
function Placed(kind, x, z) { return InstanceCreate(kind, Vec3(x, 0, z)); }
)";

class CollisionScriptAPITest : public ScriptWorldTest
{
protected:
    void Register(HSQUIRRELVM vm) override
    {
        // The world fixture's registration comes first because the actor, prop and collision APIs
        // are registered on top of it.
        ScriptWorldTest::Register(vm);
        RegisterActorScriptAPI(vm);
        RegisterPropScriptAPI(vm);
        RegisterCollisionScriptAPI(vm);
    }

    void SetUp() override
    {
        ScriptWorldTest::SetUp();
        Run(kCollisionScriptClasses);
    }

    void TearDown() override
    {
        // The collision script side is shut down before the world fixture's own teardown runs.
        CollisionScriptShutdown();
        ScriptWorldTest::TearDown();
    }

    // A model with collision spheres only (radius, then offset), which loads
    // without a display.
    void WriteSphereModel(const std::string& name, const std::vector<float>& spheres)
    {
        ChModel model;
        model.spheres = spheres;
        const std::vector<uint8_t> bytes = ChModelWrite(model);
        // The model is stored through the fixture's file writer, so SetGraphic can load it by this
        // name.
        WriteScript(name, std::string(bytes.begin(), bytes.end()));
    }

    // Runs the code and expects no script error.
    void RunClean(const std::string& code)
    {
        Run(code);
        EXPECT_FALSE(ScriptGetErrorFlag()) << Reports();
    }

    // Every step advances the manager by 0.5, and the tests expect this value as the callback's
    // dt.
    void Step() { CollisionStep(0.5f); }

    int Calls() { return Count("::calls.len()"); }
    // Assigns the expression to a global and reads it back, so the expression must be valid script
    // that yields an integer.
    int Count(const std::string& expression)
    {
        Run("::counted <- " + expression + ";");
        return GlobalInt("counted");
    }
};

// Grid of cell 10 with a callback range of 6. The gem at z 4 is inside the range of the dragon's
// 90-degree breath slice, while the gem at (50, 50) is far outside it. The callback is registered
// as gem then breath, and the test expects the gem as the first argument and the dragon as the
// second.
TEST_F(CollisionScriptAPITest, SpheresAndSlicesCallWithTheTwoInstancesAndTheStep)
{
    RunClean(R"(
Collision.InitAsGrid(16, -100, -100, 100, 100, 10);
::dragon <- Placed(Dragon, 0, 0);
::gem <- Placed(Gem, 0, 4);
::far <- Placed(Gem, 50, 50);
Collision.RegisterSliceObject(dragon, "breath", 90, 0, 0);
Collision.RegisterSphereObject(gem, "gem", 0);
Collision.RegisterSphereObject(far, "gem", 0);
Collision.RegisterCallback("gem", "breath", "Note", false, 6.0);
)");
    Step();
    ASSERT_EQ(Calls(), 1) << Reports();
    Run(R"(
local call = calls[0];
::count <- call.count; ::gemFirst <- call.first == gem; ::dragonSecond <- call.second == dragon; ::dt <- call.dt;
)");
    // Slice and sphere pairs pass three arguments: the two instances and the step.
    EXPECT_EQ(GlobalInt("count"), 3);
    EXPECT_EQ(GlobalInt("gemFirst"), 1);
    EXPECT_EQ(GlobalInt("dragonSecond"), 1);
    EXPECT_FLOAT_EQ(GlobalFloat("dt"), 0.5f);
}

TEST_F(CollisionScriptAPITest, ActorSpheresCallWithFiveArgumentsEndingInTheSphereNumbers)
{
    // Sphere 1 of each reaches the other's: offsets along X toward each other.
    WriteSphereModel("left.chmodel", {1, -5, 0, 0, 1, 2, 0, 0});
    WriteSphereModel("right.chmodel", {1, 5, 0, 0, 1, -2, 0, 0});
    // With the instances 5 apart along X, sphere 1 of a lands near x 2 and sphere 1 of b near x 3,
    // so their radii of 1 overlap. Sphere 0 of a at x -5 and sphere 0 of b at x 10 reach nothing.
    RunClean(R"(
Collision.InitIn3d(8);
::a <- Placed(Dragon, 0, 0); a.SetGraphic("left.chmodel");
::b <- Placed(Dragon, 5, 0); b.SetGraphic("right.chmodel");
Collision.RegisterActorSphereObjects(a, "body");
Collision.RegisterActorSphereObjects(b, "body");
Collision.RegisterCallback("body", "body", "Note", false, 0.0);
)");
    // Each actor registers one object per model sphere: two actors with two spheres each make
    // four.
    EXPECT_EQ(CollisionLiveCount(), 4) << Reports();
    Step();
    // 3D mode tests each pair in both orders.
    ASSERT_EQ(Calls(), 2) << Reports();
    // Builds one token per call from the argument count, the owner of each argument and its sphere
    // number i or j.
    Run(R"(
::shape <- "";
foreach (call in calls)
    shape += call.count + ":" + (call.first == a ? "a" : "b") + call.i + (call.second == a ? "a" : "b") + call.j + ";";
)");
    // Both orders appear, each with five arguments and sphere index 1 on both sides.
    EXPECT_EQ(GlobalString("shape"), "5:a1b1;5:b1a1;");
}

TEST_F(CollisionScriptAPITest, ScaledActorSpheresReachFarther)
{
    // Two balls of radius 1 whose centres are 3 apart: 1 + 1 = 2 falls short. Scaling a by 2 gives
    // 2 + 1 = 3, which reaches, and 3D mode reports it in both orders.
    WriteSphereModel("ball.chmodel", {1, 0, 0, 0});
    RunClean(R"(
Collision.InitIn3d(8);
::a <- Placed(Dragon, 0, 0); a.SetGraphic("ball.chmodel");
::b <- Placed(Dragon, 3, 0); b.SetGraphic("ball.chmodel");
Collision.RegisterActorSphereObjects(a, "body");
Collision.RegisterActorSphereObjects(b, "body");
Collision.RegisterCallback("body", "body", "Note", false, 0.0);
)");
    Step();
    EXPECT_EQ(Calls(), 0);
    Run("a.SetScale(2.0);");
    Step();
    EXPECT_EQ(Calls(), 2);
}

// The dragon's breath meets three gems in one cell: the callback takes the
// breath away, so the other gems are not met this step.
TEST_F(CollisionScriptAPITest, ACallbackThatDeregistersEndsThatObjectsPairs)
{
    // All three gems sit in one grid cell at z 1, 2 and 3. Eat starts eaten at 1 when it is absent
    // from the root table, then deregisters both objects. One breath and three gems make four
    // objects, and two gems remain afterwards. On the second step there is no breath left, so
    // eaten stays 1.
    RunClean(R"(
function Eat(dragon, gem, dt) {
    ::eaten <- ("eaten" in getroottable() ? ::eaten : 0) + 1;
    Collision.DeregisterObject(dragon, "breath");
    Collision.DeregisterObject(gem, "gem");
}
Collision.InitAsGrid(16, -100, -100, 100, 100, 10);
::dragon <- Placed(Dragon, 0, 0);
Collision.RegisterSliceObject(dragon, "breath", 90, 0, 0);
for (local i = 0; i < 3; i++)
    Collision.RegisterSphereObject(Placed(Gem, 0, 1 + i), "gem", 0);
Collision.RegisterCallback("breath", "gem", "Eat", false, 6.0);
)");
    Step();
    EXPECT_EQ(GlobalInt("eaten"), 1) << Reports();
    EXPECT_EQ(CollisionLiveCount(), 2);
    Step();
    EXPECT_EQ(GlobalInt("eaten"), 1);
}

// One way a callback can change the manager, and how many live objects the test expects
// afterwards.
struct MidStepCase
{
    const char* name;
    const char* body;
    int liveAfter;
};

// Shutting down or initialising again from a callback ends the step; the
// instances the manager held are let go.
TEST_F(CollisionScriptAPITest, ACallbackThatShutsDownOrInitialisesEndsTheStep)
{
    // Each case is tried in 3D and in grid mode, so the callback body meets both kinds of step.
    const MidStepCase cases[] = {
        {"shut down", "Collision.Shutdown();", 0},
        {"initialise again", "Collision.InitIn3d(4);", 0},
        {"initialise as a grid", "Collision.InitAsGrid(4, -10, -10, 10, 10, 5);", 0},
    };
    for (const MidStepCase& c : cases)
    {
        for (const char* init : {"Collision.InitIn3d(8);", "Collision.InitAsGrid(8, -50, -50, 50, 50, 10);"})
        {
            // Stop is redefined for each case. It counts its call before running the case body, so
            // the count holds even if the body ends the step.
            Run(std::string("function Stop(a, b, dt) { ::stops++; ") + c.body + " }");
            // The gem is destroyed right after registering, so only the manager's registration
            // keeps it alive, and the weak reference shows when that hold is released.
            Run(std::string(init) + R"(
::stops <- 0;
local gem = Placed(Gem, 0, 0);
::watch <- gem.weakref();
Collision.RegisterSphereObject(gem, "gem", 0);
for (local i = 0; i < 3; i++)
    Collision.RegisterSphereObject(Placed(Gem, 1, i), "other", 0);
Collision.RegisterCallback("gem", "other", "Stop", false, 5.0);
InstanceDestroy(gem);
)");
            Step();
            // Three other gems meet the gem, but the step ends after the first call.
            EXPECT_EQ(GlobalInt("stops"), 1) << c.name << " " << init << Reports();
            EXPECT_EQ(CollisionLiveCount(), c.liveAfter) << c.name;
            Run("::alive <- ::watch != null;");
            // Shutting down or initialising again must let go of the destroyed gem.
            EXPECT_EQ(GlobalInt("alive"), 0) << c.name << " " << init;
            // A second step must find nothing to call, because the tables were emptied.
            Step();
            EXPECT_EQ(GlobalInt("stops"), 1) << c.name;
            // Resets everything before the next combination, since Stop and the globals are
            // replaced on each pass.
            CollisionScriptShutdown();
        }
    }
}

TEST_F(CollisionScriptAPITest, InitialisingAgainKeepsTheCallbacks)
{
    // The callback is registered in 3D mode, then the manager is initialised again as a grid.
    // Objects registered after that still trigger it.
    RunClean(R"(
Collision.InitIn3d(8);
Collision.RegisterCallback("gem", "other", "Note", false, 5.0);
Collision.InitAsGrid(8, -50, -50, 50, 50, 10);
Collision.RegisterSphereObject(Placed(Gem, 0, 0), "gem", 0);
Collision.RegisterSphereObject(Placed(Gem, 1, 0), "other", 0);
)");
    Step();
    EXPECT_EQ(Calls(), 1);
}

TEST_F(CollisionScriptAPITest, OneInstanceTwiceMeetsItselfInTheGridAndCallsNothing)
{
    // The same dragon is registered as both breath and gem, so the grid pairs the instance with
    // itself. The test expects no call and no script error.
    RunClean(R"(
Collision.InitAsGrid(8, -50, -50, 50, 50, 10);
::dragon <- Placed(Dragon, 0, 0);
Collision.RegisterSliceObject(dragon, "breath", 360, 0, 0);
Collision.RegisterSphereObject(dragon, "gem", 0);
Collision.RegisterCallback("breath", "gem", "Note", false, 5.0);
)");
    Step();
    EXPECT_EQ(Calls(), 0);
    EXPECT_FALSE(ScriptGetErrorFlag());
}

TEST_F(CollisionScriptAPITest, DisabledObjectsMeetNothingOnTheGridUntilEnabled)
{
    // Two spheres of radius 1, the second one unit further along Z. Actors a and b, 1 apart,
    // therefore meet in all four sphere combinations once a is enabled.
    WriteSphereModel("ball.chmodel", {1, 0, 0, 0, 1, 0, 0, 1});
    RunClean(R"(
Collision.InitAsGrid(8, -50, -50, 50, 50, 10);
::gem <- Placed(Gem, 0, 0);
::other <- Placed(Gem, 1, 0);
Collision.RegisterSphereObject(gem, "gem", 0);
Collision.RegisterSphereObject(other, "other", 0);
Collision.RegisterCallback("gem", "other", "Note", false, 5.0);
::a <- Placed(Dragon, 20, 20); a.SetGraphic("ball.chmodel");
::b <- Placed(Dragon, 21, 20); b.SetGraphic("ball.chmodel");
Collision.RegisterActorSphereObjects(a, "body");
Collision.RegisterActorSphereObjects(b, "body");
Collision.RegisterCallback("body", "body", "Note", false, 0.0);
Collision.Disable(gem, "gem");
Collision.Disable(a, "body");
Collision.Disable(other, "nothing");
)");
    // Disabling other under a kind it was never registered with must change nothing, yet nothing
    // is called this step. The gem and a are disabled, and the grid skips disabled objects.
    Step();
    EXPECT_EQ(Calls(), 0);
    Run(R"(Collision.Enable(gem, "gem"); Collision.Enable(a, "body");)");
    Step();
    // The gem pair once, and each of a's two spheres with each of b's.
    EXPECT_EQ(Calls(), 1 + 4);
}

// A script call that must raise, and text that the reports must contain afterwards.
struct BadCall
{
    const char* code;
    const char* report;
};

TEST_F(CollisionScriptAPITest, WrongArgumentsFailTheCall)
{
    // A Walker is a class instance but neither an actor nor a prop. It gets past the instance
    // check and fails the actor-or-prop check.
    Run("Collision.InitIn3d(8); ::walker <- Walker(Vec3(0, 0, 0)); ::gem <- Placed(Gem, 0, 0);");
    const BadCall calls[] = {
        {R"(Collision.RegisterSphereObject(5, "gem", 0);)", "the object is not a class instance"},
        {R"(Collision.RegisterSliceObject("gem", "gem", 90, 0, 0);)", "the object is not a class instance"},
        {R"(Collision.RegisterSphereObject(walker, "gem", 0);)", "not an actor or a prop"},
        {R"(Collision.RegisterSphereObject(Vec3(0, 0, 0), "gem", 0);)", "not an actor or a prop"},
        {R"(Collision.RegisterActorSphereObjects(gem, "body");)", "not an actor or a prop"},
        {R"(Collision.RegisterActorSphereObjects(5, "body");)", ""},
        {R"(Collision.DeregisterObject(5, "gem");)", "the object is not a class instance"},
        {R"(Collision.Enable(null, "gem");)", "the object is not a class instance"},
        {R"(Collision.RegisterSphereObject(gem, 5, 0);)", ""},
        {R"(Collision.RegisterCallback("a", "b", "Note", 1, 2.0);)", ""},
        {R"(Collision.InitAsGrid(8, -50, -50, 50, "50", 10);)", ""},
    };
    for (const BadCall& call : calls)
    {
        EXPECT_TRUE(RaisesError(call.code)) << call.code;
        EXPECT_TRUE(ReportsContain(call.report)) << call.code << Reports();
    }
    // None of the failing calls may have registered anything.
    EXPECT_EQ(CollisionLiveCount(), 0);
}

TEST_F(CollisionScriptAPITest, CapacityMayBeAFloatAndIsTruncated)
{
    // 2.9 and 3.5 are truncated to capacities 2 and 3. The grid is 20 wide with cells of 3: 20 / 3
    // = 6.67, rounded up to 7 columns.
    Run("Collision.InitIn3d(2.9); Collision.InitAsGrid(3.5, -10, -10, 10, 10, 3);");
    EXPECT_EQ(CollisionCapacity(), 3);
    EXPECT_EQ(CollisionGridColumns(), 7);
    // 1e30 cannot be a capacity, so the call is refused and the grid capacity of 3 stays.
    Run("Collision.InitIn3d(1e30);");
    EXPECT_TRUE(ReportsContain("refused"));
    EXPECT_EQ(CollisionCapacity(), 3);
}

// A full table holds nothing of a registration that does not fit, and lets
// go of its instance.
TEST_F(CollisionScriptAPITest, AFullTableMakesARegistrationReportAndHoldNothing)
{
    // Capacity 2 and one gem leave one free slot, but the three-sphere dragon needs three. None of
    // its spheres is kept, and the live count stays 1.
    WriteSphereModel("three.chmodel", {1, 0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0});
    RunClean(R"(
Collision.InitIn3d(2);
Collision.RegisterSphereObject(Placed(Gem, 0, 0), "gem", 0);
local dragon = Placed(Dragon, 0, 0);
dragon.SetGraphic("three.chmodel");
::watchDragon <- dragon.weakref();
Collision.RegisterActorSphereObjects(dragon, "body");
InstanceDestroy(dragon);
)");
    EXPECT_TRUE(ReportsContain("full")) << Reports();
    EXPECT_EQ(CollisionLiveCount(), 1);
    ClearReports();
    // A second gem fills the table to 2, so the third registration is refused.
    RunClean(R"(
Collision.RegisterSphereObject(Placed(Gem, 0, 0), "gem", 0);
local gem = Placed(Gem, 0, 0);
::watchGem <- gem.weakref();
Collision.RegisterSphereObject(gem, "gem", 0);
InstanceDestroy(gem);
)");
    EXPECT_TRUE(ReportsContain("full")) << Reports();
    EXPECT_EQ(CollisionLiveCount(), 2);
    Run("::alive <- (::watchGem != null ? 1 : 0) + (::watchDragon != null ? 2 : 0);");
    // Neither refused registration may keep its destroyed instance alive.
    EXPECT_EQ(GlobalInt("alive"), 0);
}

// The model changed after registration: every sphere of that actor and kind
// goes, and the instance is let go once.
TEST_F(CollisionScriptAPITest, DeregisteringActorSpheresFreesThemAllWhateverTheModelHasNow)
{
    // Three spheres registered under two kinds make six objects. The model is then swapped for a
    // one-sphere model before deregistering.
    WriteSphereModel("three.chmodel", {1, 0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0});
    WriteSphereModel("one.chmodel", {1, 0, 0, 0});
    RunClean(R"(
Collision.InitIn3d(8);
local dragon = Placed(Dragon, 0, 0);
dragon.SetGraphic("three.chmodel");
Collision.RegisterActorSphereObjects(dragon, "body");
Collision.RegisterActorSphereObjects(dragon, "claw");
dragon.SetGraphic("one.chmodel");
::watch <- dragon.weakref();
::dragon <- dragon;
)");
    EXPECT_EQ(CollisionLiveCount(), 6);
    // Deregistering body frees all three spheres registered under that kind, even though the model
    // now has one sphere.
    Run(R"(Collision.DeregisterActorSphereObjects(dragon, "body");)");
    EXPECT_EQ(CollisionLiveCount(), 3);
    RunClean(R"(
Collision.DeregisterActorSphereObjects(dragon, "claw");
Collision.DeregisterActorSphereObjects(dragon, "claw");
InstanceDestroy(dragon);
::dragon = null;
::alive <- ::watch != null;
)");
    EXPECT_EQ(CollisionLiveCount(), 0);
    EXPECT_EQ(GlobalInt("alive"), 0);
    EXPECT_FALSE(ScriptGetErrorFlag()) << Reports();
}

TEST_F(CollisionScriptAPITest, DeregisteringASphereLetsItsInstanceGo)
{
    // Deregistering under a kind the gem never had leaves its registration in place. The
    // registration keeps the gem alive after InstanceDestroy, until deregistering under the right
    // kind and dropping the local let it go.
    RunClean(R"(
Collision.InitIn3d(8);
local gem = Placed(Gem, 0, 0);
Collision.RegisterSphereObject(gem, "gem", 0);
Collision.DeregisterObject(gem, "missing");
::watch <- gem.weakref();
InstanceDestroy(gem);
::before <- ::watch != null;
Collision.DeregisterObject(gem, "gem");
gem = null;
::after <- ::watch != null;
)");
    EXPECT_EQ(GlobalInt("before"), 1);
    EXPECT_EQ(GlobalInt("after"), 0);
}

TEST_F(CollisionScriptAPITest, ShutdownForgetsCallbacksAndObjectsAndQuietCallsDoNothing)
{
    // Dump and RenderDebug only have to run without error. Shutdown forgets the callback, so the
    // two gems registered after initialising again meet without any call.
    RunClean(R"(
Collision.InitIn3d(8);
Collision.RegisterCallback("gem", "other", "Note", false, 5.0);
Collision.RegisterSphereObject(Placed(Gem, 0, 0), "gem", 0);
Collision.Dump();
Collision.RenderDebug();
Collision.Shutdown();
Collision.InitIn3d(8);
Collision.RegisterSphereObject(Placed(Gem, 0, 0), "gem", 0);
Collision.RegisterSphereObject(Placed(Gem, 1, 0), "other", 0);
)");
    EXPECT_EQ(CollisionCallbackCount(), 0);
    EXPECT_EQ(CollisionLiveCount(), 2);
    Step();
    EXPECT_EQ(Calls(), 0);
}
} // namespace

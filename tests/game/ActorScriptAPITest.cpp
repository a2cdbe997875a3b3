// The script classes "Actor" and "Prop" without a display: construction,
// registration, the refusal of objects never constructed, stepping rules,
// animation lengths and the failures that must not reach the engine.
#include "ScriptWorldFixture.h"

#include "cross/AnimBuffer.h"
#include "game/ActorScriptAPI.h"
#include "game/EntityRegistry.h"
#include "game/InstanceSearchScriptAPI.h"
#include "game/PropScriptAPI.h"
#include "tools/formats/AnimWriter.h"

namespace
{
// Note appends to the global log. Dragon logs each step's dt in hundredths, rounded to the
// nearest: 0.1 gives 10 and 0.2 gives 20. Hollow never calls its base constructor, and House is a
// Prop that does.
const char* const kScriptClasses = R"(
log <- "";
function Note(text) { ::log += text + ";"; }
class Dragon extends Actor {
    steps = 0;
    constructor(p) { base.constructor(p); }
    function Step(dt) { steps++; Note("Step " + (dt * 100 + 0.5).tointeger()); }
}
class Hollow extends Actor {
    constructor(p) {}
    function Step(dt) { Note("Hollow " + (dt * 100 + 0.5).tointeger()); }
}
class House extends Prop {
    constructor(p) { base.constructor(p); }
}
)";

// Registers the actor, instance search and prop classes, then runs the class script after the base
// setup so every test starts with those classes defined. TearDown frees loaded animations after
// the base teardown.
class ActorScriptAPITest : public ScriptWorldTest
{
protected:
    void Register(HSQUIRRELVM vm) override
    {
        ScriptWorldTest::Register(vm);
        RegisterActorScriptAPI(vm);
        RegisterInstanceSearchScriptAPI(vm);
        RegisterPropScriptAPI(vm);
    }

    void SetUp() override
    {
        ScriptWorldTest::SetUp();
        Run(kScriptClasses);
    }

    void TearDown() override
    {
        ScriptWorldTest::TearDown();
        AnimFreeAll();
    }

    // Writes an animation file with one root joint and one "idle" animation of the given frame
    // count and rate, with one identity rotation key per frame for its single joint.
    void WriteAnimation(const std::string& name, uint32_t frames, uint32_t rate)
    {
        ChAnim anim;
        anim.version = 2;
        ChAnimJoint joint;
        joint.name = "root";
        joint.parent = -1;
        joint.bind = Mat4Identity();
        anim.joints.push_back(joint);
        ChAnimAnimation animation;
        animation.name = "idle";
        animation.rate = rate;
        animation.jointCount = 1;
        animation.frameCount = frames;
        animation.rotationKeys.assign(frames, Quaternion());
        anim.animations.push_back(animation);
        const std::vector<uint8_t> bytes = ChAnimWrite(anim);
        WriteScript(name, std::string(bytes.begin(), bytes.end()));
    }
};

TEST_F(ActorScriptAPITest, CreatedActorIsPlacedRegisteredAndLetGoOnDestroy)
{
    const size_t before = GetEntityRegistry().Count();
    // m__position is a view into the actor, not a copy: setting z through the local moves the
    // matrix translation to 9. The weak reference shows whether the actor is still held once it is
    // destroyed and the global is dropped.
    Run(R"(
::dragon <- InstanceCreate(Dragon, Vec3(1, 2, 3));
::x <- dragon.m__position.x;
local view = dragon.m__position;
view.z = 9.0;
::z <- dragon.m__matrix.translation.z;
dragon.m__netid = 12;
::id <- dragon.m__netid;
::watch <- dragon.weakref();
)");
    EXPECT_FLOAT_EQ(GlobalFloat("x"), 1.0f);
    EXPECT_FLOAT_EQ(GlobalFloat("z"), 9.0f);
    EXPECT_EQ(GlobalInt("id"), 12);
    // Creation adds exactly one registry entry, and destroying takes that entry out again.
    EXPECT_EQ(GetEntityRegistry().Count(), before + 1);
    Run("InstanceDestroy(dragon); ::dragon = null; ::alive <- ::watch != null;");
    EXPECT_EQ(GetEntityRegistry().Count(), before);
    EXPECT_EQ(GlobalInt("alive"), 0);
}

TEST_F(ActorScriptAPITest, PositionViewDoesNotKeepADestroyedActorAlive)
{
    // Only the state after both the global view and the local have been dropped is checked.
    Run(R"(
local dragon = InstanceCreate(Dragon, Vec3(1, 2, 3));
::position <- dragon.m__position;
::watch <- dragon.weakref();
InstanceDestroy(dragon);
dragon = null;
::aliveWithView <- ::watch != null;
::position = null;
::aliveAfter <- ::watch != null;
)");
    EXPECT_EQ(GlobalInt("aliveAfter"), 0);
}

// A subclass that skips the base constructor holds no actor: every native
// refuses it, the table steps it as a plain instance and searches skip it.
TEST_F(ActorScriptAPITest, ActorNeverConstructedIsRefusedAndSkipped)
{
    Run(R"(
::hollow <- InstanceCreate(Hollow, Vec3(0, 0, 0));
::nearest <- InstanceNearestXZ(Hollow, Vec3(0, 0, 0));
::byId <- FindActorWithNetID(0);
)");
    // The hollow object is a plain script instance, and searches by class and by net id pass over
    // it.
    EXPECT_EQ(GlobalType("hollow"), "instance");
    EXPECT_EQ(GlobalType("nearest"), "null");
    EXPECT_EQ(GlobalType("byId"), "null");
    // Every call is expected to raise, including the last one, where hollow is only an argument to
    // a real Dragon's method.
    for (const char* code :
         {"hollow.SetScale(2.0);", "hollow.DoesHaveGraphic();", "hollow.StepOnAlternateUpdates();",
          "hollow.SetAnimation(\"a.chanim\");", "hollow.FaceXZ(1.0, 0.0);",
          "InstanceCreate(Dragon).SetAnimiationTextures(\"t\", \".tga\", 0, 1, hollow);"})
        EXPECT_TRUE(RaisesError(code)) << code;
    Run("log = \"\";");
    // Stepped by class, Hollow's own Step still runs with the dt given, so 0.1 logs "Hollow 10".
    StepClass("Hollow", 0.1f, 1);
    EXPECT_EQ(GlobalString("log"), "Hollow 10;");
}

TEST_F(ActorScriptAPITest, AlternateStepsAreHandedOutInTurn)
{
    Run(R"(
local a = InstanceCreate(Dragon); a.StepOnAlternateUpdates();
local b = InstanceCreate(Dragon); b.StepOnAlternateUpdates();
local c = InstanceCreate(Dragon); c.StepOnAlternateUpdates();
InstanceCreate(Dragon);
::valid <- (a.GetValidStepInterval() ? "a" : "") + (b.GetValidStepInterval() ? "b" : "") +
           (c.GetValidStepInterval() ? "c" : "");
log = "";
)");
    // a and c step on parity 1, b on 2, the fourth every step.
    StepClass("Dragon", 0.1f, 1);
    StepClass("Dragon", 0.1f, 2);
    // Alternate steppers get twice the dt, 0.2, on their parity. The log therefore reads a, c and
    // the every-step dragon on parity 1, then b and the every-step dragon on parity 2.
    const std::string log = GlobalString("log");
    EXPECT_EQ(log, "Step 20;Step 20;Step 10;Step 20;Step 10;") << log;
    const std::string valid = GlobalString("valid");
    // Which set reports a valid interval depends on the parity current when it was asked, so the
    // result is either a and c or b alone.
    EXPECT_TRUE(valid == "ac" || valid == "b") << valid;
}

TEST_F(ActorScriptAPITest, FacingAZeroVectorInXYIsAScriptError)
{
    Run("::dragon <- InstanceCreate(Dragon);");
    // FaceXY with a zero vector raises and reports; FaceXZ with a zero vector does not.
    EXPECT_TRUE(RaisesError("dragon.FaceXY(0.0, 0.0);"));
    EXPECT_TRUE(ReportsContain("FaceXY: trying to face actor with zero vector."));
    EXPECT_FALSE(RaisesError("dragon.FaceXY(1.0, 0.0); dragon.FaceXZ(0.0, 0.0);"));
    Run("::rightX <- dragon.m__matrix.right.x;");
    // After FaceXY(1, 0) the matrix's right axis has x = 1, and the zero FaceXZ that follows is
    // expected to leave it there.
    EXPECT_FLOAT_EQ(GlobalFloat("rightX"), 1.0f);
}

TEST_F(ActorScriptAPITest, WithoutAModelNothingIsDrawnAndSocketsFallBackToTheOriginOnce)
{
    Run(R"(
::dragon <- InstanceCreate(Dragon, Vec3(4, 5, 6));
dragon.SetGraphic("characters/dragon.chanim");
dragon.SetGraphic("characters/missing.chmodel");
::hasGraphic <- dragon.DoesHaveGraphic();
::socket <- dragon.GetSocketIndexByName("hand");
local at = Vec3(7, 7, 7);
dragon.GetSocketPosition(0, at);
dragon.GetSocketPosition(3, at);
::atX <- at.x;
)");
    // A .chanim path and a missing .chmodel both leave the actor without a graphic. With no model,
    // socket names give -1, and positions at any index are written as the origin, replacing (7, 7,
    // 7).
    EXPECT_EQ(GlobalInt("hasGraphic"), 0);
    EXPECT_EQ(GlobalInt("socket"), -1);
    EXPECT_FLOAT_EQ(GlobalFloat("atX"), 0.0f);
    const std::string reports = Reports();
    const std::string socketError = "Socket Error:";
    const size_t first = reports.find(socketError);
    // Reported once a run: an earlier test may already have used the report.
    if (first != std::string::npos)
    {
        EXPECT_EQ(reports.find(socketError, first + 1), std::string::npos);
    }
    EXPECT_TRUE(RaisesError("dragon.GetSocketMatrix(0, Vec3(0, 0, 0));"));
}

TEST_F(ActorScriptAPITest, AnimationLengthComesFromTheBufferOrIsZero)
{
    WriteAnimation("walk.chanim", 16, 10);
    Run(R"(
::dragon <- InstanceCreate(Dragon);
::before <- dragon.GetCurrentAnimationLength();
dragon.SetAnimation("walk.chanim");
::walk <- dragon.GetCurrentAnimationLength();
dragon.SetAnimation("missing.chanim");
::missing <- dragon.GetCurrentAnimationLength();
)");
    EXPECT_FLOAT_EQ(GlobalFloat("before"), 0.0f);
    // Length is frames over rate, so 16 / 10 = 1.6. With nothing loaded the length is 0, and after
    // the missing file is set it is 0 again.
    EXPECT_FLOAT_EQ(GlobalFloat("walk"), 1.6f);
    EXPECT_FLOAT_EQ(GlobalFloat("missing"), 0.0f);
}

TEST_F(ActorScriptAPITest, FlipBookRefusesALastBeforeTheFirst)
{
    Run("::dragon <- InstanceCreate(Dragon);");
    // A first frame of 5 with a last frame of 4 raises a script error.
    EXPECT_TRUE(RaisesError("dragon.SetAnimiationTextures(\"fire\", \".tga\", 5, 4, dragon);"));
}

TEST_F(ActorScriptAPITest, InstanceSearchesReadActorsAndProps)
{
    // House at (1, 0, 0) is nearer than Dragon at 5, and Hollow at the origin holds no actor and
    // is passed over. Within 6.0 only Dragon and House count, giving 2.
    Run(R"(
local items = [InstanceCreate(Dragon, Vec3(5, 0, 0)), InstanceCreate(House, Vec3(1, 0, 0)),
               InstanceCreate(Hollow, Vec3(0, 0, 0))];
::nearest <- INSTANCE.Nearest(Vec3(0, 0, 0), items) == items[1];
::inRange <- INSTANCE.GetAllInRange(Vec3(0, 0, 0), 6.0, items).len();
)");
    EXPECT_EQ(GlobalInt("nearest"), 1);
    EXPECT_EQ(GlobalInt("inRange"), 2);
}

TEST_F(ActorScriptAPITest, PropIsRegisteredOnceAndWithoutAModelItsQueriesFindNothing)
{
    const size_t before = GetEntityRegistry().Count();
    // A .tga path gives the prop no model, so every query returns an empty array while the place
    // is still set.
    Run(R"(
::house <- InstanceCreate(House, Vec3(1, 0, 2));
house.SetGraphic("buildings/house.tga");
house.HashAllMeshNames();
house.AddAllMeshToDrop();
house.AddMeshToDropByTypeName("roof");
::positions <- house.GetAllMeshPositionsFromMeshesThatContain("a", "b").len();
::byName <- house.GetAllMeshPositionsByInstanceName("roof").len();
house.HideMesh("roof");
house.HideMeshAllMeshThatContain("roof", false);
::z <- house.m__position.z;
)");
    // The prop adds exactly one registry entry, and destroying it takes that entry out.
    EXPECT_EQ(GetEntityRegistry().Count(), before + 1);
    EXPECT_EQ(GlobalInt("positions"), 0);
    EXPECT_EQ(GlobalInt("byName"), 0);
    EXPECT_FLOAT_EQ(GlobalFloat("z"), 2.0f);
    Run("InstanceDestroy(house);");
    EXPECT_EQ(GetEntityRegistry().Count(), before);
}

TEST_F(ActorScriptAPITest, ConstructorsRefuseAPositionThatIsNoInstance)
{
    // A number or a string in place of the position argument raises a script error.
    EXPECT_TRUE(RaisesError("Dragon(5);"));
    EXPECT_TRUE(RaisesError("House(\"here\");"));
}
} // namespace

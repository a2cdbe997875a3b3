// Entities, actors and props: their starting state, the accumulators physics
// reads, the facing and rotation operations, and the render instances they
// embed.

#include "game/Entity.h"
#include "game/Actor.h"
#include "game/EntityRegistry.h"
#include "game/EntityScriptClass.h"
#include "game/Prop.h"

#include "core/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>

namespace
{
// Reads the first three of the four floats in column `column`, with the 16 floats laid out four to
// a column. Column 2 reads m[8], m[9] and m[10]. The facing tests read columns 0, 1 and 2 as the
// right, up and forward axes.
Vec3 Column(const Mat4& m, int column)
{
    return Vec3(m[column * 4], m[column * 4 + 1], m[column * 4 + 2]);
}

// Builds an identity rotation with `position` as its translation, so the test can check that
// SetMatrix copies a whole matrix, translation included.
Mat4 Placed(const Vec3& position)
{
    Mat4 m = Mat4Identity();
    Mat4SetTranslation(m, position);
    return m;
}
} // namespace

TEST(Entity, StartsAtIdentityInPhysicsAndVisibleWithoutInstance)
{
    Entity entity;
    // A freshly built entity carries exactly these flags and no others. It is also not registered,
    // so only an explicit EntityRegistryAdd, as in the death test below, puts an entity in the
    // registry.
    EXPECT_TRUE(Mat4Near(entity.m__matrix, Mat4Identity()));
    EXPECT_EQ(entity.m_radius, 1.0f);
    EXPECT_EQ(entity.m_flags, kEntityVisible | kEntityInPhysics);
    EXPECT_EQ(entity.GetRenderInstance(), nullptr);
    EXPECT_FALSE(entity.m_engineAllocated);
    EXPECT_FALSE(GetEntityRegistry().Contains(&entity));
}

TEST(Entity, VelocityIsFollowedByTheForceAndTheInertialessForce)
{
    Entity entity;
    entity.m__velocity = Vec3(1, 2, 3);
    entity.AddForce(Vec3(1, 0, 0));
    entity.AddForce(Vec3(0.5f, -2, 0));
    entity.AddInertialessForce(Vec3(0, 0, 4));
    entity.AddInertialessForce(Vec3(0, 1, 0));
    // GetVelocity returns three Vec3 in a row: the velocity, the summed force and the summed
    // inertialess force. Adding forces leaves the velocity untouched. The sums trace as
    // (1,0,0)+(0.5,-2,0)=(1.5,-2,0) and (0,0,4)+(0,1,0)=(0,1,4).
    const Vec3* v = entity.GetVelocity();
    EXPECT_TRUE(Vec3Near(v[0], Vec3(1, 2, 3)));
    EXPECT_TRUE(Vec3Near(v[1], Vec3(1.5f, -2, 0)));
    EXPECT_TRUE(Vec3Near(v[2], Vec3(0, 1, 4)));
}

TEST(Entity, SetMatrixCopiesAndTheUserFloatIsTheBounce)
{
    Entity entity;
    const Mat4 placed = Placed(Vec3(4, 5, 6));
    entity.SetMatrix(placed.m);
    EXPECT_TRUE(Mat4Near(*entity.GetMatrix(), placed));
    EXPECT_TRUE(Vec3Near(entity.Position(), Vec3(4, 5, 6)));
    // The user float and m_bounce are one value: setting one is read back through both.
    entity.SetUserFloat(0.75f);
    EXPECT_EQ(entity.m_bounce, 0.75f);
    EXPECT_EQ(entity.GetUserFloat(), 0.75f);
}

struct FacingCase
{
    const char* name;
    bool xz;
    Vec2 direction;
    Vec3 right, up, forward;
};

TEST(Entity, FacingSetsTheAxesAndKeepsThePosition)
{
    // h is the component of a unit diagonal, 1/√2 ≈ 0.7071.
    const float h = std::sqrt(0.5f);
    // Direction lengths 2, 3 and 5 show the input need not be unit length. FaceXY keeps forward at
    // +Z, sets right to the direction in the XY plane and turns it +90° for up, (x,y)→(-y,x).
    // FaceXZ keeps up at +Y, takes forward as (x,0,y), and sets right to up×forward. For example,
    // forward (1,0,0) gives right (0,0,-1).
    const FacingCase cases[] = {
        {"XY along x", false, Vec2(2, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)},
        {"XY along y", false, Vec2(0, 3), Vec3(0, 1, 0), Vec3(-1, 0, 0), Vec3(0, 0, 1)},
        {"XY diagonal", false, Vec2(1, 1), Vec3(h, h, 0), Vec3(-h, h, 0), Vec3(0, 0, 1)},
        {"XZ along z", true, Vec2(0, 5), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)},
        {"XZ along x", true, Vec2(1, 0), Vec3(0, 0, -1), Vec3(0, 1, 0), Vec3(1, 0, 0)},
        {"XZ diagonal", true, Vec2(-1, 1), Vec3(h, 0, h), Vec3(0, 1, 0), Vec3(-h, 0, h)},
    };
    for (const FacingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Entity entity;
        // The position is set before facing, so the check below shows facing rewrites only the
        // three rotation columns.
        entity.SetPosition(Vec3(7, 8, 9));
        if (c.xz)
            entity.FaceXZ(c.direction);
        else
            entity.FaceXY(c.direction);
        EXPECT_TRUE(Vec3Near(Column(entity.m__matrix, 0), c.right));
        EXPECT_TRUE(Vec3Near(Column(entity.m__matrix, 1), c.up));
        EXPECT_TRUE(Vec3Near(Column(entity.m__matrix, 2), c.forward));
        EXPECT_TRUE(Vec3Near(entity.Position(), Vec3(7, 8, 9)));
    }
}

TEST(Entity, FacingNoDirectionKeepsTheRotation)
{
    Entity entity;
    entity.FaceXZ(Vec2(1, 0));
    const Mat4 before = entity.m__matrix;
    // A zero direction has no axis to normalize, and both calls leave the matrix exactly as it
    // was.
    entity.FaceXZ(Vec2(0, 0));
    entity.FaceXY(Vec2(0, 0));
    EXPECT_TRUE(Mat4Near(entity.m__matrix, before));
}

TEST(Entity, RotateByAnglesTurnsAboutXThenZInTheEntitysFrame)
{
    // This is the float nearest π/2.
    const float quarter = 1.5707964f;
    Entity entity;
    entity.FaceXZ(Vec2(1, 0)); // right (0, 0, -1), up Y, forward X
    entity.SetPosition(Vec3(1, 2, 3));
    Mat4 expected = entity.m__matrix;
    Mat4 aboutX = Mat4Identity(), aboutZ = Mat4Identity();
    Mat4SetRotationAxisAngle(aboutX, quarter, Vec3(1, 0, 0));
    Mat4SetRotationAxisAngle(aboutZ, -quarter, Vec3(0, 0, 1));
    // Post-multiplying turns the entity about its own X axis first and then its own Z axis, rather
    // than about the world axes.
    expected = Mat4Multiply(Mat4Multiply(expected, aboutX), aboutZ);

    entity.RotateByAngles(quarter, -quarter);
    EXPECT_TRUE(Mat4Near(entity.m__matrix, expected));
    EXPECT_TRUE(Vec3Near(entity.Position(), Vec3(1, 2, 3)));
    // Only the rotation turned: the axes stay unit length and square.
    EXPECT_NEAR(Vec3Length(Column(entity.m__matrix, 0)), 1.0f, 1e-5f);
    // Columns 0 and 1 must stay orthogonal. Together with the unit length above, this shows no
    // scale or shear crept in.
    EXPECT_NEAR(Vec3Dot(Column(entity.m__matrix, 0), Column(entity.m__matrix, 1)), 0.0f, 1e-5f);
}

TEST(Actor, LendsItsMatrixFlagsAndFadeToItsInstanceAndIsDrawnOnlyOnceGiven)
{
    Actor actor;
    EXPECT_EQ(actor.m__fade, 1.0f);
    EXPECT_EQ(actor.m__netid, -1);
    EXPECT_EQ(actor.m_stepParity, 0u);
    EXPECT_EQ(actor.GetRenderInstance(), nullptr);
    // The embedded instance holds pointers to the actor's own matrix, flags and fade, so it reads
    // them live instead of keeping copies.
    EXPECT_EQ(actor.m_actorInstance.m_owner.matrix, &actor.m__matrix);
    EXPECT_EQ(actor.m_actorInstance.m_owner.flags, &actor.m_flags);
    EXPECT_EQ(actor.m_actorInstance.m_owner.fade, &actor.m__fade);
    // The instance exists from construction, but GetRenderInstance stays null until it is handed
    // over here.
    actor.SetRenderInstance(&actor.m_actorInstance);
    EXPECT_EQ(actor.GetRenderInstance(), &actor.m_actorInstance);
}

TEST(Actor, StepAdvancesTheAnimationWhilePlaying)
{
    Actor actor;
    // Step adds each time step to the instance's animation time, 0.25+0.5=0.75, while
    // kRenderInstanceAnimationPlaying is set. A new actor's instance has that flag set.
    actor.Step(0.25f);
    actor.Step(0.5f);
    EXPECT_FLOAT_EQ(actor.m_actorInstance.m_animationTime, 0.75f);
    // With the playing flag cleared, Step leaves the time at 0.75.
    actor.m_actorInstance.m_flags &= ~kRenderInstanceAnimationPlaying;
    actor.Step(1.0f);
    EXPECT_FLOAT_EQ(actor.m_actorInstance.m_animationTime, 0.75f);
}

TEST(Prop, LendsItsMatrixAndFlagsButNoFade)
{
    Prop prop;
    EXPECT_EQ(prop.m_propInstance.m_owner.matrix, &prop.m__matrix);
    EXPECT_EQ(prop.m_propInstance.m_owner.flags, &prop.m_flags);
    // A prop lends no fade: its instance's fade pointer is null, unlike an actor's.
    EXPECT_EQ(prop.m_propInstance.m_owner.fade, nullptr);
    EXPECT_TRUE(prop.m_meshNames.empty());
    EXPECT_TRUE(prop.m_dropList.empty());
}

// A library's fatal error path may call exit() while the scripts' entities
// are still registered: the static objects then go in the reverse order of
// their making, the entity registry before the script classes' measuring
// samples made ahead of it. Run in a fresh process, so that this test alone
// decides that order.
TEST(EntityDeathTest, AnExitWithEntitiesStillRegisteredEndsCleanly)
{
    // The threadsafe style re-runs the test binary for the child, so only this test's static
    // objects exist when exit runs.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child must end with code 0, and any output matches the empty pattern. A crash while
    // statics are destroyed would end it by a signal or another code instead.
    EXPECT_EXIT(
        {
            EntityScriptClass<Prop>::Sample();
            EntityScriptClass<Actor>::Sample();
            // As a script instance holds it: never destroyed.
            alignas(Prop) static unsigned char instanceArea[sizeof(Prop)];
            EntityRegistryAdd(new (instanceArea) Prop());
            exit(0);
        },
        testing::ExitedWithCode(0), "");
}

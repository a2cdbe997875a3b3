/*
 * Keeps an entity's transform in one matrix: the facing and rotation methods rewrite its first
 * three columns, and the position stays in the translation. The entity also holds a velocity,
 * force accumulators, a radius and a user float. ResolveAgainstWorld sets the position's height
 * from the terrain, and the destructor takes the entity out of the registry.
 */
#include "game/Entity.h"

#include "game/EntityRegistry.h"
#include "game/Terrain.h"
#include "game/World.h"

#include <cstring>
#include <limits>

namespace
{
constexpr float kShortestDirection = 0.00001f;

void SetAxes(Mat4& m, const Vec3& right, const Vec3& up, const Vec3& forward)
{
    // Columns are four floats apart: right fills m[0..2], up m[4..6] and forward m[8..10], leaving
    // the translation at m[12..14] and the fourth row as they were.
    const Vec3 axes[3] = {right, up, forward};
    for (int column = 0; column < 3; ++column)
    {
        m[column * 4 + 0] = axes[column].x;
        m[column * 4 + 1] = axes[column].y;
        m[column * 4 + 2] = axes[column].z;
    }
}

Mat4 AxisRotation(float angle, const Vec3& axis)
{
    Mat4 rotation = Mat4Identity();
    Mat4SetRotationAxisAngle(rotation, angle, axis);
    return rotation;
}
} // namespace

Entity::Entity() : m__matrix(Mat4Identity()) {}

Entity::~Entity()
{
    EntityRegistryRemove(this);
}

void Entity::SetRenderInstance(RenderInstance* instance)
{
    m_renderInstance = instance;
}

RenderInstance* Entity::GetRenderInstance()
{
    return m_renderInstance;
}

void Entity::SetMatrix(const float matrix[16])
{
    memcpy(m__matrix.m, matrix, sizeof m__matrix.m);
}

Mat4* Entity::GetMatrix()
{
    return &m__matrix;
}

void Entity::SetOffset(float x, float y, float z)
{
    m_offset = Vec3(x, y, z);
}

void Entity::SetRadius(float radius)
{
    m_radius = radius;
}

void Entity::SetUserFloat(float value)
{
    // The user float is kept in m_bounce.
    m_bounce = value;
}

float Entity::GetUserFloat()
{
    return m_bounce;
}

Vec3* Entity::GetVelocity()
{
    return &m__velocity;
}

void Entity::AddForce(const Vec3& force)
{
    m_force += force;
}

void Entity::AddInertialessForce(const Vec3& velocity)
{
    m_inertialessForce += velocity;
}

void Entity::Unused() {}

void Entity::Step(float) {}

void Entity::FaceXY(const Vec2& direction)
{
    Vec3 forward(direction.x, direction.y, 0.0f);
    // When Vec3Normalize gives 0.00001 or less, the matrix is left unchanged; for (3, 4), the
    // first column becomes (0.6, 0.8, 0) and the second (-0.8, 0.6, 0).
    if (Vec3Normalize(forward) <= kShortestDirection)
        return;
    const Vec3 z(0.0f, 0.0f, 1.0f);
    SetAxes(m__matrix, forward, Vec3Cross(z, forward), z);
}

void Entity::FaceXZ(const Vec2& direction)
{
    Vec3 forward(direction.x, 0.0f, direction.y);
    if (Vec3Normalize(forward) <= kShortestDirection)
        return;
    const Vec3 y(0.0f, 1.0f, 0.0f);
    // For (0, 1), forward is (0, 0, 1), and y crossed with it gives the first column (1, 0, 0).
    SetAxes(m__matrix, Vec3Cross(y, forward), y, forward);
}

void Entity::RotateByAngles(float a, float b)
{
    const Mat4 turn =
        Mat4Multiply(AxisRotation(a, Vec3(1.0f, 0.0f, 0.0f)), AxisRotation(b, Vec3(0.0f, 0.0f, 1.0f)));
    // The current matrix stands on the left of the product of the X rotation by a and the Z
    // rotation by b.
    m__matrix = Mat4Multiply(m__matrix, turn);
}

void Entity::ResolveAgainstWorld()
{
    const Terrain* terrain = GetTerrain();
    if (!terrain)
        return;
    Vec3 p = Position();
    // The probe starts one radius above the position.
    p.y += m_radius;
    TerrainHeightHit hits[kTerrainHeightHits];
    if (!TerrainHeightHits(*terrain, p, hits))
    {
        // Below the surface: look from infinitely high instead.
        p.y = std::numeric_limits<float>::infinity();
        if (!TerrainHeightHits(*terrain, p, hits))
            return;
    }
    // Only y changes, to the first hit's height; x and z are kept.
    p.y = hits[0].height;
    SetPosition(p);
}

void Entity::OnTerrainContact(bool, const Vec3&, const Vec3&) {}

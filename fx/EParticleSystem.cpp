/*
 * Runs a particle emitter whose particles are grouped into batches. Each batch samples its own
 * copies of the look and motion curves from the moment it opens. Update works out an emission
 * count from the interval and rate curves scaled by LOD, expires batches older than the particle
 * lifetime, moves the rest, and then either opens a new batch or adds particles to the newest one.
 * Render walks the batch list and writes one quad per particle. Batches and particles come from
 * two static pools shared by all systems, which the systems' element pool resets along with
 * itself. Stop returns every batch and its particles to those pools.
 */
#include "fx/EParticleSystem.h"

#include "core/Mat4.h"
#include "fx/FXDefinitions.h"
#include "fx/FXDrawBatch.h"
#include "fx/FXElementPool.h"
#include "fx/FXPool.h"
#include "fx/FXRenderPass.h"

#include <cmath>

namespace
{
constexpr float kTwoPi = 6.2831854820251465f;
constexpr float kDegreesToRadians = 0.01745329238474369f;
constexpr int kQuadCornerOrder[4] = {0, 1, 3, 2};

// The two pools are shared by every particle system, so their capacities are totals across all
// systems rather than per system.
struct ParticlePools
{
    FXPool<FXParticleBatch, kFXMaxParticleBatches> batches;
    FXPool<FXParticle, kFXMaxParticles> particles;
};

ParticlePools& Pools()
{
    static ParticlePools pools;
    return pools;
}

// Resetting the systems' pool resets the batches and particles they held.
class ParticleSystemPool : public FXElementPoolOf<EParticleSystem, kFXMaxParticleSystems>
{
public:
    void Reset() override
    {
        FXElementPoolOf::Reset();
        Pools().batches.Reset();
        Pools().particles.Reset();
    }
};

float Lerp(float t, float a, float b)
{
    return a + (b - a) * t;
}

// Clamped to the pool before conversion: a huge curve value must not overflow.
int ClampedCount(float x)
{
    // The negated test also sends NaN to 0, because every comparison with NaN is false.
    if (!(x > 0.0f))
        return 0;
    if (x >= static_cast<float>(kFXMaxParticles))
        return kFXMaxParticles;
    return static_cast<int>(x);
}

// The fraction becomes one more particle as often as it says.
int StochasticCount(float x)
{
    const int whole = ClampedCount(x);
    if (whole >= kFXMaxParticles || !(x > 0.0f))
        return whole;
    // For example, x = 2.3 gives whole = 2, and a third particle is added when the random draw is
    // at most 0.3.
    return FXRandomUnit() <= x - static_cast<float>(whole) ? whole + 1 : whole;
}

// Tilts v by the angle about +X, then spins it a random amount about +Z, in
// the sense of Mat4SetRotationAxisAngle: +Z lands on a cone of that
// half-angle. Written out rather than as a matrix product, since emission and
// turns run it per particle.
Vec3 RandomTurn(const Vec3& v, float angle)
{
    // A zero-length or NaN vector is returned unchanged.
    if (!(Vec3LengthSquared(v) > 0.0f))
        return v;
    const float spin = FXRandomUnit() * kTwoPi;
    const float c = std::cos(angle), s = std::sin(angle);
    // This is a rotation about +X by the given angle: y and z mix while x stays.
    const Vec3 tilted(v.x, c * v.y - s * v.z, s * v.y + c * v.z);
    const float cs = std::cos(spin), ss = std::sin(spin);
    // This is a rotation about +Z by the random spin: x and y mix while z stays.
    return Vec3(cs * tilted.x - ss * tilted.y, ss * tilted.x + cs * tilted.y, tilted.z);
}

Vec3 ConeDirection(float minDegrees, float maxDegrees)
{
    // For example, a minimum of 10 and a maximum of 30 tilt +Z by between 10 and 30 degrees, and
    // the random spin then sets its heading around +Z.
    const float degrees = minDegrees + FXRandomUnit() * (maxDegrees - minDegrees);
    return RandomTurn(Vec3(0, 0, 1), degrees * kDegreesToRadians);
}

float RandomBetween(float low, float high)
{
    return low + FXRandomUnit() * (high - low);
}

// The list is detached from the batch before it is walked. Each node's next link is read before
// that node is released, so no link is read from a released node.
void ReleaseParticles(FXParticleBatch& batch)
{
    FXParticle* particle = batch.particles;
    batch.particles = nullptr;
    while (particle != nullptr)
    {
        FXParticle* next = particle->next;
        particle->next = nullptr;
        Pools().particles.Release(particle);
        particle = next;
    }
}

void ReleaseBatch(FXParticleBatch* batch)
{
    ReleaseParticles(*batch);
    batch->next = nullptr;
    Pools().batches.Release(batch);
}

// What every particle of one emission shares: the curves at the element's age.
struct EmissionShape
{
    Vec3 direction;
    // This is set only when turned is true. It rotates offsets and velocities built around +Z
    // toward the emission direction.
    Mat4 toDirection;
    bool turned;
    // Each pair is the low end (index 0) and the high end (index 1) of a random range.
    float distance[2], speed[2];
    // In Emit, a negative high end turns that cone off.
    float offsetCone[2], velocityCone[2];
};
} // namespace

// The interval has cursor 0, the rate and the shape curves the ones after it.
float EParticleSystem::Curve(FXEmitterCurve curve, float age)
{
    // The mapping relies on the curves from kFXEmitRate to kFXEmitDirectionZ being contiguous, as
    // the loop in Start assumes.
    return cursors[curve == kFXEmitInterval ? 0 : curve - kFXEmitRate + 1].GetVatT(age);
}

void EParticleSystem::Start()
{
    // Curve definitions are stored at the curve's number minus one.
    cursors[0].SetDef(&def->particleCurves[kFXEmitInterval - 1]);
    for (int p = kFXEmitRate; p <= kFXEmitDirectionZ; ++p)
        cursors[p - kFXEmitRate + 1].SetDef(&def->particleCurves[p - 1]);
    emitPositionCount = 0;
    emitPositions = nullptr;
    batches = nullptr;
    // With started cleared, the next Update emits the initial particle count instead of a
    // rate-based count.
    started = 0;
    intervalTimer = FXTimer();
    rate = 0.0f;
    // attractorSet is a float flag; Emit treats any nonzero value as set.
    attractorSet = 0.0f;
    attractorPoint = Vec3(0, 0, 0);
    colourMultiply = Vec3(1, 1, 1);
}

void EParticleSystem::Stop()
{
    emitPositionCount = 0;
    emitPositions = nullptr;
    // The next pointer is saved before ReleaseBatch, because ReleaseBatch clears it.
    while (batches != nullptr)
    {
        FXParticleBatch* next = batches->next;
        ReleaseBatch(batches);
        batches = next;
    }
}

void EParticleSystem::SetParam2(const void* value, int32_t kind)
{
    if (kind != kFXParamEmitPositions)
        return;
    const FXEmitPositions* points = static_cast<const FXEmitPositions*>(value);
    // A null pointer, a zero count or a null array clears the positions. The element keeps the
    // caller's pointer without copying it, so the array must stay alive while Emit may read it.
    const bool usable = points != nullptr && points->count >= 1 && points->positions != nullptr;
    emitPositionCount = usable ? points->count : 0;
    emitPositions = usable ? points->positions : nullptr;
}

void EParticleSystem::SetParam3(const Vec3* value, int32_t kind)
{
    if (value == nullptr)
        return;
    if (kind == kFXParamAttractor)
    {
        attractorPoint = *value;
        attractorSet = 1.0f;
    }
    else if (kind == kFXParamColourMultiply)
    {
        colourMultiply = *value;
    }
}

void EParticleSystem::SetParamScalar(float value, int32_t kind)
{
    // The value replaces any earlier extra rate. Update adds it to the rate curve on each step.
    if (kind == kFXParamRateAdd)
        rate = value;
}

void EParticleSystem::Update(float dt)
{
    const float age = Age();
    const float lod = owner->lod;
    bool newBatch = true;
    int count = 0;
    if (!started)
    {
        // On the first step, lod 1 keeps the full initial count and lod 0 scales it by
        // lowLodMultiply[1]. For example, 40 particles at lod 0.5 with a multiplier of 0.5 give 40
        // * 0.75 = 30.
        const float initialFactor = Lerp(lod, def->lowLodMultiply[1], 1.0f);
        count = ClampedCount(static_cast<float>(def->initialParticleCount) * initialFactor);
    }
    else
    {
        // Low LOD stretches the interval between batches. At lod 0 the interval is multiplied by
        // lowLodMultiply[0], which the parser requires to be at least 1, and at lod 1 it is
        // unchanged.
        const float intervalFactor = Lerp(1.0f - lod, 1.0f, def->lowLodMultiply[0]);
        const float rateFactor = Lerp(lod, def->lowLodMultiply[2], 1.0f);
        // A new batch opens if no batch has opened yet or if the interval has passed since the
        // last one opened. Otherwise the particles join the newest batch.
        newBatch = !intervalTimer.IsStarted() ||
                   intervalTimer.GetTime() > Curve(kFXEmitInterval, age) * intervalFactor;
        // The rate curve plus the added rate is used directly as this step's count, with no dt
        // factor.
        count = StochasticCount((Curve(kFXEmitRate, age) + rate) * rateFactor);
    }
    // Batches are expired and moved before the emission, so particles born on this step first move
    // on the next one.
    ExpireAndUpdateBatches(dt);
    if (count > 0)
    {
        // The head of the list is the newest batch, because OpenBatch pushes new batches at the
        // head.
        if (!newBatch && batches != nullptr)
            Emit(*batches, count, age);
        else
            OpenBatch(count, age);
    }
    // started is set even when nothing was emitted, so the initial count is tried only once.
    started = 1;
}

void EParticleSystem::ExpireAndUpdateBatches(float dt)
{
    // Walking a pointer to each link lets an expired batch be unlinked in place without tracking
    // the previous node.
    FXParticleBatch** link = &batches;
    while (*link != nullptr)
    {
        FXParticleBatch* batch = *link;
        // A whole batch expires at once when its own timer passes particleLifeTime; particles have
        // no age of their own.
        if (batch->timer.GetTime() > def->particleLifeTime)
        {
            *link = batch->next;
            ReleaseBatch(batch);
            continue;
        }
        UpdateBatch(*batch, dt);
        link = &batch->next;
    }
}

void EParticleSystem::OpenBatch(int count, float age)
{
    // If the batch pool is empty, this emission is dropped.
    FXParticleBatch* batch = Pools().batches.Take();
    if (batch == nullptr)
        return;
    batch->particles = nullptr;
    batch->next = batches;
    batches = batch;
    const InterpDef* curves[kFXBatchP2] = {&def->sizeCurve,     &def->stretchCurve, &def->redCurve,
                                           &def->greenCurve,    &def->blueCurve,    &def->alphaCurve,
                                           &def->spinSpeedCurve};
    for (int i = 0; i < kFXBatchP2; ++i)
        batch->cursors[i].SetDef(curves[i]);
    // Particle curves 2 to 9 go to the cursors starting at kFXBatchP2, so the cursor at kFXBatchP2
    // + n - 2 follows curve Pn.
    for (int p = 2; p <= 9; ++p)
        batch->cursors[kFXBatchP2 + p - 2].SetDef(&def->particleCurves[p - 1]);
    batch->timer.Start();
    batch->colour[0] = FXColourByte(batch->cursors[kFXBatchRed].GetVatT(0.0f) * 255.0f * colourMultiply.x);
    batch->colour[1] = FXColourByte(batch->cursors[kFXBatchGreen].GetVatT(0.0f) * 255.0f * colourMultiply.y);
    batch->colour[2] = FXColourByte(batch->cursors[kFXBatchBlue].GetVatT(0.0f) * 255.0f * colourMultiply.z);
    batch->colour[3] = FXColourByte(owner->GetFade() * 255.0f * batch->cursors[kFXBatchAlpha].GetVatT(0.0f));
    batch->spin = batch->cursors[kFXBatchSpin].GetVatT(0.0f);
    // Each batch draws its own size offset, so batches of one system can differ in size.
    batch->sizeAdd = FXRandomUnit() * def->sizeRandomAddMax;
    batch->size = batch->sizeAdd + batch->cursors[kFXBatchSize].GetVatT(0.0f);
    batch->stretch = batch->cursors[kFXBatchStretch].GetVatT(0.0f);
    // The batch is kept only if it took at least one particle. An empty batch is unlinked from the
    // head and returned, and the interval timer is left alone, so the next Update tries a new
    // batch again.
    if (Emit(*batch, count, age) > 0)
    {
        intervalTimer.Start();
        return;
    }
    batches = batch->next;
    ReleaseBatch(batch);
}

int EParticleSystem::Emit(FXParticleBatch& batch, int count, float age)
{
    EmissionShape shape;
    shape.direction = Vec3Normalized(
        Vec3(Curve(kFXEmitDirectionX, age), Curve(kFXEmitDirectionY, age), Curve(kFXEmitDirectionZ, age)));
    // If the direction curves give a vector shorter than 0.1, the direction falls back to +Z.
    if (Vec3LengthSquared(shape.direction) < 0.1f * 0.1f)
        shape.direction = Vec3(0, 0, 1);
    shape.turned = Vec3NotEqual(shape.direction, Vec3(0, 0, 1));
    if (shape.turned)
    {
        // The up hint switches to +Z when the direction lies nearly along Y, so that forward and
        // up are not almost parallel.
        const Vec3 up = std::fabs(shape.direction.y) > 0.9f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
        shape.toDirection = Mat4Identity();
        Mat4FromForwardUp(shape.toDirection, shape.direction, up);
    }
    shape.distance[0] = Curve(kFXEmitDistanceLow, age);
    shape.distance[1] = Curve(kFXEmitDistanceHigh, age);
    shape.speed[0] = Curve(kFXEmitSpeedLow, age);
    shape.speed[1] = Curve(kFXEmitSpeedHigh, age);
    shape.offsetCone[0] = Curve(kFXEmitOffsetConeLow, age);
    shape.offsetCone[1] = Curve(kFXEmitOffsetConeHigh, age);
    shape.velocityCone[0] = Curve(kFXEmitVelocityConeLow, age);
    shape.velocityCone[1] = Curve(kFXEmitVelocityConeHigh, age);

    const Mat4& matrix = owner->matrix;
    int emitted = 0;
    // The loop stops early when the particle pool runs out, and the return value is the number of
    // particles actually added.
    for (; emitted < count; ++emitted)
    {
        FXParticle* particle = Pools().particles.Take();
        if (particle == nullptr)
            break;
        particle->next = batch.particles;
        batch.particles = particle;

        bool cone = false;
        Vec3 offsetDirection(0, 0, 0);
        // With a negative high cone angle the offset direction stays zero, so the distance range
        // has no effect.
        if (shape.offsetCone[1] >= 0.0f)
        {
            offsetDirection = ConeDirection(shape.offsetCone[0], shape.offsetCone[1]);
            cone = true;
        }
        Vec3 offset = offsetDirection * RandomBetween(shape.distance[0], shape.distance[1]);
        Vec3 velocityDirection(0, 0, 0);
        // When velocity follows the position direction and the offset cone is off, the velocity is
        // zero.
        if (def->usePosForVelDirection)
        {
            velocityDirection = offsetDirection;
        }
        else if (shape.velocityCone[1] >= 0.0f)
        {
            velocityDirection = ConeDirection(shape.velocityCone[0], shape.velocityCone[1]);
            cone = true;
        }
        Vec3 velocity = velocityDirection * RandomBetween(shape.speed[0], shape.speed[1]);
        // Cone directions are built around +Z and are turned toward the emission direction only
        // when a cone produced them.
        if (cone && shape.turned)
        {
            offset = Mat4RotateVec3(shape.toDirection, offset);
            velocity = Mat4RotateVec3(shape.toDirection, velocity);
        }
        if (emitPositionCount > 0)
        {
            // The clamp covers a draw that would land exactly on emitPositionCount.
            int index = static_cast<int>(FXRandomUnit() * static_cast<float>(emitPositionCount));
            if (index >= emitPositionCount)
                index = emitPositionCount - 1;
            offset += emitPositions[index];
        }
        // Absolute particles are placed in world space at birth and do not follow the owner
        // afterwards. Relative particles stay local and are transformed when rendered.
        if (def->absoluteParticlePositions)
        {
            particle->position = Mat4TransformPoint(matrix, offset);
            particle->velocity = Mat4RotateVec3(matrix, velocity);
            if (attractorSet != 0.0f)
                particle->position += (attractorPoint - particle->position) * FXRandomUnit();
        }
        else
        {
            particle->position = offset;
            particle->velocity = velocity;
        }
    }
    return emitted;
}

void EParticleSystem::UpdateBatch(FXParticleBatch& batch, float dt)
{
    const float t = batch.timer.GetTime();
    Interp* c = batch.cursors;
    batch.size = batch.sizeAdd + c[kFXBatchSize].GetVatT(t);
    batch.stretch = c[kFXBatchStretch].GetVatT(t);
    batch.colour[0] = FXColourByte(c[kFXBatchRed].GetVatT(t) * 255.0f * colourMultiply.x);
    batch.colour[1] = FXColourByte(c[kFXBatchGreen].GetVatT(t) * 255.0f * colourMultiply.y);
    batch.colour[2] = FXColourByte(c[kFXBatchBlue].GetVatT(t) * 255.0f * colourMultiply.z);
    batch.colour[3] = FXColourByte(owner->GetFade() * 255.0f * c[kFXBatchAlpha].GetVatT(t));
    // The batch spin accumulates speed times dt, in the same way as the billboard's angle.
    batch.spin += c[kFXBatchSpin].GetVatT(t) * dt;
    MoveParticles(batch, dt);
}

void EParticleSystem::MoveParticles(FXParticleBatch& batch, float dt)
{
    const float t = batch.timer.GetTime();
    Interp* p = batch.cursors + kFXBatchP2 - 2; // p[n] follows Pn
    // The curves used here are: P2 is drag, which multiplies velocity once per step without dt; P3
    // caps speed when it is not negative; P4 is the turn angle and P5 the per-step turn chance; P6
    // is the pull strength toward the point given by P7 to P9.
    const float drag = p[2].GetVatT(t);
    const float limit = p[3].GetVatT(t);
    const float turnChance = p[5].GetVatT(t);
    const float turnAngle = turnChance > 0.0f ? p[4].GetVatT(t) : 0.0f;
    const float pull = p[6].GetVatT(t);
    const bool turns = turnChance > 0.0f && turnAngle != 0.0f;
    // In the fast path (drag 1, no limit, no turns and no pull), each particle only moves by
    // velocity times dt.
    if (drag == 1.0f && limit < 0.0f && !turns && pull == 0.0f)
    {
        for (FXParticle* particle = batch.particles; particle != nullptr; particle = particle->next)
            particle->position += particle->velocity * dt;
        return;
    }
    Vec3 point(0, 0, 0);
    if (pull != 0.0f)
    {
        point = Vec3(p[7].GetVatT(t), p[8].GetVatT(t), p[9].GetVatT(t));
        // The pull point is given in local space and is moved into world space when particle
        // positions are absolute.
        if (def->absoluteParticlePositions)
            point = Mat4TransformPoint(owner->matrix, point);
    }
    for (FXParticle* particle = batch.particles; particle != nullptr; particle = particle->next)
    {
        Vec3& velocity = particle->velocity;
        velocity *= drag;
        if (pull != 0.0f)
            velocity += Vec3Normalized(point - particle->position) * (pull * dt);
        if (turns && FXRandomUnit() <= turnChance)
            velocity = RandomTurn(velocity, turnAngle);
        if (limit >= 0.0f)
        {
            const float speedSquared = Vec3LengthSquared(velocity);
            // For example, limit 2 with velocity (3, 4, 0) gives speed 5, which is over 2, so the
            // velocity is scaled by 0.4 to (1.2, 1.6, 0).
            if (speedSquared > limit * limit)
                velocity *= limit / std::sqrt(speedSquared);
        }
        particle->position += velocity * dt;
    }
}

void EParticleSystem::Render(const Mat4& instanceMatrix)
{
    FXDrawBatch* drawBatch = FXGetDrawBatch();
    if (drawBatch == nullptr)
        return;
    const float factor = FXDistanceScale(*def, Mat4GetTranslation(instanceMatrix));
    drawBatch->BeginItem(def->texture, def->blend);
    // IsFull is checked only between batches, not between particles.
    for (const FXParticleBatch* batch = batches; batch != nullptr && !drawBatch->IsFull();
         batch = batch->next)
        RenderBatch(*batch, instanceMatrix, factor);
    drawBatch->EndItem();
}

void EParticleSystem::RenderBatch(const FXParticleBatch& batch, const Mat4& instanceMatrix,
                                  float factor) const
{
    // Render has already checked that the draw batch is not null.
    FXDrawBatch& drawBatch = *FXGetDrawBatch();
    drawBatch.SetColour(batch.colour[0], batch.colour[1], batch.colour[2], batch.colour[3]);
    const float s = batch.size * factor;
    const bool pseudo = def->billboardMode == 2;
    // Modes 0 and 1 give the same corners for every particle in a batch, so the corners are set
    // once per batch.
    if (def->billboardMode == 0)
        FXCornersOriented(instanceMatrix, batch.spin, batch.stretch);
    else if (!pseudo)
        FXCornersFacing(batch.spin, batch.stretch);
    const FXCornerSet& corners = FXGetCorners();
    const bool absolute = def->absoluteParticlePositions != 0;
    for (const FXParticle* particle = batch.particles; particle != nullptr; particle = particle->next)
    {
        const Vec3 p = absolute ? particle->position : Mat4TransformPoint(instanceMatrix, particle->position);
        Vec3 at[4];
        if (pseudo)
        {
            // Pseudo quads stretch along each particle's velocity, which is rotated into world
            // space when positions are local.
            const Vec3 axis =
                absolute ? particle->velocity : Mat4RotateVec3(instanceMatrix, particle->velocity);
            FXCornersPseudo(p, axis, 0.0f, batch.stretch, s, at);
        }
        else
        {
            for (int i = 0; i < 4; ++i)
                at[i] = p + corners.corners[i] * s;
        }
        for (int corner : kQuadCornerOrder)
        {
            drawBatch.SetTexcoord(corners.uv[corner][0], corners.uv[corner][1]);
            drawBatch.AddVertex(at[corner].x, at[corner].y, at[corner].z);
        }
    }
}

int EParticleSystem::BatchCount() const
{
    int count = 0;
    for (const FXParticleBatch* batch = batches; batch != nullptr; batch = batch->next)
        ++count;
    return count;
}

int EParticleSystem::ParticleCount() const
{
    int count = 0;
    for (const FXParticleBatch* batch = batches; batch != nullptr; batch = batch->next)
        for (const FXParticle* particle = batch->particles; particle != nullptr; particle = particle->next)
            ++count;
    return count;
}

int FXFreeParticleCount()
{
    return Pools().particles.FreeCount();
}

int FXFreeParticleBatchCount()
{
    return Pools().batches.FreeCount();
}

void EParticleSystemInstallPool()
{
    // Using ParticleSystemPool means that resetting this pool also empties the shared batch and
    // particle pools.
    static ParticleSystemPool pool;
    FXSetElementPool(kFXParticleSystem, &pool);
}

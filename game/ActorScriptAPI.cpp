/*
 * Binds the native Actor to Squirrel as the "Actor" class, building each actor inside its script
 * instance's memory through EntityScriptClass. When the script side frees an instance,
 * ActorReleaseHook removes the actor from the entity registry, drops its timing hold and releases
 * its animation, then runs the destructor. Script methods mostly edit the actor's render instance
 * (model, animation, textures, UV transform) or compute socket matrices from the posed bones. The
 * file-wide g_actors keeps the references flip-books hold on timing actors, the parity handed out
 * for alternate-update stepping, and a flag that lets the socket error log only once.
 * RegisterActorScriptAPI binds the class, members and methods, then registers a native kind that
 * lets the instance table read position, parity and net id.
 */
#include "game/ActorScriptAPI.h"

#include "core/Hash.h"
#include "core/LogError.h"
#include "core/Mat4.h"
#include "core/Vec2.h"
#include "cross/AnimBuffer.h"
#include "cross/Model.h"
#include "game/Actor.h"
#include "game/EntityRegistry.h"
#include "game/EntityScriptClass.h"
#include "game/GameFixedAnswers.h"
#include "game/InstanceTable.h"
#include "game/TolvanFixedUpdate.h"
#include "opengl/Texture.h"
#include "script/ScriptArguments.h"
#include "script/ScriptMethodRow.h"

#include <cmath>
#include <unordered_map>

PENDREL_SCRIPT_CLASS(Actor, "Actor");
// Every method takes its actor through this: never constructed is refused.
PENDREL_SCRIPT_FETCH(Actor, ScriptGetActor);

// Shared by the class binding and the native kind, so both use the same class name.
const char kActorClassName[] = "Actor";

namespace
{
// Both constants are used only by GetSocketMatWorldSpace, which gives every actor this same offset
// and tilt.
constexpr Vec3 kSocketWorldOffset(0.0f, 0.0f, 2.5f);
constexpr float kSocketWorldTilt = 0.2f;

struct ActorScriptState
{
    // The timing actor's instance each flip-book depends on, held so that
    // its render instance outlives the flip-book.
    std::unordered_map<const Actor*, std::pair<HSQUIRRELVM, HSQOBJECT>> timingHolds;
    // The parity the next StepOnAlternateUpdates hands out, switching 1, 2, 1, 2 with each call.
    uint32_t alternateToggle = 1;
    // Nothing in this file clears it, including registration, so only the first failed socket
    // lookup is ever logged.
    bool socketErrorReported = false;
};
ActorScriptState g_actors;
using Actors = EntityScriptClass<Actor>;

void DropTimingHold(const Actor* actor)
{
    auto held = g_actors.timingHolds.find(actor);
    if (held == g_actors.timingHolds.end())
        return;
    auto [vm, object] = held->second;
    // The entry is erased before sq_release. Releasing the last reference can run the timing
    // actor's own release hook, which changes this same map.
    g_actors.timingHolds.erase(held);
    sq_release(vm, &object);
}

void ReleaseAnimation(ActorRenderInstance& instance)
{
    if (instance.m_animBuffer)
        AnimRelease(instance.m_animBuffer);
    // Nulled after release, so a later SetAnimation or the release hook never releases the same
    // buffer twice.
    instance.m_animBuffer = nullptr;
}

SQInteger ActorReleaseHook(SQUserPointer area, SQInteger)
{
    auto* actor = static_cast<Actor*>(area);
    // Only an actor that Forget accepts is torn down; on false the area is left untouched.
    if (!Actors::Forget(actor))
        return 0;
    EntityRegistryRemove(actor);
    DropTimingHold(actor);
    ReleaseAnimation(actor->m_actorInstance);
    // Only the destructor runs: the storage belongs to the script instance, not to this code.
    actor->~Actor();
    return 0;
}

SQInteger Actor_constructor(HSQUIRRELVM vm)
{
    Actor* actor = nullptr;
    return Actors::Construct(vm, ActorReleaseHook, actor);
}

SQInteger SetGraphic(HSQUIRRELVM vm, Actor& actor)
{
    Model* model = nullptr;
    const GraphicArgument argument = ReadGraphicArgument(vm, model);
    // A bad argument raises a script error and an ignored one changes nothing. A null model clears
    // the model and the sphere count but leaves the render instance as it was.
    if (argument == GraphicArgument::Bad)
        return ScriptBadArgument(vm);
    if (argument == GraphicArgument::Ignored)
        return 0;
    actor.m_actorInstance.SetModel(model);
    actor.m_collisionSphereCount = model ? static_cast<uint32_t>(Model::GetSphereCount(model)) : 0;
    if (model)
        actor.SetRenderInstance(&actor.m_actorInstance);
    return 0;
}

bool DoesHaveGraphic(const Actor& actor)
{
    return actor.m_actorInstance.m_model != nullptr;
}

void SetBit(uint32_t& flags, uint32_t bit, bool on)
{
    // Flags 0b0101 with bit 0b0100 switched off give 0b0001; switched on, they stay 0b0101.
    flags = on ? (flags | bit) : (flags & ~bit);
}

void SetVisible(Actor& actor, bool visible)
{
    SetBit(actor.m_flags, kEntityVisible, visible);
}

void SetAnimation(Actor& actor, const char* path)
{
    ActorRenderInstance& instance = actor.m_actorInstance;
    AnimBuffer* buffer = AnimCache(path, kAnimCacheScriptMaximum, 0);
    // The old buffer is released only after the new one is fetched. Playback restarts at clip 0,
    // time 0 and playing, and a missing buffer gives length 0.
    ReleaseAnimation(instance);
    instance.m_animBuffer = buffer;
    instance.m_animation = 0;
    instance.m_flags |= kRenderInstanceAnimationPlaying;
    instance.m_animationTime = 0.0f;
    instance.m_animationLength = buffer ? buffer->GetLength(0) : 0.0f;
}

void PlayAnimation(Actor& actor, bool play)
{
    SetBit(actor.m_actorInstance.m_flags, kRenderInstanceAnimationPlaying, play);
}

void SetIsAnimationLooped(Actor& actor, bool looped)
{
    actor.m_actorInstance.m_looping = looped ? 1 : 0;
}

float AnimationLength(const Actor& actor)
{
    const AnimBuffer* buffer = actor.m_actorInstance.m_animBuffer;
    // Reports clip 0 only, the clip SetAnimation starts; 0 when there is no buffer.
    return buffer ? buffer->GetLength(0) : 0.0f;
}

float GetScale(const Actor& actor)
{
    return actor.m_actorInstance.m_scale;
}

void SetScale(Actor& actor, float scale)
{
    actor.m_actorInstance.m_scale = scale;
}

void SetScaleUV(Actor& actor, float u, float v)
{
    actor.m_actorInstance.m_textureScale[0] = u;
    actor.m_actorInstance.m_textureScale[1] = v;
}

void SetOffsetUV(Actor& actor, float u, float v)
{
    actor.m_actorInstance.m_textureOffset[0] = u;
    actor.m_actorInstance.m_textureOffset[1] = v;
}

void SetRotateUV(Actor& actor, float rotation)
{
    actor.m_actorInstance.m_textureRotation = rotation;
}

void HideMesh(Actor& actor, const char* name, bool hide)
{
    actor.m_actorInstance.HideMesh(name, hide);
}

// A texture that fails to load is reported by the loader and installs nothing.
void SetTexture(Actor& actor, const char* materialName, const char* path)
{
    Texture* texture = TextureLoad(path, true);
    if (!texture)
        return;
    ActorRenderInstance& instance = actor.m_actorInstance;
    const uint32_t hash = HashString(materialName);
    bool replaced = false;
    // Keeps at most one override per material hash: a match releases its old texture and takes the
    // new one, and an unmatched name is appended.
    for (ActorTextureOverride& entry : instance.m_textureOverrides)
    {
        if (entry.nameHash != hash)
            continue;
        TextureRelease(&entry.texture);
        entry.texture = texture;
        replaced = true;
        break;
    }
    if (!replaced)
        instance.AddTextureOverride(materialName, texture);
    instance.m_flags |= kRenderInstanceTextureOverrides;
}

void ReleaseFrameTextures(ActorRenderInstance& instance)
{
    for (Texture*& texture : instance.m_frameTextures)
        TextureRelease(&texture);
    instance.m_frameTextures.clear();
}

// The timing actor is argument 6: its instance is held while the flip-book runs.
SQInteger SetAnimiationTextures(HSQUIRRELVM vm, Actor& actor, const char* prefix, const char* suffix,
                                int first, int last, Actor& timing)
{
    // first 3 and last 12 give 10 frames; equal bounds give one.
    if (last < first)
        return sq_throwerror(vm, "SetAnimiationTextures: the last texture comes before the first");
    ActorRenderInstance& instance = actor.m_actorInstance;
    ReleaseFrameTextures(instance);
    for (int number = first; number <= last; ++number)
    {
        FixedString<256> path;
        // Only numbers below 10 get a leading zero: prefix "fire", number 7 and suffix ".png" give
        // "fire07.png", while 12 gives "fire12.png".
        path.Format("%s%s%d%s", prefix, number < 10 ? "0" : "", number, suffix);
        // Whatever the load returns is pushed, so frame i always belongs to number first + i.
        instance.m_frameTextures.push_back(TextureLoad(path, true));
    }
    const int count = last - first + 1;
    // The timing clip's length is split evenly: 2.0 over 10 frames gives 0.2 each. The value is
    // taken now, so later changes to the timing animation do not update it.
    instance.m_timePerTexture = AnimationLength(timing) / static_cast<float>(count);
    instance.m_frameDriver = &timing.m_actorInstance;
    // An earlier hold is dropped first, so each actor holds at most one timing actor. An actor
    // timing itself takes no hold, since a reference to itself would keep it alive.
    DropTimingHold(&actor);
    if (&timing != &actor)
    {
        HSQOBJECT held;
        sq_getstackobj(vm, 6, &held);
        sq_addref(vm, &held);
        g_actors.timingHolds[&actor] = {vm, held};
    }
    instance.m_flags |= kRenderInstanceTextureOverrides;
    return 0;
}

int GetSocketIndexByName(const Actor& actor, const char* name)
{
    const Model* model = actor.m_actorInstance.m_model;
    return model ? model->GetSocketIndexByName(0, name) : -1;
}

void NormaliseAxes(Mat4& m)
{
    // Only the three axis columns become unit length, removing scale; the translation column is
    // untouched.
    for (int column = 0; column < 3; ++column)
    {
        Vec3 axis(m[column * 4], m[column * 4 + 1], m[column * 4 + 2]);
        Vec3Normalize(axis);
        m[column * 4] = axis.x;
        m[column * 4 + 1] = axis.y;
        m[column * 4 + 2] = axis.z;
    }
}

// The socket's world matrix, or false when the actor has no model, no
// animation, no such socket or a socket on a joint outside the pose.
bool SocketWorldMatrix(const Actor& actor, int socketIndex, Mat4& out)
{
    const ActorRenderInstance& instance = actor.m_actorInstance;
    const Model* model = instance.m_model;
    const AnimBuffer* buffer = instance.m_animBuffer;
    const ModelMesh* mesh = model && Model::GetMeshCount(model) > 0 ? model->GetMesh(0) : nullptr;
    // Only the first mesh's sockets are considered.
    if (!mesh || !buffer || socketIndex < 0 || socketIndex >= mesh->GetSocketCount())
        return false;
    const ModelSocket& socket = mesh->sockets[static_cast<size_t>(socketIndex)];
    const int joint = socket.joint;
    // Joint 0 is refused, as is any joint beyond the bone array or the buffer's joints.
    if (joint <= 0 || joint >= kActorBoneMatrices || joint >= buffer->GetJointCount())
        return false;
    Mat4 world = actor.m__matrix;
    // Elements 0-10 except 3 and 7, i.e. 0,1,2, 4,5,6, 8,9,10, are the axis parts, scaled by the
    // instance scale; the translation, 12-14, is left unscaled.
    for (int element = 0; element < 11; ++element)
        if (element % 4 != 3)
            world[element] *= instance.m_scale;
    // Composes world, posed bone, joint bind matrix and the socket's local matrix in that order.
    // NormaliseAxes then gives unit axes, while the position keeps the scale's effect.
    out = Mat4Multiply(
        Mat4Multiply(Mat4Multiply(world, instance.m_bones[joint]), buffer->GetJointBindMatrix(joint)),
        socket.matrix);
    NormaliseAxes(out);
    return true;
}

Mat4 SocketMatrixOrOrigin(const Actor& actor, int socketIndex)
{
    Mat4 matrix;
    if (SocketWorldMatrix(actor, socketIndex, matrix))
        return matrix;
    if (!g_actors.socketErrorReported)
    {
        g_actors.socketErrorReported = true;
        LogError(
            "Socket Error: Trying to access socket on an object that either does not have an animation or "
            "does not have a socket at that index.  Placing object at 0,0,0 \n");
    }
    // The fallback is the identity, placing the object at the origin as the log says.
    return Mat4Identity();
}

void GetSocketMatrix(const Actor& actor, int socket, Mat4& out)
{
    out = SocketMatrixOrOrigin(actor, socket);
}

void GetSocketPosition(const Actor& actor, int socket, Vec3& out)
{
    out = Mat4GetTranslation(SocketMatrixOrOrigin(actor, socket));
}

// The socket's name is taken and not read: every actor has the one place.
void GetSocketMatWorldSpace(const Actor& actor, const char*, Mat4& out)
{
    Mat4 offset = Mat4Identity();
    Mat4SetTranslation(offset, kSocketWorldOffset);
    Mat4 tilt = Mat4Identity();
    Mat4SetRotationAxisAngle(tilt, kSocketWorldTilt, Vec3(1.0f, 0.0f, 0.0f));
    // The offset and tilt combine first and are then taken into the actor's frame, so the point
    // sits 2.5 along the actor's own z axis, tilted about its own x axis.
    out = Mat4Multiply(actor.m__matrix, Mat4Multiply(offset, tilt));
}

void StepOnAlternateUpdates(Actor& actor)
{
    // Successive calls alternate, so two actors set up in a row step on different parities.
    actor.m_stepParity = g_actors.alternateToggle;
    g_actors.alternateToggle = (g_actors.alternateToggle == 1) ? 2 : 1;
}

bool GetValidStepInterval(const Actor& actor)
{
    // True only when the actor's parity equals the value GetStepParity returns for the current
    // update.
    return actor.m_stepParity == GetStepParity();
}

void FaceXZ(Actor& actor, float x, float z)
{
    actor.FaceXZ(Vec2(x, z));
}

SQInteger FaceXY(HSQUIRRELVM vm, Actor& actor, float x, float y)
{
    // A zero vector has no direction, so it is refused as a script error before reaching the
    // actor.
    if (x == 0.0f && y == 0.0f)
        return sq_throwerror(vm, "FaceXY: trying to face actor with zero vector.\n");
    actor.FaceXY(Vec2(x, y));
    return 0;
}

const ScriptVarDesc* ActorMembers()
{
    // The sample actor is used to compute member offsets. The rows are static, so they are built
    // once, on the first call.
    Actor& sample = Actors::Sample();
    static const ScriptVarDesc rows[] = {
        Actors::MatrixMember(),
        Actors::PositionMember(),
        PENDREL_MEMBER_ROW_OF(sample, m__velocity, Actors::OffsetOf),
        PENDREL_MEMBER_ROW_OF(sample, m__fade, Actors::OffsetOf),
        PENDREL_MEMBER_ROW_OF(sample, m__netid, Actors::OffsetOf),
        ScriptVarEnd(),
    };
    return rows;
}

// Rows are the class name, a position reader, a parity reader returning 0 for an unconstructed
// actor, and a net id reader returning false for one.
const InstanceNativeKind kActorKind = {
    const_cast<char*>(kActorClassName),
    Actors::PositionOf,
    [](const void* native)
    { return Actors::IsConstructed(native) ? static_cast<const Actor*>(native)->m_stepParity : 0u; },
    [](const void* native, int32_t& out)
    {
        if (!Actors::IsConstructed(native))
            return false;
        out = static_cast<const Actor*>(native)->m__netid;
        return true;
    },
};
} // namespace

Actor* ScriptGetActor(HSQUIRRELVM vm, SQInteger index)
{
    // A null result means the value at index was never a constructed actor.
    return Actors::Get(vm, index, "the actor was never constructed");
}

void RegisterActorScriptAPI(HSQUIRRELVM vm)
{
    // A new VM starts a new game: its actors take parities from 1 again.
    g_actors.alternateToggle = 1;
    ScriptClassHandle handle;
    // ActorMembers exposes matrix, position, velocity, fade and net id to scripts.
    ScriptBindClass(handle, vm, kActorClassName, sizeof(Actor), ActorMembers(), Actor_constructor);
    static const ScriptMethodRow kRegistryMethods[] = {
        ScriptTypedCommand<EntityScriptRegister, Actor>("Created"),
        ScriptTypedCommand<EntityScriptUnregister, Actor>("Destroyed"),
    };
    ScriptAddMethods(handle, kRegistryMethods);
    // Step is answered from the fixed-answer table, not by a native function here.
    constexpr ScriptMethodRow kStep[] = {ScriptFixedAnswerRow(kGameFixedAnswers, "Actor", "Step")};
    ScriptAddMethods(handle, kStep);
    static const ScriptMethodRow kActorMethods[] = {
        {"SetGraphic", ScriptMethod<SetGraphic>, "xs"},
        ScriptTypedMethod<DoesHaveGraphic>("DoesHaveGraphic"),
        ScriptTypedCommand<SetVisible>("SetVisible"),
        ScriptTypedCommand<SetAnimation>("SetAnimation"),
        ScriptTypedCommand<PlayAnimation>("PlayAnimation"),
        ScriptTypedCommand<SetIsAnimationLooped>("SetIsAnimationLooped"),
        ScriptTypedMethod<AnimationLength>("GetCurrentAnimationLength"),
        ScriptTypedMethod<GetScale>("GetScale"),
        ScriptTypedCommand<SetScale>("SetScale"),
        ScriptTypedCommand<SetScaleUV>("SetScaleUV"),
        ScriptTypedCommand<SetOffsetUV>("SetOffsetUV"),
        ScriptTypedCommand<SetRotateUV>("SetRotateUV"),
        ScriptTypedCommand<HideMesh>("HideMesh"),
        ScriptTypedCommand<SetTexture>("SetTexture"),
        {"SetAnimiationTextures", ScriptMethod<SetAnimiationTextures>, "xssnnx"},
        ScriptTypedMethod<GetSocketIndexByName>("GetSocketIndexByName"),
        ScriptTypedCommand<GetSocketMatrix>("GetSocketMatrix"),
        ScriptTypedCommand<GetSocketPosition>("GetSocketPosition"),
        ScriptTypedCommand<GetSocketMatWorldSpace>("GetSocketMatWorldSpace"),
        ScriptTypedCommand<StepOnAlternateUpdates>("StepOnAlternateUpdates"),
        ScriptTypedMethod<GetValidStepInterval>("GetValidStepInterval"),
        ScriptTypedCommand<&Entity::AddInertialessForce, Actor>("InertialessForce"),
        ScriptTypedCommand<FaceXZ>("FaceXZ"),
        {"FaceXY", ScriptMethod<FaceXY>, "xnn"},
    };
    ScriptAddMethods(handle, kActorMethods);
    // Comes after the class is bound, so the instance table can recognise actors by this kind.
    InstanceTableAddNativeKind(kActorKind);
}

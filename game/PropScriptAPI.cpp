/*
 * Binds the script class "Prop", whose instances hold a Prop in their own memory, and gives
 * scripts a set of methods over it. These methods set a model, record its mesh and material names,
 * hide meshes, gather per-mesh positions or forward vectors, and drop chosen meshes into the tile
 * terrain. SetGraphic only changes the model. HashAllMeshNames builds m_meshNames from that model,
 * and the hide-by-substring, vector and drop methods read only those records, so it must run after
 * SetGraphic and again after any later model change. The three AddMesh methods fill m_dropList
 * with record indices, which AddPropDropToTileTerrain then reads.
 */
#include "game/PropScriptAPI.h"

#include "core/Hash.h"
#include "core/Mat4.h"
#include "cross/Model.h"
#include "game/EntityRegistry.h"
#include "game/EntityScriptClass.h"
#include "game/GameFixedAnswers.h"
#include "game/InstanceTable.h"
#include "game/Prop.h"
#include "game/TileTerrainManager.h"
#include "script/ScriptArguments.h"
#include "script/ScriptMethodRow.h"

#include <cstring>
#include <vector>

PENDREL_SCRIPT_CLASS(Prop, "Prop");
// Every method takes its prop through this: never constructed is refused.
PENDREL_SCRIPT_FETCH(Prop, ScriptGetProp);

const char kPropClassName[] = "Prop";

namespace
{
using Props = EntityScriptClass<Prop>;

// An empty part matches every text, since strstr returns the text itself for an empty needle.
bool Contains(const char* text, const char* part)
{
    return strstr(text, part) != nullptr;
}

// Runs when the script instance's memory is released. Only a prop that Props::Forget still tracks
// is removed from the entity registry and destroyed. The destructor is called directly because the
// object lives in the area handed in, not in memory of its own.
SQInteger PropReleaseHook(SQUserPointer area, SQInteger)
{
    auto* prop = static_cast<Prop*>(area);
    if (!Props::Forget(prop))
        return 0;
    EntityRegistryRemove(prop);
    prop->~Prop();
    return 0;
}

// On a failed construction its error goes back to the VM and nothing is registered. Only a fully
// built prop is entered with the entity script registry.
SQInteger Prop_constructor(HSQUIRRELVM vm)
{
    Prop* prop = nullptr;
    const SQInteger result = Props::Construct(vm, PropReleaseHook, prop);
    if (SQ_FAILED(result))
        return result;
    EntityScriptRegister(prop);
    return 0;
}

// A bad argument raises a script error. A valid argument that yields no model returns quietly and
// keeps the current model. The mesh records are not rebuilt here, so HashAllMeshNames has to be
// called again afterwards.
SQInteger SetGraphic(HSQUIRRELVM vm, Prop& prop)
{
    Model* model = nullptr;
    const GraphicArgument argument = ReadGraphicArgument(vm, model);
    if (argument == GraphicArgument::Bad)
        return ScriptBadArgument(vm);
    if (!model)
        return 0;
    prop.m_propInstance.SetModel(model);
    prop.SetRenderInstance(&prop.m_propInstance);
    return 0;
}

// Builds one record per mesh and material pair, meshes in order and then their materials, so a
// record index is not a mesh index. For example, two meshes with 2 and 3 materials give records 0
// to 4, and records 2 to 4 all have meshIndex 1. The full name comes from the material's first
// layer. The first and second names are hashed so that name lookups compare numbers.
void HashAllMeshNames(Prop& prop)
{
    prop.m_meshNames.clear();
    const Model* model = prop.m_propInstance.m_model;
    for (int mesh = 0; mesh < Model::GetMeshCount(model); ++mesh)
    {
        for (int material = 0; material < model->GetMesh(mesh)->GetMaterialCount(); ++material)
        {
            FixedString64 first;
            FixedString64 second;
            model->GetMaterialTextureNames(mesh, material, first, second);
            PropMeshRecord record;
            record.meshIndex = static_cast<uint32_t>(mesh);
            record.subIndex = static_cast<uint32_t>(material);
            record.firstName = first.c_str();
            record.secondName = second.c_str();
            record.fullName = model->GetMaterialRecord(mesh, material)->layers[0].name.c_str();
            record.firstHash = HashString(record.firstName);
            record.secondHash = HashString(record.secondName);
            prop.m_meshNames.push_back(record);
        }
    }
}

// The hide flag may be left out: true when absent or not a bool.
using HideFlag = ScriptOr<bool, true>;

// The name goes straight to the instance, so this works without the records. Leaving out the flag
// hides the mesh.
void HideMesh(Prop& prop, const char* name, HideFlag hide)
{
    prop.m_propInstance.HideMesh(name, hide);
}

// Matches against every record's full name. An empty text therefore hides every recorded mesh, and
// a name shared by several records is passed once per record.
void HideMeshAllMeshThatContain(Prop& prop, const char* text, HideFlag hide)
{
    for (const PropMeshRecord& record : prop.m_meshNames)
        if (Contains(record.fullName, text))
            prop.m_propInstance.HideMesh(record.fullName, hide);
}

enum class MeshVector
{
    Position,
    Forward,
};

// The forward vector is matrix elements 8 to 10 taken as they are, without normalising.
Vec3 VectorOf(const Mat4& matrix, MeshVector which)
{
    return which == MeshVector::Position ? Mat4GetTranslation(matrix)
                                         : Vec3(matrix[8], matrix[9], matrix[10]);
}

// Appends the vector of every record whose second name hashes as the name.
void CollectVectorsOfName(const Prop& prop, const char* name, MeshVector which, std::vector<Vec3>& out)
{
    // Records are matched by the hash of the second name, not by the text itself.
    const uint32_t hash = HashString(name);
    for (uint32_t i = 0; i < prop.m_meshNames.size(); ++i)
    {
        Mat4 matrix;
        // Records whose matrix cannot be read are skipped, so the result may hold fewer vectors
        // than there are matching names.
        if (prop.m_meshNames[i].secondHash == hash && PropMeshMatrix(prop, i, matrix))
            out.push_back(VectorOf(matrix, which));
    }
}

// First collects each distinct second name that contains both parts, in the order they are first
// seen, and then appends every vector of each name. Without the duplicate check, a name carried by
// several records would have all its vectors added once per record. For example, second names
// "door_a", "door_a", "door_b" with parts "door" and "a" give the name list ["door_a"] and two
// vectors.
template <MeshVector which>
std::vector<Vec3> VectorsOfMeshesThatContain(const Prop& prop, const char* first, const char* second)
{
    std::vector<const char*> names;
    for (const PropMeshRecord& record : prop.m_meshNames)
    {
        if (!Contains(record.secondName, first) || !Contains(record.secondName, second))
            continue;
        bool seen = false;
        for (const char* name : names)
            seen = seen || strcmp(name, record.secondName) == 0;
        if (!seen)
            names.push_back(record.secondName);
    }
    std::vector<Vec3> vectors;
    for (const char* name : names)
        CollectVectorsOfName(prop, name, which, vectors);
    return vectors;
}

// Despite the method's script name, this matches the second-name hash, the same field the
// substring methods use.
std::vector<Vec3> GetAllMeshPositionsByInstanceName(const Prop& prop, const char* name)
{
    std::vector<Vec3> vectors;
    CollectVectorsOfName(prop, name, MeshVector::Position, vectors);
    return vectors;
}

// Appends every record whose second name matches, without clearing or removing duplicates, so
// calling it twice lists those records twice.
void AddMeshToDropByTypeName(Prop& prop, const char* name)
{
    const uint32_t hash = HashString(name);
    for (uint32_t i = 0; i < prop.m_meshNames.size(); ++i)
        if (prop.m_meshNames[i].secondHash == hash)
            prop.m_dropList.push_back(i);
}

// Unlike the type-name variant, this matches the first-name hash and stops at the first record
// found.
void AddMeshToDropByInstanceName(Prop& prop, const char* name)
{
    const uint32_t hash = HashString(name);
    for (uint32_t i = 0; i < prop.m_meshNames.size(); ++i)
    {
        if (prop.m_meshNames[i].firstHash == hash)
        {
            prop.m_dropList.push_back(i);
            break;
        }
    }
}

// Replaces the list rather than appending. Because there is one record per material, a mesh with
// three materials appears three times.
void AddAllMeshToDrop(Prop& prop)
{
    prop.m_dropList.clear();
    for (uint32_t i = 0; i < prop.m_meshNames.size(); ++i)
        prop.m_dropList.push_back(i);
}

// Each chosen mesh drops as the prop's own copy of its matrix, so other
// props of the same model stay where they are.
void AddPropDropToTileTerrain(Prop& prop)
{
    // The list is not cleared here, so each call drops every listed mesh again. An index left over
    // from larger records is skipped.
    for (uint32_t index : prop.m_dropList)
    {
        if (index >= prop.m_meshNames.size())
            continue;
        // The index refers to records, so the record's mesh index picks the mesh. When several
        // records share a mesh, that mesh is dropped once for each of them.
        Mat4* matrix = prop.m_propInstance.OwnMeshMatrix(int(prop.m_meshNames[index].meshIndex));
        if (matrix)
            TileTerrainAddDrop(*matrix, &prop.m_propInstance);
    }
}

// Static, so the returned pointer stays valid after the call. The table ends with ScriptVarEnd.
const ScriptVarDesc* PropMembers()
{
    static const ScriptVarDesc rows[] = {
        Props::MatrixMember(),
        Props::PositionMember(),
        ScriptVarEnd(),
    };
    return rows;
}

// Lets the instance table ask a prop for its position under the class name "Prop". The const_cast
// only fits the non-const name field.
const InstanceNativeKind kPropKind = {
    const_cast<char*>(kPropClassName),
    Props::PositionOf,
    nullptr,
    nullptr,
};
} // namespace

// Reads the matrix of the record mesh's first node, or the identity when the mesh has no nodes. It
// returns false for a record index beyond the records, for no model, or for a mesh index the
// current model lacks, as happens with records from an earlier model.
bool PropMeshMatrix(const Prop& prop, uint32_t recordIndex, Mat4& out)
{
    const Model* model = prop.m_propInstance.m_model;
    if (recordIndex >= prop.m_meshNames.size())
        return false;
    const int mesh = static_cast<int>(prop.m_meshNames[recordIndex].meshIndex);
    if (!model || mesh >= Model::GetMeshCount(model))
        return false;
    const ModelMesh* entry = model->GetMesh(mesh);
    out = entry->nodes.empty() ? Mat4Identity() : entry->nodes.front().matrix;
    return true;
}

Prop* ScriptGetProp(HSQUIRRELVM vm, SQInteger index)
{
    return Props::Get(vm, index, "the prop was never constructed");
}

void RegisterPropScriptAPI(HSQUIRRELVM vm)
{
    ScriptClassHandle handle;
    // The class is bound with the size of a Prop, so each instance carries room for one.
    ScriptBindClass(handle, vm, kPropClassName, sizeof(Prop), PropMembers(), Prop_constructor);
    static const ScriptMethodRow kRegistryMethods[] = {
        ScriptTypedCommand<EntityScriptRegister, Prop>("Created"),
        ScriptTypedCommand<EntityScriptUnregister, Prop>("Destroyed"),
    };
    ScriptAddMethods(handle, kRegistryMethods);
    constexpr ScriptMethodRow kStep[] = {ScriptFixedAnswerRow(kGameFixedAnswers, "Prop", "Step")};
    ScriptAddMethods(handle, kStep);
    // In the SetGraphic typemask, 'x' requires an instance as the receiver and 's' a string as the
    // argument. HideMesh and HideMeshAllMeshThatContain have no mask because their hide flag is
    // optional.
    static const ScriptMethodRow kPropMethods[] = {
        {"SetGraphic", ScriptMethod<SetGraphic>, "xs"},
        ScriptTypedCommand<HashAllMeshNames>("HashAllMeshNames"),
        {"HideMesh", ScriptCommand<HideMesh>, nullptr},
        {"HideMeshAllMeshThatContain", ScriptCommand<HideMeshAllMeshThatContain>, nullptr},
        ScriptTypedMethod<VectorsOfMeshesThatContain<MeshVector::Position>>(
            "GetAllMeshPositionsFromMeshesThatContain"),
        ScriptTypedMethod<VectorsOfMeshesThatContain<MeshVector::Forward>>(
            "GetAllMeshForwardsFromMeshesThatContain"),
        ScriptTypedMethod<GetAllMeshPositionsByInstanceName>("GetAllMeshPositionsByInstanceName"),
        ScriptTypedCommand<AddMeshToDropByTypeName>("AddMeshToDropByTypeName"),
        ScriptTypedCommand<AddMeshToDropByInstanceName>("AddMeshToDropByInstanceName"),
        ScriptTypedCommand<AddAllMeshToDrop>("AddAllMeshToDrop"),
        ScriptTypedCommand<AddPropDropToTileTerrain>("TileTerrain_AddPropDropToTileTerrain"),
    };
    ScriptAddMethods(handle, kPropMethods);
    InstanceTableAddNativeKind(kPropKind);
}

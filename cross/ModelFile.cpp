/*
 * Reads a binary model held in memory into a ModelFile. The layout is a tag and version word, then
 * a header with a bounding sphere and mesh count. Each mesh then holds its joints, sockets, vertex
 * layout and bytes, 16-bit indices, materials and nodes, and newer versions end with a list of
 * spheres. ModelFileReader walks the fields in file order over one ByteReader, testing each count
 * against the bytes left before resizing anything, and keeps the first fault it meets;
 * ModelFileParse logs that fault and clears the result. Vertex bounds are recomputed while the
 * vertices are copied, and ModelConvertForEmulation can later widen a few unsigned-byte attributes
 * to floats.
 */
#include "cross/ModelFile.h"

#include "core/ByteReader.h"
#include "core/LogError.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Component type codes; any type from kGLByte through kGLFloat is accepted for an attribute.
constexpr uint32_t kGLByte = 0x1400;
constexpr uint32_t kGLFloat = 0x1406;
constexpr uint32_t kGLUnsignedByte = 0x1401;
constexpr uint32_t kMaxComponents = 4;
constexpr size_t kHeaderTagBytes = 12;
constexpr size_t kNodeNameBytes = 128;
constexpr size_t kJointNameBytes = 64;
constexpr size_t kMaterialNameBytes = 64;
constexpr size_t kLayerNameBytes = 64;
constexpr size_t kMatrixBytes = 64;
constexpr uint32_t kMaterialOldNameFlag = 0x40;
// The least a record of each kind can take, so a count can be checked
// against the bytes left before anything is made for it.
constexpr size_t kJointBytes = 4 + kJointNameBytes + kMatrixBytes;
// Summed out, a joint takes 132 bytes, a socket 196 and a node 192, so a count of 1000 sockets
// needs at least 196000 bytes left.
constexpr size_t kSocketBytes = kNodeNameBytes + 4 + kMatrixBytes;
constexpr size_t kNodeBytes = kNodeNameBytes + kMatrixBytes;
constexpr size_t kLeastMaterialBytes = 4 * 4 + 4 + 4;
// Fifty-six bytes, the floor Holds uses for each mesh before the meshes are made.
constexpr size_t kLeastMeshBytes = 4 * 4 + 4 + 16 + 4 + 4 + 4 + 4 + 4;
constexpr size_t kSkippedRangeBytes = 12;

class ModelFileReader
{
public:
    ModelFileReader(ByteReader& in, uint32_t version) : m_in(in), m_version(version) {}

    const char* Fault() const { return m_fault; }

    bool ReadMesh(ModelFileMesh& mesh)
    {
        ModelNode headNode;
        // Files older than kModelNodeListVersion hold one node split around the joints. Its name
        // comes before the flags and its matrix after the sockets, and it becomes the mesh's only
        // node.
        if (m_version < kModelNodeListVersion)
            ReadName(headNode.name.data(), sizeof(headNode.name), kNodeNameBytes);
        mesh.flags = m_in.U32();
        m_in.Skip(8);
        mesh.sortOrder = int32_t(m_in.U32());
        if (m_version < kModelMeshNodeVersion)
            m_in.Skip(4);
        if (!ReadJoints(mesh) || !ReadSockets(mesh))
            return false;
        if (m_version < kModelNodeListVersion)
        {
            ReadMatrix(headNode.matrix);
            mesh.nodes.push_back(headNode);
        }
        m_in.Skip(16); // centre and radius, made again from the vertices
        // Indices are read before materials because each material's draw range is checked against
        // the index count.
        if (!ReadVertices(mesh) || !ReadIndices(mesh) || !ReadMaterials(mesh))
            return false;
        if (m_version >= kModelNodeListVersion && !ReadNodes(mesh))
            return false;
        // Fail keeps the first fault, so this general message appears only when no earlier step
        // named a cause.
        return m_in.Ok() || Fail("it ends inside a mesh");
    }

    bool ReadSpheres(ModelFile& file)
    {
        const uint32_t count = m_in.U32();
        // Each sphere is four floats, 16 bytes.
        if (!m_in.Holds(count, 16))
            return Fail("its sphere count passes the end");
        file.spheres.resize(count);
        for (Vec4& sphere : file.spheres)
            m_in.F32s(&sphere.x, 4);
        return true;
    }

    void ReadMatrix(Mat4& matrix) { m_in.F32s(matrix.m, 16); }

    bool Fail(const char* fault)
    {
        // Only the first fault is kept, so the specific cause from an inner step is not
        // overwritten by the callers that pass the false upward.
        if (!m_fault)
            m_fault = fault;
        return false;
    }

private:
    void ReadName(char* out, size_t capacity, size_t field) { m_in.Text(out, capacity, field); }

    bool ReadJoints(ModelFileMesh& mesh)
    {
        const uint32_t count = m_in.U32();
        if (!m_in.Holds(count, kJointBytes))
            return Fail("its joint count passes the end");
        mesh.joints.resize(count);
        for (ModelJoint& joint : mesh.joints)
        {
            joint.word = m_in.U32();
            ReadName(joint.name.data(), sizeof(joint.name), kJointNameBytes);
            ReadMatrix(joint.bind);
        }
        return true;
    }

    bool ReadSockets(ModelFileMesh& mesh)
    {
        if (m_version < kModelSocketVersion)
            return true;
        const uint32_t count = m_in.U32();
        if (!m_in.Holds(count, kSocketBytes))
            return Fail("its socket count passes the end");
        mesh.sockets.resize(count);
        for (ModelSocket& socket : mesh.sockets)
        {
            ReadName(socket.name.data(), sizeof(socket.name), kNodeNameBytes);
            const uint32_t joint = m_in.U32();
            // The joint is checked while unsigned, before narrowing to int32_t, so a huge value
            // cannot turn negative.
            if (joint >= kModelMaxSocketJoint)
                return Fail("a socket names a joint past 127");
            socket.joint = int32_t(joint);
            ReadMatrix(socket.matrix);
        }
        return true;
    }

    bool ReadAttributes(ModelFileMesh& mesh, uint32_t& packedSize)
    {
        const uint32_t count = m_in.U32();
        // Checked before the resize, so a bad count cannot allocate a large layout.
        if (count > uint32_t(kVertexMapMaxAttributes))
            return Fail("it has more than twelve vertex attributes");
        packedSize = 0;
        mesh.attributes.resize(count);
        for (VertexAttribute& attribute : mesh.attributes)
        {
            attribute.location = m_in.U32();
            attribute.components = m_in.U32();
            attribute.type = m_in.U32();
            attribute.normalised = m_in.U32() != 0 ? 1 : 0;
            // Ok is checked first, so a cut-off layout is reported as such rather than as a bad
            // attribute.
            if (!m_in.Ok())
                return Fail("it ends inside the vertex layout");
            if (attribute.location >= uint32_t(kVertexMapMaxAttributes))
                return Fail("a vertex attribute has a location past 11");
            if (attribute.type < kGLByte || attribute.type > kGLFloat)
                return Fail("a vertex attribute has an unknown component type");
            if (attribute.components == 0 || attribute.components > kMaxComponents)
                return Fail("a vertex attribute has no or too many components");
            // packedSize is the bytes the attributes need: three components of size 4 and two of
            // size 1 give 14, the least stride allowed below.
            packedSize += attribute.components * VertexComponentSize(attribute.type);
        }
        return true;
    }

    void SwapVertices(ModelFileMesh& mesh)
    {
        for (uint32_t v = 0; v < mesh.vertexCount; ++v)
        {
            // Components are taken as packed in attribute order from the vertex start; any stride
            // bytes past them are left as read.
            uint8_t* vertex = mesh.vertices.data() + size_t(v) * mesh.stride;
            for (const VertexAttribute& attribute : mesh.attributes)
            {
                // Each component's bytes are reversed in place; one-byte components are untouched,
                // since a is not below b.
                const uint32_t size = VertexComponentSize(attribute.type);
                for (uint32_t c = 0; c < attribute.components; ++c, vertex += size)
                    for (uint32_t a = 0, b = size - 1; a < b; ++a, --b)
                        std::swap(vertex[a], vertex[b]);
            }
        }
    }

    bool ReadVertices(ModelFileMesh& mesh)
    {
        mesh.vertexCount = m_in.U32();
        uint32_t packedSize = 0;
        if (!ReadAttributes(mesh, packedSize))
            return false;
        mesh.stride = m_in.U32();
        if (!m_in.Ok())
            return Fail("it ends inside the vertex layout");
        if (mesh.stride < packedSize)
            return Fail("its vertex stride is smaller than its attributes");
        // Vertices of no bytes would pass any size check, however many the count claims.
        if (mesh.stride == 0 && mesh.vertexCount > 0)
            return Fail("its vertices have no bytes");
        if (!m_in.Holds(mesh.vertexCount, mesh.stride))
            return Fail("its vertices pass the end");
        const size_t size = size_t(mesh.vertexCount) * mesh.stride;
        const uint8_t* bytes = m_in.Take(size);
        if (!bytes)
            return Fail("its vertices pass the end");
        // Swapped files are turned before their bounds are taken, since the bounds read native
        // floats.
        if (m_in.Swap())
        {
            mesh.vertices.assign(bytes, bytes + size);
            SwapVertices(mesh);
            VertexBounds bounds;
            bounds.Add(mesh.vertices.data(), mesh.vertexCount, mesh.stride);
            bounds.Finish(mesh);
            return true;
        }
        CopyWithBounds(mesh, bytes);
        return true;
    }

    // The lowest and highest of the first three floats of every vertex, as
    // the C library's fmin and fmax (ModelFileMin, ModelFileMax) answer them.
    // The running bounds start finite and never take a NaN or an infinity of
    // their own direction, so a NaN may stand in as that infinity; then each
    // step is a plain "a < b ? a : b" (minps, maxps), and equals still give
    // the second.
    struct VertexBounds
    {
        // The bounds start at the extremes, so the first finite value replaces them.
        float low[4] = {FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
        float high[4] = {-FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX};

        void Add(const uint8_t* vertices, size_t count, uint32_t stride)
        {
            // Without room for three floats there is no position to bound.
            if (stride < 12)
                return;
#if defined(__SSE2__)
            const __m128 up = _mm_set1_ps(HUGE_VALF), down = _mm_set1_ps(-HUGE_VALF);
            __m128 lowest = _mm_loadu_ps(low), highest = _mm_loadu_ps(high);
            for (size_t v = 0; v < count; ++v, vertices += stride)
            {
                // x and y come from an 8-byte load and z from a 4-byte copy, so nothing past the
                // twelfth byte is read. A 16-byte load could run past the last vertex when the
                // stride is 12.
                const __m128 xy =
                    _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(vertices)));
                float z;
                memcpy(&z, vertices + 8, sizeof z);
                // The lanes are x, y, z and 0; Finish never uses the fourth lane's bound.
                const __m128 p = _mm_movelh_ps(xy, _mm_set_ss(z));
                const __m128 nan = _mm_cmpunord_ps(p, p);
                const __m128 number = _mm_andnot_ps(nan, p);
                // A NaN lane is swapped for +∞ in the minimum and −∞ in the maximum, so it never
                // wins: a low x of 1 stays 1 when a vertex has x NaN.
                lowest = _mm_min_ps(lowest, _mm_or_ps(number, _mm_and_ps(nan, up)));
                highest = _mm_max_ps(highest, _mm_or_ps(number, _mm_and_ps(nan, down)));
            }
            _mm_storeu_ps(low, lowest);
            _mm_storeu_ps(high, highest);
#else
            for (size_t v = 0; v < count; ++v, vertices += stride)
                for (int k = 0; k < 3; ++k)
                {
                    float value;
                    memcpy(&value, vertices + k * sizeof value, sizeof value);
                    low[k] = ModelFileMin(low[k], value);
                    high[k] = ModelFileMax(high[k], value);
                }
#endif
        }

        void Finish(ModelFileMesh& mesh) const
        {
            mesh.centre = Vec3(0.0f, 0.0f, 0.0f);
            mesh.radius = 0.0f;
            if (mesh.vertexCount == 0 || mesh.stride < 12)
                return;
            // The centre is the middle of the box and the radius is half its diagonal: low (0,0,0)
            // and high (2,2,1) give centre (1,1,0.5) and radius 1.5.
            mesh.centre =
                Vec3((low[0] + high[0]) * 0.5f, (low[1] + high[1]) * 0.5f, (low[2] + high[2]) * 0.5f);
            const float dx = high[0] - low[0], dy = high[1] - low[1], dz = high[2] - low[2];
            mesh.radius = 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz);
        }
    };

    // One pass over the file's vertices: each run of them is appended (no
    // zeroing before the copy) and its bounds taken while it is still in the
    // cache.
    static void CopyWithBounds(ModelFileMesh& mesh, const uint8_t* bytes)
    {
        constexpr size_t kRunBytes = 32 << 10;
        VertexBounds bounds;
        if (mesh.vertexCount == 0)
        {
            bounds.Finish(mesh);
            return;
        }
        // Runs are 32 KiB: a stride of 32 gives 1024 vertices per run, and a stride over 32 KiB
        // still takes one vertex at a time.
        const size_t runVertices = std::max<size_t>(1, kRunBytes / mesh.stride);
        // Reserving the full size up front means insert never reallocates, so the bytes already
        // appended stay where they are.
        mesh.vertices.reserve(size_t(mesh.vertexCount) * mesh.stride);
        for (size_t first = 0; first < mesh.vertexCount; first += runVertices)
        {
            const size_t count = std::min<size_t>(runVertices, mesh.vertexCount - first);
            const uint8_t* run = bytes + first * mesh.stride;
            const size_t at = mesh.vertices.size();
            mesh.vertices.insert(mesh.vertices.end(), run, run + count * mesh.stride);
            // Bounds read the appended copy at offset at, the bytes just written.
            bounds.Add(mesh.vertices.data() + at, count, mesh.stride);
        }
        bounds.Finish(mesh);
    }

    bool ReadIndices(ModelFileMesh& mesh)
    {
        const uint32_t count = m_in.U32();
        if (!m_in.Holds(count, 2))
            return Fail("its indices pass the end");
        mesh.indices.resize(count);
        // Swapped files are read one index at a time so each can be turned; otherwise the block is
        // copied as it is, its room already confirmed by Holds.
        if (m_in.Swap())
            for (uint16_t& index : mesh.indices)
                index = m_in.U16();
        else if (count > 0)
            memcpy(mesh.indices.data(), m_in.Take(size_t(count) * 2), size_t(count) * 2);
        // The highest index, in a loop the compiler can widen.
        uint16_t highest = 0;
        for (const uint16_t index : mesh.indices)
            highest = index > highest ? index : highest;
        // Every index must name a vertex: with four vertices an index of 4 fails, while an empty
        // list passes even with no vertices.
        if (count > 0 && highest >= mesh.vertexCount)
            return Fail("an index is past the vertices");
        return true;
    }

    bool ReadLayer(ModelTextureLayer& layer)
    {
        ReadName(layer.name.data(), sizeof(layer.name), kLayerNameBytes);
        layer.scaleU = m_in.F32();
        layer.scaleV = m_in.F32();
        layer.offsetU = m_in.F32();
        layer.offsetV = m_in.F32();
        layer.word = m_in.U32();
        layer.wrapFlags = m_in.U32();
        return m_in.Ok() || Fail("it ends inside a texture layer");
    }

    bool ReadDrawRanges(ModelMaterial& material, size_t indexCount)
    {
        const uint32_t ranges = m_in.U32();
        // With no ranges, the material keeps its default draw range.
        if (ranges == 0)
            return m_in.Ok() || Fail("it ends inside a material");
        material.firstIndex = m_in.U16();
        material.indexCount = m_in.U16();
        material.primitiveKind = m_in.U8();
        // Only the first range is kept; the rest, 12 bytes each, are checked for room and then
        // skipped.
        if (!m_in.Ok() || !m_in.Holds(ranges - 1, kSkippedRangeBytes))
            return Fail("its draw ranges pass the end");
        m_in.Skip(size_t(ranges - 1) * kSkippedRangeBytes);
        // Summed in size_t, so 65535 + 1 cannot wrap. A first index of 10 with a count of 20 needs
        // at least 30 indices.
        if (size_t(material.firstIndex) + material.indexCount > indexCount)
            return Fail("a draw range passes the indices");
        if (material.primitiveKind > kModelTriangleFan)
            return Fail("a draw range has an unknown primitive kind");
        return true;
    }

    bool ReadMaterial(ModelMaterial& material, size_t indexCount)
    {
        material.flags = m_in.U32();
        material.word2 = m_in.U32();
        m_in.Skip(8);
        // Newer files carry the name. Older files flagged with kMaterialOldNameFlag carry a name
        // field, which is skipped.
        if (m_version >= kModelMaterialNameVersion)
            ReadName(material.name.data(), sizeof(material.name), kMaterialNameBytes);
        if (m_version < kModelMeshNodeVersion && (material.flags & kMaterialOldNameFlag))
            m_in.Skip(kMaterialNameBytes);
        // Each presence byte becomes 0 or 1, and layers follow only for those marked present.
        for (uint8_t& present : material.layerPresent)
            present = m_in.U8() != 0 ? 1 : 0;
        if (!m_in.Ok())
            return Fail("it ends inside a material");
        for (int layer = 0; layer < kModelTextureLayers; ++layer)
            if (material.layerPresent[layer] && !ReadLayer(material.layers[layer]))
                return false;
        return ReadDrawRanges(material, indexCount);
    }

    bool ReadMaterials(ModelFileMesh& mesh)
    {
        const uint32_t count = m_in.U32();
        if (!m_in.Holds(count, kLeastMaterialBytes))
            return Fail("its material count passes the end");
        mesh.materials.resize(count);
        for (ModelMaterial& material : mesh.materials)
            if (!ReadMaterial(material, mesh.indices.size()))
                return false;
        return true;
    }

    bool ReadNodes(ModelFileMesh& mesh)
    {
        const uint32_t count = m_in.U32();
        if (!m_in.Holds(count, kNodeBytes))
            return Fail("its node count passes the end");
        mesh.nodes.resize(count);
        for (ModelNode& node : mesh.nodes)
        {
            ReadName(node.name.data(), sizeof(node.name), kNodeNameBytes);
            ReadMatrix(node.matrix);
        }
        return true;
    }

    ByteReader& m_in;
    uint32_t m_version;
    const char* m_fault = nullptr;
};

bool ReadModel(ByteReader& in, ModelFile& out, ModelFileReader& reader)
{
    // After the tag and version come three skipped words, centre x y z, radius, 24 skipped bytes,
    // then the mesh count.
    in.Skip(12); // three words not used
    const float x = in.F32(), y = in.F32(), z = in.F32();
    out.centre = Vec3(x, y, z);
    out.radius = in.F32();
    in.Skip(24);
    const uint32_t meshCount = in.U32();
    // Ok is checked before the count is used, so a truncated header is not read as a count.
    if (!in.Ok())
        return reader.Fail("it ends inside its header");
    if (!in.Holds(meshCount, kLeastMeshBytes))
        return reader.Fail("its mesh count passes the end");
    out.meshes.resize(meshCount);
    for (ModelFileMesh& mesh : out.meshes)
        if (!reader.ReadMesh(mesh))
            return false;
    if (out.version >= kModelSphereVersion && !reader.ReadSpheres(out))
        return false;
    return in.Ok() || reader.Fail("it ends inside its spheres");
}
} // namespace

bool ModelFileParse(const uint8_t* bytes, size_t size, bool swap, const char* path, ModelFile& out)
{
    // Cleared first, so every parse starts from the same empty state.
    out = ModelFile();
    ByteReader in(bytes, size, swap);
    in.Skip(kHeaderTagBytes);
    out.version = in.U32();
    if (!in.Ok())
    {
        LogError("Model %s is damaged: it ends inside its header.\n", path);
        return false;
    }
    // kModelOldestVersion itself is refused, as well as anything below it.
    if (out.version <= kModelOldestVersion)
    {
        LogError("Old model format (version %03d) of %s no longer supported. (%03d and lower unsupported)\n",
                 int(out.version), path, int(kModelOldestVersion));
        return false;
    }
    ModelFileReader reader(in, out.version);
    if (ReadModel(in, out, reader))
        return true;
    // When no step recorded a fault, the message falls back to a general one.
    LogError("Model %s is damaged: %s.\n", path, reader.Fault() ? reader.Fault() : "it ends early");
    out = ModelFile();
    return false;
}

namespace
{
// One unsigned-byte attribute to widen: matched by location and byte count, and written as
// newComponents floats, each divided by divisor.
struct Recast
{
    uint32_t location;
    uint32_t components; // of unsigned bytes in the file
    uint32_t newComponents;
    float divisor;
};

// Byte 128 at location 6 becomes 128/255, about 0.502; byte 3 at location 5 stays 3.0; location 9
// keeps both bytes, each divided by 255.
const Recast kRecasts[] = {
    {9, 2, 2, 255.0f}, // texture coordinates 1
    {5, 4, 1, 1.0f},   // bone indices: the first only
    {6, 4, 1, 255.0f}, // bone weights: the first only
};

const Recast* RecastOf(const VertexAttribute& attribute)
{
    // Only unsigned-byte attributes with an exact location and component match are widened; all
    // others are copied as they are.
    if (attribute.type != kGLUnsignedByte)
        return nullptr;
    for (const Recast& recast : kRecasts)
        if (attribute.location == recast.location && attribute.components == recast.components)
            return &recast;
    return nullptr;
}
} // namespace

void ModelConvertForEmulation(ModelFileMesh& mesh)
{
    std::vector<VertexAttribute> converted = mesh.attributes;
    std::vector<const Recast*> recasts(mesh.attributes.size());
    uint32_t newStride = 0;
    for (size_t a = 0; a < mesh.attributes.size(); ++a)
    {
        recasts[a] = RecastOf(mesh.attributes[a]);
        if (recasts[a])
            converted[a] = {mesh.attributes[a].location, recasts[a]->newComponents, kGLFloat, 0};
        newStride += converted[a].components * VertexComponentSize(converted[a].type);
    }
    // The new stride is the packed size alone, and any padding in the old stride is dropped. A
    // position of three floats plus two bytes at location 9 goes from 14 bytes to 20.
    std::vector<uint8_t> vertices(size_t(mesh.vertexCount) * newStride);
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
    {
        const uint8_t* from = mesh.vertices.data() + size_t(v) * mesh.stride;
        uint8_t* to = vertices.data() + size_t(v) * newStride;
        for (size_t a = 0; a < mesh.attributes.size(); ++a)
        {
            const uint32_t oldSize =
                mesh.attributes[a].components * VertexComponentSize(mesh.attributes[a].type);
            const uint32_t newSize = converted[a].components * VertexComponentSize(converted[a].type);
            if (recasts[a])
                for (uint32_t c = 0; c < recasts[a]->newComponents; ++c)
                {
                    // Reads only the first newComponents bytes of the attribute. For bone data the
                    // other three bytes are passed over, as from moves by the full old size.
                    const float value = float(from[c]) / recasts[a]->divisor;
                    memcpy(to + c * sizeof(float), &value, sizeof(float));
                }
            else
                memcpy(to, from, oldSize);
            from += oldSize;
            to += newSize;
        }
    }
    mesh.attributes = converted;
    mesh.stride = newStride;
    mesh.vertices = std::move(vertices);
}

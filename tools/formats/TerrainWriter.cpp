/*
 * Turns a triangle mesh into a collision file: a binary tree of boxes over the faces, then
 * vertices, faces with unit normals and named uint32 channels, written by TerrainFileWrite in that
 * order. TerrainFileBuild runs TreeBuilder first, which reorders the face indices so each node
 * covers one run of them [firstItem, firstItem + itemCount). Faces are then written in that order,
 * so the runs index the face array directly. TerrainMesh gathers triangles with a surface kind for
 * each, and TerrainHeightfield makes a grid centred on the origin.
 */
#include "tools/formats/TerrainWriter.h"

#include "tools/formats/ByteWriter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
constexpr size_t kHeaderBytes = 12;
constexpr size_t kChannelNameBytes = 8;

// A channel carries no value count of its own; the vertex or face count written before the
// channels is the only length in the stream.
void WriteChannels(ByteWriter& out, const std::vector<TerrainFileChannel>& channels)
{
    for (const TerrainFileChannel& channel : channels)
    {
        out.U32(channel.type);
        out.Text(channel.name, kChannelNameBytes);
        for (uint32_t value : channel.values)
            out.U32(value);
    }
}

// A zero-area triangle gets a zero normal instead of a division by zero; otherwise the direction
// follows the right-hand rule over a, b, c.
Vec3 FaceNormal(const Vec3& a, const Vec3& b, const Vec3& c)
{
    Vec3 n = Vec3Cross(b - a, c - a);
    const float length = Vec3Length(n);
    return length > 0.0f ? n * (1.0f / length) : Vec3(0.0f, 0.0f, 0.0f);
}

class TreeBuilder
{
public:
    // A leafFaces of 0 is raised to 1 so splitting ends. Centres are kept by original face index,
    // which m_order holds.
    TreeBuilder(const TerrainMesh& mesh, uint32_t leafFaces, TerrainFile& file)
        : m_mesh(mesh), m_leafFaces(std::max(1u, leafFaces)), m_file(file)
    {
        m_order.resize(mesh.triangles.size());
        std::iota(m_order.begin(), m_order.end(), 0u);
        for (const auto& t : mesh.triangles)
            m_centres.push_back((mesh.vertices[t[0]] + mesh.vertices[t[1]] + mesh.vertices[t[2]]) *
                                (1.0f / 3.0f));
    }

    void Build() { Node(0, uint32_t(m_order.size())); }
    const std::vector<uint32_t>& Order() const { return m_order; }

private:
    // Nodes are pushed before their children, so the root is 0 and every child has a higher index.
    // That makes 0 in leftChild or rightChild mean "no child", as leaves keep it.
    uint32_t Node(uint32_t first, uint32_t count)
    {
        // The box bounds every corner of the run's faces, not just their centres.
        Vec3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
        for (uint32_t i = first; i < first + count; ++i)
            for (uint32_t corner : m_mesh.triangles[m_order[i]])
            {
                const Vec3& v = m_mesh.vertices[corner];
                lo = Vec3(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
                hi = Vec3(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
            }
        // An empty run, as with an empty mesh's root, gets a zero box rather than the inverted
        // sentinels.
        if (count == 0)
            lo = hi = Vec3(0.0f, 0.0f, 0.0f);
        const Vec3 centre = (lo + hi) * 0.5f, half = hi - centre;
        const uint32_t number = uint32_t(m_file.nodes.size());
        m_file.nodes.push_back(
            {{centre.x, centre.y, centre.z}, {half.x, half.y, half.z}, count, first, 0, 0});
        if (count <= m_leafFaces)
            return number;

        // Splits along the longest half-extent; ties go to x, then y.
        const int axis = (half.x >= half.y && half.x >= half.z) ? 0 : (half.y >= half.z ? 1 : 2);
        const auto key = [&](uint32_t face)
        {
            const Vec3& c = m_centres[face];
            return axis == 0 ? c.x : (axis == 1 ? c.y : c.z);
        };
        // nth_element moves the count / 2 faces with the smallest centres along the axis to the
        // front of the run. With count 5 the halves get 2 and 3 faces.
        const uint32_t half_count = count / 2;
        std::nth_element(m_order.begin() + first, m_order.begin() + first + half_count,
                         m_order.begin() + first + count,
                         [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
        const uint32_t left = Node(first, half_count);
        const uint32_t right = Node(first + half_count, count - half_count);
        // The node is reached again by index because the recursive push_backs may have reallocated
        // nodes.
        m_file.nodes[number].leftChild = left;
        m_file.nodes[number].rightChild = right;
        return number;
    }

    const TerrainMesh& m_mesh;
    uint32_t m_leafFaces;
    TerrainFile& m_file;
    std::vector<uint32_t> m_order;
    std::vector<Vec3> m_centres;
};
} // namespace

std::vector<uint8_t> TerrainFileWrite(const TerrainFile& file)
{
    ByteWriter out;
    out.Text(file.header, kHeaderBytes);
    out.U32(file.version);
    out.U32(uint32_t(file.nodes.size()));
    for (const TerrainFileNode& node : file.nodes)
    {
        for (float value : node.center)
            out.F32(value);
        for (float value : node.halfExtent)
            out.F32(value);
        out.U32(node.itemCount);
        out.U32(node.firstItem);
        out.U32(node.leftChild);
        out.U32(node.rightChild);
    }
    out.U32(uint32_t(file.vertices.size()));
    out.U32(uint32_t(file.vertexChannels.size()));
    for (const Vec3& v : file.vertices)
    {
        out.F32(v.x);
        out.F32(v.y);
        out.F32(v.z);
    }
    WriteChannels(out, file.vertexChannels);
    out.U32(uint32_t(file.faces.size()));
    out.U32(uint32_t(file.faceChannels.size()));
    for (const TerrainFileFace& face : file.faces)
    {
        out.U32(face.i0);
        out.U32(face.i1);
        out.U32(face.i2);
        out.F32(face.normal.x);
        out.F32(face.normal.y);
        out.F32(face.normal.z);
    }
    WriteChannels(out, file.faceChannels);
    return std::move(out.Bytes());
}

void TerrainMesh::AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, uint32_t kind)
{
    // Vertices are not shared: each triangle appends three of its own.
    const uint32_t base = uint32_t(vertices.size());
    vertices.insert(vertices.end(), {a, b, c});
    triangles.push_back({base, base + 1, base + 2});
    surfaceKinds.push_back(kind);
}

void TerrainMesh::AddQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, uint32_t kind)
{
    AddTriangle(a, b, c, kind);
    // Splits along the a-c diagonal, and both halves keep the quad's a, b, c, d turning.
    AddTriangle(a, c, d, kind);
}

TerrainFile TerrainFileBuild(const TerrainMesh& mesh, uint32_t leafFaces)
{
    TerrainFile file;
    file.vertices = mesh.vertices;
    file.vertexChannels = mesh.vertexChannels;
    TreeBuilder builder(mesh, leafFaces, file);
    builder.Build();
    TerrainFileChannel kinds;
    kinds.name = "surface";
    for (uint32_t face : builder.Order())
    {
        const auto& t = mesh.triangles[face];
        file.faces.push_back(
            {t[0], t[1], t[2], FaceNormal(mesh.vertices[t[0]], mesh.vertices[t[1]], mesh.vertices[t[2]])});
        // A face without a surface kind gets 0. The channel is always filled but added only when
        // writeSurfaceKinds is set.
        kinds.values.push_back(face < mesh.surfaceKinds.size() ? mesh.surfaceKinds[face] : 0);
    }
    if (mesh.writeSurfaceKinds)
        file.faceChannels.push_back(kinds);
    return file;
}

TerrainMesh TerrainHeightfield(int columns, int rows, float cellSize,
                               const std::function<float(float, float)>& height, uint32_t kind)
{
    TerrainMesh mesh;
    // Centres the grid: 4 columns of size 10 span x from -20 to 20.
    const float x0 = -0.5f * float(columns) * cellSize, z0 = -0.5f * float(rows) * cellSize;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
        {
            const float x = x0 + float(c) * cellSize, z = z0 + float(r) * cellSize;
            mesh.vertices.push_back(Vec3(x, height(x, z), z));
        }
    // Vertices are row-major with columns + 1 in each row.
    const auto at = [columns](int c, int r) { return uint32_t(r * (columns + 1) + c); };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            // Seen from above (+y), (c, r+1) -> (c+1, r+1) -> (c+1, r) turns counter-clockwise.
            mesh.triangles.push_back({at(c, r), at(c, r + 1), at(c + 1, r + 1)});
            // The second triangle shares the (c, r) to (c+1, r+1) diagonal, so together they cover
            // the cell.
            mesh.triangles.push_back({at(c, r), at(c + 1, r + 1), at(c + 1, r)});
            // Two kinds per cell keep surfaceKinds in step with triangles.
            mesh.surfaceKinds.insert(mesh.surfaceKinds.end(), {kind, kind});
        }
    return mesh;
}

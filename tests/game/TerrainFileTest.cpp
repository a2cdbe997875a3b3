// The terrain collision reader: what a sound file yields, how a reload
// replaces the data of the same record, and the damaged files it refuses
// while keeping what it had.

#include "TerrainFixture.h"

#include "core/FileTable.h"

#include <cstring>
#include <functional>

namespace
{
// Flat ground plus one more triangle with the surface value 3; the tests expect the built file to
// hold three faces and nine vertices.
TerrainFile TwoLeafGround()
{
    TerrainMesh mesh = FlatGround(10.0f);
    mesh.AddTriangle(Vec3(20, 1, 0), Vec3(20, 1, 5), Vec3(25, 1, 0), 3);
    return TerrainFileBuild(mesh, 2);
}

TerrainFileChannel Channel(uint32_t type, const char* name, std::vector<uint32_t> values)
{
    TerrainFileChannel channel;
    channel.type = type;
    channel.name = name;
    channel.values = std::move(values);
    return channel;
}

// A tree of `depth` inner nodes, each with a leaf on the left and the next
// inner node on the right, ending in a leaf: its walk holds one entry more
// per level.
std::vector<TerrainFileNode> Chain(int depth)
{
    std::vector<TerrainFileNode> nodes;
    for (int i = 0; i < depth; ++i)
    {
        const uint32_t here = uint32_t(nodes.size());
        // Each level adds an inner node whose children are the leaf pushed just after it (here +
        // 1) and the next level's inner node (here + 2), so Chain(depth) holds 2 * depth + 1
        // nodes, and each level adds one entry to the walk.
        nodes.push_back({{0, 0, 0}, {100, 100, 100}, 0, 0, here + 1, here + 2});
        nodes.push_back({{0, 0, 0}, {100, 100, 100}, 0, 0, 0, 0});
    }
    nodes.push_back({{0, 0, 0}, {100, 100, 100}, 2, 0, 0, 0});
    return nodes;
}
} // namespace

TEST_F(TerrainFileTest, ReadsFacesVerticesChannelsAndRecordsItselfOnTheEntry)
{
    TerrainFile file = TwoLeafGround();
    file.vertexChannels.push_back(Channel(kTerrainFileFloat, "height", std::vector<uint32_t>(9, 0x3F800000)));
    file.vertexChannels.push_back(Channel(kTerrainFileLong, "sound", {1, 2, 3, 4, 5, 6, 7, 8, 9}));
    Terrain terrain;
    // The fixture loads the file under the name ground.chterrain, and an empty log means the load
    // reported nothing.
    ASSERT_TRUE(Load(terrain, file));
    EXPECT_TRUE(m_log.Empty()) << m_log.Text();
    EXPECT_STREQ(terrain.m_name, "ground.chterrain");
    EXPECT_EQ(terrain.m_data.faces.size(), 3u);
    EXPECT_EQ(terrain.m_data.vertices.size(), 9u);
    EXPECT_EQ(terrain.m_data.tree.nodes.size(), file.nodes.size());
    EXPECT_EQ(terrain.m_data.vertexChannelCount, 2u);
    EXPECT_EQ(terrain.m_data.vertexChannels[0].type, kTerrainChannelFloat);
    // The channel name sits in a zero-padded field, so all eight bytes are compared, including the
    // padding after "height".
    EXPECT_EQ(memcmp(terrain.m_data.vertexChannels[0].name, "height\0\0", 8), 0);
    EXPECT_TRUE(terrain.HasFaceChannels());
    // The face order is the file's: the tree sorted it.
    for (size_t f = 0; f < file.faces.size(); ++f)
    {
        EXPECT_EQ(terrain.m_data.faces[f].i0, file.faces[f].i0);
        EXPECT_EQ(terrain.SurfaceKind(uint32_t(f)), file.faceChannels[0].values[f]);
    }
    // The value comes from the "sound" channel: vertex 4 holds 5, and index 9, one past the nine
    // vertices, reads as zero.
    EXPECT_EQ(TerrainVertexChannelValue(terrain, 4), 5u);
    EXPECT_EQ(TerrainVertexChannelValue(terrain, 9), 0u);
    const FileTableEntry* entry = FileTableFindEntry("ground.chterrain");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->kind, kResourceTerrainCollision);
    // A successful load records the resource kind and the terrain's own address on the file's
    // table entry.
    EXPECT_EQ(entry->resource, &terrain);
}

TEST_F(TerrainFileTest, VertexChannelValueIsZeroWithoutChannelOne)
{
    Terrain terrain;
    ASSERT_TRUE(Load(terrain, TwoLeafGround()));
    EXPECT_EQ(TerrainVertexChannelValue(terrain, 0), 0u);
}

TEST_F(TerrainFileTest, ReloadReplacesTheDataOfTheSameRecordAndClearMarksTheEntryGone)
{
    // Loading b into the same Terrain replaces a's three faces with b's two, marks a's entry gone,
    // and points b's entry at this terrain.
    Write("a.chterrain", TwoLeafGround());
    Write("b.chterrain", TerrainFileBuild(FlatGround(3.0f, 2.0f)));
    Terrain terrain;
    ASSERT_TRUE(TerrainLoad(terrain, "a.chterrain"));
    ASSERT_TRUE(TerrainLoad(terrain, "b.chterrain"));
    EXPECT_EQ(terrain.m_data.faces.size(), 2u);
    EXPECT_EQ(FileTableFindEntry("a.chterrain")->kind, kResourceGone);
    EXPECT_EQ(FileTableFindEntry("b.chterrain")->resource, &terrain);
    // A hot reload passes the terrain's own name.
    ASSERT_TRUE(TerrainLoad(terrain, terrain.m_name));
    EXPECT_STREQ(terrain.m_name, "b.chterrain");

    // Clearing empties the name, faces and tree, and also marks the entry gone with no resource.
    TerrainClear(terrain);
    EXPECT_TRUE(terrain.m_name.IsEmpty());
    EXPECT_TRUE(terrain.m_data.faces.empty());
    EXPECT_TRUE(terrain.m_data.tree.Empty());
    EXPECT_EQ(FileTableFindEntry("b.chterrain")->kind, kResourceGone);
    EXPECT_EQ(FileTableFindEntry("b.chterrain")->resource, nullptr);
}

TEST_F(TerrainFileTest, ChannelsPastTheEighthAreReportedAndSkipped)
{
    TerrainFile file = TwoLeafGround();
    // Channel c holds the value c throughout. Only the first eight are kept, so channel 7 holds 7;
    // the other two are reported and their values skipped so the face data after them still
    // parses.
    for (uint32_t c = 0; c < 10; ++c)
        file.vertexChannels.push_back(Channel(kTerrainFileLong, "v", std::vector<uint32_t>(9, c)));
    Terrain terrain;
    ASSERT_TRUE(Load(terrain, file));
    EXPECT_TRUE(m_log.Contains("10 vertex channels; at most 8")) << m_log.Text();
    EXPECT_EQ(terrain.m_data.vertexChannelCount, 8u);
    EXPECT_EQ(terrain.m_data.vertexChannels[7].data[0], 7u);
    // The skipped channels' values were read past, not taken for faces.
    EXPECT_EQ(terrain.m_data.faces.size(), 3u);
    EXPECT_EQ(terrain.SurfaceKind(0), file.faceChannels[0].values[0]);
}

struct DamagedCase
{
    const char* name;
    std::function<void(TerrainFile&)> damage;
    const char* report;
};

TEST_F(TerrainFileTest, DamagedFilesAreRefusedWithAReportAndTheOldDataStays)
{
    // Each case damages a sound two-leaf file in one way. A first item of 0xFFFFFFFF makes first
    // plus count wrap around in 32 bits, and it must still be seen as past the end. Copying the
    // root into node 1 makes the root's children reachable a second time. Chain(64) is deeper than
    // the walk's stack.
    const DamagedCase cases[] = {
        {"old version", [](TerrainFile& f) { f.version = 1; },
         "Old terrain format (version 001) of bad.chterrain no longer supported.\n"},
        {"no nodes", [](TerrainFile& f) { f.nodes.clear(); }, "no tree nodes"},
        {"face past the vertices", [](TerrainFile& f) { f.faces[1].i2 = 9; }, "names a vertex"},
        {"leaf past the faces", [](TerrainFile& f) { f.nodes.back().itemCount = 9; }, "past the end"},
        {"leaf range wrapping", [](TerrainFile& f) { f.nodes.back().firstItem = 0xFFFFFFFF; },
         "past the end"},
        {"child out of range", [](TerrainFile& f) { f.nodes[0].rightChild = 99; }, "does not exist"},
        {"inner node without a right child", [](TerrainFile& f) { f.nodes[0].rightChild = 0; },
         "does not exist"},
        {"both children the same", [](TerrainFile& f) { f.nodes[0].rightChild = f.nodes[0].leftChild; },
         "reached twice"},
        {"child loops to its parent", [](TerrainFile& f) { f.nodes[1] = f.nodes[0]; }, "reached twice"},
        {"deeper than the walk's stack", [](TerrainFile& f) { f.nodes = Chain(64); }, "too deep"},
        {"unknown channel type",
         [](TerrainFile& f) { f.vertexChannels.push_back(Channel(0x12345678, "odd", {})); }, "unknown type"},
        {"unknown face channel type", [](TerrainFile& f) { f.faceChannels[0].type = 0; }, "unknown type"},
    };
    Write("good.chterrain", TwoLeafGround());
    for (const DamagedCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TerrainFile file = TwoLeafGround();
        c.damage(file);
        Write("bad.chterrain", file);
        Terrain terrain;
        // The good file is loaded first in each case, and the log is cleared afterwards, so the
        // check covers only the bad file's report and whether the good data survived.
        ASSERT_TRUE(TerrainLoad(terrain, "good.chterrain"));
        m_log.Clear();
        EXPECT_FALSE(TerrainLoad(terrain, "bad.chterrain"));
        EXPECT_TRUE(m_log.Contains(c.report)) << m_log.Text();
        EXPECT_STREQ(terrain.m_name, "good.chterrain");
        EXPECT_EQ(terrain.m_data.faces.size(), 3u);
    }
}

TEST_F(TerrainFileTest, ChainsThatFitTheStackLoad)
{
    TerrainFile file = TwoLeafGround();
    // Chain(62) fits, so the stack limit lies between 62 and 64 levels.
    file.nodes = Chain(62);
    Terrain terrain;
    EXPECT_TRUE(Load(terrain, file)) << m_log.Text();
}

TEST_F(TerrainFileTest, EveryCutOfASoundFileIsRefusedWithoutHarm)
{
    TerrainFile file = TwoLeafGround();
    file.vertexChannels.push_back(Channel(kTerrainFileLong, "sound", std::vector<uint32_t>(9, 1)));
    const std::vector<uint8_t> bytes = TerrainFileWrite(file);
    // Every prefix shorter than the whole file, from zero bytes up, must be refused with a report
    // that names the file and leave the new terrain empty.
    for (size_t size = 0; size < bytes.size(); ++size)
    {
        WriteBytes("cut.chterrain", std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(size)));
        Terrain terrain;
        m_log.Clear();
        EXPECT_FALSE(TerrainLoad(terrain, "cut.chterrain")) << size;
        EXPECT_TRUE(m_log.Contains("cut.chterrain")) << size;
        EXPECT_TRUE(terrain.m_data.faces.empty());
    }
}

TEST_F(TerrainFileTest, HugeCountsAreRefusedBeforeAnythingIsSized)
{
    const std::vector<uint8_t> sound = TerrainFileWrite(TwoLeafGround());
    // The two offsets hold counts in the written layout, one at byte 16 and one right after the
    // node records, at 40 bytes per node. A count of 0x7FFFFFFF must be measured against the
    // file's size and refused before anything is allocated for it.
    const size_t countOffsets[] = {16, 20 + 40 * TwoLeafGround().nodes.size()};
    for (size_t offset : countOffsets)
    {
        std::vector<uint8_t> bytes = sound;
        const uint32_t huge = 0x7FFFFFFF;
        memcpy(bytes.data() + offset, &huge, 4);
        WriteBytes("huge.chterrain", bytes);
        Terrain terrain;
        m_log.Clear();
        EXPECT_FALSE(TerrainLoad(terrain, "huge.chterrain")) << offset;
        EXPECT_TRUE(m_log.Contains("exceeds the file")) << m_log.Text();
    }
}

TEST_F(TerrainFileTest, MissingFileAndOverlongPathAreReported)
{
    // The data tree is mounted without the file, so the open fails with a report; a 200-character
    // name is refused as too long.
    Mount();
    Terrain terrain;
    EXPECT_FALSE(TerrainLoad(terrain, "nothere.chterrain"));
    EXPECT_TRUE(m_log.Contains("Open terrain nothere.chterrain failed.\n"));
    const std::string longName(200, 'a');
    EXPECT_FALSE(TerrainLoad(terrain, longName.c_str()));
    EXPECT_TRUE(m_log.Contains("too long"));
}

// Every reader that takes a file whole refuses one larger than its kind's
// bound, before reading a byte of it and with one report naming it, also a
// file of 4 GiB and more whose size a 32-bit count would wrap to a small
// one; and a changed file refused under hot reload leaves what was loaded.

#include "../script/ScriptTestFixture.h"

#include "audio/SoundDefFile.h"
#include "audio/SoundDefinition.h"
#include "audio/WaveFile.h"
#include "core/StringKeeper.h"
#include "cross/AnimBuffer.h"
#include "cross/Model.h"
#include "cross/ModelCache.h"
#include "cross/ModelFile.h"
#include "cross/ModelFixtures.h"
#include "cross/SideAnimFile.h"
#include "cross/UVAnim.h"
#include "frontend/BasicText.h"
#include "frontend/FontFile.h"
#include "frontend/ScreenElementData.h"
#include "frontend/ScreenElementManager.h"
#include "frontend/UIInterface.h"
#include "fx/FXEffectFile.h"
#include "game/GridPathFinder.h"
#include "game/LocatorFile.h"
#include "game/LocatorStore.h"
#include "game/StreamListener.h"
#include "game/Terrain.h"
#include "game/TileMap.h"
#include "game/TileTerrain.h"
#include "online/Composer.h"
#include "online/SaveLoadFunctions.h"
#include "opengl/Image.h"
#include "opengl/ImageLoader.h"
#include "opengl/ShaderProgram.h"
#include "opengl/Texture.h"
#include "support/DataTreeFixture.h"
#include "support/DisplayTestSupport.h"
#include "support/gl/GLTestContext.h"
#include "tools/formats/TgaWriter.h"

#include <memory>

namespace
{
// 2^32 bytes. A size of kFourGiB+1 held in 32 bits wraps to 1, so a reader counting in 32 bits
// would see a one-byte file, well under any bound.
constexpr uint64_t kFourGiB = 1ull << 32;
// Saves keep the limit of what the game can write.
constexpr FileSizeBound kSaveBound = {"save", uint64_t(composer::kMaxBytes)};

// This is one row for each reader that takes a file whole. The load is a capture-free lambda, so
// it fits a plain function pointer.
struct ReaderCase
{
    const char* path; // below the temporary folder
    const char* name; // as the reader names it
    FileSizeBound bound;
    bool (*load)(); // true when the reader took the file
};

// The name each loader is given lacks the data/ prefix of the written path, matching the name in
// the tree mounted at the temporary root. Each lambda drops whatever it loaded, so rows do not
// leak state into each other.
const ReaderCase kReaders[] = {
    {"data/props/big.chmodel", "props/big.chmodel", kModelFileBound,
     []
     {
         // The pointer is released and then only compared, never used.
         Model* model = ModelCache("props/big.chmodel");
         ModelRelease(model);
         return model != nullptr;
     }},
    {"data/props/side.chmodeluvanim", "props/side.chmodeluvanim", kSideAnimFileBound,
     [] { return UVAnimRead("props/side.chmodel") != nullptr; }},
    {"data/anims/big.chanim", "anims/big.chanim", kAnimFileBound,
     [] { return AnimCache("anims/big.chanim", 4, 0) != nullptr; }},
    {"data/levels/big.chterrain", "levels/big.chterrain", kTerrainFileBound,
     []
     {
         Terrain terrain;
         return TerrainLoad(terrain, "levels/big.chterrain");
     }},
    {"data/levels/big.map", "levels/big.map", kTileMapFileBound,
     [] { return TileTerrain::Load("levels/big.map", "tiles"); }},
    {"data/levels/big.loc", "levels/big.loc", kLocatorFileBound,
     []
     {
         // LocatorsLoad fills a global store, which is emptied so later rows and tests start
         // without locators.
         const bool loaded = LocatorsLoad("levels/big.loc");
         LocatorsClear();
         return loaded;
     }},
    {"data/grids/big.txt", "grids/big.txt", kGridFileBound,
     []
     {
         GridPathFinder grid;
         return grid.LoadFile("grids/big.txt");
     }},
    {"data/frontend/big.scn", "frontend/big.scn", kScreenFileBound,
     []
     {
         UIInterface ui;
         return ui.LoadScreens("frontend", "big.scn");
     }},
    {"data/frontend/big.txt", "frontend/big.txt", kScreenElementFileBound,
     []
     {
         ScreenElementData set;
         return ScreenElementDataLoad(set, "frontend", "big.txt");
     }},
    {"data/frontend/managed.txt", "frontend/managed.txt", kScreenElementFileBound,
     []
     {
         ScreenElementManager manager;
         return manager.Load("frontend", "managed.txt", false);
     }},
    {"data/fonts/big.fnt", "fonts/big.fnt", kFontFileBound,
     [] { return BasicText("fonts/big.fnt").HasGlyphs(); }},
    {"data/effects/big.csv", "effects/big.csv", kEffectFileBound,
     [] { return FXParseEffectFile("effects/big.csv"); }},
    {"data/sound/big.txt", "sound/big.txt", kSoundDefFileBound,
     [] { return SoundDefLoadPath("sound", "big.txt"); }},
    {"data/sound/big.wav", "sound/big.wav", kWaveFileBound,
     []
     {
         std::vector<uint8_t> bytes;
         return WaveReadFile("sound/big.wav", bytes);
     }},
    {"data/strings/english/big.csv", "strings/english/big.csv", kStringFileBound,
     []
     {
         // Init's own result is ignored. The file counts as taken when any string landed, and
         // big.csv is the only file written in that folder.
         StringKeeper strings;
         strings.Init(0, "strings/english");
         return strings.Count() > 0;
     }},
    {"data/scripts/big.nut", "scripts/big.nut", kScriptFileBound,
     [] { return ScriptLoadFile(ScriptGetVM(), nullptr, "scripts/big.nut"); }},
    {"data/textures/big.tga", "textures/big.tga", kImageFileBound,
     [] {
         // The unique_ptr frees any image returned, so a wrongly accepted file does not leak.
         return std::unique_ptr<Image>(ImageLoader::new_MemoryImage("textures/big.tga", kOpenTable)) !=
                nullptr;
     }},
    {"data/textures/big.dds", "textures/big.dds", kImageFileBound,
     [] {
         return std::unique_ptr<Image>(ImageLoader::new_MemoryImage("textures/big.dds", kOpenTable)) !=
                nullptr;
     }},
    {"data/textures/big.jpg", "textures/big.jpg", kImageFileBound,
     [] {
         return std::unique_ptr<Image>(ImageLoader::new_MemoryImage("textures/big.jpg", kOpenTable)) !=
                nullptr;
     }},
    {"data/shaders/GLSL/big.glsl", "shaders/GLSL/big.glsl", kShaderFileBound,
     []
     {
         // ShaderLoad("big") is resolved under this root, reaching shaders/GLSL/big.glsl.
         ShaderSetRoot("shaders/GLSL/");
         ShaderProgram* program = ShaderLoad("big");
         ShaderRelease(program);
         return program != nullptr;
     }},
    {"big.sav", "big.sav", kSaveBound,
     []
     {
         SaveLoadFunctions save;
         // Only kLoadReady counts as taken; every other result counts as refused.
         return save.SetupFileAndInitParser("big.sav", false) == kLoadReady;
     }},
};

// The fixture adds a GL context, which the texture and shader rows need, and a listener that
// records every read request. The temporary folder `dir` and Reports come from ScriptTest.
class FileSizeBoundTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // Skipping here leaves m_context false, so TearDown does not close a context that was
        // never opened.
        if (!DisplayAvailable())
            GTEST_SKIP() << "no display";
        ASSERT_TRUE(GLTestOpenContext()) << Reports();
        m_context = true;
        // From here, every read request reaches m_listener, which lets the test prove a refused
        // file was never read.
        SetStreamListener(&m_listener);
    }

    void TearDown() override
    {
        // The listener is detached before the fixture, and the listener with it, are destroyed.
        SetStreamListener(nullptr);
        ScriptTest::TearDown();
        // This drops any animation the AnimCache row cached.
        AnimFreeAll();
        if (m_context)
            GLTestCloseContext();
    }

    // The bytes, then zeros up to `size`.
    void WritePadded(const std::string& path, const std::vector<uint8_t>& bytes, uint64_t size)
    {
        ASSERT_TRUE(dir.WriteFile(path, bytes.data(), bytes.size()));
        // Resize sets the length directly, so a 4 GiB file never passes through the test's memory.
        ASSERT_TRUE(dir.Resize(path, size));
    }

    // This sums the byte counts of every read request recorded. A total of 0 means nothing was
    // asked for.
    static uint64_t BytesAsked(const RecordingListener& listener)
    {
        uint64_t total = 0;
        for (unsigned count : listener.reads)
            total += count;
        return total;
    }

    RecordingListener m_listener;
    bool m_context = false;
};
} // namespace

TEST_F(FileSizeBoundTest, EveryWholeFileReaderRefusesAFileOverItsBoundUnread)
{
    // Each file exists before the tree is mounted, so the mount lists every path. Later sizes are
    // set by rewriting in place.
    for (const ReaderCase& reader : kReaders)
        ASSERT_TRUE(dir.WriteFile(reader.path, "x"));
    FileTableMountDataTree(dir.Root().c_str());
    for (const ReaderCase& reader : kReaders)
    {
        // The first size is one byte over the bound. The second is 4 GiB+1, which wraps to 1 in 32
        // bits and so catches a reader whose size check counts in 32 bits.
        for (const uint64_t size : {reader.bound.bytes + 1, kFourGiB + 1})
        {
            SCOPED_TRACE(std::string(reader.path) + " of " + std::to_string(size) + " bytes");
            WritePadded(reader.path, {'x'}, size);
            // The recorded reads are cleared so that only this load's requests are counted.
            m_listener.reads.clear();
            LogCapture log;
            EXPECT_FALSE(reader.load());
            // There must be exactly one report, naming both the file as the reader knows it and
            // the bound's kind.
            ASSERT_EQ(log.Lines().size(), 1u) << log.Text();
            EXPECT_NE(log.Lines()[0].find(reader.name), std::string::npos) << log.Text();
            EXPECT_NE(log.Lines()[0].find(reader.bound.kind), std::string::npos) << log.Text();
            EXPECT_EQ(BytesAsked(m_listener), 0u) << "a refused file is not read";
        }
    }
}

// A changed file past its bound, its first bytes a sound file of its kind
// (all that a 32-bit size would have read of the larger one), is refused and
// the holders keep what they had.
TEST_F(FileSizeBoundTest, AReloadRefusedForItsSizeKeepsTheOldModelAndTexture)
{
    // The buffer holds 256 bytes of value 200 and is shared by the 4×4 old texture and the 8×2 new
    // one.
    const std::vector<uint8_t> pixels(8 * 8 * 4, 200);
    const std::vector<uint8_t> oldTexture = TgaWrite(pixels.data(), 4, 4, {});
    const std::vector<uint8_t> oldModel = ChModelWrite(QuadModel(104));
    // Padding to its own size writes each file exactly as built.
    WritePadded("data/props/tree.tga", oldTexture, oldTexture.size());
    WritePadded("data/props/m.chmodel", oldModel, oldModel.size());
    FileTableMountDataTree(dir.Root().c_str());
    Model* model = ModelCache("props/m.chmodel");
    ASSERT_TRUE(model) << Reports();
    Texture* texture = TextureLoad("props/tree.tga", true);
    ASSERT_TRUE(texture) << Reports();

    // The new model has two meshes and the new texture is 8 by 2, so a reload that wrongly went
    // through would show in the counts and sizes checked below.
    ChModel twoMeshes = QuadModel(104);
    twoMeshes.meshes.push_back(twoMeshes.meshes[0]);
    const std::vector<uint8_t> newModel = ChModelWrite(twoMeshes);
    const std::vector<uint8_t> newTexture = TgaWrite(pixels.data(), 8, 2, {});
    // 2 GiB is past any bound, and 4 GiB wraps to zero in 32 bits. With 4 GiB, the size kept in 32
    // bits equals the unpadded file's size, so only its valid leading bytes would be read.
    for (const uint64_t padding : {uint64_t(2) << 30, kFourGiB})
    {
        SCOPED_TRACE(padding);
        WritePadded("data/props/m.chmodel", newModel, newModel.size() + padding);
        WritePadded("data/props/tree.tga", newTexture, newTexture.size() + padding);
        LogCapture log;
        // This drives hot reload the way the game's listener is driven, passing the table entry
        // that now carries the large size.
        GetAppStreamListener().FileChanged("props/m.chmodel", *FileTableFindEntry("props/m.chmodel"));
        // The model still has one mesh, so the old one is kept.
        EXPECT_EQ(Model::GetMeshCount(model), 1);
        ASSERT_EQ(log.Lines().size(), 1u) << log.Text();
        EXPECT_NE(log.Lines()[0].find("props/m.chmodel"), std::string::npos) << log.Text();

        log.Clear();
        // The log is cleared so the texture's reports are counted alone. A refused texture gives
        // two lines: the size report, then the reload failure.
        GetAppStreamListener().FileChanged("props/tree.tga", *FileTableFindEntry("props/tree.tga"));
        EXPECT_EQ(texture->m_width, 4);
        EXPECT_EQ(texture->m_height, 4);
        ASSERT_EQ(log.Lines().size(), 2u) << log.Text();
        EXPECT_NE(log.Lines()[0].find("props/tree.tga"), std::string::npos) << log.Text();
        EXPECT_EQ(log.Lines()[1], "Could not reload texture from file: props/tree.tga\n");
    }

    // Mended, both reload.
    WritePadded("data/props/m.chmodel", newModel, newModel.size());
    // Once both files are back to their true sizes, the next reloads are within bounds.
    WritePadded("data/props/tree.tga", newTexture, newTexture.size());
    GetAppStreamListener().FileChanged("props/m.chmodel", *FileTableFindEntry("props/m.chmodel"));
    GetAppStreamListener().FileChanged("props/tree.tga", *FileTableFindEntry("props/tree.tga"));
    // The same model and texture pointers now show the new data, so a reload updates its holders
    // in place.
    EXPECT_EQ(Model::GetMeshCount(model), 2);
    EXPECT_EQ(texture->m_width, 8);
    // Both holders are released after the test.
    TextureRelease(&texture);
    ModelRelease(model);
}

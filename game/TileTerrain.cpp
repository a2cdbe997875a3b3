/*
 * Loads a tile board from a map file, gives every cell a cached model and a shared collision
 * terrain chosen by the cell's type and version, and places each tile with its own rotation,
 * mirror and position. Load makes one board at a time, held in g_tileTerrain; the free functions
 * at the end read that same board, so they return null, zero or false while none is loaded. The
 * call order matters: the board must be set in g_tileTerrain before LoadTileModels runs, because
 * tile positions are read back through the global. The collision object must exist before
 * BuildCollision runs, and Clear stops the drop animation before the tiles it writes into are
 * freed.
 */
#include "game/TileTerrain.h"

#include "core/FileTable.h"
#include "core/LogError.h"
#include "core/StreamBytes.h"
#include "core/StringUtil.h"
#include "core/pd_ifstream.h"
#include "cross/Model.h"
#include "cross/ModelCache.h"
#include "cross/Render.h"
#include "game/Terrain.h"
#include "game/TileTerrainCollision.h"
#include "game/TileTerrainManager.h"
#include "game/World.h"

#include <cstring>
#include <string>

namespace
{
constexpr float kTileDegreesToRadians = 0.017453292f;
constexpr char kModelExtension[] = "chmodel";
constexpr char kCollisionExtension[] = "chterrain";

TileTerrain* g_tileTerrain = nullptr;

bool ReadMap(const char* path, TileMap& map)
{
    pd_ifstream stream(path, kOpenTable, 0, kInReadBinary);
    if (!stream.IsOpen())
    {
        LogError("Open fire data %s failed.\n", path);
        return false;
    }
    std::vector<uint8_t> bytes;
    // The whole file is read into memory, bounded by kTileMapFileBound, before parsing, so the
    // parser sees one contiguous buffer.
    if (!StreamReadAll(stream, kTileMapFileBound, bytes))
        return false;
    return TileMapParse(reinterpret_cast<const char*>(bytes.data()), bytes.size(), path, map);
}

// Rotated, then mirrored, then placed.
Mat4 TileMatrix(const Vec3& position, TileInstance& tile)
{
    Mat4 rotation = Mat4Identity();
    if (tile.rotation != 0.0f)
        Mat4SetRotationAxisAngle(rotation, tile.rotation * kTileDegreesToRadians, Vec3(0, 1, 0));
    // Each active flip scales one axis by -1 on the same matrix, so both flips together give scale
    // (-1, 1, -1).
    Mat4 flip = Mat4Identity();
    if (tile.hflip)
        Mat4ScaleDiagonal(flip, Vec3(-1, 1, 1));
    if (tile.vflip)
        Mat4ScaleDiagonal(flip, Vec3(1, 1, -1));
    // Two flips make a half turn, which keeps the faces' winding: only one
    // flip turns the faces inside out for the renderer's culling.
    tile.m_mirrored = (tile.hflip != 0) != (tile.vflip != 0) ? 1 : 0;
    Mat4 placement = Mat4Identity();
    Mat4SetTranslation(placement, position);
    // Mat4Multiply(placement, flip * rotation) leaves the translation untouched by the flip or the
    // turn, so a tile stays centred on its cell whichever way it is turned.
    return Mat4Multiply(placement, Mat4Multiply(flip, rotation));
}

// Swaps the model extension for the collision one by length, so "x.chmodel" becomes "x.chterrain".
// The model path must end in kModelExtension; CollectTileInfos only accepts names that do.
std::string CollisionPathOf(const std::string& modelPath)
{
    return modelPath.substr(0, modelPath.size() - strlen(kModelExtension)) + kCollisionExtension;
}

// The tile's matching info's collision, loaded on first use.
void LoadCollision(TileInfo& info, const std::string& modelPath)
{
    // Infos are shared by every tile of the same type and version, so the terrain is loaded once.
    // collisionMissing stops later tiles from retrying the load and logging again.
    if (info.collision || info.collisionMissing)
        return;
    const std::string path = CollisionPathOf(modelPath);
    std::unique_ptr<Terrain> terrain(new Terrain);
    if (!TerrainLoad(*terrain, path.c_str()))
    {
        LogError("ERROR terrain collision file missing!!!! %s \n", path.c_str());
        info.collisionMissing = true;
        return;
    }
    info.collision = std::move(terrain);
}
} // namespace

TileInfo::TileInfo() = default;
TileInfo::~TileInfo() = default;
TileInfo::TileInfo(TileInfo&&) noexcept = default;
TileInfo& TileInfo::operator=(TileInfo&&) noexcept = default;

// m_owner's pointers aim at this instance's own members, so they hold only while the instance
// stays at one address; the board keeps each instance in its own heap allocation.
TileInstance::TileInstance()
{
    m_owner.matrix = &matrix;
    m_owner.flags = &m_visible;
}

bool TileInstance::IsMeshVisible(const ModelNode& node, const char* materialName) const
{
    return !IsMeshHidden(node.name, materialName);
}

void TileTerrain::SetSize(const TileMap& map)
{
    columns = map.columns;
    rows = map.rows;
    tileSizeX = map.tileSizeX;
    tileSizeZ = map.tileSizeZ;
    // Centres the board on the world origin along x and z. For example, 4 columns of size 10 give
    // origin.x = 10 - 20 = -10, and TileTerrainGetTilePosition then places the column centres at
    // -15, -5, 5 and 15.
    origin =
        Vec3(tileSizeX - tileSizeX * 0.5f * float(columns), 0.0f, tileSizeZ - tileSizeZ * 0.5f * float(rows));
    // Every cell gets a fresh instance, and any instance already held is released by reset.
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row)
            tiles[column][row].reset(new TileInstance);
}

TileInstance* TileTerrain::Tile(int column, int row) const
{
    if (column < 0 || column >= columns || row < 0 || row >= rows)
        return nullptr;
    return tiles[column][row].get();
}

void TileTerrain::CollectTileInfos(const char* tileFolder)
{
    // A regular expression for every model file directly under the folder: it anchors at the start
    // and requires the model extension at the end.
    const std::string pattern = std::string("^") + tileFolder + "/.*[.]" + kModelExtension + "$";
    FileTableIterator it;
    for (it.Begin(pattern.c_str()); it.NotEqual(FileTableEnd()); it.Next())
    {
        const FixedString256 fileName = it.FileName();
        // Names too long for the fixed name field are skipped rather than cut short. Names whose
        // parsed type or version is negative are skipped as well.
        if (strlen(fileName) >= sizeof(TileInfo().name))
            continue;
        const TileMapCell numbers = TileMapParseCell(fileName);
        if (numbers.type < 0 || numbers.version < 0)
            continue;
        TileInfo info;
        info.name = fileName.c_str();
        info.type = numbers.type;
        info.version = numbers.version;
        tileInfos.push_back(std::move(info));
    }
}

const TileInfo* TileTerrain::FindInfo(int32_t type, int32_t version) const
{
    // Linear search with the first match winning, so a duplicate type and version pair later in
    // the list is never found.
    for (const TileInfo& info : tileInfos)
        if (info.type == type && info.version == version)
            return &info;
    return nullptr;
}

void TileTerrain::LoadTileModels(const char* tileFolder)
{
    CollectTileInfos(tileFolder);
    for (int column = 0; column < columns; ++column)
    {
        for (int row = 0; row < rows; ++row)
        {
            TileInstance& tile = *tiles[column][row];
            // FindInfo gives a const pointer, but LoadCollision fills the shared info's collision
            // fields in place.
            TileInfo* info = const_cast<TileInfo*>(FindInfo(tile.type, tile.version));
            if (!info)
            {
                LogError("Error Tile Not found row %d column %d tile type %d tile version %d\n", row, column,
                         tile.type, tile.version);
                // The tile keeps a null info; BuildCollision later counts that as a failure.
                continue;
            }
            const std::string modelPath = std::string(tileFolder) + "/" + info->name.c_str();
            tile.SetModel(ModelCache(modelPath.c_str()));
            LoadCollision(*info, modelPath);
            Vec3 position(0.0f, 0.0f, 0.0f);
            // This reads the position back through g_tileTerrain, so it only works when this board
            // is the global one, as Load arranges.
            TileTerrainGetTilePosition(column, row, position);
            tile.matrix = TileMatrix(position, tile);
            tile.info = info;
        }
    }
}

// A tile with no info fails the build. A tile whose collision file was missing is only left out.
// The tree is built only when no tile failed, and when there is no collision object nothing is
// added or built, yet the result can still be true.
bool TileTerrain::BuildCollision() const
{
    TileTerrainCollision* collision = GetTileTerrainCollision();
    bool failed = false;
    for (int column = 0; column < columns; ++column)
    {
        for (int row = 0; row < rows; ++row)
        {
            const TileInstance& tile = *tiles[column][row];
            if (!tile.info)
            {
                LogError("Tile Info not valid at row %d, col %d \n", row, column);
                failed = true;
            }
            else if (tile.info->collision && collision)
            {
                // The flag tells AddInstance that the terrain's box can be moved without growing
                // it.
                const bool axisAligned = !tile.hflip && !tile.vflip && tile.rotation == 0.0f;
                collision->AddInstance(tile.info->collision.get(), tile.matrix, axisAligned);
            }
        }
    }
    if (!failed && collision)
        collision->Build();
    return !failed;
}

bool TileTerrain::Load(const char* mapFile, const char* tileFolder)
{
    // Any earlier board, its drop records and its collision are removed first, so a failed map
    // read leaves no board at all.
    Clear();
    TileMap map;
    if (!ReadMap(mapFile, map))
        return false;
    // The collision object must exist before BuildCollision, which fetches it through
    // GetTileTerrainCollision.
    TileTerrainCollisionCreate();
    g_tileTerrain = new TileTerrain;
    g_tileTerrain->SetSize(map);
    for (int column = 0; column < map.columns; ++column)
    {
        for (int row = 0; row < map.rows; ++row)
        {
            const TileMapCell& cell = map.At(column, row);
            TileInstance& tile = *g_tileTerrain->tiles[column][row];
            tile.type = cell.type;
            tile.version = cell.version;
            tile.rotation = cell.rotation;
            tile.hflip = cell.hflip;
            tile.vflip = cell.vflip;
        }
    }
    g_tileTerrain->LoadTileModels(tileFolder);
    if (!g_tileTerrain->BuildCollision())
    {
        Clear();
        return false;
    }
    return true;
}

void TileTerrain::Clear()
{
    // Drop records write into tile matrices every step. Finishing snaps and clears them before the
    // tiles are deleted below.
    GetTileTerrainManager().Finish();
    // The collision points at the infos' terrains, so it goes first.
    TileTerrainCollisionClear();
    delete g_tileTerrain;
    g_tileTerrain = nullptr;
}

void TileTerrain::HideMeshOnAllTiles(const char* text)
{
    TileTerrain* board = g_tileTerrain;
    if (!board)
        return;
    for (int column = 0; column < board->columns; ++column)
    {
        for (int row = 0; row < board->rows; ++row)
        {
            TileInstance& tile = *board->tiles[column][row];
            const Model* model = tile.m_model;
            for (int mesh = 0; mesh < Model::GetMeshCount(model); ++mesh)
            {
                for (int material = 0; material < model->GetMesh(mesh)->GetMaterialCount(); ++material)
                {
                    const char* name = model->GetMaterialRecord(mesh, material)->layers[0].name.c_str();
                    // Matches on a substring of the first layer's name; the mesh is then hidden by
                    // that full material name.
                    if (strstr(name, text))
                        tile.HideMesh(name, true);
                }
            }
        }
    }
}

bool TileTerrain::GetRealWordCorners(Vec3& low, Vec3& high)
{
    const TileTerrain* board = g_tileTerrain;
    if (!board)
        return false;
    low = board->origin;
    // With the example from SetSize (4 columns of size 10), low.x is -10 and high.x is -10 + 40 =
    // 30. The y values of both corners are origin.y.
    high = board->origin +
           Vec3(float(board->columns) * board->tileSizeX, 0.0f, float(board->rows) * board->tileSizeZ);
    return true;
}

TileTerrain* GetTileTerrain()
{
    return g_tileTerrain;
}

bool TileTerrainGetSize(int& columns, int& rows)
{
    columns = g_tileTerrain ? g_tileTerrain->columns : 0;
    rows = g_tileTerrain ? g_tileTerrain->rows : 0;
    return g_tileTerrain != nullptr;
}

bool TileTerrainGetTilePosition(int column, int row, Vec3& position)
{
    const TileTerrain* board = g_tileTerrain;
    if (!board || !board->Tile(column, row))
        return false;
    // Adds the column or row steps to the origin and then steps back by half a tile. Column 0 of
    // the SetSize example gives -10 + 0 - 5 = -15.
    position =
        Vec3(board->origin.x + float(column) * board->tileSizeX - board->tileSizeX * 0.5f, board->origin.y,
             board->origin.z + float(row) * board->tileSizeZ - board->tileSizeZ * 0.5f);
    return true;
}

const Terrain* TileTerrainGetTileModel(int column, int row)
{
    const TileInstance* tile = g_tileTerrain ? g_tileTerrain->Tile(column, row) : nullptr;
    // This is the shared collision terrain of the tile's info, not its drawn model. It is null
    // when the cell is out of range, has no info, or its collision is missing.
    return tile && tile->info ? tile->info->collision.get() : nullptr;
}

TileInstance* TileTerrainGetTileTransform(int column, int row, Mat4& matrix)
{
    TileInstance* tile = g_tileTerrain ? g_tileTerrain->Tile(column, row) : nullptr;
    if (tile)
        matrix = tile->matrix;
    return tile;
}

int TileTerrainTileCount()
{
    return g_tileTerrain ? g_tileTerrain->columns * g_tileTerrain->rows : 0;
}

bool TileTerrainTile(int index, RenderTile& out)
{
    const TileTerrain* board = g_tileTerrain;
    // Indices run from 0 to columns * rows - 1. Outside that range, or with no board, the result
    // is false and out is untouched.
    if (!board || index < 0 || index >= board->columns * board->rows)
        return false;
    // Column-major order: with 3 rows, index 7 maps to column 2, row 1.
    TileInstance* tile = board->tiles[index / board->rows][index % board->rows].get();
    out.transform = tile->matrix;
    out.position = Mat4GetTranslation(tile->matrix);
    out.instance = tile;
    out.model = tile->m_model;
    return true;
}

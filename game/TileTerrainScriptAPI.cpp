/*
 * Exposes the tile board to Squirrel scripts as global functions: loading and clearing it, reading
 * its corners and size, hiding meshes by material name, and starting, polling or skipping the drop
 * animation.
 */
#include "game/TileTerrainScriptAPI.h"

#include "core/Vec3.h"
#include "game/TileTerrain.h"
#include "game/TileTerrainManager.h"
#include "script/ScriptArguments.h"
#include "script/ScriptMethodRow.h"

namespace
{
constexpr float kScriptDegreesToRadians = 0.0174532924f;

SQInteger Load(HSQUIRRELVM vm, const char* map, const char* folder)
{
    // Load's result is ignored, because both a failed map read and a failed collision build leave
    // no board; the board check below covers both.
    TileTerrain::Load(map, folder);
    if (!GetTileTerrain())
        return sq_throwerror(vm, "TileTerrain_Load: no tile terrain was made");
    return 0;
}

void GetRealWordCorners(Vec3& low, Vec3& high)
{
    TileTerrain::GetRealWordCorners(low, high);
}

void SetUpForDropXZ(float startHeight, float gravity, float maxDelay, float maxTiltXDegrees,
                    float maxTiltZDegrees, float bounce, float laterDelay)
{
    if (!GetTileTerrain())
        return;
    // Script tilts arrive in degrees and are turned into radians here, so the manager's draws run
    // in hundredths of a radian.
    GetTileTerrainManager().SetUpForDropXZ(startHeight, gravity, maxDelay,
                                           maxTiltXDegrees * kScriptDegreesToRadians,
                                           maxTiltZDegrees * kScriptDegreesToRadians, bounce, laterDelay);
}

int GetWidth()
{
    int columns = 0;
    int rows = 0;
    TileTerrainGetSize(columns, rows);
    return columns;
}

int GetHeight()
{
    int columns = 0;
    int rows = 0;
    TileTerrainGetSize(columns, rows);
    return rows;
}

const ScriptMethodRow kGlobals[] = {
    {"TileTerrain_Load", ScriptFunction<Load>, ".ss"},
    ScriptTypedFunction<TileTerrain::Clear>("TileTerrain_Clear"),
    ScriptTypedFunction<GetRealWordCorners>("TileTerrain_GetRealWordCorners"),
    ScriptTypedFunction<SetUpForDropXZ>("TileTerrain_SetUpForDropXZ"),
    ScriptTypedFunction<TileTerrain_IsDropping>("TileTerrain_IsDropping"),
    ScriptTypedServiceCall<GetTileTerrainManager, &TileTerrainManager::SkipToFinishOfDroping>(
        "TileTerrain_SkipToFinishOfDroping"),
    ScriptTypedFunction<TileTerrain::HideMeshOnAllTiles>("TileTerrain_HideMeshOnAllTiles"),
    ScriptTypedFunction<GetWidth>("TileTerrain_GetWidth"),
    ScriptTypedFunction<GetHeight>("TileTerrain_GetHeight"),
};
} // namespace

void RegisterTileTerrainScriptAPI(HSQUIRRELVM vm)
{
    ScriptAddGlobals(vm, kGlobals);
}

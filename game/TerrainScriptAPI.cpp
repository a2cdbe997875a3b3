#include "game/TerrainScriptAPI.h"

#include "core/Vec3.h"
#include "game/World.h"
#include "script/ScriptMethodRow.h"

namespace
{
// What scripts get where no surface lies below the point.
constexpr float kNoGroundHeight = 2.5f;

float TestHeight(const Vec3& point)
{
    WorldHeightHit hits[kTerrainHeightHits];
    return WorldTestHeight(point, hits) ? hits[0].height : kNoGroundHeight;
}

// A failure is reported by the terrain; the script goes on without ground.
void Create(const char* file, const char* model)
{
    TerrainCreate(file, model);
}
} // namespace

void RegisterTerrainScriptAPI(HSQUIRRELVM vm)
{
    ScriptClassHandle handle;
    ScriptBindClass(handle, vm, "TERRAIN", 0, nullptr, nullptr);
    static const ScriptMethodRow kTerrainStaticMethods[] = {
        ScriptTypedFunction<TestHeight>("TestHeight"),
    };
    ScriptAddStaticMethods(handle, kTerrainStaticMethods);
    static const ScriptMethodRow kGlobals[] = {
        ScriptTypedFunction<Create>("Terrain_Create"),
    };
    ScriptAddGlobals(vm, kGlobals);
}

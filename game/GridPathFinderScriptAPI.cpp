/*
 * Binds GridPathFinder to Squirrel as a default-constructed class with no script-visible fields,
 * so each script object has its own grid. Most methods forward straight to member functions, and
 * two wrappers reshape the arguments for scripts.
 */
#include "game/GridPathFinderScriptAPI.h"

#include "core/Path.h"
#include "game/GridPathFinder.h"
#include "game/PathScriptAPI.h"
#include "script/ScriptArguments.h"
#include "script/ScriptMethodRow.h"

PENDREL_SCRIPT_CLASS(GridPathFinder, "GridPathFinder");

namespace
{
// Writes the cell centre into a Vec3 that the script passes in, since the wrapper answers nothing.
void GetWorldPos(const GridPathFinder& finder, Vec3& position, int column, int row)
{
    position = finder.GetWorldPos(column, row);
}

// The script names the path last.
bool FindPathRealWorld(GridPathFinder& finder, const Vec3& from, const Vec3& to, Path& path)
{
    // Only the argument order changes; on a false answer the path is as FindPathRealWorld left it.
    return finder.FindPathRealWorld(path, from, to);
}

// No masks but CollisionCheckXZ's: `this` and each argument are checked as they are read.
const ScriptMethodRow kMethods[] = {
    {"LoadFile", ScriptCommand<&GridPathFinder::LoadFile>, nullptr},
    {"UseStrings", ScriptMethod<&GridPathFinder::UseStrings>, nullptr},
    {"AddImpassibleType", ScriptMethod<&GridPathFinder::AddImpassibleType>, nullptr},
    {"AddImpassibleTypeByString", ScriptMethod<&GridPathFinder::AddImpassibleTypeByString>, nullptr},
    {"SetGridToRealWorld", ScriptMethod<&GridPathFinder::SetGridToRealWorld>, nullptr},
    {"GetWorldPos", ScriptMethod<GetWorldPos>, nullptr},
    {"GetColumnFromWorld", ScriptMethod<&GridPathFinder::GetColumnFromWorld>, nullptr},
    {"GetRowFromWorld", ScriptMethod<&GridPathFinder::GetRowFromWorld>, nullptr},
    {"GetTileTypeFromWorld", ScriptMethod<&GridPathFinder::GetTileTypeFromWorld>, nullptr},
    {"GetSquare", ScriptMethod<&GridPathFinder::GetSquare>, nullptr},
    {"SetSquare", ScriptMethod<&GridPathFinder::SetSquare>, nullptr},
    {"SetSquareByString", ScriptMethod<&GridPathFinder::SetSquareByString>, nullptr},
    {"GetGridWidth", ScriptMethod<&GridPathFinder::GetGridWidth>, nullptr},
    {"GetGridHeight", ScriptMethod<&GridPathFinder::GetGridHeight>, nullptr},
    {"GetCellSizeWidth", ScriptMethod<&GridPathFinder::GetCellSizeWidth>, nullptr},
    {"GetCellSizeHeight", ScriptMethod<&GridPathFinder::GetCellSizeHeight>, nullptr},
    {"FindPathRealWorld", ScriptMethod<FindPathRealWorld>, nullptr},
    {"CollisionCheckXZ", ScriptMethod<&GridPathFinder::CollisionCheckXZ>, "xxxfi"},
};

const ScriptVarDesc kNoMembers[] = {ScriptVarEnd()};
} // namespace

void RegisterGridPathFinderScriptAPI(HSQUIRRELVM vm)
{
    ScriptClassHandle handle;
    // Script objects are made through ScriptConstructDefault, so each one gets the fresh grid the
    // constructor allocates.
    ScriptBindClass(handle, vm, "GridPathFinder", sizeof(GridPathFinder), kNoMembers,
                    ScriptConstructDefault<GridPathFinder>);
    // Methods attach to the class just bound through the same handle. Only CollisionCheckXZ
    // carries a typemask, in Squirrel's letters: three instances (the finder, the position and the
    // velocity), a float dt and an integer block type.
    ScriptAddMethods(handle, kMethods);
}

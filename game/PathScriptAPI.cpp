/*
 * Binds Path as a script class with a default constructor and methods that forward to Path,
 * PathSetPointsByName and PathAddLinesToDebug. Two wrappers turn the sample from GetPosAtDistance
 * into out values: one keeps only the position, with spline sampling when its last argument is
 * true, and the other keeps position and direction, with splines for GetPosAndDirAtDistance and
 * without for the Linear variant.
 */
#include "game/PathScriptAPI.h"

#include "core/Path.h"
#include "game/PathDebugLines.h"
#include "game/PathSetPointsByName.h"
#include "script/ScriptArguments.h"
#include "script/ScriptMethodRow.h"

namespace
{
// The spline flag counts only when it is a bool.
void GetPosAtDistance(Path& path, Vec3& position, float distance, ScriptOr<bool, false> spline)
{
    // Any other value leaves the flag false, the same sampling the Linear method uses.
    position = path.GetPosAtDistance(distance, spline).position;
}

template <bool Spline> void GetPosAndDir(Path& path, Vec3& position, Vec3& direction, float distance)
{
    const PathSample sample = path.GetPosAtDistance(distance, Spline);
    position = sample.position;
    direction = sample.direction;
}

// The methods take no masks: `this` and each argument are checked as they are read.
const ScriptMethodRow kMethods[] = {
    {"AddPoint", ScriptCommand<&Path::AddPoint>, nullptr},
    {"RemoveNthPoint", ScriptMethod<&Path::RemoveNthPoint>, nullptr},
    {"GetPointCount", ScriptMethod<&Path::GetPointCount>, nullptr},
    {"Clear", ScriptMethod<&Path::Clear>, nullptr},
    {"GetTotalDistance", ScriptMethod<&Path::GetTotalDistance>, nullptr},
    {"GetPosAtDistance", ScriptMethod<GetPosAtDistance>, nullptr},
    {"GetPosAndDirAtDistance", ScriptMethod<GetPosAndDir<true>>, nullptr},
    {"GetPosAndDirAtDistanceLinear", ScriptMethod<GetPosAndDir<false>>, nullptr},
    {"SetPointsByName", ScriptCommand<PathSetPointsByName>, nullptr},
    {"AddLinesToDebug", ScriptMethod<PathAddLinesToDebug>, nullptr},
};
} // namespace

void RegisterPathScriptAPI(HSQUIRRELVM vm)
{
    ScriptClassHandle handle;
    // sizeof(Path) sizes each instance's memory for the Path built in place by the default
    // constructor.
    ScriptBindClass(handle, vm, "Path", sizeof(Path), nullptr, ScriptConstructDefault<Path>);
    ScriptAddMethods(handle, kMethods);
}

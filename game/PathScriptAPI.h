#pragma once
// The script class "Path": a polyline held in the script instance, built
// point by point or from a locator path, and sampled by distance.
#include "script/ScriptBinding.h"

#include <squirrel.h>

class Path;
PENDREL_SCRIPT_CLASS(Path, "Path");

void RegisterPathScriptAPI(HSQUIRRELVM vm);

#pragma once
// The script classes FX (effect handles), InterpDef and Interp (keyed curves).
#include "script/ScriptBinding.h"

#include <squirrel.h>

struct InterpDef;
// Other folders' classes hold keyed curves as members.
PENDREL_SCRIPT_CLASS(InterpDef, "InterpDef");

void RegisterFXScriptAPI(HSQUIRRELVM vm);

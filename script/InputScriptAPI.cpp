/*
 * Gives scripts an Input class and a few global functions. The class is bound with no native
 * storage (size 0) and carries only constants and static methods, each a ScriptFunction wrapper
 * around an input-layer call, with three small adapters here changing an argument first.
 * RegisterInputScriptAPI binds the class and fills the handle, and only then are the static
 * methods added to that handle; the globals go to the VM itself, not under Input.
 */
#include "script/InputScriptAPI.h"

#include "platform/Controllers.h"
#include "platform/Input.h"
#include "script/ScriptArguments.h"
#include "script/ScriptMethodRow.h"

namespace
{
// The macro stringizes its argument, so the script name and the value always match:
// PENDREL_INPUT_CONSTANT(KEY_F4) becomes ScriptVarConstantValue("KEY_F4", KEY_F4). In the table
// below, numbers repeat across groups (JOY_X, JOY_ButtonA and INITIALIZE_BUTTON_MODE_DEFAULT are
// all 0), and the ScriptVarEnd row closes it.
#define PENDREL_INPUT_CONSTANT(name) ScriptVarConstantValue(#name, name)

// Key and mouse codes are the input layer's own, fixed when the class is made.
const ScriptVarDesc kInputConstants[] = {
    ScriptVarConstantValue("JOY_X", 0),
    ScriptVarConstantValue("JOY_Y", 1),
    ScriptVarConstantValue("JOY_Z", 2),
    ScriptVarConstantValue("JOY_ALT_X", 3),
    ScriptVarConstantValue("JOY_ALT_Y", 4),
    ScriptVarConstantValue("JOY_ALT_Z", 5),
    ScriptVarConstantValue("JOY_ButtonA", 0),
    ScriptVarConstantValue("JOY_ButtonB", 1),
    ScriptVarConstantValue("JOY_L1", 3),
    ScriptVarConstantValue("JOY_L2", 4),
    ScriptVarConstantValue("JOY_R1", 5),
    ScriptVarConstantValue("JOY_R2", 6),
    ScriptVarConstantValue("JOY_ButtonX", 7),
    ScriptVarConstantValue("JOY_ButtonY", 8),
    ScriptVarConstantValue("BUMP_LEFT", 11),
    ScriptVarConstantValue("BUMP_RIGHT", 12),
    ScriptVarConstantValue("JOY_CIRCLE", 13),
    ScriptVarConstantValue("JOY_CROSS", 14),
    ScriptVarConstantValue("TRIG_LEFT", 15),
    ScriptVarConstantValue("TRIG_RIGHT", 16),
    ScriptVarConstantValue("JOY_SELECT", 21),
    ScriptVarConstantValue("JOY_SQUARE", 22),
    ScriptVarConstantValue("JOY_START", 23),
    ScriptVarConstantValue("JOY_TRIANGLE", 24),
    ScriptVarConstantValue("THUMB_LEFT", 25),
    ScriptVarConstantValue("THUMB_RIGHT", 26),
    ScriptVarConstantValue("DPAD_UP", 29),
    ScriptVarConstantValue("DPAD_DOWN", 30),
    ScriptVarConstantValue("DPAD_LEFT", 31),
    ScriptVarConstantValue("DPAD_RIGHT", 32),
    ScriptVarConstantValue("INITIALIZE_BUTTON_MODE_DEFAULT", 0),
    ScriptVarConstantValue("INITIALIZE_BUTTON_MODE_EMULATION", 1),
    ScriptVarConstantValue("INITIALIZE_BUTTON_MODE_NONE", 2),
    ScriptVarConstantValue("INITIALIZE_BUTTON_MODE_MAX", 3),
    PENDREL_INPUT_CONSTANT(KEY_ESCAPE),
    PENDREL_INPUT_CONSTANT(KEY_TAB),
    PENDREL_INPUT_CONSTANT(KEY_BACKSPACE),
    PENDREL_INPUT_CONSTANT(KEY_SPACE),
    PENDREL_INPUT_CONSTANT(KEY_RETURN),
    PENDREL_INPUT_CONSTANT(KEY_PRINTSCREEN),
    PENDREL_INPUT_CONSTANT(KEY_SCROLLLOCK),
    PENDREL_INPUT_CONSTANT(KEY_PAUSE),
    PENDREL_INPUT_CONSTANT(KEY_F1),
    PENDREL_INPUT_CONSTANT(KEY_F2),
    PENDREL_INPUT_CONSTANT(KEY_F3),
    PENDREL_INPUT_CONSTANT(KEY_F4),
    PENDREL_INPUT_CONSTANT(KEY_F5),
    PENDREL_INPUT_CONSTANT(KEY_F6),
    PENDREL_INPUT_CONSTANT(KEY_F7),
    PENDREL_INPUT_CONSTANT(KEY_F8),
    PENDREL_INPUT_CONSTANT(KEY_F9),
    PENDREL_INPUT_CONSTANT(KEY_F10),
    PENDREL_INPUT_CONSTANT(KEY_F11),
    PENDREL_INPUT_CONSTANT(KEY_F12),
    PENDREL_INPUT_CONSTANT(KEY_UP),
    PENDREL_INPUT_CONSTANT(KEY_DOWN),
    PENDREL_INPUT_CONSTANT(KEY_LEFT),
    PENDREL_INPUT_CONSTANT(KEY_RIGHT),
    PENDREL_INPUT_CONSTANT(KEY_INSERT),
    PENDREL_INPUT_CONSTANT(KEY_NUMINSERT),
    PENDREL_INPUT_CONSTANT(KEY_DELETE),
    PENDREL_INPUT_CONSTANT(KEY_HOME),
    PENDREL_INPUT_CONSTANT(KEY_END),
    PENDREL_INPUT_CONSTANT(KEY_PAGEUP),
    PENDREL_INPUT_CONSTANT(KEY_PAGEDOWN),
    PENDREL_INPUT_CONSTANT(KEY_LCONTROL),
    PENDREL_INPUT_CONSTANT(KEY_LALT),
    PENDREL_INPUT_CONSTANT(KEY_LSHIFT),
    PENDREL_INPUT_CONSTANT(KEY_RCONTROL),
    PENDREL_INPUT_CONSTANT(KEY_RALT),
    PENDREL_INPUT_CONSTANT(KEY_RSHIFT),
    PENDREL_INPUT_CONSTANT(KEY_CAPSLOCK),
    PENDREL_INPUT_CONSTANT(MOUSE_BUTTON1),
    PENDREL_INPUT_CONSTANT(MOUSE_BUTTON2),
    PENDREL_INPUT_CONSTANT(MOUSE_BUTTON3),
    PENDREL_INPUT_CONSTANT(MOUSE_BUTTON4),
    PENDREL_INPUT_CONSTANT(MOUSE_BUTTON5),
    PENDREL_INPUT_CONSTANT(MOUSE_WHEELUP),
    PENDREL_INPUT_CONSTANT(MOUSE_WHEELDOWN),
    ScriptVarEnd(),
};

#undef PENDREL_INPUT_CONSTANT

// Only the key's low byte names it.
bool IsKeyNewlyDown(int key)
{
    // The mask drops everything above the low byte before the lookup, so a script passing 0x141
    // asks about key 0x41.
    return InputIsKeyNewlyDown(key & 0xFF);
}

// Pads here have no motors: the arguments are read and nothing else happens.
SQInteger VibrateController(HSQUIRRELVM)
{
    // Returning 0 pushes no value, so the script sees null.
    return 0;
}

// The script's number arrives here as a float.
void SetInitializeButtonMode(float mode)
{
    // The cast truncates toward zero, so 1.9 selects mode 1, INITIALIZE_BUTTON_MODE_EMULATION, and
    // -0.5 selects mode 0.
    InputSetButtonMode(static_cast<int>(mode));
}

// Rows whose third field is nullptr set no parameter mask.
const ScriptMethodRow kInputMethods[] = {
    {"GetJoyAxis", ScriptFunction<InputGetJoyAxis>, nullptr},
    {"IsButtonDown", ScriptFunction<InputIsButtonDown>, nullptr},
    {"IsKeyNewlyDown", ScriptFunction<IsKeyNewlyDown>, nullptr},
    {"IsControllerAvailable", ScriptFunction<InputIsControllerAvailable>, nullptr},
};

// The mask ".ibn" reads in Squirrel's typemask letters as any `this`, then an integer, a bool and
// a number.
const ScriptMethodRow kGlobals[] = {
    {"VibrateController", VibrateController, ".ibn"},
    {"GetLastUsed", ScriptFunction<InputGetLastUsed>, nullptr},
    {"SetLastUsed", ScriptFunction<InputSetLastUsed>, nullptr},
    ScriptTypedFunction<SetInitializeButtonMode>("SetInitializeButtonMode"),
};
} // namespace

// The handle is empty until ScriptBindClass fills it, so the class is bound before its static
// methods are added.
void RegisterInputScriptAPI(HSQUIRRELVM vm)
{
    ScriptClassHandle handle;
    ScriptBindClass(handle, vm, "Input", 0, kInputConstants, nullptr);
    ScriptAddStaticMethods(handle, kInputMethods);
    ScriptAddGlobals(vm, kGlobals);
}

#include "frontend/TextureMeterScriptAPI.h"

#include "frontend/ElementScriptAPI.h"
#include "frontend/TextureMeter.h"
#include "script/ScriptMethodRow.h"

#include <cstddef>

PENDREL_SCRIPT_CLASS(TextureMeter, "TextureMeter");

namespace
{
constexpr const char* kClass = "TextureMeter";

// The meter holds its images by value and they have virtual operations, so
// offsetof over it is conditionally supported; GCC and Clang give a member's
// place as for any class without virtual bases.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
const ScriptVarDesc kMeterMembers[] = {
    PENDREL_MEMBER_ROW(TextureMeter, Background),
    PENDREL_MEMBER_ROW(TextureMeter, Bar),
    PENDREL_MEMBER_ROW(TextureMeter, Foreground),
    PENDREL_MEMBER_ROW(TextureMeter, BarMask),
    PENDREL_MEMBER_ROW(TextureMeter, BarValue),
    PENDREL_MEMBER_ROW(TextureMeter, Type),
    ScriptVarConstantValue("TEXTURE_METER_TYPE_HORIZONTAL_LEFT", TEXTURE_METER_TYPE_HORIZONTAL_LEFT),
    ScriptVarConstantValue("TEXTURE_METER_TYPE_HORIZONTAL_RIGHT", TEXTURE_METER_TYPE_HORIZONTAL_RIGHT),
    ScriptVarConstantValue("TEXTURE_METER_TYPE_VERTICAL_UP", TEXTURE_METER_TYPE_VERTICAL_UP),
    ScriptVarConstantValue("TEXTURE_METER_TYPE_VERTICAL_DOWN", TEXTURE_METER_TYPE_VERTICAL_DOWN),
    ScriptVarEnd(),
};
#pragma GCC diagnostic pop

} // namespace

void RegisterTextureMeterScriptAPI(HSQUIRRELVM vm)
{
    ScriptClassHandle handle;
    ScriptBindClass(handle, vm, kClass, sizeof(TextureMeter), kMeterMembers,
                    ScriptConstructDefault<TextureMeter>);
    static const ScriptMethodRow kMethods[] = {
        ScriptTypedCommand<&TextureMeter::Init>("Init"),
        ScriptTypedCommand<&TextureMeter::Update>("Update"),
        // The number the script passes is not used.
        {"Render", ScriptCommand<&TextureMeter::Render>, "xn"},
        ScriptTypedCommand<&TextureMeter::Terminate>("Terminate"),
    };
    ScriptAddMethods(handle, kMethods);
}

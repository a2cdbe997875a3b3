#include "game/FireScriptAPI.h"

#include "game/FireAreas.h"
#include "script/ScriptArguments.h"
#include "script/ScriptMethodRow.h"

#include <cstddef>

namespace
{
// A proxy holds the area's id, never the area: after FireAreas_Clear it finds nothing.
struct FireInterfaceProxy
{
    uint32_t id = 0;
};

} // namespace

PENDREL_SCRIPT_CLASS(FireProperties, "FireProperties");
PENDREL_SCRIPT_CLASS(FireInterfaceProxy, "FireInterfaceProxy");

namespace
{
// A proxy pointing at no area makes its methods do nothing.
void SetNextFireProperties(const FireInterfaceProxy& proxy, const FireProperties& properties)
{
    if (FireInterface* area = GetFireAreas().GetProxyFromID(proxy.id))
        area->SetNextFireProperties(properties);
}

void AddCellPoint(const FireInterfaceProxy& proxy, const Vec3& point)
{
    if (FireInterface* area = GetFireAreas().GetProxyFromID(proxy.id))
        area->AddCellPoint(point);
}

void GetProxyFromID(FireInterfaceProxy& proxy, int id)
{
    proxy.id = GetFireAreas().GetProxyFromID(static_cast<uint32_t>(id)) ? static_cast<uint32_t>(id) : 0;
}

const ScriptMethodRow kProxyMethods[] = {
    {"SetNextFireProperties", ScriptMethod<SetNextFireProperties>, nullptr},
    {"AddCellPoint", ScriptMethod<AddCellPoint>, nullptr},
};

const ScriptMethodRow kGlobals[] = {
    {"FireAreas_AddFireArea", ScriptServiceCall<GetFireAreas, &FireAreas::AddFireArea>, nullptr},
    {"FireAreas_Clear", ScriptServiceCall<GetFireAreas, &FireAreas::Clear>, nullptr},
    ScriptTypedServiceCall<GetFireAreas, &FireAreas::Update>("FireAreas_Update"),
    ScriptTypedServiceCall<GetFireAreas, &FireAreas::FinaliseAddingInFireArea>(
        "FireAreas_FinaliseAddingInFireArea"),
    ScriptTypedFunction<GetProxyFromID>("FireAreas_GetProxyFromID"),
    ScriptTypedServiceCall<GetFireAreas, &FireAreas::StartFires>("FireAreas_StartFires"),
};

const ScriptVarDesc kPropertyMembers[] = {
    ScriptVarMember("m_initialTemperature", kScriptVarFloat, offsetof(FireProperties, m_initialTemperature)),
    ScriptVarMember("m_ignitionTemperature", kScriptVarFloat,
                    offsetof(FireProperties, m_ignitionTemperature)),
    ScriptVarMember("m_initialfuelamount", kScriptVarFloat, offsetof(FireProperties, m_initialfuelamount)),
    ScriptVarNested("m_FuelRateVsTempInterpD", kScriptVarEmbedded, "InterpDef",
                    offsetof(FireProperties, m_FuelRateVsTempInterpD)),
    ScriptVarNested("m_BurnIntensityVsTempInterpD", kScriptVarEmbedded, "InterpDef",
                    offsetof(FireProperties, m_BurnIntensityVsTempInterpD)),
    ScriptVarMember("m_AffectRadius", kScriptVarFloat, offsetof(FireProperties, m_AffectRadius)),
    ScriptVarMember("m_heatcopacity", kScriptVarFloat, offsetof(FireProperties, m_heatcopacity)),
    ScriptVarMember("m_mass", kScriptVarFloat, offsetof(FireProperties, m_mass)),
    ScriptVarNested("m_RadianceEnergyVsIntensityInterpD", kScriptVarEmbedded, "InterpDef",
                    offsetof(FireProperties, m_RadianceEnergyVsIntensityInterpD)),
    ScriptVarNested("m_TempDeltaVsDistanceInterpD", kScriptVarEmbedded, "InterpDef",
                    offsetof(FireProperties, m_TempDeltaVsDistanceInterpD)),
    ScriptVarNested("m_HeatLossVsTempInterpD", kScriptVarEmbedded, "InterpDef",
                    offsetof(FireProperties, m_HeatLossVsTempInterpD)),
    ScriptVarNested("m_SmolderVsTempInterpD", kScriptVarEmbedded, "InterpDef",
                    offsetof(FireProperties, m_SmolderVsTempInterpD)),
    ScriptVarEnd(),
};
const ScriptVarDesc kNoMembers[] = {ScriptVarEnd()};
} // namespace

void RegisterFireScriptAPI(HSQUIRRELVM vm)
{
    ScriptClassHandle handle;
    ScriptBindClass(handle, vm, "FireProperties", sizeof(FireProperties), kPropertyMembers,
                    ScriptConstructDefault<FireProperties>);
    ScriptBindClass(handle, vm, "FireInterfaceProxy", sizeof(FireInterfaceProxy), kNoMembers,
                    ScriptConstructDefault<FireInterfaceProxy>);
    ScriptAddMethods(handle, kProxyMethods);
    ScriptAddGlobals(vm, kGlobals);
}

/*
 * Lets Squirrel scripts set up fire areas. FireProperties is bound as a class whose listed members
 * scripts can read and write, and FireInterfaceProxy as a class that holds only an area id. Each
 * proxy method looks that id up in the FireAreas service on every call and forwards to the area it
 * finds, while the globals forward straight to the service. RegisterFireScriptAPI binds
 * FireProperties first and the proxy second on one handle, so the methods added afterwards attach
 * to the proxy.
 */
#include "game/FireScriptAPI.h"

#include "fx/FXScriptAPI.h"
#include "game/FireAreas.h"
#include "script/ScriptArguments.h"
#include "script/ScriptMethodRow.h"

#include <cstddef>

namespace
{
// A proxy holds the area's id, never the area: after FireAreas_Clear it finds nothing.
struct FireInterfaceProxy
{
    // Zero is also what GetProxyFromID stores when the service finds no area for the id it was
    // asked about.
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
    // The int is cast before the lookup, so a negative id such as -1 is looked up as 4294967295.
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

// Rows end at ScriptVarEnd; the proxy is bound with the empty kNoMembers, so scripts cannot reach
// its id as a field.
const ScriptVarDesc kPropertyMembers[] = {
    PENDREL_MEMBER_ROW(FireProperties, m_initialTemperature),
    PENDREL_MEMBER_ROW(FireProperties, m_ignitionTemperature),
    PENDREL_MEMBER_ROW(FireProperties, m_initialfuelamount),
    PENDREL_MEMBER_ROW(FireProperties, m_FuelRateVsTempInterpD),
    PENDREL_MEMBER_ROW(FireProperties, m_BurnIntensityVsTempInterpD),
    PENDREL_MEMBER_ROW(FireProperties, m_AffectRadius),
    PENDREL_MEMBER_ROW(FireProperties, m_heatcopacity),
    PENDREL_MEMBER_ROW(FireProperties, m_mass),
    PENDREL_MEMBER_ROW(FireProperties, m_RadianceEnergyVsIntensityInterpD),
    PENDREL_MEMBER_ROW(FireProperties, m_TempDeltaVsDistanceInterpD),
    PENDREL_MEMBER_ROW(FireProperties, m_HeatLossVsTempInterpD),
    PENDREL_MEMBER_ROW(FireProperties, m_SmolderVsTempInterpD),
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
    // The handle was last filled by the proxy's bind, which is why these methods go to
    // FireInterfaceProxy and not to FireProperties.
    ScriptAddMethods(handle, kProxyMethods);
    ScriptAddGlobals(vm, kGlobals);
}

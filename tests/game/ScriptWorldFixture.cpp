/*
 * Extends the script test fixture with the message manager, the instance script APIs and a small
 * native class, Walker, that the instance table knows as a native kind. SetUp binds the message
 * manager to the test VM. TearDown drops queued messages, makes the instance table release the VM
 * and clears the error flag before the base teardown runs. The helpers run one message update,
 * step the instances of a named class, and report whether a piece of code raised a script error.
 */
#include "ScriptWorldFixture.h"

#include "core/Vec3.h"
#include "game/InstanceScriptAPI.h"
#include "game/InstanceSearchScriptAPI.h"
#include "game/InstanceTable.h"
#include "game/MessageManager.h"
#include "script/ScriptArguments.h"

namespace
{
const char kWalkerClass[] = "Walker";

// Native data behind the Walker script class: parity and netId are script members reached through
// their offsets, while position is set only by the constructor.
struct Walker
{
    Vec3 position{0.0f, 0.0f, 0.0f};
    int32_t parity = 0;
    int32_t netId = -1;
};

const ScriptVarDesc kWalkerMembers[] = {
    ScriptVarMember("parity", kScriptVarInt, offsetof(Walker, parity)),
    ScriptVarMember("netId", kScriptVarInt, offsetof(Walker, netId)),
    ScriptVarEnd(),
};

// The object is built in place; when a second stack argument exists and is a Vec3 instance, its
// value becomes the position, otherwise the position stays at the origin.
SQInteger Walker_constructor(HSQUIRRELVM vm)
{
    Walker* walker = ScriptConstructInPlace<Walker>(vm);
    Vec3* position = nullptr;
    if (walker && sq_gettop(vm) >= 2 && ScriptCheckInstance(vm, 2, position))
        walker->position = *position;
    return 0;
}

// The callbacks read a Walker's position, parity (as uint32_t) and netId from the untyped native
// pointer; the position and netId readers report success every time.
const InstanceNativeKind kWalkerKind = {
    const_cast<char*>(kWalkerClass),
    [](const void* native, Vec3& out)
    {
        out = static_cast<const Walker*>(native)->position;
        return true;
    },
    [](const void* native) { return static_cast<uint32_t>(static_cast<const Walker*>(native)->parity); },
    [](const void* native, int32_t& out)
    {
        out = static_cast<const Walker*>(native)->netId;
        return true;
    },
};
} // namespace

void ScriptWorldTest::Register(HSQUIRRELVM vm)
{
    ScriptTest::Register(vm);
    RegisterMessageScriptAPI(vm);
    RegisterInstanceScriptAPI(vm);
    RegisterInstanceSearchScriptAPI(vm);
    ScriptClassHandle walker;
    ScriptBindClass(walker, vm, kWalkerClass, sizeof(Walker), kWalkerMembers, Walker_constructor);
    InstanceTableAddNativeKind(kWalkerKind);
}

void ScriptWorldTest::SetUp()
{
    ScriptTest::SetUp();
    GetMessageManager().Bind(vm());
}

void ScriptWorldTest::TearDown()
{
    // Queued messages and the instance table's hold on the VM are dropped before
    // ScriptTest::TearDown, and the error flag is reset so the next test does not start with it
    // set.
    MessageManagerClear();
    GetInstanceTable().Release(vm());
    ScriptSetErrorFlag(false);
    ScriptTest::TearDown();
}

void ScriptWorldTest::UpdateMessages()
{
    MessageManager_Update();
}

void ScriptWorldTest::StepClass(const char* className, float dt, uint32_t parity, bool profile)
{
    // The class is looked up by name in the root table and left on top of the stack, where Step
    // finds it at index -1; the final pop removes the class and the root table.
    sq_pushroottable(vm());
    sq_pushstring(vm(), className, -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(vm(), -2)));
    GetInstanceTable().Step(vm(), -1, dt, parity, profile);
    sq_pop(vm(), 2);
}

bool ScriptWorldTest::RaisesError(const std::string& code)
{
    // Clearing the flag and the reports first keeps an earlier error from being counted, and
    // resetting it afterwards keeps this error from leaking into later runs.
    ScriptSetErrorFlag(false);
    ClearReports();
    Run(code);
    const bool raised = ScriptGetErrorFlag();
    ScriptSetErrorFlag(false);
    return raised;
}

/*
 * SetUp installs a manual clock and a simulated link for the local id, starts the communicator,
 * and starts a script VM. The VM's callbacks, defined in kCallbacks, record events through the
 * native functions below. Frame advances the clock and ticks each fake peer with the link's sender
 * set to that peer. It then updates this side's connection manager and hands each peer what the
 * link holds for it. TearDown undoes SetUp in reverse, so no connection or peer outlives the link.
 */
#include "NodeFixture.h"

#include "online/ConnectionManager.h"
#include "online/MatchingService.h"
#include "online/NetworkCommunicator.h"
#include "online/PeerTable.h"
#include "script/ScriptBinding.h"
#include "script/ScriptHost.h"

#include <algorithm>

namespace
{
// Events is static so this native, which has no fixture pointer, can still reach it.
SQInteger RecordNative(HSQUIRRELVM vm)
{
    const SQChar* text = nullptr;
    if (SQ_SUCCEEDED(sq_getstring(vm, 2, &text)))
        NodeTest::Events().push_back(text);
    return 0;
}

// QuitNow and ResetNow let a script callback call back into the connection maker while it is
// dispatching.
SQInteger QuitNative(HSQUIRRELVM)
{
    GetConnectionMaker().QuitGame();
    return 0;
}

SQInteger ResetNative(HSQUIRRELVM)
{
    GetConnectionMaker().ResetConnections();
    return 0;
}

void Register(HSQUIRRELVM vm)
{
    ScriptBindGlobalFunction(vm, "Record", RecordNative);
    ScriptBindGlobalFunction(vm, "QuitNow", QuitNative);
    ScriptBindGlobalFunction(vm, "ResetNow", ResetNative);
}

// The callbacks the maker calls each record their event. canJoin answers join requests, and onJoin
// or onLeave, when a test sets them, run after the record.
const char* kCallbacks = R"(
canJoin <- true;
onJoin <- null;
onLeave <- null;
function CanAnotherNodeJoin() { return canJoin; }
function NetworkNewNodeJoined(id) { Record("join " + id); if (onJoin) onJoin(); }
function NetworkNodeDisconnect(id) { Record("leave " + id); if (onLeave) onLeave(); }
function SorryYouCanNotJoin() { Record("sorry"); }
function InGameStepSync(delta) { Record("sync"); }
function NetworkRecvFromNetID(id) { Record("recv " + id); }
)";
} // namespace

std::vector<std::string>& NodeTest::Events()
{
    static std::vector<std::string> events;
    return events;
}

std::vector<std::vector<int32_t>> FakePeer::Messages() const
{
    std::vector<std::vector<int32_t>> messages;
    for (const std::vector<uint8_t>& payload : receiver.payloads)
    {
        // The packer reads from a writable copy, so the stored payload stays untouched.
        std::vector<uint8_t> copy = payload;
        DataPacker packer;
        packer.Attach(copy.data(), static_cast<int>(copy.size()));
        // Payloads that are not game-connection messages are skipped. The rest are read as whole
        // ints until fewer than four bytes remain, so the tag is left out of fields.
        if (packer.ReadInt() != kMessageGameConnection)
            continue;
        std::vector<int32_t> fields;
        while (packer.BytesLeft() >= 4)
            fields.push_back(packer.ReadInt());
        messages.push_back(fields);
    }
    return messages;
}

bool FakePeer::Received(int type) const
{
    for (const std::vector<int32_t>& message : Messages())
        if (!message.empty() && message[0] == type)
            return true;
    return false;
}

void NodeTest::SetUp()
{
    Events().clear();
    clock = std::make_unique<ManualClock>();
    link = std::make_unique<SimulatedLink>(kLocal, LinkConditions(), 3);
    // The link is installed before the communicator starts.
    SetPeerLink(link.get());
    NetworkCommunicator::Init();
    ASSERT_TRUE(ScriptInit(false, Register));
    RunScript(kCallbacks);
}

void NodeTest::TearDown()
{
    // Connections are reset and the step updater cleared before the manager deletes everything and
    // the communicator closes. The link and clock go last because all the steps above use them.
    maker.ResetConnections();
    maker.ClearStepUpdater();
    GetConnectionManager().DeleteAll();
    NetworkCommunicator::Close();
    GetPeerTable().Clear();
    peers.clear();
    ScriptShutdown();
    SetPeerLink(nullptr);
    link.reset();
    clock.reset();
}

FakePeer& NodeTest::AddPeer(uint64_t id)
{
    // Each peer gets a distinct stamp derived from its id.
    peers.push_back(std::make_unique<FakePeer>(id, kLocal, static_cast<uint16_t>(0x500 + id)));
    return *peers.back();
}

void NodeTest::Frame()
{
    // 51 ms per frame, given in the clock's microseconds.
    clock->Advance(51000);
    for (auto& peer : peers)
    {
        // Each peer ticks with the link's sender set to its id, so its sends go out as coming from
        // it. The sender goes back to kLocal before this side updates.
        link->SetSender(peer->id);
        peer->connection.Channel().Tick();
    }
    link->SetSender(kLocal);
    GetConnectionManager().Update();
    uint8_t buffer[512];
    int length = 0;
    uint64_t sender = 0;
    // Drains everything addressed to each peer into its connection, up to 512 bytes per datagram.
    for (auto& peer : peers)
        while (link->Take(peer->id, buffer, sizeof buffer, length, sender))
            peer->connection.Receive(buffer, length);
}

void NodeTest::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        Frame();
}

void NodeTest::RunScript(const std::string& code)
{
    ScriptRunString(ScriptGetVM(), code.c_str(), static_cast<SQInteger>(code.size()), "test");
}

void NodeTest::SendGameMessage(FakePeer& peer, int type, const std::vector<int32_t>& fields)
{
    uint8_t buffer[512];
    DataPacker packer;
    packer.Attach(buffer, sizeof buffer);
    packer.WriteInt(kMessageGameConnection);
    packer.WriteInt(type);
    for (const int32_t field : fields)
        packer.WriteInt(field);
    peer.connection.Send(buffer, packer.ByteSize(), true);
}

// Layout: tag, type, count, then for each node an 8-byte peer id and a 32-bit net id. Read back as
// ints, each entry is three ints.
void NodeTest::SendNodeList(FakePeer& peer, const std::vector<std::pair<uint64_t, int32_t>>& nodes)
{
    uint8_t buffer[512];
    DataPacker packer;
    packer.Attach(buffer, sizeof buffer);
    packer.WriteInt(kMessageGameConnection);
    packer.WriteInt(GCMT_NEW_LIST_OF_NODES);
    packer.WriteInt(static_cast<int32_t>(nodes.size()));
    for (const auto& node : nodes)
    {
        packer.WriteBytes(&node.first, 8);
        packer.WriteInt(node.second);
    }
    peer.connection.Send(buffer, packer.ByteSize(), true);
}

bool NodeTest::HasEvent(const std::string& event) const
{
    for (const std::string& recorded : Events())
        if (recorded == event)
            return true;
    return false;
}

int NodeTest::CountLines(const LogCapture& log, const std::string& line)
{
    // Captured lines keep their newline, so one is appended before counting exact matches.
    return static_cast<int>(std::count(log.Lines().begin(), log.Lines().end(), line + "\n"));
}

// The peer link's readers: the input as one datagram into a connection, as a
// node-layer message to a host and to a client, and as a bit stream read
// field by field. After the whole input, the same connection and node layers
// are also fed the input cut into a run of pieces (a length byte, then that
// many bytes), so a sequence of messages can reach the state earlier ones left.
// Last, the input drives a whole session (GameSession below): this side's
// node layer as host or client against three far peers whose messages the
// target frames validly, with the fields, timing and losses the input picks.
#include "FuzzTarget.h"

#include "core/Clock.h"
#include "online/ChannelRecordPool.h"
#include "online/Connection.h"
#include "online/ConnectionMaker.h"
#include "online/ConnectionManager.h"
#include "online/DataPacker.h"
#include "online/MatchingService.h"
#include "online/PeerLink.h"
#include "online/PeerTable.h"
#include "online/Receiver.h"
#include "script/ScriptHost.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace
{
class NowhereLink : public PeerLink
{
public:
    bool Send(uint64_t, const void*, int) override { return true; }
    bool Read(void*, int, int&, uint64_t&) override { return false; }
    uint64_t LocalUser() const override { return 1; }
};

class CountingReceiver : public Receiver
{
public:
    void OnReceive(const uint8_t* bytes, int length) override
    {
        for (int i = 0; i < length; ++i)
            sum += bytes[i];
    }
    void OnConnectionLost(int) override {}
    unsigned sum = 0;
};

// Calls deliver with each piece of the input: a length byte, then that many bytes while they last.
template <typename Deliver>
void ForEachPiece(const uint8_t* data, int size, Deliver deliver)
{
    int at = 0;
    while (at < size)
    {
        const int length = data[at++];
        if (length > size - at)
            break;
        deliver(data + at, length);
        at += length;
    }
}

void AsNodeMessage(const uint8_t* data, int size, bool host)
{
    ConnectionMaker& maker = GetConnectionMaker();
    Connection* connection = nullptr;
    if (host)
    {
        maker.SetMaxNodes(4);
        maker.SetAsParent(true);
        connection = maker.AddPendingConnection(7);
    }
    else
    {
        maker.RequestJoin(8);
        connection = GetConnectionManager().Find(8);
    }
    if (connection && connection->GetReceiver())
        connection->GetReceiver()->OnReceive(data, size);
    ForEachPiece(data, size, [host, &maker](const uint8_t* piece, int length) {
        // An earlier message may have closed the connection: look it up again for each.
        Connection* now = host ? GetConnectionManager().Find(7) : GetConnectionManager().Find(8);
        if (now && now->GetReceiver())
            now->GetReceiver()->OnReceive(piece, length);
        maker.AfterConnectionUpdate();
    });
    maker.ResetConnections();
    GetConnectionManager().DeleteAll();
    GetPeerTable().Clear();
}

void AsBitStream(const uint8_t* data, int size)
{
    std::vector<uint8_t> copy(data, data + size);
    DataPacker packer;
    packer.Attach(copy.data(), size);
    char text[256];
    Vec3 v;
    for (int guard = 0; guard <= size && !packer.IsOverrun(); ++guard)
    {
        packer.ReadBit();
        packer.ReadString(text);
        packer.ReadVec3(v);
        packer.ReadInt(7);
    }
}

// Time passes only when the session says so, and never goes back between inputs: the connection
// manager's and the node layer's timers outlive an input.
int64_t g_sessionNow = 1000000;
int64_t SessionCounter()
{
    return g_sessionNow;
}
int64_t SessionFrequency()
{
    return 1000000;
}
const ClockSource kSessionClock = {SessionCounter, SessionFrequency};

constexpr uint64_t kSelf = 1;
constexpr uint64_t kFarPeers[] = {7, 8, 9};
constexpr size_t kMaxQueued = 64;
constexpr int kMaxOperations = 256;

// The script a game gives the node layer: joins are granted but every fourth, so both answers are heard.
bool StartSessionScript()
{
    static const bool started = [] {
        static const char kScript[] = "joins <- 0;\n"
                                      "function CanAnotherNodeJoin() { joins++; return joins % 4 != 0; }\n"
                                      "function NetworkNewNodeJoined(id) {}\n"
                                      "function NetworkRecvFromNetID(id) {}\n"
                                      "function NetworkNodeDisconnect(id) {}\n"
                                      "function SorryYouCanNotJoin() {}\n"
                                      "function InGameStepSync(delta) {}\n";
        return ScriptInit(false, nullptr) &&
               ScriptRunString(ScriptGetVM(), kScript, sizeof kScript - 1, "fuzz_datagram");
    }();
    return started;
}

// Datagrams between this side and the far peers. A far peer's channel sends through the same link;
// which far peer is speaking is set around each of its calls, and what it sends comes to this side.
class SessionLink : public PeerLink
{
public:
    struct Datagram
    {
        uint64_t peer;
        std::string bytes;
    };

    bool Send(uint64_t peer, const void* bytes, int length) override
    {
        std::deque<Datagram>& queue = speaking ? toSelf : toFar;
        if (queue.size() >= kMaxQueued)
            queue.pop_front();
        queue.push_back({speaking ? speaking : peer, std::string(static_cast<const char*>(bytes), size_t(length))});
        return true;
    }
    bool Read(void* bytes, int capacity, int& length, uint64_t& sender) override
    {
        if (toSelf.empty())
            return false;
        const Datagram& next = toSelf.front();
        length = int(next.bytes.size());
        sender = next.peer;
        memcpy(bytes, next.bytes.data(), std::min(next.bytes.size(), size_t(capacity)));
        toSelf.pop_front();
        return true;
    }
    uint64_t LocalUser() const override { return kSelf; }

    uint64_t speaking = 0;
    std::deque<Datagram> toSelf;
    std::deque<Datagram> toFar;
};

class GameSession
{
public:
    GameSession(const uint8_t* data, size_t size) : m_data(data), m_size(size)
    {
        for (size_t i = 0; i < 3; ++i)
        {
            m_far[i].receiver = std::make_unique<CountingReceiver>();
            m_far[i].connection =
                std::make_unique<Connection>(int(100 + i), uint16_t(0x7000 + i), kSelf, m_far[i].receiver.get());
        }
    }

    void Run()
    {
        SetPeerLink(&m_link);
        GetConnectionManager().SetListener(&m_maker);
        const uint8_t start = Next();
        // Every way the channels may be set, the game's own (all on) most often.
        ChannelSettings settings;
        settings.spareRoomResends = (start & 0x20) == 0;
        settings.paced = (start & 0x40) == 0;
        settings.askForMissing = (start & 0x80) == 0;
        GetConnectionManager().SetSettings(settings);
        if (start & 1)
        {
            m_maker.SetMaxNodes(1 + (start >> 1) % 4);
            m_maker.SetAsParent(true);
            m_maker.AddPendingConnection(kFarPeers[0]);
            if (start & 2)
                m_maker.AddPendingConnection(kFarPeers[1]);
        }
        else
            m_maker.RequestJoin(kFarPeers[(start >> 1) % 3]);
        for (int count = 0; count < kMaxOperations && m_at < m_size; ++count)
            RunOne(Next());
        m_maker.ResetConnections();
        m_maker.AfterConnectionUpdate();
        GetConnectionManager().DeleteAll();
        GetConnectionManager().SetListener(nullptr);
        GetConnectionManager().SetSettings(ChannelSettings());
        GetPeerTable().Clear();
        m_maker.ClearStepUpdater();
        SetPeerLink(nullptr);
    }

private:
    struct Far
    {
        std::unique_ptr<CountingReceiver> receiver;
        std::unique_ptr<Connection> connection;
    };

    uint8_t Next() { return m_at < m_size ? m_data[m_at++] : 0; }

    // Small numbers round zero mostly, and now and then one of the input's own.
    int32_t Int()
    {
        const uint8_t pick = Next();
        if (pick != 0xFF)
            return int32_t(pick) - 8;
        int32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = int32_t(uint32_t(value) << 8 | Next());
        return value;
    }

    size_t FarIndex() { return Next() % 3; }

    // Runs a far peer's call with its sends going to this side.
    template <typename Call>
    void AsFar(size_t index, Call call)
    {
        m_link.speaking = kFarPeers[index];
        call(*m_far[index].connection);
        m_link.speaking = 0;
    }

    void FarSends(size_t index, const DataPacker& message, bool reliable)
    {
        if (message.IsOverrun())
            return;
        AsFar(index, [&message, reliable](Connection& far) { far.Send(message.Buffer(), message.ByteSize(), reliable); });
    }

    void BeginGameMessage(DataPacker& message, int32_t type)
    {
        message.Attach(m_buffer, sizeof m_buffer);
        message.WriteInt(kMessageGameConnection);
        message.WriteInt(type);
    }

    void RunOne(uint8_t op)
    {
        DataPacker message;
        switch (op % 14)
        {
        case 0:
        {
            // A join request with this side's version, or one the input gives.
            const size_t far = FarIndex();
            BeginGameMessage(message, GCMT_I_REQUEST_JOIN_GAME);
            message.WriteInt((Next() & 1) ? Int() : GetMatchingService().NetVersionValue());
            FarSends(far, message, true);
            break;
        }
        case 1:
        {
            // Any game-connection message with the fields the input gives: ints, or two floats.
            const size_t far = FarIndex();
            const uint8_t form = Next();
            BeginGameMessage(message, (form & 0x80) ? Int() : int32_t(form % 9));
            if (form & 0x40)
            {
                message.WriteFloat(float(Int()) / 16.0f);
                message.WriteFloat(float(Int()) / 16.0f);
            }
            else
                for (int i = (form >> 3) & 3; i > 0; --i)
                    message.WriteInt(Int());
            FarSends(far, message, (form & 0x20) == 0);
            break;
        }
        case 2:
        {
            // A node list: a count (now and then not the entries'), then peers and ids.
            const size_t far = FarIndex();
            const uint8_t form = Next();
            const int entries = form % 5;
            BeginGameMessage(message, GCMT_NEW_LIST_OF_NODES);
            message.WriteInt((form & 0x80) ? Int() : entries);
            for (int i = 0; i < entries; ++i)
            {
                const uint8_t who = Next();
                const uint64_t peer = who % 5 == 0 ? kSelf : who % 5 == 4 ? 1000 + who : kFarPeers[who % 5 - 1];
                message.WriteBytes(&peer, 8);
                message.WriteInt(Int());
            }
            FarSends(far, message, true);
            break;
        }
        case 3:
        {
            // A script payload, or the input's bytes as they are.
            const size_t far = FarIndex();
            const uint8_t form = Next();
            const size_t wanted = Next();
            const size_t length = std::min(wanted, m_size - m_at);
            message.Attach(m_buffer, sizeof m_buffer);
            if (form & 1)
                message.WriteInt(kMessageScript);
            message.WriteBytes(m_data + m_at, int(length));
            m_at += length;
            FarSends(far, message, (form & 2) == 0);
            break;
        }
        case 4:
        {
            // What this side sent comes to a far peer, some of it lost, and the far peer answers.
            const uint8_t form = Next();
            for (int i = 0; i < 1 + form % 8 && !m_link.toFar.empty(); ++i)
            {
                const SessionLink::Datagram datagram = m_link.toFar.front();
                m_link.toFar.pop_front();
                if ((form & 0x80) && i % 2 == 1)
                    continue;
                for (size_t far = 0; far < 3; ++far)
                    if (kFarPeers[far] == datagram.peer)
                        AsFar(far, [&datagram](Connection& connection) {
                            connection.Receive(reinterpret_cast<const uint8_t*>(datagram.bytes.data()),
                                               int(datagram.bytes.size()));
                        });
            }
            break;
        }
        case 5: AsFar(FarIndex(), [](Connection& far) { far.Channel().Tick(); }); break;
        case 6:
        {
            // Time passes and this side's connections update: reads, ticks, closes.
            g_sessionNow += int64_t(Next()) * 20000;
            GetConnectionManager().Update();
            break;
        }
        case 7:
        {
            const int32_t id = Int();
            const int length = Next();
            message.Attach(m_buffer, sizeof m_buffer);
            m_maker.SendToNodeWithNetID(id, m_buffer, length * 2, Next() & 1);
            break;
        }
        case 8:
        {
            // The game's lock-step turn.
            const uint8_t form = Next();
            if (form & 1)
            {
                // Each read on its own line, as the order of a call's arguments is the compiler's.
                const float stepDelta = float(Int()) / 64.0f;
                m_maker.SetStepDelta(stepDelta, float(Int()) / 64.0f);
            }
            m_maker.StepTick(float(Next()) / 60.0f);
            if (m_maker.IsStepReportDue())
                m_maker.SendStepReport();
            if (m_maker.IsStepReleased())
                m_maker.ConsumeStep();
            break;
        }
        case 9:
        {
            // Lobby members come and go.
            const uint8_t form = Next();
            std::vector<uint64_t> members;
            for (size_t far = 0; far < 3; ++far)
                if (form & (1u << far))
                    members.push_back(kFarPeers[far]);
            if (form & 8)
                m_maker.AddPendingConnection(kFarPeers[(form >> 4) % 3]);
            else if (form & 0x80)
                m_maker.RequestJoin(kFarPeers[(form >> 4) % 3]);
            else
                m_maker.DropPendingConnectionsExcept(members);
            break;
        }
        case 10: AsFar(FarIndex(), [](Connection& far) { far.Reset(); }); break;
        case 11:
        {
            m_maker.ServiceLostConnection();
            for (int n = -1; n <= m_maker.GetGameNodeCount(); ++n)
            {
                m_maker.IsNthNodeValid(n);
                m_maker.FindNodeByNetID(m_maker.GetNthNodeNetID(n));
            }
            break;
        }
        case 12:
            if (Next() & 1)
                m_maker.QuitGame();
            else
                m_maker.ResetConnections();
            m_maker.AfterConnectionUpdate();
            break;
        default:
        {
            // A datagram from a far peer that no channel framed: the input's bytes.
            const size_t far = FarIndex();
            const size_t wanted = Next();
            const size_t length = std::min(wanted, m_size - m_at);
            m_link.speaking = kFarPeers[far];
            m_link.Send(kSelf, m_data + m_at, int(length));
            m_link.speaking = 0;
            m_at += length;
            break;
        }
        }
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
    SessionLink m_link;
    ConnectionMaker& m_maker = GetConnectionMaker();
    Far m_far[3];
    uint8_t m_buffer[512] = {};
};
} // namespace

FUZZ_TARGET(datagram)(const uint8_t* data, size_t size)
{
    FuzzSilenceReports();
    if (!StartSessionScript())
        abort();
    ClockSetSource(&kSessionClock);
    static NowhereLink link;
    SetPeerLink(&link);
    const int length = size > 512 ? 512 : static_cast<int>(size);
    {
        CountingReceiver receiver;
        Connection connection(1, 0x1111, 2, &receiver);
        connection.Receive(data, length);
        connection.Channel().Tick();
        ForEachPiece(data, length, [&connection](const uint8_t* piece, int pieceLength) {
            connection.Receive(piece, pieceLength);
            connection.Channel().Tick();
        });
    }
    AsNodeMessage(data, length, true);
    AsNodeMessage(data, length, false);
    AsBitStream(data, length);
    SetPeerLink(nullptr);
    g_sessionNow += 10000000;
    GameSession(data, size < 2048 ? size : 2048).Run();
    ClockSetSource(nullptr);
    ChannelRecordPool::ReleaseSpareMemory();
    return 0;
}

// The peer link's readers: the input as one datagram into a connection, as a
// node-layer message to a host and to a client, and as a bit stream read
// field by field. After the whole input, the same connection and node layers
// are also fed the input cut into a run of pieces (a length byte, then that
// many bytes), so a sequence of messages can reach the state earlier ones left.
// Last, the input drives a whole session (GameSession below): this side's
// node layer as host or client against three far peers whose messages the
// target frames validly, with the fields, timing and losses the input picks,
// and checks that every reliable message either way is delivered once and in
// order, or a loss is reported.
#include "FuzzTarget.h"

#include "core/Clock.h"
#include "online/ChannelRecordPool.h"
#include "online/Connection.h"
#include "online/ConnectionMaker.h"
#include "online/ConnectionManager.h"
#include "online/DataPacker.h"
#include "online/MatchingService.h"
#include "online/NodeReceiver.h"
#include "online/PeerLink.h"
#include "online/PeerTable.h"
#include "online/Receiver.h"
#include "script/ScriptHost.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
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
template <typename Deliver> void ForEachPiece(const uint8_t* data, int size, Deliver deliver)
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
    ForEachPiece(data, size,
                 [host, &maker](const uint8_t* piece, int length)
                 {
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
    static const bool started = []
    {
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

void Check(bool holds)
{
    if (!holds)
        abort();
}

// Calls each(stamp, sequence, payload) for the reliable packets of a datagram this side sent. The
// engine frames its own datagrams whole, so a framing that does not add up is a finding too.
template <typename Each> void ForEachReliablePacket(const uint8_t* bytes, int length, Each each)
{
    Check(length >= 4);
    int32_t count = 0;
    memcpy(&count, bytes, 4);
    int at = 4;
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t packetBytes = 0;
        Check(at + 4 <= length);
        memcpy(&packetBytes, bytes + at, 4);
        at += 4;
        Check(packetBytes >= kPacketHeaderBytes && packetBytes <= length - at);
        const uint8_t* packet = bytes + at;
        if (packet[0] & 1)
        {
            int32_t stamp = 0;
            int32_t sequence = 0;
            memcpy(&stamp, packet + 4, 4);
            memcpy(&sequence, packet + 8, 4);
            each(uint16_t(stamp), sequence,
                 std::string(reinterpret_cast<const char*>(packet) + kPacketHeaderBytes,
                             size_t(packetBytes - kPacketHeaderBytes)));
        }
        at += packetBytes;
    }
}

class GameSession;

// What a far peer's connection delivers goes to the session's checks.
class FarReceiver : public Receiver
{
public:
    FarReceiver(GameSession& session, size_t index) : m_session(session), m_index(index) {}
    void OnReceive(const uint8_t* bytes, int length) override;
    void OnConnectionLost(int) override;

    bool lost = false;

private:
    GameSession& m_session;
    size_t m_index;
};

// Datagrams between this side and the far peers. A far peer's channel sends through the same link;
// which far peer is speaking is set around each of its calls, and what it sends comes to this side.
// What this side sends is shown to the session as it goes out, before the link may lose it.
class SessionLink : public PeerLink
{
public:
    struct Datagram
    {
        uint64_t peer;
        std::string bytes;
    };

    explicit SessionLink(GameSession& session) : m_session(session) {}

    bool Send(uint64_t peer, const void* bytes, int length) override;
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
    // While the input drives the link a full queue loses its oldest datagram; the settling link loses none.
    bool bounded = true;
    std::deque<Datagram> toSelf;
    std::deque<Datagram> toFar;

private:
    GameSession& m_session;
};

// This side's node layer as host or client against three far peers. A far peer acts as a peer's node
// layer would: a connection that reports a loss or closes goes (its reset sent) and the next one
// starts a new run. After the input the link turns honest and both sides run until all is delivered.
//
// Delivery checks, either way between this side and a far peer:
// - every reliable message a far connection delivers is the next one this side's connection sent
//   under that run's stamp, unchanged; it moves to another run only after reporting a loss;
// - once settled, a pair of connections that both lived through the other's whole run, with no
//   loss reported on either side and nothing left unacknowledged, has delivered every reliable
//   message. Input bytes sent as a far peer's datagram (a peer may send anything) void the second
//   check for that peer, as do connections of this side that share a stamp.
class GameSession
{
public:
    GameSession(const uint8_t* data, size_t size) : m_data(data), m_size(size)
    {
        for (size_t i = 0; i < 3; ++i)
            StartFar(i);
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
        Settle();
        CheckEverythingDelivered();
        m_maker.ResetConnections();
        m_maker.AfterConnectionUpdate();
        GetConnectionManager().DeleteAll();
        GetConnectionManager().SetListener(nullptr);
        GetConnectionManager().SetSettings(ChannelSettings());
        GetPeerTable().Clear();
        m_maker.ClearStepUpdater();
        SetPeerLink(nullptr);
    }

    // A datagram of this side's: its reliable packets are what the far peer must deliver.
    void OnSelfSends(uint64_t peer, const uint8_t* bytes, int length)
    {
        const int index = FarOf(peer);
        if (index < 0)
            return;
        Connection* sender = GetConnectionManager().Find(peer);
        Far& far = m_far[index];
        ForEachReliablePacket(bytes, length,
                              [&](uint16_t stamp, int32_t sequence, const std::string& payload)
                              {
                                  SentRun& run = m_runs[{size_t(index), stamp}];
                                  if (run.packets.empty())
                                  {
                                      run.connectionId = sender ? sender->ConnectionId() : -1;
                                      run.farGeneration = far.generation;
                                  }
                                  if (!sender || sender->Channel().LocalStamp() != stamp ||
                                      sender->ConnectionId() != run.connectionId)
                                  {
                                      far.runsShared = true;
                                      return;
                                  }
                                  const auto [at, fresh] = run.packets.emplace(sequence, payload);
                                  // A packet sent again carries what it carried the first time.
                                  Check(fresh || at->second == payload);
                              });
    }

    void OnFarReceives(size_t index, const uint8_t* bytes, int length)
    {
        Far& far = m_far[index];
        const ReliableChannel& channel = far.connection->Channel();
        // A reliable delivery moves the channel's count first; an unreliable one leaves it.
        if (channel.LastInOrder() == far.lastInOrder)
            return;
        far.lastInOrder = channel.LastInOrder();
        const int stamp = channel.RemoteStamp();
        if (stamp != far.deliveredStamp)
        {
            Check(far.deliveredStamp == kNoStamp || far.receiver->lost);
            far.deliveredStamp = stamp;
            far.delivered = 0;
        }
        Check(channel.LastInOrder() == far.delivered + 1);
        ++far.delivered;
        if (far.runsShared)
            return;
        const auto run = m_runs.find({index, uint16_t(stamp)});
        Check(run != m_runs.end());
        const auto sent = run->second.packets.find(far.delivered);
        Check(sent != run->second.packets.end() &&
              sent->second == std::string(reinterpret_cast<const char*>(bytes), size_t(length)));
    }

    void OnFarLost(size_t index)
    {
        Far& far = m_far[index];
        far.receiver->lost = true;
        far.lastInOrder = far.connection->Channel().LastInOrder();
    }

private:
    static constexpr int kNoStamp = -1;
    static constexpr int kSettleRounds = 400;
    static constexpr int64_t kSettleRoundMicroseconds = 60000;

    struct Far
    {
        std::unique_ptr<FarReceiver> receiver;
        std::unique_ptr<Connection> connection;
        int generation = -1;
        // This connection's reliable sends, and this side's connection when the first went.
        int32_t sent = 0;
        int partnerId = -1;
        // Reliable deliveries so far, of the run under deliveredStamp.
        int32_t delivered = 0;
        int deliveredStamp = kNoStamp;
        int32_t lastInOrder = 0;
        // Kept over the far peer's connections: the input spoke as this peer, or this side's
        // connections to it shared a stamp.
        bool spokeRaw = false;
        bool runsShared = false;
    };

    // What this side's connection sent under one stamp: its connection, the far peer's connection
    // when the first went, and each packet by sequence.
    struct SentRun
    {
        int connectionId = -1;
        int farGeneration = -1;
        std::map<int32_t, std::string> packets;
    };

    static int FarOf(uint64_t peer)
    {
        for (int i = 0; i < 3; ++i)
            if (kFarPeers[i] == peer)
                return i;
        return -1;
    }

    void StartFar(size_t index)
    {
        Far& far = m_far[index];
        const int generation = far.generation + 1;
        const bool spokeRaw = far.spokeRaw;
        const bool runsShared = far.runsShared;
        far = Far();
        far.generation = generation;
        far.spokeRaw = spokeRaw;
        far.runsShared = runsShared;
        far.receiver = std::make_unique<FarReceiver>(*this, index);
        // A new run of the far peer has a new stamp, as a peer's next connection would.
        const uint16_t stamp = uint16_t(0x7000 + index + 4 * size_t(generation));
        far.connection = std::make_unique<Connection>(int(100 + index), stamp, kSelf, far.receiver.get());
    }

    // A far connection that reported a loss or closed goes as a node layer lets it go, its reset
    // sent. The far peer's next one comes when it sends, or when a datagram asks for one.
    void EndIfLost(size_t index)
    {
        Far& far = m_far[index];
        if (!far.connection || (!far.receiver->lost && far.connection->Channel().IsLive()))
            return;
        m_link.speaking = kFarPeers[index];
        far.connection->Reset();
        far.connection->Channel().FlushControls();
        m_link.speaking = 0;
        far.connection.reset();
        far.receiver.reset();
    }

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
    template <typename Call> void AsFar(size_t index, Call call)
    {
        if (!m_far[index].connection)
            StartFar(index);
        m_link.speaking = kFarPeers[index];
        call(*m_far[index].connection);
        m_link.speaking = 0;
        EndIfLost(index);
    }

    void FarTicks(size_t index)
    {
        if (m_far[index].connection)
            AsFar(index, [](Connection& far) { far.Channel().Tick(); });
    }

    void FarSends(size_t index, const DataPacker& message, bool reliable)
    {
        if (message.IsOverrun())
            return;
        if (!m_far[index].connection)
            StartFar(index);
        Far& far = m_far[index];
        m_link.speaking = kFarPeers[index];
        const bool sent = far.connection->Send(message.Buffer(), message.ByteSize(), reliable);
        m_link.speaking = 0;
        if (!sent || !reliable)
            return;
        if (far.sent++ == 0)
        {
            Connection* partner = GetConnectionManager().Find(kFarPeers[index]);
            far.partnerId = partner ? partner->ConnectionId() : -1;
        }
    }

    // Whatever this side sent to a far peer reaches it, and the far peer's connection hears it.
    void FarReceives(const SessionLink::Datagram& datagram)
    {
        const int far = FarOf(datagram.peer);
        const auto* bytes = reinterpret_cast<const uint8_t*>(datagram.bytes.data());
        // As a peer's connection manager, which opens a connection only for what a live peer sends.
        if (far >= 0 &&
            (m_far[far].connection || ReliableChannel::WantsConnection(bytes, int(datagram.bytes.size()))))
            AsFar(size_t(far),
                  [&datagram](Connection& connection) {
                      connection.Receive(reinterpret_cast<const uint8_t*>(datagram.bytes.data()),
                                         int(datagram.bytes.size()));
                  });
    }

    // The honest link: nothing lost from here on, time runs, both sides tick and read, and this side
    // handles its lost connections as a frame does, until nothing waits or 24 s have passed.
    void Settle()
    {
        m_link.bounded = false;
        for (int round = 0; round < kSettleRounds && !Settled(); ++round)
        {
            g_sessionNow += kSettleRoundMicroseconds;
            GetConnectionManager().Update();
            m_maker.ServiceLostConnection();
            m_maker.AfterConnectionUpdate();
            while (!m_link.toFar.empty())
            {
                const SessionLink::Datagram datagram = std::move(m_link.toFar.front());
                m_link.toFar.pop_front();
                FarReceives(datagram);
            }
            for (size_t far = 0; far < 3; ++far)
                FarTicks(far);
        }
    }

    bool Settled() const
    {
        if (!m_link.toSelf.empty() || !m_link.toFar.empty())
            return false;
        for (size_t index = 0; index < 3; ++index)
        {
            Connection* far = m_far[index].connection.get();
            if (far && far->Channel().IsLive() && far->Channel().ReliableWaiting() > 0)
                return false;
            Connection* near = GetConnectionManager().Find(kFarPeers[index]);
            if (near && near->Channel().IsLive() && near->Channel().ReliableWaiting() > 0)
                return false;
        }
        return true;
    }

    // This side's connection to the far peer when it is live and no loss was reported to it.
    static Connection* UnbrokenNear(uint64_t peer)
    {
        Connection* near = GetConnectionManager().Find(peer);
        if (!near || !near->Channel().IsLive())
            return nullptr;
        const auto* receiver = static_cast<const NodeReceiver*>(near->GetReceiver());
        return receiver && !receiver->IsLost() ? near : nullptr;
    }

    void CheckEverythingDelivered() const
    {
        for (size_t index = 0; index < 3; ++index)
        {
            const Far& far = m_far[index];
            Connection* near = UnbrokenNear(kFarPeers[index]);
            if (!near || !far.connection || far.spokeRaw || far.receiver->lost ||
                !far.connection->Channel().IsLive())
                continue;
            const ReliableChannel& farChannel = far.connection->Channel();
            // The far peer's messages, all acknowledged, all delivered.
            if (far.sent > 0 && farChannel.ReliableWaiting() == 0 && near->ConnectionId() == far.partnerId)
                Check(near->Channel().RemoteStamp() == farChannel.LocalStamp() &&
                      near->Channel().LastInOrder() == far.sent);
            // This side's messages, the same.
            const auto run = m_runs.find({index, near->Channel().LocalStamp()});
            if (far.runsShared || run == m_runs.end() || run->second.packets.empty() ||
                near->Channel().ReliableWaiting() > 0 || run->second.farGeneration != far.generation)
                continue;
            Check(far.deliveredStamp == near->Channel().LocalStamp() &&
                  far.delivered == int32_t(run->second.packets.size()) &&
                  run->second.packets.rbegin()->first == far.delivered);
        }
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
                const uint64_t peer = who % 5 == 0   ? kSelf
                                      : who % 5 == 4 ? 1000 + who
                                                     : kFarPeers[who % 5 - 1];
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
                FarReceives(datagram);
            }
            break;
        }
        case 5:
            FarTicks(FarIndex());
            break;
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
        case 10:
        {
            const size_t far = FarIndex();
            if (m_far[far].connection)
                AsFar(far, [](Connection& connection) { connection.Reset(); });
            break;
        }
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
            m_far[far].spokeRaw = true;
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
    SessionLink m_link{*this};
    ConnectionMaker& m_maker = GetConnectionMaker();
    Far m_far[3];
    std::map<std::pair<size_t, uint16_t>, SentRun> m_runs;
    uint8_t m_buffer[512] = {};
};

void FarReceiver::OnReceive(const uint8_t* bytes, int length)
{
    m_session.OnFarReceives(m_index, bytes, length);
}

void FarReceiver::OnConnectionLost(int)
{
    m_session.OnFarLost(m_index);
}

bool SessionLink::Send(uint64_t peer, const void* bytes, int length)
{
    if (!speaking)
        m_session.OnSelfSends(peer, static_cast<const uint8_t*>(bytes), length);
    std::deque<Datagram>& queue = speaking ? toSelf : toFar;
    if (bounded && queue.size() >= kMaxQueued)
        queue.pop_front();
    queue.push_back(
        {speaking ? speaking : peer, std::string(static_cast<const char*>(bytes), size_t(length))});
    return true;
}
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
        ForEachPiece(data, length,
                     [&connection](const uint8_t* piece, int pieceLength)
                     {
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

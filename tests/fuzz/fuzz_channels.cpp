// Two reliable channels over a link the input drives: each byte is one step
// (send, tick, deliver, drop, duplicate, reorder, damage, tamper or forge, clock step). After
// the input the link turns honest, and the channels are stepped until all is
// delivered or a loss is reported. Every reliable payload must arrive once,
// in order and unchanged; with no loss reported, every one must arrive. An
// input of odd length ends over a dead link instead: a side that heard its
// peer and still waits on reliable packets must report the loss.
// Every datagram goes as the storefront sends it, sealed with the sender's
// session key and framed, and passes its checks or is dropped before the
// channel. The link may also change the game's bytes and make the checksum
// right again, or forge a datagram under the sender's id with another key:
// those must never reach a channel.
#include "FuzzTarget.h"

#include "core/Clock.h"
#include "online/ChannelRecordPool.h"
#include "online/Connection.h"
#include "online/PeerLink.h"
#include "online/Receiver.h"
#include "online/storefront/PeerSeal.h"
#include "online/storefront/StorefrontWire.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

namespace
{
constexpr int kMaxReliablePerSide = 96;
constexpr int kSettleTicks = 2000;
constexpr uint64_t kTickMicroseconds = 50000;

int64_t g_now = 1;
int64_t FuzzCounter()
{
    return g_now;
}
int64_t FuzzFrequency()
{
    return 1000000;
}
const ClockSource kFuzzClock = {FuzzCounter, FuzzFrequency};

void Check(bool holds)
{
    if (!holds)
        abort();
}

// A reliable payload says who sent it and its number; the rest follows from both.
std::vector<uint8_t> Payload(uint8_t side, uint32_t number, int length)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(side * 31 + number * 7 + i);
    if (length >= 5)
    {
        bytes[0] = side;
        memcpy(&bytes[1], &number, 4);
    }
    return bytes;
}

class CheckingReceiver : public Receiver
{
public:
    explicit CheckingReceiver(uint8_t peerSide) : m_peerSide(peerSide) {}

    void OnReceive(const uint8_t* bytes, int length) override
    {
        // Unreliable payloads are marked by a first byte no reliable one has.
        if (length >= 1 && bytes[0] == 0xEE)
            return;
        Check(length >= 5 && bytes[0] == m_peerSide);
        uint32_t number = 0;
        memcpy(&number, bytes + 1, 4);
        Check(number == arrived + 1);
        Check(Payload(m_peerSide, number, length) == std::vector<uint8_t>(bytes, bytes + length));
        arrived = number;
    }
    void OnConnectionLost(int) override { lost = true; }

    uint32_t arrived = 0;
    bool lost = false;

private:
    uint8_t m_peerSide;
};

// The key pairs of the two sides and of a third party, made once: a fresh
// session per input is what matters, and making keys is slow for a fuzzer.
struct Keys
{
    Keys() { Check(a.Make() && b.Make() && forger.Make()); }
    PeerKeyPair a;
    PeerKeyPair b;
    PeerKeyPair forger;
};

const Keys& TheKeys()
{
    static const Keys keys;
    return keys;
}

// The game's bytes sealed by `seal` as `sender` and framed, as the storefront's link sends them.
std::vector<uint8_t> Wire(PeerSeal& seal, uint64_t sender, const uint8_t* bytes, size_t length)
{
    std::vector<uint8_t> body(bytes, bytes + length);
    body.resize(length + kPeerSealBytes);
    body.resize(seal.Seal(sender, body.data(), length));
    std::vector<uint8_t> wire(kStorefrontWireHeaderBytes + body.size());
    StorefrontWireFrame(sender, 0, body.data(), body.size(), wire.data());
    return wire;
}

class DrivenLink : public PeerLink
{
public:
    DrivenLink()
    {
        const Keys& keys = TheKeys();
        Check(sealAToB.Start(keys.a, keys.b.Public()) && sealBFromA.Start(keys.b, keys.a.Public()));
        Check(sealBToA.Start(keys.b, keys.a.Public()) && sealAFromB.Start(keys.a, keys.b.Public()));
        Check(forgerToA.Start(keys.forger, keys.a.Public()) && forgerToB.Start(keys.forger, keys.b.Public()));
    }

    // Side 1 sends to peer 2 and side 2 to peer 1; the sender's id goes in the frame and the seal.
    bool Send(uint64_t peer, const void* bytes, int length) override
    {
        const uint8_t* begin = static_cast<const uint8_t*>(bytes);
        if (peer == 2)
            toB.push_back(Wire(sealAToB, 1, begin, size_t(length)));
        else
            toA.push_back(Wire(sealBToA, 2, begin, size_t(length)));
        return true;
    }

    // The game's bytes of a datagram for the side `to` when it passes the storefront's checks.
    bool Open(uint8_t to, const std::vector<uint8_t>& wire, std::vector<uint8_t>& game)
    {
        uint64_t sender = 0;
        const uint8_t* body = nullptr;
        size_t size = 0;
        if (!StorefrontWireOpen(wire.data(), wire.size(), sender, body, size) ||
            sender != (to == 1 ? 2u : 1u) || !(to == 1 ? sealAFromB : sealBFromA).Open(sender, body, size))
            return false;
        game.assign(body, body + size - kPeerSealBytes);
        return true;
    }

    // What a relay that knows the framing can make: the game's bytes changed with the checksum made
    // right, or a datagram of the same game bytes sealed with a key that is not the sender's.
    std::vector<uint8_t> Altered(uint8_t to, const std::vector<uint8_t>& wire, uint8_t at, uint8_t flip)
    {
        uint64_t sender = 0;
        const uint8_t* body = nullptr;
        size_t size = 0;
        if (!StorefrontWireOpen(wire.data(), wire.size(), sender, body, size) || size < kPeerSealBytes)
            return wire;
        std::vector<uint8_t> game(body, body + size);
        if (flip & 0x80)
            return Wire(to == 1 ? forgerToA : forgerToB, sender, game.data(), size - kPeerSealBytes);
        game[at % game.size()] ^= static_cast<uint8_t>(flip | 1);
        std::vector<uint8_t> out(wire.size());
        StorefrontWireFrame(sender, 0, game.data(), game.size(), out.data());
        return out;
    }
    bool Read(void*, int, int&, uint64_t&) override { return false; }
    uint64_t LocalUser() const override { return 1; }

    std::deque<std::vector<uint8_t>> toA;
    std::deque<std::vector<uint8_t>> toB;

private:
    PeerSeal sealAToB, sealBFromA, sealBToA, sealAFromB, forgerToA, forgerToB;
};

struct Side
{
    Side(uint8_t id, uint64_t peer)
        : receiver(id == 1 ? 2 : 1), connection(id, static_cast<uint16_t>(id * 0x1111), peer, &receiver),
          id(id)
    {
    }

    CheckingReceiver receiver;
    Connection connection;
    uint8_t id;
    uint32_t sent = 0;
    int heard = 0;
};

class Run
{
public:
    Run() { SetPeerLink(&m_link); }
    ~Run() { SetPeerLink(nullptr); }

    void Step(const uint8_t* data, size_t size, size_t& at)
    {
        const uint8_t op = data[at++];
        const uint8_t arg = at < size ? data[at] : 0;
        Side& side = (op & 0x10) ? m_b : m_a;
        std::deque<std::vector<uint8_t>>& queue = (op & 0x10) ? m_link.toA : m_link.toB;
        switch (op & 0x0F)
        {
        case 0:
        case 1:
            SendReliable(side, arg % 120);
            ++at;
            break;
        case 2:
        {
            std::vector<uint8_t> bytes(arg % 40 + 1, 0xEE);
            side.connection.Send(bytes.data(), static_cast<int>(bytes.size()), false);
            ++at;
            break;
        }
        case 3:
        case 4:
            side.connection.Channel().Tick();
            break;
        case 5:
        case 6:
            Deliver(queue, side.id == 1 ? m_b : m_a);
            break;
        case 7:
            if (!queue.empty())
                queue.pop_front();
            break;
        case 8:
            if (!queue.empty())
                queue.push_back(queue.front());
            break;
        case 9:
            if (!queue.empty())
            {
                queue.push_back(std::move(queue.front()));
                queue.pop_front();
            }
            break;
        case 10:
            // Damage in flight, anywhere in the datagram.
            if (!queue.empty() && at + 1 < size)
            {
                std::vector<uint8_t>& datagram = queue.front();
                datagram[data[at] % datagram.size()] ^= static_cast<uint8_t>(data[at + 1] | 1);
                at += 2;
            }
            break;
        case 11:
            g_now += static_cast<int64_t>(arg) * 20000;
            ++at;
            break;
        case 12:
            // A made datagram beside the real one, which still goes on.
            if (!queue.empty() && at + 1 < size)
            {
                queue.push_front(m_link.Altered(side.id == 1 ? 2 : 1, queue.front(), data[at], data[at + 1]));
                at += 2;
            }
            break;
        default:
            g_now += kTickMicroseconds;
            break;
        }
    }

    // The honest link from here on: everything queued arrives, time runs on, both sides tick.
    void Settle()
    {
        for (int tick = 0; tick < kSettleTicks && !Done(); ++tick)
        {
            g_now += kTickMicroseconds;
            m_a.connection.Channel().Tick();
            m_b.connection.Channel().Tick();
            while (!m_link.toA.empty() || !m_link.toB.empty())
            {
                Deliver(m_link.toB, m_b);
                Deliver(m_link.toA, m_a);
            }
        }
        if (!Lost())
        {
            Check(m_b.receiver.arrived == m_a.sent);
            Check(m_a.receiver.arrived == m_b.sent);
        }
    }

    // Nothing arrives any more; after 20 s a side that cannot deliver has said so.
    void Cut()
    {
        for (int tick = 0; tick < 400; ++tick)
        {
            g_now += kTickMicroseconds;
            m_a.connection.Channel().Tick();
            m_b.connection.Channel().Tick();
            m_link.toA.clear();
            m_link.toB.clear();
        }
        for (Side* side : {&m_a, &m_b})
            if (side->heard > 0 && side->connection.Channel().ReliableWaiting() > 0)
                Check(side->receiver.lost || !side->connection.Channel().IsLive());
    }

private:
    void SendReliable(Side& side, int length)
    {
        if (side.sent >= kMaxReliablePerSide)
            return;
        const std::vector<uint8_t> bytes = Payload(side.id, side.sent + 1, length + 5);
        if (side.connection.Send(bytes.data(), static_cast<int>(bytes.size()), true))
            ++side.sent;
    }

    void Deliver(std::deque<std::vector<uint8_t>>& queue, Side& to)
    {
        if (queue.empty())
            return;
        const std::vector<uint8_t> wire = std::move(queue.front());
        queue.pop_front();
        std::vector<uint8_t> datagram;
        if (!m_link.Open(to.id, wire, datagram))
            return;
        ++to.heard;
        to.connection.Receive(datagram.data(), static_cast<int>(datagram.size()));
    }

    bool Lost()
    {
        return m_a.receiver.lost || m_b.receiver.lost || !m_a.connection.Channel().IsLive() ||
               !m_b.connection.Channel().IsLive();
    }
    bool Done()
    {
        return Lost() || (m_b.receiver.arrived == m_a.sent && m_a.receiver.arrived == m_b.sent &&
                          m_a.connection.Channel().ReliableWaiting() == 0 &&
                          m_b.connection.Channel().ReliableWaiting() == 0);
    }

    DrivenLink m_link;
    Side m_a{1, 2};
    Side m_b{2, 1};
};
} // namespace

FUZZ_TARGET(channels)(const uint8_t* data, size_t size)
{
    FuzzSilenceReports();
    g_now = 1000000;
    ClockSetSource(&kFuzzClock);
    {
        Run run;
        for (size_t at = 0; at < size && at < 4096;)
            run.Step(data, size, at);
        if (size % 2 == 1)
            run.Cut();
        else
            run.Settle();
    }
    ClockSetSource(nullptr);
    ChannelRecordPool::ReleaseSpareMemory();
    return 0;
}

// The engine's settings (spare-room copies, paced sends) change which packets
// a datagram carries and when, never the bytes: every datagram keeps the
// layout (count, then length and bytes per packet, at most 512 bytes), every
// control packet keeps its form, and every reliable packet, however often and
// whenever it goes, is byte for byte the packet the bare protocol sends under
// that sequence. Compared on seeded streams over lossy and narrow links.

#include "ChannelPair.h"

#include "online/ConnectionManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
// Every datagram either side sends, on its way into the simulated link.
class RecordingLink : public PeerLink
{
public:
    explicit RecordingLink(SimulatedLink& link) : m_link(link) { SetPeerLink(this); }
    ~RecordingLink() override { SetPeerLink(&m_link); }
    RecordingLink(const RecordingLink&) = delete;
    RecordingLink& operator=(const RecordingLink&) = delete;

    bool Send(uint64_t peer, const void* bytes, int length) override
    {
        const uint8_t* begin = static_cast<const uint8_t*>(bytes);
        sent.emplace_back(begin, begin + length);
        return m_link.Send(peer, bytes, length);
    }
    bool Read(void* bytes, int capacity, int& length, uint64_t& sender) override
    {
        return m_link.Read(bytes, capacity, length, sender);
    }
    uint64_t LocalUser() const override { return m_link.LocalUser(); }

    std::vector<std::vector<uint8_t>> sent;

private:
    SimulatedLink& m_link;
};

uint32_t Little32(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
           (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

// Splits a datagram into its packets by the layout alone; false, with the
// reason, when it does not follow it exactly.
bool SplitDatagram(const std::vector<uint8_t>& datagram, std::vector<std::vector<uint8_t>>& packets,
                   std::string& why)
{
    if (datagram.size() > 512 || datagram.size() < 4)
        return why = "size " + std::to_string(datagram.size()), false;
    const uint32_t count = Little32(datagram, 0);
    size_t at = 4;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (at + 4 > datagram.size())
            return why = "count past the end", false;
        const uint32_t length = Little32(datagram, at);
        at += 4;
        if (length < 12 || length > datagram.size() - at)
            return why = "packet length " + std::to_string(length), false;
        packets.emplace_back(datagram.begin() + static_cast<long>(at),
                             datagram.begin() + static_cast<long>(at + length));
        at += length;
    }
    if (count == 0 || at != datagram.size())
        return why = "count " + std::to_string(count) + " leaves bytes over", false;
    return true;
}

// The form of a control packet: flags with bit 0 and bits 6-7 clear, zero
// reserved bytes, a known type, and its payload's length.
bool ControlFormHolds(const std::vector<uint8_t>& packet)
{
    const int type = (packet[0] >> 1) & 31;
    const size_t payload = packet.size() - 12;
    if ((packet[0] & 0xC1) != 0 || packet[1] || packet[2] || packet[3] || type > 8)
        return false;
    if (type >= 1 && type <= 5)
        return payload == 4;
    return type == 0 || payload == 0;
}

struct StreamCase
{
    float loss;
    uint64_t capacity; // bytes a second, 0: no cap
    int largest;       // largest payload offered
    int perTick;       // most messages offered a tick
};

struct Recorded
{
    // Side A's reliable packets by sequence: the first copy, and whether
    // every later copy was the same.
    std::map<int32_t, std::vector<uint8_t>> reliable;
    bool copiesSame = true;
    int copies = 0;
    int badFrames = 0;
    int badControls = 0;
    std::string firstFault;
    uint64_t dropped = 0;
    std::vector<std::vector<uint8_t>> delivered;
};

// The messages of one seeded stream, tick by tick.
std::vector<std::vector<std::vector<uint8_t>>> Stream(const StreamCase& streamCase, uint32_t seed)
{
    uint32_t state = seed * 2654435761u + 1;
    auto draw = [&state](int below)
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<uint32_t>(below));
    };
    std::vector<std::vector<std::vector<uint8_t>>> ticks(200);
    for (auto& tick : ticks)
    {
        const int count = draw(streamCase.perTick + 1);
        for (int k = 0; k < count; ++k)
        {
            std::vector<uint8_t> message(static_cast<size_t>(draw(streamCase.largest + 1)));
            for (uint8_t& byte : message)
                byte = static_cast<uint8_t>(draw(256));
            tick.push_back(message);
        }
    }
    return ticks;
}

Recorded RunStream(const StreamCase& streamCase, uint32_t seed, const ChannelSettings& settings)
{
    ScopedChannelSettings scoped(settings);
    LinkConditions conditions;
    conditions.lossPercent = streamCase.loss;
    conditions.delayMicroseconds = 50000;
    conditions.reorderPercent = 5.0f;
    conditions.capacityBytesPerSecond = streamCase.capacity;
    ChannelPair pair(conditions, seed);
    RecordingLink recorder(pair.link);
    for (const auto& tick : Stream(streamCase, seed))
    {
        for (const std::vector<uint8_t>& message : tick)
            pair.a.Send(message.data(), static_cast<int>(message.size()), true);
        pair.Step();
    }
    for (int step = 0; step < 1200 && pair.a.Channel().ReliableWaiting() > 0; ++step)
        pair.Step();

    Recorded recorded;
    for (const std::vector<uint8_t>& datagram : recorder.sent)
    {
        std::vector<std::vector<uint8_t>> packets;
        std::string why;
        if (!SplitDatagram(datagram, packets, why))
        {
            ++recorded.badFrames;
            recorded.firstFault = recorded.firstFault.empty() ? why : recorded.firstFault;
            continue;
        }
        for (const std::vector<uint8_t>& packet : packets)
        {
            const bool fromA = Little32(packet, 4) == 0x1111;
            if (!(packet[0] & 1))
            {
                recorded.badControls += ControlFormHolds(packet) ? 0 : 1;
                continue;
            }
            if (!fromA)
                continue;
            const int32_t sequence = static_cast<int32_t>(Little32(packet, 8));
            auto [at, first] = recorded.reliable.emplace(sequence, packet);
            recorded.copies += first ? 0 : 1;
            recorded.copiesSame = recorded.copiesSame && at->second == packet;
        }
    }
    recorded.dropped = pair.link.Dropped();
    recorded.delivered = pair.receiverB.payloads;
    return recorded;
}

class ChannelWireBytes : public ::testing::TestWithParam<StreamCase>
{
};
} // namespace

TEST_P(ChannelWireBytes, EveryPacketMatchesTheBareProtocolsBytes)
{
    int copies = 0;
    uint64_t droppedBare = 0;
    uint64_t droppedEngine = 0;
    for (uint32_t seed = 1; seed <= 6; ++seed)
    {
        const Recorded bare = RunStream(GetParam(), seed, BareChannelSettings());
        const Recorded engine = RunStream(GetParam(), seed, ChannelSettings());
        std::vector<std::vector<uint8_t>> offered;
        for (const auto& tick : Stream(GetParam(), seed))
            offered.insert(offered.end(), tick.begin(), tick.end());
        for (const Recorded* run : {&bare, &engine})
        {
            const char* name = run == &bare ? "bare" : "engine";
            EXPECT_EQ(run->badFrames, 0) << name << " seed " << seed << ": " << run->firstFault;
            EXPECT_EQ(run->badControls, 0) << name << " seed " << seed;
            EXPECT_TRUE(run->copiesSame) << name << " seed " << seed;
            EXPECT_TRUE(run->delivered == offered) << name << " seed " << seed;
        }
        ASSERT_EQ(engine.reliable.size(), offered.size()) << "seed " << seed;
        ASSERT_EQ(bare.reliable.size(), offered.size()) << "seed " << seed;
        for (const auto& [sequence, bytes] : engine.reliable)
            EXPECT_TRUE(bytes == bare.reliable.at(sequence)) << "seed " << seed << " sequence " << sequence;
        copies += engine.copies;
        droppedBare += bare.dropped;
        droppedEngine += engine.dropped;
    }
    // The cases reach what the settings change: extra copies go out, and on
    // a narrow link fewer datagrams are lost at its queue.
    EXPECT_GT(copies, 0);
    if (GetParam().capacity > 0)
    {
        EXPECT_LT(droppedEngine, droppedBare);
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, ChannelWireBytes,
                         ::testing::Values(StreamCase{0.0f, 0, 60, 4}, StreamCase{5.0f, 0, 492, 3},
                                           StreamCase{20.0f, 0, 200, 5}, StreamCase{0.0f, 100000, 492, 24},
                                           StreamCase{10.0f, 100000, 492, 24}),
                         [](const ::testing::TestParamInfo<StreamCase>& info)
                         {
                             return "loss" + std::to_string(static_cast<int>(info.param.loss)) + "cap" +
                                    std::to_string(info.param.capacity / 1000) + "k";
                         });

/*
 * Tests SendPacer, which sets how many bytes may go out each tick from what the path was seen to
 * deliver. A caller reports deliveries with OnDelivered, opens a tick with BeginTick, asks MaySend
 * before each packet and reports the packet with OnSent. One set of cases drives a pacer against a
 * path that carries at most a fixed rate and expects the budget to settle near that rate. Others
 * check that a dropped rate is followed and that the first packet of a tick always goes. The last
 * test paces a reliable channel over a lossy, capacity-limited ChannelPair link.
 */
#include "ChannelPair.h"

#include "online/ConnectionManager.h"
#include "online/SendPacer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// A path that acknowledges, one tick later, what was sent up to its rate.
struct PathCase
{
    int bytesPerTick;
    int lowest; // the budget's bounds once settled
    int highest;
};

class SendPacerPath : public ::testing::TestWithParam<PathCase>
{
};
} // namespace

TEST_P(SendPacerPath, TheBudgetSettlesAroundWhatThePathCarries)
{
    SendPacer pacer;
    int carried = 0;
    for (int tick = 0; tick < 400; ++tick)
    {
        // Last tick's deliveries are reported before the tick opens, which gives the one-tick lag
        // the path models.
        pacer.OnDelivered(carried);
        pacer.BeginTick();
        int sent = 0;
        while (pacer.MaySend(500)) // a sender with always more to say
        {
            pacer.OnSent(500);
            sent += 500;
        }
        // The path carries at most bytesPerTick, so a pacer that over-sends sees only that much
        // delivered.
        carried = std::min(sent, GetParam().bytesPerTick);
        // The first 100 ticks are left for startup.
        if (tick >= 100)
        {
            EXPECT_GE(pacer.Budget(), GetParam().lowest) << "tick " << tick;
            EXPECT_LE(pacer.Budget(), GetParam().highest) << "tick " << tick;
        }
    }
    EXPECT_FALSE(pacer.InStartup());
}

INSTANTIATE_TEST_SUITE_P(Paths, SendPacerPath,
                         ::testing::Values(
                             // Slower than the floor: the floor holds.
                             PathCase{1000, SendPacer::kFloorBytes, SendPacer::kFloorBytes},
                             PathCase{20000, 20000 * 3 / 4 - 500, 20000 * 5 / 4 + 500},
                             PathCase{300000, 300000 * 3 / 4 - 500, 300000 * 5 / 4 + 500}));

TEST(SendPacer, ThePathsRateIsForgottenOnceItDrops)
{
    SendPacer pacer;
    for (int tick = 0; tick < 100; ++tick)
    {
        pacer.OnDelivered(50000);
        pacer.BeginTick();
    }
    EXPECT_GE(pacer.Rate(), 50000);
    for (int tick = 0; tick < 30; ++tick)
    {
        pacer.OnDelivered(10000);
        pacer.BeginTick();
    }
    // Thirty ticks at 10000 bring Rate down to exactly that and Budget to at most five quarters of
    // it, 12500.
    EXPECT_EQ(pacer.Rate(), 10000);
    EXPECT_LE(pacer.Budget(), 12500);
}

TEST(SendPacer, TheFirstPacketOfATickAlwaysGoes)
{
    SendPacer pacer;
    pacer.BeginTick();
    // A packet twice the floor does not fit the budget, yet MaySend lets it through as the tick's
    // first; after it, even one byte must wait.
    EXPECT_TRUE(pacer.MaySend(SendPacer::kFloorBytes * 2));
    EXPECT_FALSE(pacer.HasRoomFor(SendPacer::kFloorBytes * 2));
    pacer.OnSent(SendPacer::kFloorBytes * 2);
    EXPECT_FALSE(pacer.MaySend(1));
}

namespace
{
struct SaturatingCase
{
    const char* name;
    float loss;
    double leastShareOfCapacity; // of what the loss leaves
    double mostDroppedShare;
};

class ChannelPacing : public ::testing::TestWithParam<SaturatingCase>
{
};
} // namespace

// A sender offered a quarter more than a 256 KB/s link carries: paced, it
// keeps the link's queue from overflowing and delivers near the capacity.
TEST_P(ChannelPacing, ASaturatingSenderDeliversNearTheLinksCapacity)
{
    constexpr uint64_t kCapacity = 256 * 1024;
    LinkConditions conditions;
    conditions.lossPercent = GetParam().loss;
    conditions.delayMicroseconds = 50000;
    conditions.capacityBytesPerSecond = kCapacity;
    ChannelPair pair(conditions, 7);
    const std::vector<uint8_t> message(400, 3);
    constexpr int kSteps = 600; // 30 s
    size_t deliveredAtHalf = 0;
    for (int step = 0; step < kSteps; ++step)
    {
        // 40 messages of 400 bytes per 50 ms step offer 320000 bytes/s against 262144; sending
        // also stops while fewer than 64 reliable send records are free.
        for (int k = 0; k < 40 && pair.a.Channel().ReliableWaiting() < kReliableSendRecords - 64; ++k)
            pair.a.Send(message.data(), 400, true);
        pair.Step();
        if (step == kSteps / 2)
            deliveredAtHalf = pair.receiverB.payloads.size();
    }
    EXPECT_TRUE(pair.receiverA.lost.empty());
    // Goodput counts only the second half, 300 steps of 0.05 s = 15 s, once the pacer has settled.
    const double seconds = kSteps / 2 * 0.05;
    const double goodput =
        static_cast<double>(pair.receiverB.payloads.size() - deliveredAtHalf) * 400 / seconds;
    // For 5% loss: 0.95 × 262144 ≈ 249037 bytes/s, of which at least 70% must arrive.
    const double ideal = (1.0 - GetParam().loss / 100.0) * kCapacity;
    EXPECT_GE(goodput, GetParam().leastShareOfCapacity * ideal);
    const double droppedShare =
        static_cast<double>(pair.link.Dropped()) / static_cast<double>(pair.link.Sent());
    EXPECT_LE(droppedShare, GetParam().mostDroppedShare);
}

INSTANTIATE_TEST_SUITE_P(Links, ChannelPacing,
                         ::testing::Values(SaturatingCase{"LossFree", 0.0f, 0.75, 0.1},
                                           SaturatingCase{"FivePercentLost", 5.0f, 0.7, 0.4}),
                         [](const ::testing::TestParamInfo<SaturatingCase>& info)
                         { return info.param.name; });

// The channel record pool: records handed out in a fixed order, freed ones
// first again, none past the capacity, and all of them back after emptying;
// the memory of a pool that goes serves the next pool of its size.
#include "online/ChannelRecordPool.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<ChannelRecord*> TakeAll(ChannelRecordPool& pool)
{
    std::vector<ChannelRecord*> taken;
    while (ChannelRecord* record = pool.TakeAtTail())
        taken.push_back(record);
    return taken;
}
} // namespace

TEST(ChannelRecordPool, HandsOutEveryRecordOnceInOrderThenNone)
{
    ChannelRecordPool pool(5);
    const std::vector<ChannelRecord*> taken = TakeAll(pool);
    ASSERT_EQ(taken.size(), 5u);
    for (size_t i = 1; i < taken.size(); ++i)
        EXPECT_EQ(taken[i], taken[i - 1] + 1);
    EXPECT_EQ(pool.LiveCount(), 5);
    EXPECT_EQ(pool.Head(), taken[0]);
    EXPECT_EQ(pool.TakeAtTail(), nullptr);
}

TEST(ChannelRecordPool, FreedRecordsAreTakenAgainLatestFirstBeforeUnusedOnes)
{
    ChannelRecordPool pool(4);
    ChannelRecord* first = pool.TakeAtTail();
    ChannelRecord* second = pool.TakeAtTail();
    pool.Free(first);
    pool.Free(second);
    EXPECT_EQ(pool.Head(), nullptr);
    EXPECT_EQ(pool.TakeAtTail(), second);
    EXPECT_EQ(pool.TakeAtTail(), first);
    EXPECT_EQ(pool.TakeAtTail(), second + 1);
    EXPECT_EQ(pool.Head(), second);
}

TEST(ChannelRecordPool, EmptiedPoolHandsOutFreshRecordsFromTheStart)
{
    ChannelRecordPool pool(3);
    std::vector<ChannelRecord*> taken = TakeAll(pool);
    taken[1]->sequence = 42;
    taken[1]->sendCount = 3;
    pool.Free(taken[2]);
    pool.FreeAll();
    EXPECT_EQ(pool.LiveCount(), 0);
    EXPECT_EQ(pool.Head(), nullptr);
    EXPECT_EQ(taken[0]->liveIndex, -1);

    const std::vector<ChannelRecord*> again = TakeAll(pool);
    EXPECT_EQ(again, taken);
    EXPECT_EQ(again[1]->sequence, 0);
    EXPECT_EQ(again[1]->sendCount, 0);
    EXPECT_EQ(again[1]->lastSendTick, -1);
}

TEST(ChannelRecordPool, MemoryComesABlockAtATimeAndRecordsNeverMove)
{
    // Room for a million records made up front would be over half a gigabyte.
    ChannelRecordPool pool(1000000);
    std::vector<ChannelRecord*> taken;
    for (int i = 0; i < 200; ++i)
    {
        ChannelRecord* record = pool.TakeAtTail();
        ASSERT_NE(record, nullptr);
        record->sequence = i;
        taken.push_back(record);
    }
    EXPECT_GE(pool.Reserved(), 200);
    EXPECT_LE(pool.Reserved(), 256);
    for (int i = 0; i < 200; ++i)
    {
        EXPECT_EQ(taken[size_t(i)]->sequence, i);
        EXPECT_EQ(taken[size_t(i)]->liveIndex, i);
    }
    pool.Free(taken[70]);
    pool.Free(taken[3]);
    EXPECT_EQ(pool.TakeAtTail(), taken[3]);
    EXPECT_EQ(pool.TakeAtTail(), taken[70]);
    EXPECT_LE(pool.Reserved(), 256);
}

TEST(ChannelRecordPool, AGonePoolsMemoryServesTheNextOfItsSizeUntilGivenBack)
{
    ChannelRecordPool::ReleaseSpareMemory();
    {
        ChannelRecordPool pool(777);
        for (int i = 0; i < 100; ++i)
            ASSERT_NE(pool.TakeAtTail(), nullptr);
        ASSERT_EQ(pool.Reserved(), 128);
    }
    {
        ChannelRecordPool otherSize(778);
        EXPECT_EQ(otherSize.Reserved(), 0);
    }
    {
        ChannelRecordPool sameSize(777);
        EXPECT_EQ(sameSize.Reserved(), 128);
        EXPECT_EQ(sameSize.LiveCount(), 0);
        EXPECT_EQ(sameSize.Head(), nullptr);
    }
    ChannelRecordPool::ReleaseSpareMemory();
    ChannelRecordPool afterRelease(777);
    EXPECT_EQ(afterRelease.Reserved(), 0);
    EXPECT_NE(afterRelease.TakeAtTail(), nullptr);
}

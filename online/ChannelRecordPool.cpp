#include "online/ChannelRecordPool.h"

#include <mutex>
#include <new>
#include <vector>

// Room for one record, left untouched until the record is made there.
struct RecordRoom
{
    alignas(ChannelRecord) unsigned char bytes[sizeof(ChannelRecord)];
};

namespace
{
// Records are added a block at a time: a channel that sends a few records
// costs a block, not the pool's whole capacity.
constexpr int kRecordsPerBlock = 64;
} // namespace

struct ChannelRecordPool::Storage
{
    explicit Storage(int capacity) : capacity(capacity) {}

    int Reserved() const { return int(blocks.size()) * kRecordsPerBlock; }
    // One more block, and room in the lists for its records.
    void Grow()
    {
        blocks.emplace_back(new RecordRoom[kRecordsPerBlock]);
        free.resize(size_t(Reserved()));
        live.resize(size_t(Reserved()));
    }
    void* Room(int index) { return blocks[size_t(index / kRecordsPerBlock)][index % kRecordsPerBlock].bytes; }

    int capacity;
    std::vector<std::unique_ptr<RecordRoom[]>> blocks;
    std::vector<ChannelRecord*> free;
    std::vector<ChannelRecord*> live;
};

namespace
{
// A few connections' worth of pools; beyond that a pool's memory goes back.
constexpr size_t kMaxSpareStorages = 12;

struct SpareStorages
{
    std::mutex lock;
    std::vector<std::unique_ptr<ChannelRecordPool::Storage>> spare;
};

// Never destroyed: pools held by other statics may go after it at exit.
SpareStorages& Spares()
{
    static SpareStorages* spares = new SpareStorages;
    return *spares;
}
} // namespace

ChannelRecordPool::ChannelRecordPool(int capacity) : m_capacity(capacity)
{
    SpareStorages& spares = Spares();
    {
        std::lock_guard<std::mutex> hold(spares.lock);
        for (auto& storage : spares.spare)
        {
            if (storage->capacity != capacity)
                continue;
            m_storage = std::move(storage);
            storage = std::move(spares.spare.back());
            spares.spare.pop_back();
            break;
        }
    }
    if (!m_storage)
        m_storage = std::make_unique<Storage>(capacity);
}

ChannelRecordPool::~ChannelRecordPool()
{
    SpareStorages& spares = Spares();
    std::lock_guard<std::mutex> hold(spares.lock);
    if (spares.spare.size() < kMaxSpareStorages)
        spares.spare.push_back(std::move(m_storage));
}

void ChannelRecordPool::ReleaseSpareMemory()
{
    SpareStorages& spares = Spares();
    // Freed outside the lock: other threads' pools need not wait on it.
    std::vector<std::unique_ptr<Storage>> going;
    {
        std::lock_guard<std::mutex> hold(spares.lock);
        going.swap(spares.spare);
    }
}

int ChannelRecordPool::Reserved() const
{
    return m_storage->Reserved();
}

ChannelRecord* ChannelRecordPool::TakeAtTail()
{
    // Freed records go again first, the latest freed first; then new ones in order.
    ChannelRecord* record = nullptr;
    if (m_freeCount > 0)
        record = m_storage->free[size_t(--m_freeCount)];
    else if (m_madeCount < m_capacity)
    {
        if (m_madeCount == m_storage->Reserved())
            m_storage->Grow();
        record = new (m_storage->Room(m_madeCount++)) ChannelRecord();
    }
    else
        return nullptr;
    record->liveIndex = m_liveCount;
    m_storage->live[size_t(m_liveCount++)] = record;
    record->next = nullptr;
    record->previous = m_tail;
    if (m_tail)
        m_tail->next = record;
    else
        m_head = record;
    m_tail = record;
    return record;
}

void ChannelRecordPool::Free(ChannelRecord* record)
{
    if (!record || record->liveIndex < 0)
        return;
    if (record->previous)
        record->previous->next = record->next;
    else
        m_head = record->next;
    if (record->next)
        record->next->previous = record->previous;
    else
        m_tail = record->previous;

    std::vector<ChannelRecord*>& live = m_storage->live;
    ChannelRecord* last = live[size_t(--m_liveCount)];
    live[size_t(record->liveIndex)] = last;
    last->liveIndex = record->liveIndex;
    record->liveIndex = -1;
    record->next = record->previous = nullptr;
    m_storage->free[size_t(m_freeCount++)] = record;
}

void ChannelRecordPool::FreeAll()
{
    // Records already handed out are made afresh when taken again; pointers
    // the caller still holds read as free.
    for (int i = 0; i < m_liveCount; ++i)
        m_storage->live[size_t(i)]->liveIndex = -1;
    m_madeCount = 0;
    m_freeCount = 0;
    m_liveCount = 0;
    m_head = m_tail = nullptr;
}

#include "SqAllocator.h"

#include "squirrel.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifdef __linux__
#include <sys/mman.h>
#endif

bool g_sqSmallBlockPoolOn = false;

namespace
{
// Aligned like the heap's blocks, so a pool block can hold any native type.
alignas(alignof(max_align_t)) unsigned char g_blocks[SQ_SMALL_BLOCK_COUNT][SQ_SMALL_BLOCK_SIZE];
uint32_t g_freeIndices[SQ_SMALL_BLOCK_COUNT];
int g_freeCount = 0; // the top of the free stack is g_freeIndices[g_freeCount - 1]

bool InPool(const void* pointer)
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(pointer);
    const uintptr_t start = reinterpret_cast<uintptr_t>(&g_blocks[0][0]);
    return p >= start && p < start + sizeof(g_blocks);
}

uint32_t BlockIndex(const void* pointer)
{
    return uint32_t((static_cast<const unsigned char*>(pointer) - &g_blocks[0][0]) / SQ_SMALL_BLOCK_SIZE);
}

void* TakeBlock()
{
    return g_blocks[g_freeIndices[--g_freeCount]];
}

void GiveBack(const void* pointer)
{
    // a block given back twice must not push the stack past its end
    if (g_freeCount < SQ_SMALL_BLOCK_COUNT)
        g_freeIndices[g_freeCount++] = BlockIndex(pointer);
}
} // namespace

void sq_enablesmallblockpool(void)
{
    if (g_sqSmallBlockPoolOn)
        return;
    // The last index is taken first: the stack holds 0 .. 1023 with 1023 on top.
    for (int i = 0; i < SQ_SMALL_BLOCK_COUNT; i++)
        g_freeIndices[i] = uint32_t(i);
    g_freeCount = SQ_SMALL_BLOCK_COUNT;
    g_sqSmallBlockPoolOn = true;
}

SQBool sq_smallblockpoolison(void)
{
    return g_sqSmallBlockPoolOn ? SQTrue : SQFalse;
}

SQInteger sq_smallblockpoolfreecount(void)
{
    return g_sqSmallBlockPoolOn ? SQInteger(g_freeCount) : SQInteger(SQ_SMALL_BLOCK_COUNT);
}

SQBool sq_smallblockpoolowns(const void* pointer)
{
    return InPool(pointer) ? SQTrue : SQFalse;
}

SQBlockCache::~SQBlockCache()
{
    for (FreeBlock*& list : lists)
    {
        while (list)
        {
            FreeBlock* next = list->next;
            sq_vm_free(list, 0);
            list = next;
        }
    }
}

void* SQPoolMalloc(size_t size)
{
    if (size <= SQ_SMALL_BLOCK_SIZE && g_freeCount > 0)
        return TakeBlock();
    return malloc(size);
}

void* sq_vm_realloc(void* pointer, size_t oldSize, size_t newSize)
{
    if (!g_sqSmallBlockPoolOn || !InPool(pointer))
        return realloc(pointer, newSize ? newSize : 1);
    GiveBack(pointer);
    if (newSize <= SQ_SMALL_BLOCK_SIZE)
        return TakeBlock(); // the block just given back: same place, contents kept
    void* moved = malloc(newSize);
    if (!moved)
    {
        TakeBlock(); // a failed reallocation leaves the old block in place
        return nullptr;
    }
    memcpy(moved, pointer, oldSize < SQ_SMALL_BLOCK_SIZE ? oldSize : SQ_SMALL_BLOCK_SIZE);
    return moved;
}

void SQPoolFree(void* pointer)
{
    if (InPool(pointer))
        GiveBack(pointer);
    else
        free(pointer);
}

void* sq_malloc(SQUnsignedInteger size)
{
    return sq_vm_malloc(size);
}
void* sq_realloc(void* p, SQUnsignedInteger oldsize, SQUnsignedInteger newsize)
{
    return sq_vm_realloc(p, oldsize, newsize);
}
void sq_free(void* p, SQUnsignedInteger size)
{
    sq_vm_free(p, size);
}

void SQAdviseLargeBlock(void* pointer, size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr size_t kLargePage = size_t(2) << 20;
    constexpr uintptr_t kPage = 4096;
    if (size < 2 * kLargePage)
        return;
    // The advice covers every page the block touches, which for a block the heap mapped on its own is the
    // whole mapping: advising only part of it would split the mapping, and the heap could then no longer
    // grow it in place.
    const uintptr_t start = reinterpret_cast<uintptr_t>(pointer) & ~(kPage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(pointer) + size + kPage - 1) & ~(kPage - 1);
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)pointer;
    (void)size;
#endif
}

namespace
{
constexpr size_t kSystemBlock = size_t(1) << 20;
}

void* SQTakeZeroedBlock(size_t size)
{
#ifdef __linux__
    if (size >= kSystemBlock)
    {
        void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            return nullptr;
        SQAdviseLargeBlock(block, size);
        return block;
    }
#endif
    return calloc(size, 1);
}

void SQGiveZeroedBlock(void* pointer, size_t size)
{
#ifdef __linux__
    if (size >= kSystemBlock)
    {
        munmap(pointer, size);
        return;
    }
#endif
    free(pointer);
}

void* SQReserveBlock(size_t size)
{
#ifdef __linux__
    // no large-page advice: most stacks stay shallow, and a large page would back a whole 2 MB at once
    void* block =
        mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
#else
    return malloc(size);
#endif
}

void SQReleaseBlock(void* pointer, size_t size)
{
#ifdef __linux__
    munmap(pointer, size);
#else
    (void)size;
    free(pointer);
#endif
}

// An array's values. A value holds no pointer into itself, so a run of values can move as plain bytes: the
// storage grows by reallocation, which the C heap can often do in place (or by remapping pages), instead of
// copying into a second block while the first is still held. Growing a large array then touches each page
// once and never holds two copies at its peak.
#pragma once

#include "SqAllocator.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

struct Value;

template <typename T> class SQRelocatingVector
{
public:
    SQRelocatingVector() = default;
    SQRelocatingVector(const SQRelocatingVector& o) { Append(o.begin(), o.end()); }
    SQRelocatingVector(SQRelocatingVector&& o) noexcept { Swap(o); }
    SQRelocatingVector(const T* first, const T* last) { Append(first, last); }
    ~SQRelocatingVector()
    {
        // nothing reaches a vector being destroyed, so its values go in place, first to last
        for (size_t i = 0; i < count; i++)
            items[i].~T();
        if (items)
            sq_vm_free(items, capacityCount * sizeof(T));
    }
    SQRelocatingVector& operator=(const SQRelocatingVector& o)
    {
        if (this != &o)
            assign(o.begin(), o.end());
        return *this;
    }
    SQRelocatingVector& operator=(SQRelocatingVector&& o) noexcept
    {
        SQRelocatingVector gone(std::move(o));
        Swap(gone);
        return *this;
    }

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    size_t capacity() const { return capacityCount; }
    T* data() const { return items; }
    T* begin() const { return items; }
    T* end() const { return items + count; }
    T& operator[](size_t i) const { return items[i]; }
    T& front() const { return items[0]; }
    T& back() const { return items[count - 1]; }

    void push_back(const T& v)
    {
        if (count == capacityCount)
        {
            T keep(v); // v may live in this vector, which the growth moves
            Grow(count + 1);
            new (&items[count++]) T(std::move(keep));
            return;
        }
        new (&items[count++]) T(v);
    }
    void push_back(T&& v)
    {
        if (count == capacityCount)
        {
            T keep(std::move(v));
            Grow(count + 1);
            new (&items[count++]) T(std::move(keep));
            return;
        }
        new (&items[count++]) T(std::move(v));
    }
    void pop_back()
    {
        // the slot leaves the vector before its value is released, whose release may read the vector
        T gone(std::move(items[--count]));
        items[count].~T();
    }
    void clear()
    {
        SQRelocatingVector gone; // the values leave first, then are released
        Swap(gone);
    }
    void reserve(size_t n)
    {
        if (n > capacityCount)
            Reallocate(n);
    }
    void resize(size_t n) { resize(n, T()); }
    void resize(size_t n, const T& fill)
    {
        if (n <= count)
        {
            Shrink(n);
            return;
        }
        T keep(fill);
        reserve(n);
        while (count < n)
            new (&items[count++]) T(keep);
    }
    void assign(const T* first, const T* last)
    {
        SQRelocatingVector copy(first, last); // the source may be this vector
        Swap(copy);
    }
    T* insert(T* pos, const T& v)
    {
        const size_t at = size_t(pos - items);
        push_back(v);
        using std::swap;
        for (size_t i = count - 1; i > at; i--)
            swap(items[i], items[i - 1]);
        return items + at;
    }
    T* erase(T* pos) { return erase(pos, pos + 1); }
    T* erase(T* first, T* last)
    {
        const size_t at = size_t(first - items);
        const size_t n = size_t(last - first);
        using std::swap;
        for (size_t i = at; i + n < count; i++)
            swap(items[i], items[i + n]);
        Shrink(count - n);
        return items + at;
    }

private:
    T* items = nullptr;
    size_t count = 0;
    size_t capacityCount = 0;

    void Swap(SQRelocatingVector& o) noexcept
    {
        std::swap(items, o.items);
        std::swap(count, o.count);
        std::swap(capacityCount, o.capacityCount);
    }
    void Append(const T* first, const T* last)
    {
        reserve(count + size_t(last - first));
        for (; first != last; ++first)
            new (&items[count++]) T(*first);
    }
    void Grow(size_t needed)
    {
        size_t n = capacityCount ? capacityCount * 2 : 4;
        if (n < needed)
            n = needed;
        Reallocate(n);
    }
    void Reallocate(size_t n)
    {
        void* moved = items ? sq_vm_realloc(items, capacityCount * sizeof(T), n * sizeof(T))
                            : sq_vm_malloc(n * sizeof(T));
        if (!moved)
            throw std::bad_alloc();
        items = static_cast<T*>(moved);
        capacityCount = n;
        SQAdviseLargeBlock(moved, n * sizeof(T));
    }
    // Releases the values from n on, first to last, as the values left the vector before: the values'
    // bytes move out first, so a release that reads or grows this vector sees it already shortened.
    void Shrink(size_t n)
    {
        if (count <= n)
            return;
        if (n == 0)
        {
            clear();
            return;
        }
        const size_t gone = count - n;
        void* out = sq_vm_malloc(gone * sizeof(T));
        if (!out)
            throw std::bad_alloc();
        std::memcpy(out, static_cast<void*>(items + n), gone * sizeof(T));
        count = n;
        T* values = static_cast<T*>(out);
        for (size_t i = 0; i < gone; i++)
            values[i].~T();
        sq_vm_free(out, gone * sizeof(T));
    }
};

using SQValueVector = SQRelocatingVector<Value>; // an array's values at full width

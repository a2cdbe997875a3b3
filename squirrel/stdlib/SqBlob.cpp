/*
 * A byte buffer with a read/write position: Read and Write copy at m_pointer and advance it, Write
 * grows the buffer with zero bytes when it runs past the end, and Seek and Resize keep the
 * position within 0..Len(). Swap2 and Swap4 reverse byte order in place across the whole buffer,
 * and the free functions reverse or reinterpret the bits of single values.
 */
#include "SqBlob.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

SqBlob::SqBlob(int32_t size) : m_bytes(size_t(std::max(size, 0)), 0)
{
    m_bytes.reserve(1);
}

int32_t SqBlob::Read(void* buffer, int32_t size)
{
    // Clamps to what lies past the position: with Len() 10 and position 7, asking for 5 copies 3,
    // and a negative size copies nothing.
    const int32_t count = std::min(std::max(size, 0), Len() - m_pointer);
    if (count <= 0)
        return 0;
    std::memcpy(buffer, m_bytes.data() + m_pointer, size_t(count));
    m_pointer += count;
    return count;
}

int32_t SqBlob::Write(const void* buffer, int32_t size)
{
    if (size <= 0)
        return 0;
    // Refuses a write whose end would pass the int32 range of the position, before any byte
    // changes.
    if (size > std::numeric_limits<int32_t>::max() - m_pointer)
        return 0;
    const size_t end = size_t(m_pointer) + size_t(size);
    // A blob written into itself hands in its own bytes, which growing moves: take them from where they
    // went, and let the copy overlap its target.
    const uint8_t* source = static_cast<const uint8_t*>(buffer);
    const std::less_equal<const uint8_t*> notAfter;
    // std::less_equal orders any two pointers, so the test is defined even for a buffer outside
    // the blob; the offset is taken before resize, which may move the storage.
    const bool own = notAfter(m_bytes.data(), source) && notAfter(source, m_bytes.data() + m_bytes.size());
    const size_t offset = own ? size_t(source - m_bytes.data()) : 0;
    if (end > m_bytes.size())
        m_bytes.resize(end, 0);
    // Example: an 8-byte blob at position 4 writing its own bytes 2..7 grows to 10, then memmove
    // copies from offset 2 onto offset 4, where source and target overlap.
    std::memmove(m_bytes.data() + m_pointer, own ? m_bytes.data() + offset : source, size_t(size));
    m_pointer += size;
    return size;
}

bool SqBlob::Seek(int32_t offset, SqSeekOrigin origin)
{
    int64_t base = 0;
    switch (origin)
    {
    case SqSeekOrigin::Begin:
        base = 0;
        break;
    case SqSeekOrigin::Current:
        base = m_pointer;
        break;
    case SqSeekOrigin::End:
        base = Len();
        break;
    }
    // int64 keeps base plus offset from overflowing; End with -3 on a 10-byte blob lands at 7,
    // while End with 1 gives 11 and is refused.
    const int64_t target = base + offset;
    if (target < 0 || target > Len())
        return false;
    m_pointer = int32_t(target);
    return true;
}

bool SqBlob::Resize(int32_t size)
{
    if (size < 0)
        return false;
    m_bytes.resize(size_t(size), 0);
    // Shrinking below the position pulls the position back to the new end.
    m_pointer = std::min(m_pointer, size);
    return true;
}

void SqBlob::Swap2()
{
    // A trailing odd byte is left as it is; Swap4 likewise leaves up to three tail bytes
    // untouched.
    for (size_t i = 0; i + 2 <= m_bytes.size(); i += 2)
        std::swap(m_bytes[i], m_bytes[i + 1]);
}

void SqBlob::Swap4()
{
    for (size_t i = 0; i + 4 <= m_bytes.size(); i += 4)
    {
        std::swap(m_bytes[i], m_bytes[i + 3]);
        std::swap(m_bytes[i + 1], m_bytes[i + 2]);
    }
}

int32_t SqSwap2(int32_t value)
{
    const uint16_t u = uint16_t(value);
    // The swapped 16 bits are sign-extended: 0x00FF becomes 0xFF00, which is returned as -256.
    return int16_t(uint16_t((u >> 8) | (u << 8)));
}

int32_t SqSwap4(int32_t value)
{
    const uint32_t u = uint32_t(value);
    // Reverses all four bytes, so 0x11223344 becomes 0x44332211.
    return int32_t((u >> 24) | ((u >> 8) & 0xFF00u) | ((u << 8) & 0xFF0000u) | (u << 24));
}

float SqSwapFloat(float value)
{
    return SqCastIntToFloat(SqSwap4(SqCastFloatToInt(value)));
}

int32_t SqCastFloatToInt(float value)
{
    int32_t bits = 0;
    // Copies the float's bits unchanged rather than converting its value.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float SqCastIntToFloat(int32_t value)
{
    float real = 0;
    std::memcpy(&real, &value, sizeof real);
    return real;
}

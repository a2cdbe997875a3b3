/*
 * Exercises the in-memory byte stream and its typed-number helpers through their public calls
 * only. Each test makes a blob at a size, then writes, reads, seeks or resizes it, and checks the
 * length, the pointer position and the contents afterwards. The typed-number cases write a value
 * under a one-letter type into an empty blob, rewind, and read it back, so reader and writer must
 * agree on size and sign for each letter. The swap and bit-cast helpers are checked as pure
 * functions, and the last test writes a blob's own bytes back into it.
 */
#include "squirrel/stdlib/SqBlob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// The first field is the float flag, so Int leaves it false and Real sets it, and each fills only
// its own value field.
SqStreamNumber Int(int32_t i)
{
    return {false, i, 0};
}
SqStreamNumber Real(float f)
{
    return {true, 0, f};
}

} // namespace

TEST(StdBlob, StartsZeroedAndGrowsWhenWrittenPastTheEnd)
{
    SqBlob blob(4);
    EXPECT_EQ(blob.Len(), 4);
    EXPECT_EQ(blob.Tell(), 0);
    // A fresh blob's bytes are zero, shown here by the last of the four.
    EXPECT_EQ(blob.Data()[3], 0);
    const char text[] = "abcdef";
    // Six bytes written at position 0 into a four-byte blob extend it to 6 rather than stopping at
    // 4, and the pointer ends at the new end, hence Eos.
    EXPECT_EQ(blob.Write(text, 6), 6);
    EXPECT_EQ(blob.Len(), 6);
    EXPECT_TRUE(blob.Eos());
    // A negative size gives an empty blob rather than a failure.
    EXPECT_EQ(SqBlob(-5).Len(), 0);
}

TEST(StdBlob, SeekAcceptsOnlyPositionsInsideTheBlob)
{
    SqBlob blob(10);
    // Each step starts from the pointer the previous step left, so refused seeks must leave it
    // alone: after 0 from End puts it at 10, all four refused offsets still report 10.
    const struct
    {
        int32_t offset;
        SqSeekOrigin origin;
        bool ok;
        int32_t position;
    } steps[] = {
        {4, SqSeekOrigin::Begin, true, 4},    {2, SqSeekOrigin::Current, true, 6},
        {-1, SqSeekOrigin::End, true, 9},     {0, SqSeekOrigin::End, true, 10},
        {1, SqSeekOrigin::End, false, 10},    {-11, SqSeekOrigin::Current, false, 10},
        {-1, SqSeekOrigin::Begin, false, 10}, {11, SqSeekOrigin::Begin, false, 10},
        {0, SqSeekOrigin::Begin, true, 0},
    };
    for (const auto& step : steps)
    {
        EXPECT_EQ(blob.Seek(step.offset, step.origin), step.ok) << step.offset;
        EXPECT_EQ(blob.Tell(), step.position) << step.offset;
    }
    // Origins can also be named by a letter: 'e' maps to End, and an unknown letter is refused.
    SqSeekOrigin origin;
    EXPECT_TRUE(SqSeekOriginFromLetter('e', &origin));
    EXPECT_EQ(origin, SqSeekOrigin::End);
    EXPECT_FALSE(SqSeekOriginFromLetter('x', &origin));
}

TEST(StdBlob, TypedNumbersRoundTrip)
{
    // Each case gives the type letter, the value written, the bytes it must take and the value
    // read back. 40000 written as 's' returns as 40000 - 65536 = -25536, -2 as 'w' returns as
    // 65534, and -1 as 'b' returns as 255. 'b' given 7.9f stores 7, and 'f' given the integer 3
    // reads back 3.0f, so the writers convert between kinds.
    const struct
    {
        char type;
        SqStreamNumber written;
        int size;
        bool isFloat;
        int32_t integer;
        float real;
    } cases[] = {
        {'i', Int(-123456), 4, false, -123456, 0}, {'l', Int(77), 4, false, 77, 0},
        {'s', Int(-2), 2, false, -2, 0},           {'s', Int(40000), 2, false, 40000 - 65536, 0},
        {'w', Int(-2), 2, false, 65534, 0},        {'c', Int(-1), 1, false, -1, 0},
        {'b', Int(-1), 1, false, 255, 0},          {'b', Real(7.9f), 1, false, 7, 0},
        {'f', Real(1.25f), 4, true, 0, 1.25f},     {'d', Real(-0.5f), 8, true, 0, -0.5f},
        {'f', Int(3), 4, true, 0, 3.0f},
    };
    for (const auto& c : cases)
    {
        // A new empty blob per case, so Len counts exactly the bytes that one write added.
        SqBlob blob(0);
        ASSERT_EQ(SqStreamWriteNumber(blob, c.type, c.written), SqStreamResult::Ok) << c.type;
        EXPECT_EQ(blob.Len(), c.size) << c.type;
        // Rewind before reading, because the write left the pointer at the end.
        blob.Seek(0, SqSeekOrigin::Begin);
        SqStreamNumber read;
        ASSERT_EQ(SqStreamReadNumber(blob, c.type, &read), SqStreamResult::Ok) << c.type;
        EXPECT_EQ(read.isFloat, c.isFloat) << c.type;
        if (c.isFloat)
            EXPECT_EQ(read.real, c.real) << c.type;
        else
            EXPECT_EQ(read.integer, c.integer) << c.type;
    }
}

TEST(StdBlob, ShortReadsAndUnknownTypesFail)
{
    SqBlob blob(3);
    SqStreamNumber number;
    // 'i' needs four bytes but only three exist, which is an I/O error; an unknown letter is a
    // format error for reading and writing alike.
    EXPECT_EQ(SqStreamReadNumber(blob, 'i', &number), SqStreamResult::IoError);
    EXPECT_EQ(SqStreamReadNumber(blob, 'q', &number), SqStreamResult::InvalidFormat);
    EXPECT_EQ(SqStreamWriteNumber(blob, 'q', Int(1)), SqStreamResult::InvalidFormat);
    char buffer[8];
    // From position 1 of three bytes only 2 remain, so an 8-byte read returns 2, the next returns
    // 0 at the end, and a negative count reads nothing.
    blob.Seek(1, SqSeekOrigin::Begin);
    EXPECT_EQ(blob.Read(buffer, 8), 2);
    EXPECT_EQ(blob.Read(buffer, 8), 0);
    EXPECT_EQ(blob.Read(buffer, -1), 0);
}

TEST(StdBlob, ResizeKeepsThePointerInsideAndZeroesNewBytes)
{
    SqBlob blob(0);
    blob.Write("abcdef", 6);
    // Shrinking below the pointer (6 after the write) pulls it back to the new length 3; growing
    // to 5 keeps "abc" and appends zero bytes.
    EXPECT_TRUE(blob.Resize(3));
    EXPECT_EQ(blob.Tell(), 3);
    EXPECT_TRUE(blob.Resize(5));
    EXPECT_EQ(std::memcmp(blob.Data(), "abc\0\0", 5), 0);
    // A negative size is refused, and the length stays 5.
    EXPECT_FALSE(blob.Resize(-1));
    EXPECT_EQ(blob.Len(), 5);
}

TEST(StdBlob, SwapsReverseWholeUnitsOnly)
{
    SqBlob blob(0);
    blob.Write("\x01\x02\x03\x04\x05", 5);
    // Swap2 reverses each whole pair and leaves the odd fifth byte; Swap4 then reverses the first
    // four as one unit and again leaves the fifth.
    blob.Swap2();
    EXPECT_EQ(std::memcmp(blob.Data(), "\x02\x01\x04\x03\x05", 5), 0);
    blob.Swap4();
    EXPECT_EQ(std::memcmp(blob.Data(), "\x03\x04\x01\x02\x05", 5), 0);

    EXPECT_EQ(SqSwap2(0x1234), 0x3412);
    // The result is a signed 16-bit value: 0x00FF swaps to 0xFF00, which reads as -256.
    EXPECT_EQ(SqSwap2(0x00FF), -256);
    EXPECT_EQ(SqSwap4(0x12345678), 0x78563412);
    // The casts reinterpret bits rather than convert values, so swapping 1.0f's pattern 0x3F800000
    // reverses its bytes to 0x0000803F.
    EXPECT_EQ(SqCastFloatToInt(1.0f), 0x3F800000);
    EXPECT_EQ(SqCastIntToFloat(0x40490FDB), 3.14159274101257324f);
    EXPECT_EQ(SqSwapFloat(SqSwapFloat(2.5f)), 2.5f);
    EXPECT_EQ(SqCastFloatToInt(SqSwapFloat(1.0f)), 0x0000803F);
}

// Writing a blob's own bytes into it, which may grow it and so move those bytes: it writes them as they
// were before the write, wherever the pointer stands.
TEST(StdBlob, WritingItsOwnBytesWritesThemAsTheyWereBefore)
{
    // Each case starts from "abc", seeks to pointer and writes count bytes taken from Data() +
    // from. For example, pointer 1, from 0, count 3 overwrites positions 1 to 3 with "abc" as it
    // stood, giving "aabc" of length 4.
    const struct
    {
        int32_t pointer;
        int32_t from;
        int32_t count;
        const char* after;
        int32_t length;
    } cases[] = {
        {3, 0, 3, "abcabc", 6}, // grows by the whole blob
        {1, 0, 3, "aabc", 4},   // grows, the target overlapping the source
        {0, 1, 2, "bcc", 3},    // no growth, the target before the source
        {2, 0, 2, "abab", 4},   // grows by one byte
        {3, 2, 1, "abcc", 4},   // the last byte appended
    };
    for (const auto& c : cases)
    {
        SqBlob blob(0);
        blob.Write("abc", 3);
        blob.Seek(c.pointer, SqSeekOrigin::Begin);
        // The source lies inside the blob's own buffer, which this same write may enlarge.
        EXPECT_EQ(blob.Write(blob.Data() + c.from, c.count), c.count) << c.after;
        ASSERT_EQ(blob.Len(), c.length) << c.after;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(blob.Data()), size_t(blob.Len())), c.after);
        // The pointer ends just past the written bytes, at pointer + count.
        EXPECT_EQ(blob.Tell(), c.pointer + c.count) << c.after;
    }
}

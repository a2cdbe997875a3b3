// Interned strings: every string exists once, so equal strings compare by pointer; a string used as a table
// key keeps its hash.
#include "SqState.h"

#include "SqNumberText.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

// Squirrel 3.0's string hash, so tables keyed by strings lay out (and walk) as its tables do. It is
// cheap for long strings: the length picks a step, and the hash takes as many leading characters as the
// length holds steps (at most 63, for 63-byte strings). Characters count as Squirrel 3.0's signed char
// widened to 16 bits, so bytes from 0x80 up add 0xFF00.
namespace
{
inline SQHash HashStep(SQHash h, char c)
{
    return h ^ ((h << 5) + (h >> 2) + SQHash(uint16_t(int16_t(static_cast<signed char>(c)))));
}
} // namespace

SQHash HashString(const char* s, SQInteger len)
{
    SQHash h = SQHash(len);
    const SQInteger step = (len >> 5) | 1;
    // the characters taken: one per whole step the length holds (every one below 32, without a division)
    const SQInteger n = step == 1 ? len : len / step;
    SQInteger i = 0;
    for (; i + 4 <= n; i += 4)
        h = HashStep(HashStep(HashStep(HashStep(h, s[i]), s[i + 1]), s[i + 2]), s[i + 3]);
    for (; i < n; i++)
        h = HashStep(h, s[i]);
    return h;
}

namespace
{
// The intern table files strings by a key of its own, which reads a word at a time: the table hash above is
// serial, character by character, and most strings made (joined text, numbers as text) are never table
// keys, so they never need it. A string below 64 bytes is keyed by all of its bytes; a longer one by its
// first 32 bytes and eight words spread over the rest, so strings that share a start (paths, formatted lines)
// still spread over the table.
constexpr size_t kLongString = 64;

uint64_t Word(const char* p)
{
    uint64_t w;
    memcpy(&w, p, sizeof w);
    return w;
}

uint64_t HalfWord(const char* p)
{
    uint32_t w;
    memcpy(&w, p, sizeof w);
    return w;
}

uint64_t Mix(uint64_t h, uint64_t w)
{
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

SQHash InternKey(const char* s, SQInteger length)
{
    const size_t len = size_t(length);
    uint64_t h = len;
    if (len < 8)
    {
        // the first and last four bytes (overlapping) when there are four, else each byte
        uint64_t w = 0;
        if (len >= 4)
            w = HalfWord(s) | HalfWord(s + len - 4) << 32;
        else
            for (size_t i = 0; i < len; i++)
                w = w << 8 | uint8_t(s[i]);
        h = Mix(h, w);
    }
    else
    {
        const size_t words = len < kLongString ? len / 8 : 4;
        for (size_t i = 0; i < words; i++)
            h = Mix(h, Word(s + i * 8));
        h = Mix(h, Word(s + len - 8)); // the last word, which may overlap the one before
        if (len >= kLongString)
        {
            const size_t samples = 8;
            const size_t stride = (len - 8) / (samples - 1);
            for (size_t i = 0; i < samples; i++)
                h = Mix(h, Word(s + i * stride));
        }
    }
    return SQHash(h ^ (h >> 32));
}

SQUnsignedInteger InternSlot(SQHash key, SQUnsignedInteger slots)
{
    return key & (slots - 1);
}
} // namespace

SQHash SQString::WorkOutHash()
{
    hash = HashString(data, len);
    return hash;
}

SQString* SQSharedState::FindString(const char* s, SQInteger len, SQHash key) const
{
    for (SQString* str = strings[InternSlot(key, stringSlots)]; str; str = str->next)
        if (str->internKey == key && str->len == len && memcmp(str->data, s, size_t(len)) == 0)
            return str;
    return nullptr;
}

void SQSharedState::AddString(SQString* s)
{
    if (stringCount >= stringSlots)
    {
        SQUnsignedInteger newSlots = stringSlots * 2;
        SQString** table = static_cast<SQString**>(SQTakeZeroedBlock(newSlots * sizeof(SQString*)));
        for (SQUnsignedInteger i = 0; i < stringSlots; i++)
        {
            for (SQString* str = strings[i]; str;)
            {
                SQString* next = str->next;
                SQString*& head = table[InternSlot(str->internKey, newSlots)];
                str->next = head;
                head = str;
                str = next;
            }
        }
        SQGiveZeroedBlock(strings, stringSlots * sizeof(SQString*));
        strings = table;
        stringSlots = newSlots;
    }
    SQString*& head = strings[InternSlot(s->internKey, stringSlots)];
    s->next = head;
    head = s;
    stringCount++;
}

void SQSharedState::RemoveString(SQString* s)
{
    SQString** link = &strings[InternSlot(s->internKey, stringSlots)];
    while (*link && *link != s)
        link = &(*link)->next;
    if (*link)
    {
        *link = s->next;
        stringCount--;
    }
}

namespace
{
// A string's block holds its header, its bytes and their terminating zero, and no more, though never less
// than the object itself, which the constructor writes whole. SQString is not standard-layout (it has a
// vtable), which makes offsetof conditionally supported; GCC and Clang give the member's place as for any
// single-inheritance class.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr size_t kStringHeader = offsetof(SQString, data);
#pragma GCC diagnostic pop

size_t StringBlockSize(SQInteger len)
{
    const size_t size = kStringHeader + size_t(len) + 1;
    return size < sizeof(SQString) ? sizeof(SQString) : size;
}

// Scripts make and drop short strings at a high rate (joined text, numbers as text, slices), so their blocks
// go back to the shared state's cache for the next string of about the same length.
SQString* AllocateString(SQSharedState* ss, SQInteger len)
{
    void* mem = ss->blocks.Take(StringBlockSize(len));
    SQString* str = new (mem) SQString();
    str->ss = ss;
    str->len = len;
    str->data[len] = 0;
    return str;
}

void FreeString(SQString* str)
{
    const size_t size = StringBlockSize(str->len);
    SQSharedState* ss = str->ss;
    str->~SQString();
    ss->blocks.Give(str, size);
}
} // namespace

SQString* SQString::Create(SQSharedState* ss, const char* s, SQInteger len)
{
    if (len < 0)
        len = SQInteger(strlen(s));
    const SQHash key = InternKey(s, len);
    if (SQString* found = ss->FindString(s, len, key))
        return found;
    SQString* str = AllocateString(ss, len);
    str->hash = 0;
    str->internKey = key;
    memcpy(str->data, s, size_t(len));
    ss->AddString(str);
    return str;
}

namespace
{
// A string whose bytes were written in place after AllocateString, or the equal string interned already, in
// which case the new one is dropped.
SQString* Intern(SQSharedState* ss, SQString* str)
{
    const SQHash key = InternKey(str->data, str->len);
    if (SQString* found = ss->FindString(str->data, str->len, key))
    {
        FreeString(str);
        return found;
    }
    str->hash = 0;
    str->internKey = key;
    ss->AddString(str);
    return str;
}
} // namespace

// The joined bytes go straight into a new string; when an equal string exists already the new one is dropped.
SQString* SQString::Concat(SQSharedState* ss, const char* a, SQInteger aLen, const char* b, SQInteger bLen)
{
    SQString* str = AllocateString(ss, aLen + bLen);
    memcpy(str->data, a, size_t(aLen));
    memcpy(str->data + aLen, b, size_t(bLen));
    return Intern(ss, str);
}

SQString* SQString::ConcatInteger(SQSharedState* ss, const char* text, SQInteger textLen, SQInteger n,
                                  bool numberFirst)
{
    const SQInteger digits = IntegerTextLength(n);
    SQString* str = AllocateString(ss, textLen + digits);
    char* textAt = numberFirst ? str->data + digits : str->data;
    memcpy(textAt, text, size_t(textLen));
    WriteIntegerText(n, numberFirst ? str->data : str->data + textLen, digits);
    return Intern(ss, str);
}

SQInteger SQString::SpanBeforeZero(SQInteger from)
{
    if (zeroByte == ZeroByte::Unknown)
        zeroByte = memchr(data, 0, size_t(len)) ? ZeroByte::Present : ZeroByte::Absent;
    if (zeroByte == ZeroByte::Absent)
        return len - from;
    return SQInteger(strnlen(data + from, size_t(len - from)));
}

void SQString::Destroy()
{
    ss->RemoveString(this);
    FreeString(this);
}

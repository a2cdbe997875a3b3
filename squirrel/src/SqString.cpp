// Interned strings: every string exists once, so equal strings compare by pointer and carry their hash.
#include "SqState.h"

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
// The intern table's key also reads a long string's middle and end: the table hash above reads only its
// start, and long strings that share a start (paths, formatted lines) would otherwise pile into one chain.
// A string below 64 bytes is filed by its hash alone; a long one keeps its key in its block, after its text.
constexpr SQInteger kLongString = 64;

SQHash InternKey(SQHash h, const char* s, SQInteger len)
{
    uint64_t mixed = h;
    if (len >= kLongString)
    {
        const SQInteger samples = 8;
        const SQInteger stride = (len - 8) / (samples - 1);
        for (SQInteger i = 0; i < samples; i++)
        {
            uint64_t w;
            memcpy(&w, s + i * stride, 8);
            mixed = (mixed ^ w) * 0x9E3779B97F4A7C15ull;
            mixed ^= mixed >> 29;
        }
    }
    return SQHash(mixed);
}

SQUnsignedInteger InternSlot(SQHash key, SQUnsignedInteger slots)
{
    return key & (slots - 1);
}

SQHash KeyOf(const SQString* s)
{
    if (s->len < kLongString)
        return s->hash;
    SQHash key;
    memcpy(&key, s->data + s->len + 1, sizeof key);
    return key;
}

void KeepKey(SQString* s, SQHash key)
{
    if (s->len >= kLongString)
        memcpy(s->data + s->len + 1, &key, sizeof key);
}

SQUnsignedInteger InternSlot(const SQString* s, SQUnsignedInteger slots)
{
    return InternSlot(KeyOf(s), slots);
}
} // namespace

SQString* SQSharedState::FindString(const char* s, SQInteger len, SQHash h, SQHash key) const
{
    for (SQString* str = strings[InternSlot(key, stringSlots)]; str; str = str->next)
        if (str->hash == h && str->len == len && memcmp(str->data, s, size_t(len)) == 0)
            return str;
    return nullptr;
}

void SQSharedState::AddString(SQString* s)
{
    if (stringCount >= stringSlots)
    {
        SQUnsignedInteger newSlots = stringSlots * 2;
        SQString** table = static_cast<SQString**>(calloc(newSlots, sizeof(SQString*)));
        SQAdviseLargeBlock(table, newSlots * sizeof(SQString*));
        for (SQUnsignedInteger i = 0; i < stringSlots; i++)
        {
            for (SQString* str = strings[i]; str;)
            {
                SQString* next = str->next;
                SQString*& head = table[InternSlot(str, newSlots)];
                str->next = head;
                head = str;
                str = next;
            }
        }
        free(strings);
        strings = table;
        stringSlots = newSlots;
    }
    SQString*& head = strings[InternSlot(s, stringSlots)];
    s->next = head;
    head = s;
    stringCount++;
}

void SQSharedState::RemoveString(SQString* s)
{
    SQString** link = &strings[InternSlot(s, stringSlots)];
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
// A string's block holds its header, its bytes and their terminating zero (and a long string's intern key), and
// no more, though never less than the object itself, which the constructor writes whole. SQString is not standard-layout (it has a vtable),
// which makes offsetof conditionally supported; GCC and Clang give the member's place as for any
// single-inheritance class.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr size_t kStringHeader = offsetof(SQString, data);
#pragma GCC diagnostic pop

size_t StringBlockSize(SQInteger len)
{
    const size_t size = kStringHeader + size_t(len) + 1 + (len >= kLongString ? sizeof(SQHash) : 0);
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
    const SQHash h = HashString(s, len);
    const SQHash key = InternKey(h, s, len);
    if (SQString* found = ss->FindString(s, len, h, key))
        return found;
    SQString* str = AllocateString(ss, len);
    str->hash = h;
    memcpy(str->data, s, size_t(len));
    KeepKey(str, key);
    ss->AddString(str);
    return str;
}

// The joined bytes go straight into a new string; when an equal string exists already the new one is dropped.
SQString* SQString::Concat(SQSharedState* ss, const char* a, SQInteger aLen, const char* b, SQInteger bLen)
{
    const SQInteger len = aLen + bLen;
    SQString* str = AllocateString(ss, len);
    memcpy(str->data, a, size_t(aLen));
    memcpy(str->data + aLen, b, size_t(bLen));
    str->hash = HashString(str->data, len);
    const SQHash key = InternKey(str->hash, str->data, len);
    if (SQString* found = ss->FindString(str->data, len, str->hash, key))
    {
        FreeString(str);
        return found;
    }
    KeepKey(str, key);
    ss->AddString(str);
    return str;
}

void SQString::Destroy()
{
    ss->RemoveString(this);
    FreeString(this);
}

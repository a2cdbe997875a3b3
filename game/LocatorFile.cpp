/*
 * Parses a locator file held in memory into a LocatorFile: a header with magic bytes, a version
 * and counts of locators, paths and points, followed by those records in that order. The counts
 * are checked against the byte size before any record is read, so the reads that follow cannot run
 * short. Locators carry a type, a name and a 4x4 matrix, plus fixed-size attribute slots in
 * versions after the oldest; paths name a run of points and are dropped when the run falls outside
 * them. Any failure logs, leaves the file empty and returns false.
 */
#include "game/LocatorFile.h"

#include "core/ByteReader.h"
#include "core/LogError.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>

namespace
{
// The four header values, kept together so the size check and the readers agree on them.
struct LocatorCounts
{
    uint32_t version = 0;
    uint32_t locators = 0;
    uint32_t paths = 0;
    uint32_t points = 0;
};

bool ReadHeader(ByteReader& reader, const char* path, LocatorCounts& counts)
{
    // Magic and version are both read before one Ok check, which then covers a file too short for
    // either.
    const uint8_t* magic = reader.Take(kLocatorMagicSize);
    counts.version = reader.U32();
    if (!magic || !reader.Ok() || memcmp(magic, kLocatorMagic, kLocatorMagicSize) != 0)
    {
        LogError("Locator file %s bad header.\n", path);
        return false;
    }
    // Versions below the oldest are refused; every newer one is read with the newer layout.
    if (counts.version < kLocatorOldestVersion)
    {
        LogError("Old locale format (version %03d) for %s.\n", static_cast<int>(counts.version), path);
        return false;
    }
    counts.locators = reader.U32();
    counts.paths = reader.U32();
    counts.points = reader.U32();
    if (!reader.Ok())
    {
        LogError("Locator file %s is damaged: its header is cut short.\n", path);
        return false;
    }
    return true;
}

// The counted records must all be there. Bytes after them are not the
// format's: other tools pad their files, and the records are read without them.
bool CountsFitSize(const LocatorCounts& counts, size_t size, const char* path)
{
    // Summed in 64 bits so large counts cannot wrap: three locators, one path and ten points need
    // the header plus three locator records, one path record and ten points.
    const uint64_t needed =
        kLocatorHeaderSize + uint64_t(counts.locators) * LocatorRecordSize(counts.version) +
        uint64_t(counts.paths) * kLocatorPathRecordSize + uint64_t(counts.points) * kLocatorPointSize;
    if (needed <= size)
        return true;
    LogError("Locator file %s is damaged: %" PRIu32 " locators, %" PRIu32 " paths and %" PRIu32
             " points of version %" PRIu32 " need %" PRIu64 " bytes, the file holds %" PRIu64 ".\n",
             path, counts.locators, counts.paths, counts.points, counts.version, needed, uint64_t(size));
    return false;
}

void ReadAttributes(ByteReader& reader, LocatorRecord& record)
{
    // extraCount is kept as read; only the numeric and string counts are capped at
    // kLocatorMaxAttributes.
    record.extraCount = reader.U32();
    record.numericCount = std::min<uint32_t>(reader.U32(), kLocatorMaxAttributes);
    record.stringCount = std::min<uint32_t>(reader.U32(), kLocatorMaxAttributes);
    float slots[kLocatorMaxAttributes];
    // All kLocatorMaxAttributes floats and string fields are consumed whatever the counts, so each
    // record keeps its fixed size and the next one starts where the size formula expects.
    reader.F32s(slots, kLocatorMaxAttributes);
    record.numeric.assign(slots, slots + record.numericCount);
    record.strings.resize(record.stringCount);
    for (uint32_t i = 0; i < kLocatorMaxAttributes; ++i)
    {
        if (i < record.stringCount)
            reader.Text(record.strings[i].data(), sizeof(FixedString64), kLocatorStringField);
        else
            reader.Skip(kLocatorStringField);
    }
}

LocatorRecord ReadLocator(ByteReader& reader, uint32_t version)
{
    LocatorRecord record;
    record.type = reader.U32();
    reader.Text(record.name.data(), sizeof(record.name), kLocatorNameField);
    reader.F32s(record.matrix.m, 16);
    // Attributes exist only in versions above the oldest, matching LocatorRecordSize.
    if (version > kLocatorOldestVersion)
        ReadAttributes(reader, record);
    return record;
}

void ReadPaths(ByteReader& reader, const LocatorCounts& counts, const char* path, LocatorFile& file)
{
    for (uint32_t i = 0; i < counts.paths; ++i)
    {
        LocatorPath record;
        record.first = reader.U32();
        record.count = reader.U32();
        reader.Text(record.name.data(), sizeof(record.name), kLocatorNameField);
        // Checked in 64 bits: first 8 and count 5 against 10 points gives 13, past the end, so the
        // path is logged as points 8 to 12 and left out; its bytes were already read, so the
        // records after it stay aligned.
        if (uint64_t(record.first) + record.count > counts.points)
        {
            LogError("Locator file %s: path %s (points %" PRIu32 " to %" PRIu64
                     ") runs past the file's %" PRIu32 " points and is left out.\n",
                     path, record.name.c_str(), record.first, uint64_t(record.first) + record.count - 1,
                     counts.points);
            continue;
        }
        file.paths.push_back(record);
    }
}
} // namespace

size_t LocatorRecordSize(uint32_t version)
{
    // Must match what ReadLocator consumes, or CountsFitSize checks the wrong total.
    return version > kLocatorOldestVersion ? kLocatorRecordSizeV6 : kLocatorRecordSizeV5;
}

bool LocatorFileParse(const uint8_t* bytes, size_t size, const char* path, LocatorFile& file)
{
    // Reset first so a refused file keeps nothing from an earlier parse.
    file = LocatorFile();
    ByteReader reader(bytes, size);
    LocatorCounts counts;
    if (!ReadHeader(reader, path, counts) || !CountsFitSize(counts, size, path))
        return false;

    // The reservation is bounded by the size check, which already proved that many records are
    // present.
    file.locators.reserve(counts.locators);
    for (uint32_t i = 0; i < counts.locators; ++i)
        file.locators.push_back(ReadLocator(reader, counts.version));
    ReadPaths(reader, counts, path, file);
    file.points.resize(counts.points);
    for (Vec3& point : file.points)
    {
        point.x = reader.F32();
        point.y = reader.F32();
        point.z = reader.F32();
    }
    // The size check above makes a short read impossible; this keeps the
    // reader honest should the layout and the size formula ever part.
    if (!reader.Ok())
    {
        LogError("Locator file %s is damaged: it ends inside its records.\n", path);
        file = LocatorFile();
        return false;
    }
    return true;
}

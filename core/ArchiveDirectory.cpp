#include "core/ArchiveDirectory.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace
{
constexpr uint32_t kDirectoryEndSignature = 0x06054b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kRecordSignature = 0x02014b50;
constexpr uint64_t kRecordSize = 46;
constexpr uint64_t kDirectoryEndSize = 22;
// The reader looks this far back from the end for the directory's end.
constexpr uint64_t kLongestEndSearch = 0xffff;
constexpr uint64_t kUnknownCount = 0xffff;
constexpr uint16_t kZip64ExtraId = 0x0001;

enum class FastWalk
{
    kComplete,
    kDamaged,
    // Something the reader handles in its own way: let it walk.
    kUseReader,
};

uint16_t Le16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

class ArchiveFile
{
public:
    explicit ArchiveFile(const char* path) : m_file(fopen(path, "rb"))
    {
        struct stat status;
        if (m_file && fstat(fileno(m_file), &status) == 0)
            m_size = uint64_t(status.st_size);
    }
    ~ArchiveFile()
    {
        if (m_file)
            fclose(m_file);
    }
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    uint64_t Size() const { return m_size; }
    bool Read(uint64_t offset, uint64_t count, std::vector<uint8_t>& bytes)
    {
        bytes.resize(count);
        return m_file && fseeko(m_file, off_t(offset), SEEK_SET) == 0 &&
               fread(bytes.data(), 1, count, m_file) == count;
    }

private:
    FILE* m_file;
    uint64_t m_size = 0;
};

// Where the reader's walk starts, found as the reader finds it.
struct DirectoryPlace
{
    uint64_t entries = 0;
    // The first record's offset as the reader counts it, and how many bytes
    // precede the archive in the file (added to every offset it seeks to).
    uint64_t start = 0;
    uint64_t bytesBefore = 0;
};

bool HasSignature(const uint8_t* p, uint32_t signature)
{
    return Le32(p) == signature;
}

// The last directory end within the reader's search window; false when there
// is none or a zip64 locator is about, which the reader reads its own way.
bool FindDirectoryEnd(ArchiveFile& file, DirectoryPlace& place)
{
    const uint64_t size = file.Size();
    const uint64_t back = std::min(kLongestEndSearch, size);
    if (back <= 4)
        return false;
    std::vector<uint8_t> tail;
    if (!file.Read(size - back, back, tail))
        return false;
    // The highest end wins, as in the reader's search from the back.
    int64_t found = -1;
    for (int64_t i = int64_t(back) - 4; i >= 0; --i)
    {
        if (HasSignature(&tail[size_t(i)], kZip64LocatorSignature))
            return false;
        if (found < 0 && HasSignature(&tail[size_t(i)], kDirectoryEndSignature))
            found = i;
    }
    if (found < 0)
        return false;
    const uint64_t at = uint64_t(found);
    const uint64_t central = size - back + at;
    if (central == 0 || at + kDirectoryEndSize > back)
        return false;
    const uint8_t* end = &tail[at];
    const uint64_t directorySize = Le32(end + 12);
    const uint64_t directoryOffset = Le32(end + 16);
    if (central < directoryOffset + directorySize)
        return false;
    place.entries = Le16(end + 8);
    place.start = directoryOffset;
    place.bytesBefore = central - (directoryOffset + directorySize);
    return true;
}

// The same answers the reader gives, checked against what it found on opening.
bool ReaderAgrees(unzFile archive, const DirectoryPlace& place)
{
    unz_global_info64 global;
    unz64_file_pos first;
    return unzGetGlobalInfo64(archive, &global) == UNZ_OK && global.number_entry == place.entries &&
           unzGoToFirstFile(archive) == UNZ_OK && unzGetFilePos64(archive, &first) == UNZ_OK &&
           first.pos_in_zip_directory == place.start && first.num_of_file == 0;
}

// A little-endian field as the reader's byte-at-a-time reads give it: a read
// past the end of the file is not a failure to them, and leaves the byte
// read before it within the field (0 for the field's first byte).
uint64_t Field(const std::vector<uint8_t>& bytes, uint64_t at, int count)
{
    uint64_t value = 0;
    uint8_t last = 0;
    for (int k = 0; k < count; ++k)
    {
        if (at + k < bytes.size())
            last = bytes[at + k];
        value |= uint64_t(last) << (8 * k);
    }
    return value;
}

// One record at `at` (an index into the directory bytes, which end where the
// file does) as the reader reads it: only a wrong signature or a name (at
// most kArchiveNameRoom bytes of it, read in one piece) that runs past the
// file fails it. Returns the record's whole length, or 0.
uint64_t ReadRecord(const std::vector<uint8_t>& bytes, uint64_t at, ArchiveDirectoryMember& member,
                    char (&name)[kArchiveNameRoom + 1], bool& zip64)
{
    if (Field(bytes, at, 4) != kRecordSignature)
        return 0;
    const uint64_t nameLength = Field(bytes, at + 28, 2);
    const uint64_t extraLength = Field(bytes, at + 30, 2);
    const uint64_t commentLength = Field(bytes, at + 32, 2);
    const uint64_t nameRead = std::min(nameLength, kArchiveNameRoom);
    if (nameRead > 0 && at + kRecordSize + nameRead > bytes.size())
        return 0;
    if (nameRead > 0)
        memcpy(name, &bytes[at + kRecordSize], nameRead);
    name[nameRead] = 0;
    uint64_t cursor = at + kRecordSize + nameLength;
    for (uint64_t walked = 0; walked < extraLength;)
    {
        const uint64_t blockSize = Field(bytes, cursor + 2, 2);
        if (Field(bytes, cursor, 2) == kZip64ExtraId)
            zip64 = true;
        cursor += 4 + blockSize;
        walked += 4 + blockSize;
    }
    member.name = name;
    member.nameLength = nameLength;
    member.uncompressedSize = Field(bytes, at + 24, 4);
    return kRecordSize + nameLength + extraLength + commentLength;
}

FastWalk WalkInMemory(ArchiveFile& file, const DirectoryPlace& place, const ArchiveMemberVisit& visit)
{
    const uint64_t first = place.start + place.bytesBefore;
    if (first >= file.Size())
        return FastWalk::kUseReader;
    std::vector<uint8_t> bytes;
    if (!file.Read(first, file.Size() - first, bytes))
        return FastWalk::kUseReader;
    char name[kArchiveNameRoom + 1];
    uint64_t offset = place.start;
    for (uint64_t index = 0;; ++index)
    {
        ArchiveDirectoryMember member;
        bool zip64 = false;
        const uint64_t length = ReadRecord(bytes, offset - place.start, member, name, zip64);
        // A zip64 block anywhere sends the whole archive to the reader.
        if (zip64)
            return FastWalk::kUseReader;
        if (length == 0)
            return index == 0 ? FastWalk::kUseReader : FastWalk::kDamaged;
        member.directoryOffset = offset;
        member.index = index;
        visit(member);
        if (place.entries != kUnknownCount && index + 1 == place.entries)
            return FastWalk::kComplete;
        offset += length;
    }
}
} // namespace

ArchiveListing ArchiveListMembersThroughReader(const char* path, const ArchiveMemberVisit& visit)
{
    unzFile archive = unzOpen64(path);
    if (!archive)
        return ArchiveListing::kNotOpened;
    char name[kArchiveNameRoom + 1];
    int status = unzGoToFirstFile(archive);
    while (status == UNZ_OK)
    {
        unz_file_info64 info;
        status = unzGetCurrentFileInfo64(archive, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
        if (status != UNZ_OK)
            break;
        name[std::min(uint64_t(info.size_filename), kArchiveNameRoom)] = 0;
        ArchiveDirectoryMember member;
        member.name = name;
        member.nameLength = info.size_filename;
        member.uncompressedSize = info.uncompressed_size;
        unz64_file_pos place;
        if (unzGetFilePos64(archive, &place) == UNZ_OK)
        {
            member.directoryOffset = place.pos_in_zip_directory;
            member.index = place.num_of_file;
        }
        visit(member);
        status = unzGoToNextFile(archive);
    }
    unzClose(archive);
    return status == UNZ_END_OF_LIST_OF_FILE ? ArchiveListing::kComplete : ArchiveListing::kDamaged;
}

ArchiveListing ArchiveListMembers(const char* path, const ArchiveMemberVisit& visit)
{
    // The reader decides whether the archive opens at all.
    unzFile archive = unzOpen64(path);
    if (!archive)
        return ArchiveListing::kNotOpened;
    ArchiveFile file(path);
    DirectoryPlace place;
    const bool found = FindDirectoryEnd(file, place) && ReaderAgrees(archive, place);
    unzClose(archive);
    if (found)
    {
        // Listed into a buffer first: a walk that turns out to need the
        // reader must not have told anyone of its members yet.
        std::vector<ArchiveDirectoryMember> members;
        std::vector<char> names;
        std::vector<size_t> nameAt;
        const FastWalk walked =
            WalkInMemory(file, place,
                         [&](const ArchiveDirectoryMember& member)
                         {
                             nameAt.push_back(names.size());
                             names.insert(names.end(), member.name, member.name + strlen(member.name) + 1);
                             members.push_back(member);
                         });
        if (walked != FastWalk::kUseReader)
        {
            for (size_t i = 0; i < members.size(); ++i)
            {
                members[i].name = &names[nameAt[i]];
                visit(members[i]);
            }
            return walked == FastWalk::kComplete ? ArchiveListing::kComplete : ArchiveListing::kDamaged;
        }
    }
    return ArchiveListMembersThroughReader(path, visit);
}

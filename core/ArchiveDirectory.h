#pragma once
// Lists the members of a ".darnix" (zip) archive in archive order. The zip
// reader walks its central directory one record at a time with a seek and a
// dozen small reads per field, which is most of a mount's time; this reads
// the whole directory at once and walks it in memory, giving the members,
// places and failures the reader's own walk gives. Archives the fast walk
// does not cover (zip64 records, odd directory ends) go through the reader.

#include <cstdint>
#include <functional>

struct ArchiveDirectoryMember
{
    // Terminated; holds at most kArchiveNameRoom bytes of a longer name.
    const char* name = nullptr;
    // The stored name's length, which may be longer than what `name` holds.
    uint64_t nameLength = 0;
    uint64_t uncompressedSize = 0;
    // The member's place as the zip reader's unzGoToFilePos64 takes it.
    uint64_t directoryOffset = 0;
    uint64_t index = 0;
};

// Names longer than this are cut in the listing (the file table refuses them).
constexpr uint64_t kArchiveNameRoom = 257;

enum class ArchiveListing
{
    kNotOpened,
    // Every member listed.
    kComplete,
    // The members before the damage were listed.
    kDamaged,
};

using ArchiveMemberVisit = std::function<void(const ArchiveDirectoryMember&)>;

ArchiveListing ArchiveListMembers(const char* path, const ArchiveMemberVisit& visit);
// The zip reader's own walk, record by record: the slow path, and the answer
// the fast one must match.
ArchiveListing ArchiveListMembersThroughReader(const char* path, const ArchiveMemberVisit& visit);

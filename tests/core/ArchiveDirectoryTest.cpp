#include "core/ArchiveDirectory.h"

#include "support/TempDir.h"
#include "tools/formats/ArchiveWriter.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Everything a listing tells, in order, with its outcome last.
std::string Listed(ArchiveListing (*list)(const char*, const ArchiveMemberVisit&), const std::string& path)
{
    std::ostringstream out;
    const ArchiveListing result = list(path.c_str(),
                                       [&](const ArchiveDirectoryMember& member)
                                       {
                                           out << member.name << '|' << member.nameLength << '|'
                                               << member.uncompressedSize << '|' << member.directoryOffset
                                               << '|' << member.index << '\n';
                                       });
    out << "result " << int(result);
    return out.str();
}

std::string RandomName(std::mt19937& random)
{
    static const char kLetters[] = "abcXYZ019_./-";
    const int length = std::uniform_int_distribution<int>(1, random() % 8 == 0 ? 300 : 24)(random);
    std::string name;
    for (int i = 0; i < length; ++i)
        name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

// A seeded archive: members of any size (empty ones too), folder entries,
// names longer than the table takes, then one kind of damage or none.
std::string MakeArchive(const TempDir& dir, unsigned seed)
{
    std::mt19937 random(seed);
    const std::string path = dir.PathOf("a" + std::to_string(seed) + ".darnix");
    {
        ArchiveWriter writer;
        EXPECT_TRUE(writer.Open(path.c_str()));
        const int members = int(random() % 40);
        for (int m = 0; m < members; ++m)
        {
            const std::string name = RandomName(random);
            if (random() % 10 == 0)
                writer.AddFolder(name.c_str());
            else
                writer.AddMember(name.c_str(), std::string(random() % 3 == 0 ? 0 : random() % 200, 'q'),
                                 random() % 2 ? ArchiveWriter::kStored : ArchiveWriter::kDeflated);
        }
        EXPECT_TRUE(writer.Close());
    }
    std::string bytes = dir.ReadFile(path.substr(dir.Path().size() + 1));
    switch (random() % 6)
    {
    case 0: // as written
        break;
    case 1: // cut anywhere
        bytes.resize(random() % (bytes.size() + 1));
        break;
    case 2: // bytes changed, mostly in the directory at the end
        for (int n = 1 + int(random() % 4); n > 0; --n)
        {
            const size_t tail = std::min<size_t>(bytes.size(), 400);
            bytes[bytes.size() - 1 - random() % tail] = char(random());
        }
        break;
    case 3: // something in front of the archive
        bytes.insert(0, std::string(1 + random() % 100, 'j'));
        break;
    case 4: // something after it
        bytes.append(std::string(1 + random() % 100, 't'));
        break;
    default: // a directory end's signature inside the trailing bytes
        bytes.append(std::string("PK\x05\x06", 4) + std::string(random() % 30, '\0'));
        break;
    }
    EXPECT_TRUE(dir.WriteFile(path.substr(dir.Path().size() + 1), bytes));
    return path;
}

TEST(ArchiveDirectory, ListsWhatTheReadersOwnWalkListsOnSeededArchives)
{
    TempDir dir;
    for (unsigned seed = 1; seed <= 600; ++seed)
    {
        const std::string path = MakeArchive(dir, seed);
        EXPECT_EQ(Listed(ArchiveListMembers, path), Listed(ArchiveListMembersThroughReader, path))
            << "seed " << seed;
    }
}

TEST(ArchiveDirectory, ATruncatedDirectoryKeepsTheMembersBeforeTheCut)
{
    TempDir dir;
    const std::string path = dir.PathOf("cut.darnix");
    {
        ArchiveWriter writer;
        ASSERT_TRUE(writer.Open(path.c_str()));
        for (int m = 0; m < 20; ++m)
            ASSERT_TRUE(writer.AddMember(("member" + std::to_string(m)).c_str(), std::string("bytes")));
        ASSERT_TRUE(writer.Close());
    }
    std::string bytes = dir.ReadFile("cut.darnix");
    // The directory's end stays, so the archive opens; records in the middle are lost.
    const size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
    ASSERT_NE(end, std::string::npos);
    const size_t middle = bytes.rfind(std::string("PK\x01\x02", 4), end - 200);
    bytes.replace(middle, 4, "XXXX");
    ASSERT_TRUE(dir.WriteFile("cut.darnix", bytes));
    int members = 0;
    EXPECT_EQ(ArchiveListMembers(path.c_str(), [&](const ArchiveDirectoryMember&) { ++members; }),
              ArchiveListing::kDamaged);
    EXPECT_GT(members, 0);
    EXPECT_LT(members, 20);
    EXPECT_EQ(Listed(ArchiveListMembers, path), Listed(ArchiveListMembersThroughReader, path));
}

TEST(ArchiveDirectory, AFileThatIsNoArchiveDoesNotOpen)
{
    TempDir dir;
    ASSERT_TRUE(dir.WriteFile("not.darnix", "plain text, no directory"));
    EXPECT_EQ(ArchiveListMembers(dir.PathOf("not.darnix").c_str(), [](const ArchiveDirectoryMember&) {}),
              ArchiveListing::kNotOpened);
}
} // namespace

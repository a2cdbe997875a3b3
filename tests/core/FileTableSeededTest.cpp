// The file table against the plain structure it replaced: a sorted map of
// fixed 256-byte names filled by the zip reader's own walk of each archive.
#include "core/ArchiveDirectory.h"
#include "core/FileTable.h"
#include "core/FolderListing.h"
#include "support/DataTreeFixture.h"

#include <map>
#include <random>

namespace
{
struct ReferenceEntry
{
    std::string path;
    bool enciphered = false;
};

using ReferenceFileTable = std::map<FixedString256, ReferenceEntry, FixedStringLess>;

bool IsArchiveName(const std::string& name)
{
    return name.size() >= 7 && strcasecmp(name.c_str() + name.size() - 7, ".darnix") == 0;
}

// The mounting rules: a folder's archive members, then its loose files and
// subfolders in listing order, each replacing what came before.
void AddReference(ReferenceFileTable& table, const std::string& folder, const std::string& subpath,
                  bool enciphered)
{
    std::vector<FolderItem> items;
    if (!ListFolder(folder.c_str(), items))
        return;
    for (const FolderItem& item : items)
    {
        if (item.isFolder || !IsArchiveName(item.name))
            continue;
        const std::string path = folder + "/" + item.name;
        ArchiveListMembersThroughReader(
            path.c_str(),
            [&](const ArchiveDirectoryMember& member)
            {
                if (member.nameLength <= 255 && member.uncompressedSize > 0)
                    table[FixedString256(member.name)] = ReferenceEntry{path, false};
            });
    }
    for (const FolderItem& item : items)
    {
        const std::string name = subpath.empty() ? item.name : subpath + "/" + item.name;
        if (item.isFolder)
        {
            if (item.name[0] != '.')
                AddReference(table, folder + "/" + item.name, name, enciphered);
        }
        else if (!IsArchiveName(item.name))
            table[FixedString256(name.c_str())] = ReferenceEntry{folder + "/" + item.name, enciphered};
    }
}

class FileTableSeeded : public DataTreeTest
{
protected:
    // Few letters, so names meet across archives, folders and mounts.
    std::string Name(std::mt19937& random, int parts)
    {
        static const char* const kParts[] = {"a", "b", "A", "x.txt", "y.nut", "z", ".h", "m.dds"};
        std::string name;
        for (int i = 0; i < parts; ++i)
            name += std::string(i ? "/" : "") + kParts[random() % 8];
        return name;
    }

    void WriteTree(unsigned seed)
    {
        std::mt19937 random(seed);
        static const char* const kMounts[] = {"data", "windata", "encrypteddata"};
        for (const char* mount : kMounts)
        {
            for (int f = int(random() % 12); f > 0; --f)
                dir.WriteFile(std::string(mount) + "/" + Name(random, 1 + int(random() % 3)) + "f",
                              std::string(1 + random() % 5, 'l'));
            for (int a = int(random() % 3); a > 0; --a)
            {
                std::vector<ArchiveMember> members;
                for (int m = int(random() % 10); m > 0; --m)
                    members.push_back(
                        {Name(random, 1 + int(random() % 3)) + "f", std::string(random() % 4, 'm')});
                WriteArchive(std::string(mount) + "/" + Name(random, int(random() % 2)) + std::to_string(a) +
                                 ".darnix",
                             members);
            }
        }
    }

    ReferenceFileTable Reference() const
    {
        ReferenceFileTable table;
        AddReference(table, dir.Path() + "/data", "", false);
        AddReference(table, dir.Path() + "/windata", "", false);
        AddReference(table, dir.Path() + "/encrypteddata", "", true);
        return table;
    }
};

const char* Lookup(const ReferenceFileTable& table, const std::string& name)
{
    const auto found = table.find(FixedString256(name.c_str()));
    return found == table.end() ? nullptr : found->second.path.c_str();
}

TEST_F(FileTableSeeded, LookupsOverridesAndOrderMatchTheFixedNameMap)
{
    for (unsigned seed = 1; seed <= 120; ++seed)
    {
        RemoveTree(dir.PathOf("data"));
        RemoveTree(dir.PathOf("windata"));
        RemoveTree(dir.PathOf("encrypteddata"));
        WriteTree(seed);
        Mount();
        const ReferenceFileTable reference = Reference();
        ASSERT_EQ(FileTableSize(), reference.size()) << "seed " << seed;

        FileTableIterator it;
        auto expected = reference.begin();
        for (it.Begin(nullptr); it.NotEqual(FileTableEnd()); it.Next(), ++expected)
        {
            ASSERT_NE(expected, reference.end()) << "seed " << seed;
            EXPECT_STREQ(it.Name(), expected->first.c_str()) << "seed " << seed;
            EXPECT_EQ(std::string(it.Entry().path), expected->second.path) << "seed " << seed;
            EXPECT_EQ(it.Entry().enciphered != 0, expected->second.enciphered) << "seed " << seed;
        }

        // Names in the table, near misses, and names too long for it.
        std::mt19937 random(seed);
        for (const auto& row : reference)
        {
            const std::string name = row.first.c_str();
            std::string upper = name;
            upper[0] = char(toupper(upper[0]));
            const std::string tooLong = name + std::string(300, 'x');
            for (const std::string& probe : {name, upper, name + "/", name.substr(0, name.size() - 1),
                                             tooLong, std::string(255, 'a') + name, Name(random, 2) + "f"})
            {
                const char* found = FileTableFind(probe.c_str());
                const char* wanted = Lookup(reference, probe);
                EXPECT_EQ(found ? std::string(found) : "<none>", wanted ? std::string(wanted) : "<none>")
                    << "seed " << seed << " probe " << probe;
            }
        }
    }
}
} // namespace

// The lobbies of the storefront's folder: lobbies/ID holds a lobby's text,
// changed under the file's lock; lobbies/next-id is the id counter. A lobby
// does not lapse: whoever lists one whose members have all gone removes it.

#include "core/AtomicFile.h"
#include "core/FixedString.h"
#include "online/storefront/StorefrontFiles.h"
#include "online/storefront/StorefrontStoreMakers.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class FolderLobbyStore : public LobbyStore
{
public:
    explicit FolderLobbyStore(const std::string& folder) : m_folder(folder + "/lobbies") {}

    bool TakeId(uint64_t& id) override
    {
        if (!StorefrontMakeFolders(m_folder.c_str()))
            return false;
        const std::string path = m_folder + "/next-id";
        FileLock lock(path.c_str());
        char text[32] = {};
        uint64_t next = StorefrontReadText(path.c_str(), text, sizeof text) ? strtoull(text, nullptr, 10) : 0;
        if (next < kFirstLobbyId)
            next = kFirstLobbyId;
        id = next;
        snprintf(text, sizeof text, "%" PRIu64 "\n", next + 1);
        return lock.IsHeld() && StorefrontWriteTextAtomically(path.c_str(), text);
    }

    bool Create(uint64_t id, const std::string& text) override { return Write(id, text); }
    bool Remake(uint64_t, const std::string&) override { return false; }

    LobbyAnswer Read(uint64_t id, std::string& text) override
    {
        struct stat info;
        if (stat(Path(id).c_str(), &info) != 0)
            return LobbyAnswer::Missing;
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(Path(id).c_str(), bytes, kMaxLobbyBytes))
            return LobbyAnswer::Refused;
        text.assign(bytes.begin(), bytes.end());
        return LobbyAnswer::Found;
    }

    bool Change(uint64_t id, const LobbyEditor& edit) override
    {
        const std::string path = Path(id);
        FileLock lock(path.c_str());
        std::string before, after;
        if (!lock.IsHeld() || Read(id, before) != LobbyAnswer::Found)
            return false;
        switch (edit(before, after))
        {
        case LobbyEdit::Refuse:
            return false;
        case LobbyEdit::Keep:
            return true;
        case LobbyEdit::Remove:
            unlink(path.c_str());
            return true;
        case LobbyEdit::Write:
            break;
        }
        return Write(id, after);
    }

    std::vector<ListedLobby> List() override
    {
        std::vector<ListedLobby> lobbies;
        for (uint64_t id : Ids())
        {
            ListedLobby lobby;
            lobby.id = id;
            lobby.answer = Read(id, lobby.text);
            if (lobby.answer == LobbyAnswer::Found || lobby.answer == LobbyAnswer::Refused)
                lobbies.push_back(std::move(lobby));
        }
        return lobbies;
    }

    void Renew(uint64_t) override {}

private:
    std::string Path(uint64_t id) const { return m_folder + "/" + std::to_string(id); }

    // Not flushed to the disk: a lobby lists running processes, so after a
    // stop of the machine it is stale anyway, and whoever lists it next finds
    // no live member in it (nor in an empty file) and removes it.
    bool Write(uint64_t id, const std::string& text)
    {
        return ReplaceFileAtomically(Path(id).c_str(), text.data(), text.size());
    }

    // The lobby ids of the folder, newest first.
    std::vector<uint64_t> Ids() const
    {
        std::vector<uint64_t> ids;
        DIR* listing = opendir(m_folder.c_str());
        if (!listing)
            return ids;
        while (const dirent* entry = readdir(listing))
            if (const uint64_t id = StorefrontParseId(entry->d_name))
                ids.push_back(id);
        closedir(listing);
        std::sort(ids.rbegin(), ids.rend());
        return ids;
    }

    std::string m_folder;
};
} // namespace

std::unique_ptr<LobbyStore> MakeFolderLobbyStore(const std::string& folder)
{
    return std::make_unique<FolderLobbyStore>(folder);
}

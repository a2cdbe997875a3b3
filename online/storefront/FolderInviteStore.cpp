// The invitations of the storefront's folder: users/NAME/invites/LOBBY holds
// the inviter's id.

#include "online/storefront/StorefrontFiles.h"
#include "online/storefront/StorefrontStoreMakers.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <dirent.h>
#include <unistd.h>

namespace
{
class FolderInviteStore : public InviteStore
{
public:
    explicit FolderInviteStore(const std::string& folder) : m_folder(folder) {}

    // There is one file per lobby for each invitee, so a second invite to the same lobby
    // overwrites the first inviter.
    bool Invite(const char* invitee, uint64_t lobby, uint64_t from) override
    {
        const std::string folder = StorefrontUserPath(m_folder, invitee, "invites");
        const std::string path = folder + "/" + std::to_string(lobby);
        char text[32];
        snprintf(text, sizeof text, "%" PRIu64 "\n", from);
        // The folder is made before the atomic write, and the invite fails if either step fails.
        return StorefrontMakeFolders(folder.c_str()) && StorefrontWriteTextAtomically(path.c_str(), text);
    }

    std::vector<Invitation> Take(const char* name) override
    {
        std::vector<Invitation> invites;
        const std::string folder = StorefrontUserPath(m_folder, name, "invites");
        DIR* listing = opendir(folder.c_str());
        if (!listing)
            return invites;
        std::vector<std::string> names;
        while (const dirent* entry = readdir(listing))
            if (StorefrontParseId(entry->d_name) != 0)
                names.push_back(entry->d_name);
        closedir(listing);
        // Names sort as text, so 100 comes before 99.
        std::sort(names.begin(), names.end());
        for (const std::string& lobby : names)
        {
            const std::string path = folder + "/" + lobby;
            char text[32] = {};
            StorefrontReadText(path.c_str(), text, sizeof text);
            // Each invitation is removed as it is read, so Take hands it out once. The file is
            // removed even when its text could not be read.
            unlink(path.c_str());
            std::string from = text;
            // Trailing newlines are stripped before parsing. If the text is all newlines, npos
            // plus 1 wraps to 0 and the string is emptied.
            from.erase(from.find_last_not_of('\n') + 1);
            invites.push_back({StorefrontParseId(lobby), StorefrontParseId(from)});
        }
        return invites;
    }

private:
    std::string m_folder;
};
} // namespace

std::unique_ptr<InviteStore> MakeFolderInviteStore(const std::string& folder)
{
    return std::make_unique<FolderInviteStore>(folder);
}

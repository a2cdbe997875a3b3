// The cloud files of the storefront's folder: users/NAME/cloud/FILE. A
// user's folder belongs to one process at a time (its online lock), so a
// file needs no lock of its own.

#include "core/AtomicFile.h"
#include "core/pd_ofstream.h"
#include "online/storefront/StorefrontFiles.h"
#include "online/storefront/StorefrontStoreMakers.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Path refuses paths of this length or longer, so every operation fails for an overlong user or
// file name.
constexpr size_t kMaxPathLength = 224;

class FolderCloudStore : public CloudStore
{
public:
    explicit FolderCloudStore(const std::string& folder) : m_folder(folder) {}

    bool Exists(const char* user, const char* file) override
    {
        std::string path;
        // Exists means readable, not just present.
        return Path(user, file, path) && access(path.c_str(), R_OK) == 0;
    }

    int32_t Size(const char* user, const char* file, int32_t maxBytes) override
    {
        std::string path;
        struct stat info;
        // Directories and files larger than maxBytes read as size 0, the same as missing ones. For
        // example, maxBytes 1000 and a 1200-byte file give 0.
        if (!Path(user, file, path) || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_size > maxBytes)
            return 0;
        return static_cast<int32_t>(info.st_size);
    }

    bool Read(const char* user, const char* file, int32_t maxBytes, std::vector<uint8_t>& bytes) override
    {
        std::string path;
        // maxBytes is passed to ReadWholeFile as its cap.
        return Path(user, file, path) && ReadWholeFile(path.c_str(), bytes, static_cast<size_t>(maxBytes));
    }

    bool Write(const char* user, const char* file, const void* data, int32_t size) override
    {
        std::string path;
        if (!Path(user, file, path))
            return false;
        // The user's cloud folder is made on demand before each write, and the write is atomic, so
        // a reader does not see half a file.
        CreateFoldersAlongPath(path.c_str());
        return WriteFileAtomically(path.c_str(), data, static_cast<size_t>(size));
    }

private:
    bool Path(const char* user, const char* file, std::string& path) const
    {
        // The user and file names go into the path as given, since the caller checks file names.
        path = StorefrontUserPath(m_folder, user, "cloud") + "/" + file;
        return path.size() < kMaxPathLength;
    }

    std::string m_folder;
};
} // namespace

std::unique_ptr<CloudStore> MakeFolderCloudStore(const std::string& folder)
{
    return std::make_unique<FolderCloudStore>(folder);
}

// The statistics of the storefront's folder: users/NAME/stats per player,
// and the display texts of the achievements in the folder's schema file.

#include "core/AtomicFile.h"
#include "online/storefront/StorefrontFiles.h"
#include "online/storefront/StorefrontStoreMakers.h"

namespace
{
// A file that is missing or too large reads as empty: the player starts afresh.
std::string ReadOrEmpty(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path.c_str(), bytes, kMaxStatsBytes))
        return "";
    return std::string(bytes.begin(), bytes.end());
}

class FolderStatsStore : public StatsStore
{
public:
    explicit FolderStatsStore(const std::string& folder) : m_folder(folder) {}

    bool Read(const char* name, std::string& schema, std::string& values) override
    {
        schema = ReadOrEmpty(m_folder + "/schema");
        values = ReadOrEmpty(StorefrontUserPath(m_folder, name, "stats"));
        return true;
    }

    bool Write(const char* name, const std::string& values) override
    {
        const std::string path = StorefrontUserPath(m_folder, name, "stats");
        return WriteFileAtomically(path.c_str(), values.data(), values.size());
    }

private:
    std::string m_folder;
};
} // namespace

std::unique_ptr<StatsStore> MakeFolderStatsStore(const std::string& folder)
{
    return std::make_unique<FolderStatsStore>(folder);
}

// The local storefront's text files of TAB-separated fields (statistics, lobbies): read line by line,
// each field parsed as the readers parse numbers; then the first line as a short text file read into a
// small buffer and written back atomically, and as a path of folders made below the scratch folder.
#include "FuzzTarget.h"

#include "online/storefront/StorefrontFiles.h"

#include <cstdlib>
#include <cstring>
#include <string>

FUZZ_TARGET(fieldlines)(const uint8_t* data, size_t size)
{
    FuzzSilenceReports();
    const std::string& folder = FuzzFreshFolder();
    if (!FuzzWriteFile(folder, "fields", data, size))
        return 0;
    size_t total = 0;
    StorefrontReadFieldLines((folder + "/fields").c_str(), 1 << 20,
                             [&total](const std::vector<std::string>& fields)
                             {
                                 for (const std::string& field : fields)
                                     total += field.size() +
                                              static_cast<size_t>(strtoull(field.c_str(), nullptr, 10) & 1);
                             });
    // Every field comes from the file: together they cannot outgrow it.
    if (total > size * 2)
        abort();
    // The replay driver hands an empty input over as a null pointer.
    const std::string line = size == 0 ? std::string()
                                       : std::string(reinterpret_cast<const char*>(data),
                                                     strnlen(reinterpret_cast<const char*>(data), size));
    const std::string first = line.substr(0, line.find('\n'));
    char text[64];
    if (StorefrontReadText((folder + "/fields").c_str(), text, int(sizeof text)))
        StorefrontWriteTextAtomically((folder + "/copy").c_str(), text);
    StorefrontReadText((folder + "/missing").c_str(), text, int(sizeof text));
    StorefrontWriteTextAtomically((folder + "/no/such/folder").c_str(), first.c_str());
    StringIsDots(first.c_str());
    // Only paths that stay below the scratch folder: no "..", a bounded depth.
    if (first.find("..") == std::string::npos && first.size() < 64)
        StorefrontMakeFolders((folder + "/made/" + first).c_str());
    return 0;
}

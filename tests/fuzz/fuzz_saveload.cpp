// The save loader: a save file below the data root read whole and walked token by token, then written
// back through the composer and read once more; the same save written to and read from the signed-in
// user's cloud files; and the loads and writes a game gets wrong: no name, a missing file, a composer
// that holds nothing, a name too long for a path and a file larger than a save can be.
#include "FuzzTarget.h"

#include "core/FileTable.h"
#include "online/SaveLoadFunctions.h"
#include "online/storefront/SteamInterfaces.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// Every token takes at least one byte of the file, so the walk ends within its length.
void ReadTokens(SaveLoadFunctions& loader, size_t size, composer* copy)
{
    for (size_t guard = 0; guard <= size / 2 + 1; ++guard)
    {
        const std::string key = loader.GetToken();
        const std::string value = loader.GetToken();
        if (key.empty())
            break;
        if (copy)
            copy->AddToken(key.c_str(), value.c_str());
    }
}

// Read, copied through the composer to a second name, and read again there.
void LoadAndCopy(SaveLoadFunctions& loader, const char* name, const char* copyName, bool cloud, size_t size)
{
    if (loader.SetupFileAndInitParser(name, cloud) != kLoadReady)
        return;
    composer copy;
    copy.Init(static_cast<int32_t>(size % 64));
    ReadTokens(loader, size, &copy);
    loader.WriteToFile(copy, copyName, cloud);
    if (loader.SetupFileAndInitParser(copyName, cloud) == kLoadReady)
        ReadTokens(loader, size, nullptr);
    loader.IsFinishedLoading();
}

void WrongCalls(SaveLoadFunctions& loader, const std::string& folder)
{
    for (const bool cloud : {false, true})
    {
        loader.SetupFileAndInitParser("", cloud);
        loader.SetupFileAndInitParser(nullptr, cloud);
        loader.SetupFileAndInitParser("missing.sav", cloud);
        composer empty;
        loader.WriteToFile(empty, "empty.sav", cloud);
        loader.WriteToFile(empty, nullptr, cloud);
        // A local save that fails says so on the standard output, which is the script's to read: once
        // a run is enough.
        static bool tooLongWritten[2] = {false, false};
        if (!tooLongWritten[cloud])
        {
            tooLongWritten[cloud] = true;
            composer line;
            line.Init(8);
            line.AddToken("key", "value");
            loader.WriteToFile(line, std::string(300, 'n').c_str(), cloud);
        }
    }
    // A sparse file one byte past the largest save: its size is read, never its bytes.
    const std::string large = folder + "/large.sav";
    if (FILE* file = fopen(large.c_str(), "wb"))
    {
        const bool sized = fseek(file, composer::kMaxBytes, SEEK_SET) == 0 && fputc(0, file) != EOF;
        if (fclose(file) == 0 && sized)
            loader.SetupFileAndInitParser("large.sav", false);
    }
}
} // namespace

FUZZ_TARGET(saveload)(const uint8_t* data, size_t size)
{
    FuzzSilenceReports();
    if (!FuzzStartStorefront())
        abort();
    const std::string& folder = FuzzFreshFolder();
    if (!FuzzWriteFile(folder, "save.sav", data, size))
        return 0;
    const std::string previousRoot = FileTableGetRoot();
    GetFileTable().SetRoot((folder + "/").c_str());
    SaveLoadFunctions loader;
    LoadAndCopy(loader, "save.sav", "copy.sav", false, size);
    if (SteamRemoteStorage()->FileWrite("save.sav", data, static_cast<int32_t>(size)))
        LoadAndCopy(loader, "save.sav", "copy.sav", true, size);
    WrongCalls(loader, folder);
    loader.CleanUpParser();
    GetFileTable().SetRoot(previousRoot.c_str());
    return 0;
}

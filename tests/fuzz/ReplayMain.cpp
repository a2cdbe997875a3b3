// fuzz_replay <target> <file or folder>...
// Runs a fuzz target once over each file given, and over every file below each folder given, in name
// order: the regression corpus replayed under the sanitizers without libFuzzer.
#include "FuzzTarget.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Holds the targets by name. It is a function-local static so it exists before the first
// RegisterFuzzTarget call, which runs from other files' static initializers in an order the
// language leaves unspecified.
std::map<std::string, FuzzEntry>& Targets()
{
    static std::map<std::string, FuzzEntry> targets;
    return targets;
}

// A folder yields every regular file at any depth, sorted by path so each replay runs in the same
// order. Any other path, such as a plain file, yields itself unchanged.
std::vector<fs::path> InputsBelow(const fs::path& path)
{
    std::vector<fs::path> inputs;
    if (fs::is_directory(path))
    {
        for (const fs::directory_entry& item : fs::recursive_directory_iterator(path))
            if (item.is_regular_file())
                inputs.push_back(item.path());
        std::sort(inputs.begin(), inputs.end());
    }
    else
        inputs.push_back(path);
    return inputs;
}
} // namespace

bool RegisterFuzzTarget(const char* name, FuzzEntry entry)
{
    // A second registration under the same name replaces the first. It returns true so the result
    // can initialize the static bool that FUZZ_TARGET declares.
    Targets()[name] = entry;
    return true;
}

int main(int argc, char** argv)
{
    if (argc < 3 || !Targets().count(argv[1]))
    {
        fprintf(stderr, "usage: %s <target> <file or folder>...\ntargets:", argv[0]);
        for (const auto& target : Targets())
            fprintf(stderr, " %s", target.first.c_str());
        fprintf(stderr, "\n");
        return 2;
    }
    const FuzzEntry entry = Targets()[argv[1]];
    int count = 0;
    for (int i = 2; i < argc; ++i)
    {
        if (!fs::exists(argv[i]))
        {
            fprintf(stderr, "%s: no such input\n", argv[i]);
            return 2;
        }
        for (const fs::path& input : InputsBelow(argv[i]))
        {
            std::ifstream in(input, std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                             std::istreambuf_iterator<char>());
            // The name is printed and flushed before the run, so after a crash the last line of
            // output names the input that caused it.
            printf("%s\n", input.filename().c_str());
            fflush(stdout);
            entry(bytes.data(), bytes.size());
            ++count;
        }
    }
    printf("%d inputs replayed through %s\n", count, argv[1]);
    // Exits with 1 when the folders held no files, so an empty corpus fails the run instead of
    // passing.
    return count > 0 ? 0 : 1;
}

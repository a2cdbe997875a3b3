#pragma once
// The built engine run as a process on a copy of the built demo tree, for
// the benchmarks that time the whole program (run them under Xvfb).

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

inline std::string BenchReadWhole(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Starts the engine in root/demo/bin with the arguments, silent, with its
// storefront folder and single-instance lock inside root.
inline pid_t BenchSpawnEngine(const std::filesystem::path& root, const std::vector<std::string>& arguments)
{
    const pid_t child = fork();
    if (child != 0)
        return child;
    if (chdir((root / "demo" / "bin").c_str()) != 0)
        _exit(126);
    setenv("PENDREL_PLATFORM_DIR", (root / "platform").c_str(), 1);
    // The single-instance lock goes in the copy, and leaves with it.
    setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string engine = std::string(PENDREL_BENCH_DEMO) + "/../pendrel";
    std::vector<char*> argv = {const_cast<char*>("pendrel")};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(engine.c_str(), argv.data());
    _exit(127);
}

// Asks the engine to quit as SIGTERM does, and kills it after the limit.
inline void BenchStopEngine(pid_t child, std::chrono::seconds limit)
{
    kill(child, SIGTERM);
    const auto start = std::chrono::steady_clock::now();
    while (waitpid(child, nullptr, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() - start > limit)
        {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

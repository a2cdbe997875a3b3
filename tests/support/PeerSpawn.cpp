#include "support/PeerSpawn.h"

#include <cstring>
#include <fcntl.h>
#include <spawn.h>

extern char** environ;

pid_t SpawnPeer(const std::string& binaryDir, const std::vector<std::string>& arguments,
                const std::vector<std::string>& platformVariables, const std::string& errorsPath)
{
    const std::string program = binaryDir + "/tests/netpeer/pendrel_netpeer";
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = platformVariables;
    for (char** variable = environ; *variable; ++variable)
        if (strncmp(*variable, "PENDREL_PLATFORM", 16) != 0 ||
            strncmp(*variable, "PENDREL_PLATFORM_WAIT=", 22) == 0)
            environment.push_back(*variable);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

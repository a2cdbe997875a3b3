#pragma once
// Starts one process of the tests' peer program (tests/netpeer) with its own
// storefront variables in place of this process's, its error stream going
// to a file. The caller ends it by its PID.

#include <string>
#include <sys/types.h>
#include <vector>

// Words after the program's name; -1 when it could not be started.
pid_t SpawnPeer(const std::string& binaryDir, const std::vector<std::string>& arguments,
                const std::vector<std::string>& platformVariables, const std::string& errorsPath);

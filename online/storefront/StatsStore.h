#pragma once
// Where the storefront keeps each player's statistics and achievements, as
// one text that is stored whole or not at all, and the shared schema of
// their display texts (see StorefrontUserStats.cpp for the lines).

#include <cstddef>
#include <string>

constexpr size_t kMaxStatsBytes = 1024 * 1024;

class StatsStore
{
public:
    virtual ~StatsStore() = default;

    // The schema and the player's values (each empty when missing); false
    // when they cannot be read.
    virtual bool Read(const char* name, std::string& schema, std::string& values) = 0;
    virtual bool Write(const char* name, const std::string& values) = 0;
};

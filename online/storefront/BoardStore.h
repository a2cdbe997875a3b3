#pragma once
// Where the storefront keeps its leaderboards: one file per board in the
// folder (StorefrontBoards.h), or sorted sets on the server.

#include "online/storefront/StorefrontBoards.h"

#include <cstdint>
#include <string>
#include <vector>

struct RankedEntry
{
    uint64_t user = 0;
    int32_t rank = 0; // 1-based
    int32_t score = 0;
    std::string persona;
};

class BoardStore
{
public:
    virtual ~BoardStore() = default;

    // The board's sort method, creating the board when asked; false when it
    // is missing or the store did not answer.
    virtual bool Find(const char* name, bool create, int32_t sort, int32_t& boardSort) = 0;
    // Posts the user's score: with keepBest, only a better score replaces theirs.
    virtual bool Post(const char* name, int32_t sort, uint64_t user, const char* persona, int32_t score,
                      bool keepBest, BoardPostResult& result) = 0;
    virtual bool Count(const char* name, int32_t& count) = 0;
    // Ranks first to last (1-based, any ints: clipped to the board).
    virtual bool Range(const char* name, int32_t sort, int first, int last,
                       std::vector<RankedEntry>& entries) = 0;
    // The user's rank, 0 when not on the board.
    virtual bool Rank(const char* name, int32_t sort, uint64_t user, int32_t& rank) = 0;
    // The entries of the user and its friends, in rank order.
    virtual bool Friends(const char* name, int32_t sort, const std::vector<uint64_t>& users,
                         std::vector<RankedEntry>& entries) = 0;
};

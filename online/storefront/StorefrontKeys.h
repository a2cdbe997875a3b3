#pragma once
// Every key name the storefront uses on its Redis server, spelled here only.
// Every key starts with "pendrel:". A player's own keys are
// "pendrel:user:NAME:..." (its record, presence, statistics and cloud files),
// which the server's access rules (online/server/player.acl) let only that
// player write; lobbies, leaderboards and invitations are shared; the id
// table and the user id counter are written only through HSETNX and INCR.

#include <cstdint>
#include <string>
#include <vector>

namespace StorefrontKeys
{
// Who may write a key, as the shipped access rules say.
enum class Writer
{
    OwnPlayer,     // only the player the key names
    AnyPlayer,     // every player: shared
    ClaimOnly,     // every player, but only with HSETNX and INCR: nothing is overwritten
    Administrator, // players only read it
};

struct Family
{
    std::string example; // a key of the family, for a player named "ann"
    Writer writer;
};

std::string UserRecord(const char* name);
std::string UserLive(const char* name);
std::string UserStats(const char* name);
std::string UserCloud(const char* name);
std::string Ids();
std::string NextUserId();
std::string Schema();
std::string Lobby(uint64_t id);
std::string Lobbies();
std::string NextLobbyId();
std::string Invite(const char* name);
std::string BoardSorts();
std::string BoardScores(const char* board);
std::string BoardPersonas(const char* board);
std::string BoardSequence(const char* board);

// One example of every family above, with who writes it.
const std::vector<Family>& Families();
} // namespace StorefrontKeys

#pragma once
// Where the storefront keeps its lobbies: each lobby is the text of a lobby
// file (see StorefrontLobbies.cpp), in the folder's lobbies/ID or, on a
// server, under a key that lives ten seconds unless its owner renews it. A
// change reads, edits and writes a lobby as one step that no other player's
// change can come between.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

enum class LobbyEdit
{
    Refuse, // nothing is written, the change fails
    Keep,   // nothing to write, the change holds
    Write,
    Remove,
};

// The edit gets the lobby's text and leaves the new text in its second argument.
using LobbyEditor = std::function<LobbyEdit(const std::string&, std::string&)>;

// Lobby ids look like the platform's chat-room ids.
constexpr uint64_t kFirstLobbyId = 109775240917663744ull;
// A lobby holds a few members and a few keys: a larger one is not a lobby.
constexpr size_t kMaxLobbyBytes = 256 * 1024;

enum class LobbyAnswer
{
    Found,
    Missing,
    Refused,     // larger than a lobby can be: not read
    Unreachable, // the store did not answer
};

struct ListedLobby
{
    uint64_t id = 0;
    LobbyAnswer answer = LobbyAnswer::Missing; // Found or Refused
    std::string text;
};

class LobbyStore
{
public:
    virtual ~LobbyStore() = default;

    virtual bool TakeId(uint64_t& id) = 0;
    virtual bool Create(uint64_t id, const std::string& text) = 0;
    // Makes a lapsed lobby again under its id, unless another lobby holds the
    // id by now; false where lobbies do not lapse.
    virtual bool Remake(uint64_t id, const std::string& text) = 0;
    virtual LobbyAnswer Read(uint64_t id, std::string& text) = 0;
    virtual bool Change(uint64_t id, const LobbyEditor& edit) = 0;
    // The lobbies to list, newest first: a bounded count of the lobbies
    // renewed last, each found or refused. Ids that name no lobby are
    // dropped from the store on the way, with one report.
    virtual std::vector<ListedLobby> List() = 0;
    // Keeps an owned lobby from lapsing.
    virtual void Renew(uint64_t id) = 0;
};

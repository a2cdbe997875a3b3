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

// A lobby holds a few members and a few keys: a larger one is not a lobby.
constexpr size_t kMaxLobbyBytes = 256 * 1024;

class LobbyStore
{
public:
    virtual ~LobbyStore() = default;

    virtual bool TakeId(uint64_t firstId, uint64_t& id) = 0;
    virtual bool Create(uint64_t id, const std::string& text) = 0;
    // Makes a lapsed lobby again under its id, unless another lobby holds the
    // id by now; false where lobbies do not lapse.
    virtual bool Remake(uint64_t id, const std::string& text) = 0;
    // False when the lobby is missing, unreadable, or the store did not answer.
    virtual bool Read(uint64_t id, std::string& text) = 0;
    virtual bool Change(uint64_t id, const LobbyEditor& edit) = 0;
    // The lobbies to list, with their texts, in id order.
    virtual std::vector<std::pair<uint64_t, std::string>> All() = 0;
    // Keeps an owned lobby from lapsing.
    virtual void Renew(uint64_t id) = 0;
};

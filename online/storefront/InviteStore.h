#pragma once
// Where the storefront keeps the invitations waiting for a player: the
// folder's users/NAME/invites, or a list on the server that lives a minute.

#include <cstdint>
#include <utility>
#include <vector>

struct Invitation
{
    uint64_t lobby = 0;
    uint64_t from = 0;
};

class InviteStore
{
public:
    virtual ~InviteStore() = default;

    virtual bool Invite(const char* invitee, uint64_t lobby, uint64_t from) = 0;
    // The invitations waiting for the player, taken away, oldest first; one
    // that is unreadable has lobby 0.
    virtual std::vector<Invitation> Take(const char* name) = 0;
};

#pragma once
// Where the storefront keeps its players: each player's record (id, name,
// the endpoint its datagrams reach and the key that authenticates them), its presence while a process of it
// runs, and the table from ids to names. A folder of this machine or a Redis server keeps them
// (StorefrontStores.h).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// What a player publishes for its peers in its own record.
struct UserEndpoint
{
    std::string address; // dotted IPv4
    uint16_t port = 0;
    std::string key; // the run's public key that authenticates its datagrams, as text
};

enum class EndpointAnswer
{
    Found,
    Gone,        // the player is not signed in, or has no endpoint or key
    Unreachable, // the store did not answer: what was known still holds
};

class UserStore
{
public:
    virtual ~UserStore() = default;

    // Takes the player's presence (false when another process holds it) and
    // its id, a new one at or above firstId on its first sign-in.
    virtual bool SignIn(const char* name, uint64_t firstId, uint64_t& id) = 0;
    virtual void SignOut(const char* name) = 0;
    // Keeps the presence alive; run once a frame.
    virtual void Pump(const char* name) = 0;

    virtual bool IsLive(const char* name) = 0;
    // Which of the named players are signed in, asked together.
    virtual std::vector<bool> AreLive(const std::vector<std::string>& names) = 0;
    // The name the id belongs to; false when no player has it.
    virtual bool FindById(uint64_t id, std::string& name) = 0;
    virtual bool FindByName(const char* name, uint64_t& id) = 0;
    // Every player with an id, in name order, at most a bounded count.
    virtual std::vector<std::pair<std::string, uint64_t>> All() = 0;

    virtual bool PublishEndpoint(const char* name, const UserEndpoint& endpoint) = 0;
    virtual EndpointAnswer ReadEndpoint(const char* name, UserEndpoint& endpoint) = 0;
    // The address the datagram socket binds to when none is chosen: peers of
    // a folder are on this machine, peers of a server on others.
    virtual uint32_t DefaultBindAddress() const = 0;
    // The address this machine uses towards the store; empty when there is none.
    virtual std::string AddressTowardsStore() const = 0;
};

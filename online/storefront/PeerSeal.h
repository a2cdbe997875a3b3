#pragma once
// The keys that prove a datagram came from the peer it names. Each run makes
// a key pair and publishes its public half where only that player writes (its
// record on the server, its endpoint file in the folder). Two peers derive a
// session key for each direction from their halves; every datagram carries a
// counter and a tag over the game's bytes made with the sender's key, so a
// datagram forged by anyone else, altered on the way, or sent again fails
// its check. The game's bytes go as they are: the tag authenticates them,
// it does not hide them.

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kPeerKeyBytes = 32;
// The counter (8 bytes, little-endian) and the tag (16 bytes) after the game's bytes.
constexpr size_t kPeerSealBytes = 24;

class PeerKeyPair
{
public:
    PeerKeyPair() = default;
    ~PeerKeyPair();
    PeerKeyPair(const PeerKeyPair&) = delete;
    PeerKeyPair& operator=(const PeerKeyPair&) = delete;

    // A new pair for this run; false only when the crypto library cannot start.
    bool Make();
    bool IsMade() const { return m_made; }
    const uint8_t* Public() const { return m_public; }
    // The public half as it is published: lowercase hex.
    std::string PublicText() const;

private:
    friend class PeerSeal;
    uint8_t m_public[kPeerKeyBytes] = {};
    uint8_t m_secret[kPeerKeyBytes] = {};
    bool m_made = false;
};

// Reads a published public key; false for anything but kPeerKeyBytes in hex.
bool PeerKeyFromText(const std::string& text, uint8_t* key);

// The session with one peer: its published key, the two directions' keys, the
// count of datagrams sealed and the counters already opened.
class PeerSeal
{
public:
    PeerSeal() = default;
    ~PeerSeal();
    PeerSeal(const PeerSeal& other) = default;
    PeerSeal& operator=(const PeerSeal& other) = default;

    // Derives the session keys with the peer that published `peerKey`; false
    // (and stopped) for a key no other peer could hold.
    bool Start(const PeerKeyPair& local, const uint8_t* peerKey);
    void Stop();
    bool IsStarted() const { return m_started; }
    // True when the session was started with that published key.
    bool HasPeerKey(const uint8_t* peerKey) const;

    // Writes the seal of the next datagram from `sender` after the `size` bytes at `bytes`,
    // which have room for kPeerSealBytes more; returns size + kPeerSealBytes.
    size_t Seal(uint64_t sender, uint8_t* bytes, size_t size);
    // True when the last kPeerSealBytes of the bytes are this peer's seal of the rest as
    // `sender`, with a counter not opened before; the counter is then remembered.
    bool Open(uint64_t sender, const uint8_t* bytes, size_t size);

private:
    bool IsFresh(uint64_t counter) const;
    void Remember(uint64_t counter);

    uint8_t m_peerKey[kPeerKeyBytes] = {};
    uint8_t m_receiveKey[kPeerKeyBytes] = {};
    uint8_t m_sendKey[kPeerKeyBytes] = {};
    uint64_t m_sent = 0;
    // The highest counter opened, and which of the 64 below it were opened too:
    // datagrams that arrive a little out of order still pass, each only once.
    uint64_t m_highest = 0;
    uint64_t m_openedBelow = 0;
    bool m_started = false;
};

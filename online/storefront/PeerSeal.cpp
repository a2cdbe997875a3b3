/*
 * Seals and opens peer datagrams with libsodium. Start derives one key per direction from this
 * run's key-exchange pair and the peer's published half. Seal appends a counter and a detached
 * XChaCha20-Poly1305 tag over the game's bytes, and Open checks that tag and a 64-counter replay
 * window. Open refuses until Start succeeds. Stop, which Start and the destructor both call, wipes
 * the keys and restarts the counters.
 */
#include "online/storefront/PeerSeal.h"

#include <cstring>
#include <sodium.h>

// The header's arrays are sized by kPeerKeyBytes and handed straight to libsodium, which fills
// exactly these sizes; any mismatch stops the build.
static_assert(kPeerKeyBytes == crypto_kx_PUBLICKEYBYTES && kPeerKeyBytes == crypto_kx_SECRETKEYBYTES &&
                  kPeerKeyBytes == crypto_kx_SESSIONKEYBYTES &&
                  kPeerKeyBytes == crypto_aead_xchacha20poly1305_ietf_KEYBYTES,
              "one key size throughout");
static_assert(kPeerSealBytes == 8 + crypto_aead_xchacha20poly1305_ietf_ABYTES, "counter and tag");

namespace
{
constexpr size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// A counter more than 63 below the highest opened is refused outright.
constexpr uint64_t kWindow = 64;

void WriteLittle64(uint64_t value, uint8_t* out)
{
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t ReadLittle64(const uint8_t* bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return value;
}

// The nonce names the sender and the counter: under one key no two datagrams
// share it, and a datagram claiming another sender or counter fails its tag.
void MakeNonce(uint64_t sender, uint64_t counter, uint8_t* nonce)
{
    memset(nonce, 0, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    WriteLittle64(sender, nonce);
    WriteLittle64(counter, nonce + 8);
}
} // namespace

PeerKeyPair::~PeerKeyPair()
{
    sodium_memzero(m_secret, sizeof m_secret);
}

bool PeerKeyPair::Make()
{
    // sodium_init returns 1 when it is already initialised, so a second Make in the same process
    // still succeeds.
    m_made = sodium_init() >= 0 && crypto_kx_keypair(m_public, m_secret) == 0;
    return m_made;
}

std::string PeerKeyPair::PublicText() const
{
    char text[2 * kPeerKeyBytes + 1];
    sodium_bin2hex(text, sizeof text, m_public, sizeof m_public);
    return text;
}

bool PeerKeyFromText(const std::string& text, uint8_t* key)
{
    size_t length = 0;
    return text.size() == 2 * kPeerKeyBytes &&
           sodium_hex2bin(key, kPeerKeyBytes, text.c_str(), text.size(), nullptr, &length, nullptr) == 0 &&
           length == kPeerKeyBytes;
}

PeerSeal::~PeerSeal()
{
    Stop();
}

bool PeerSeal::Start(const PeerKeyPair& local, const uint8_t* peerKey)
{
    // Stopping first means a refused Start leaves no keys or counters from an earlier peer.
    Stop();
    const int order = memcmp(local.m_public, peerKey, kPeerKeyBytes);
    if (!local.m_made || order == 0)
        return false;
    // Both sides must agree which takes the client's part: the smaller key does.
    const int derived =
        order < 0
            ? crypto_kx_client_session_keys(m_receiveKey, m_sendKey, local.m_public, local.m_secret, peerKey)
            : crypto_kx_server_session_keys(m_receiveKey, m_sendKey, local.m_public, local.m_secret, peerKey);
    if (derived != 0)
    {
        Stop();
        return false;
    }
    memcpy(m_peerKey, peerKey, kPeerKeyBytes);
    m_started = true;
    return true;
}

void PeerSeal::Stop()
{
    sodium_memzero(m_receiveKey, sizeof m_receiveKey);
    sodium_memzero(m_sendKey, sizeof m_sendKey);
    memset(m_peerKey, 0, sizeof m_peerKey);
    m_sent = 0;
    m_highest = 0;
    m_openedBelow = 0;
    m_started = false;
}

bool PeerSeal::HasPeerKey(const uint8_t* peerKey) const
{
    return m_started && memcmp(m_peerKey, peerKey, kPeerKeyBytes) == 0;
}

size_t PeerSeal::Seal(uint64_t sender, uint8_t* bytes, size_t size)
{
    // Counters start at 1, so the zero that IsFresh refuses is never sealed, and each datagram
    // under this key gets a nonce of its own.
    const uint64_t counter = ++m_sent;
    uint8_t* seal = bytes + size;
    WriteLittle64(counter, seal);
    uint8_t nonce[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES];
    MakeNonce(sender, counter, nonce);
    // Nothing to encrypt: the game's bytes are the associated data the tag
    // covers; the library still wants somewhere to put no bytes.
    uint8_t nothing[1] = {};
    unsigned long long tagBytes = 0;
    // A zero-length message with the game's bytes as associated data, so only the 16-byte tag
    // comes out; it is written after the counter.
    crypto_aead_xchacha20poly1305_ietf_encrypt_detached(nothing, seal + 8, &tagBytes, nothing, 0, bytes, size,
                                                        nullptr, nonce, m_sendKey);
    return size + kPeerSealBytes;
}

bool PeerSeal::Open(uint64_t sender, const uint8_t* bytes, size_t size)
{
    if (!m_started || size < kPeerSealBytes)
        return false;
    const size_t covered = size - kPeerSealBytes;
    const uint8_t* seal = bytes + covered;
    const uint64_t counter = ReadLittle64(seal);
    // Freshness is checked before the tag so replays are dropped cheaply; Remember waits until the
    // tag passes, so a forged counter cannot move the window.
    if (!IsFresh(counter))
        return false;
    uint8_t nonce[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES];
    MakeNonce(sender, counter, nonce);
    uint8_t nothing[1] = {};
    // Detached decryption of an empty ciphertext only verifies the tag over the covered bytes
    // under this sender's nonce.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt_detached(nothing, nullptr, nothing, 0, seal + 8, bytes,
                                                            covered, nonce, m_receiveKey) != 0)
        return false;
    Remember(counter);
    return true;
}

bool PeerSeal::IsFresh(uint64_t counter) const
{
    if (counter == 0)
        return false;
    if (counter > m_highest)
        return true;
    const uint64_t below = m_highest - counter;
    // With m_highest 80, counter 79 gives below 1 and checks bit 0. Counter 80 gives below 0 and
    // is refused as already opened. Counter 16 gives below 64 and is too old.
    return below < kWindow && below > 0 && ((m_openedBelow >> (below - 1)) & 1) == 0;
}

void PeerSeal::Remember(uint64_t counter)
{
    if (counter > m_highest)
    {
        const uint64_t shift = counter - m_highest;
        // The old highest becomes one of the counters below the new one.
        m_openedBelow = shift > kWindow ? 0 : ((m_openedBelow << 1 | 1) << (shift - 1));
        // Before any counter was opened there is no old highest to record.
        if (m_highest == 0)
            m_openedBelow = 0;
        m_highest = counter;
        return;
    }
    m_openedBelow |= uint64_t(1) << (m_highest - counter - 1);
}

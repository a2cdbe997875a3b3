/*
 * Tests the sealing of peer datagrams. Each peer makes a key pair with PeerKeyPair::Make and
 * starts a PeerSeal from its own pair and the other peer's public key. Seal then writes a seal of
 * kPeerSealBytes after the payload, and Open checks it for a claimed sender. SealedPair sets up
 * both directions between Ann and Bo, so each test can seal on one side and open on the other. The
 * tests expect Open to refuse replays, altered bytes, a wrong sender, short input, a third key and
 * datagrams that fall too far behind, and to leave the session unchanged after refusing. The last
 * test reads a public key back from its text form.
 */
#include "online/storefront/PeerSeal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Sender ids passed to Seal and Open; a datagram opens only under the id it was sealed with.
constexpr uint64_t kAnn = 76561197960265729ull;
constexpr uint64_t kBo = 76561197960265730ull;

// Two peers of one run each, their sessions started from each other's keys.
struct SealedPair
{
    // Both pairs must be made before Start, since each side's session takes the other side's
    // public key.
    SealedPair()
    {
        EXPECT_TRUE(annKeys.Make());
        EXPECT_TRUE(boKeys.Make());
        EXPECT_TRUE(annToBo.Start(annKeys, boKeys.Public()));
        EXPECT_TRUE(boFromAnn.Start(boKeys, annKeys.Public()));
    }

    // A datagram of Ann's game bytes with her seal after them.
    std::vector<uint8_t> FromAnn(const std::string& game)
    {
        std::vector<uint8_t> bytes(game.begin(), game.end());
        // Room for the seal must exist before Seal writes into it; the vector is then cut to the
        // length Seal returns, so a return of zero leaves an empty datagram.
        bytes.resize(game.size() + kPeerSealBytes);
        bytes.resize(annToBo.Seal(kAnn, bytes.data(), game.size()));
        return bytes;
    }

    // The sender defaults to Ann; passing another id checks that the claimed sender is covered by
    // the seal.
    bool BoOpens(const std::vector<uint8_t>& bytes, uint64_t sender = kAnn)
    {
        return boFromAnn.Open(sender, bytes.data(), bytes.size());
    }

    PeerKeyPair annKeys;
    PeerKeyPair boKeys;
    PeerSeal annToBo;
    PeerSeal boFromAnn;
};
} // namespace

TEST(PeerSeal, EachDirectionOpensWhatTheOtherSealedOnce)
{
    SealedPair pair;
    const std::vector<uint8_t> first = pair.FromAnn("\x01\x00\x00\x00 lock-step input");
    EXPECT_TRUE(pair.BoOpens(first));
    // The same bytes a second time are a replay and must be refused.
    EXPECT_FALSE(pair.BoOpens(first)) << "sent again";
    std::vector<uint8_t> back = {1, 2, 3};
    back.resize(3 + kPeerSealBytes);
    back.resize(pair.boFromAnn.Seal(kBo, back.data(), 3));
    EXPECT_TRUE(pair.annToBo.Open(kBo, back.data(), back.size()));
    // Ann's own session is given a datagram she sealed for Bo; the length 3 + kPeerSealBytes is
    // the three bytes of "own" plus the seal.
    EXPECT_FALSE(pair.annToBo.Open(kAnn, pair.FromAnn("own").data(), 3 + kPeerSealBytes))
        << "a datagram sealed for the other direction";
}

TEST(PeerSeal, AnyChangedByteOrAnotherSenderFailsTheCheck)
{
    SealedPair pair;
    const std::vector<uint8_t> intact =
        pair.FromAnn(std::string("\x01\x00\x00\x00\x0c\x00\x00\x00", 8) + "packet");
    // Flipping the low bit, the top bit or all eight bits of any byte, in the payload or in the
    // seal, must each make Open fail.
    for (size_t at = 0; at < intact.size(); ++at)
    {
        for (const uint8_t change : {0x01, 0x80, 0xFF})
        {
            std::vector<uint8_t> altered = intact;
            altered[at] ^= change;
            EXPECT_FALSE(pair.BoOpens(altered)) << "byte " << at;
        }
    }
    EXPECT_FALSE(pair.BoOpens(intact, kBo)) << "claimed by another sender";
    std::vector<uint8_t> cut(intact.begin(), intact.end() - 1);
    EXPECT_FALSE(pair.BoOpens(cut));
    // Input shorter than a seal alone is refused.
    EXPECT_FALSE(pair.BoOpens(std::vector<uint8_t>(kPeerSealBytes - 1, 0)));
    // The intact datagram was never opened in the loop, so it still passes once: none of the
    // refused tries used up its place.
    EXPECT_TRUE(pair.BoOpens(intact)) << "the failures left the session as it was";
}

TEST(PeerSeal, AThirdKeyCannotSealForEitherPeer)
{
    SealedPair pair;
    PeerKeyPair forger;
    ASSERT_TRUE(forger.Make());
    PeerSeal forged;
    // The forger knows Bo's public key but not Ann's private one, so a seal it makes under Ann's
    // id must not open at Bo.
    ASSERT_TRUE(forged.Start(forger, pair.boKeys.Public()));
    std::vector<uint8_t> bytes(4 + kPeerSealBytes, 7);
    bytes.resize(forged.Seal(kAnn, bytes.data(), 4));
    EXPECT_FALSE(pair.BoOpens(bytes));
    PeerSeal self;
    EXPECT_FALSE(self.Start(pair.annKeys, pair.annKeys.Public())) << "a peer's own key names no other peer";
    EXPECT_FALSE(self.IsStarted());
}

// Datagrams may overtake each other a little: each still passes once; one
// from too far back is refused as a replay would be.
TEST(PeerSeal, OutOfOrderDatagramsPassOnceWithinTheWindow)
{
    SealedPair pair;
    std::vector<std::vector<uint8_t>> sent;
    for (int i = 0; i < 100; ++i)
        sent.push_back(pair.FromAnn("datagram " + std::to_string(i)));
    struct Step
    {
        int index;
        bool opens;
    };
    // Indices follow the sealing order. The steps expect a datagram up to 63 behind the newest
    // opened one to pass once, and one 64 behind to fail: after 70, datagram 7 opens but 6 does
    // not; after 99, datagram 36 opens but 35 does not.
    const Step steps[] = {{1, true},   {0, true},  {0, false}, {1, false}, {70, true},  {6, false},
                          {7, true},   {7, false}, {69, true}, {71, true}, {70, false}, {99, true},
                          {35, false}, {36, true}, {98, true}, {36, false}};
    for (const Step& step : steps)
        EXPECT_EQ(pair.BoOpens(sent[size_t(step.index)]), step.opens) << "datagram " << step.index;
}

TEST(PeerSeal, ARestartedPeersNewKeyStartsAFreshSession)
{
    SealedPair pair;
    const std::vector<uint8_t> old = pair.FromAnn("before");
    ASSERT_TRUE(pair.BoOpens(old));
    PeerKeyPair restarted;
    ASSERT_TRUE(restarted.Make());
    PeerSeal annAgain;
    ASSERT_TRUE(annAgain.Start(restarted, pair.boKeys.Public()));
    std::vector<uint8_t> fresh(5 + kPeerSealBytes);
    memcpy(fresh.data(), "after", 5);
    fresh.resize(annAgain.Seal(kAnn, fresh.data(), 5));
    // Bo's session still holds Ann's first public key, so the new run's seal fails until Bo starts
    // again with the new key.
    EXPECT_FALSE(pair.BoOpens(fresh)) << "under the old key";
    EXPECT_FALSE(pair.boFromAnn.HasPeerKey(restarted.Public()));
    // Start on a session that is already started replaces it; afterwards the old run's datagram no
    // longer opens.
    ASSERT_TRUE(pair.boFromAnn.Start(pair.boKeys, restarted.Public()));
    EXPECT_TRUE(pair.BoOpens(fresh));
    EXPECT_FALSE(pair.BoOpens(old)) << "the old run's datagram under the new key";
}

TEST(PeerSeal, PublishedKeysReadBackAndJunkIsRefused)
{
    PeerKeyPair keys;
    ASSERT_TRUE(keys.Make());
    const std::string text = keys.PublicText();
    // Two characters per key byte, so the text is twice kPeerKeyBytes long.
    EXPECT_EQ(text.size(), 2 * kPeerKeyBytes);
    uint8_t read[kPeerKeyBytes] = {};
    ASSERT_TRUE(PeerKeyFromText(text, read));
    EXPECT_EQ(memcmp(read, keys.Public(), kPeerKeyBytes), 0);
    // Each of these is refused: empty text, one character short, one character too many, 64
    // characters that are not digits, and a space inside.
    for (const std::string& junk :
         {std::string(), text.substr(1), text + "0", std::string(64, 'g'), std::string(62, '0') + " 0"})
        EXPECT_FALSE(PeerKeyFromText(junk, read)) << junk;
}

// The cost of authenticating a peer datagram: one datagram framed by the
// sender and checked by the receiver with the checksum alone (the anchor,
// what the link did before) and with the seal as well (the session key's tag
// and the replay counter), for datagrams of 64, 256 and 512 game bytes.
// Measured (Release, a loaded 8-core machine, sender and receiver together):
// checksum only 0.31/0.33/0.50 us at 64/256/512 bytes, with the seal
// 1.05/1.42/1.51 us: the seal costs about 0.75 to 1.1 us a datagram. Starting
// a session (key exchange) 36 us, once per peer and run.

#include "online/storefront/PeerSeal.h"
#include "online/storefront/StorefrontWire.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
constexpr uint64_t kSender = 76561197960265729ull;

struct Datagram
{
    explicit Datagram(size_t gameBytes)
        : game(gameBytes, 0x5A), body(gameBytes + kPeerSealBytes),
          wire(kStorefrontWireHeaderBytes + gameBytes + kPeerSealBytes)
    {
    }
    std::vector<uint8_t> game;
    std::vector<uint8_t> body;
    std::vector<uint8_t> wire;
};

void ChecksumOnly(benchmark::State& state)
{
    Datagram datagram(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        const size_t framed = StorefrontWireFrame(kSender, 4000, datagram.game.data(), datagram.game.size(),
                                                  datagram.wire.data());
        uint64_t sender = 0;
        const uint8_t* payload = nullptr;
        size_t size = 0;
        if (!StorefrontWireOpen(datagram.wire.data(), framed, sender, payload, size))
            abort();
        benchmark::DoNotOptimize(payload);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void ChecksumAndSeal(benchmark::State& state)
{
    PeerKeyPair senderKeys, receiverKeys;
    PeerSeal sending, receiving;
    if (!senderKeys.Make() || !receiverKeys.Make() || !sending.Start(senderKeys, receiverKeys.Public()) ||
        !receiving.Start(receiverKeys, senderKeys.Public()))
        abort();
    Datagram datagram(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        std::copy(datagram.game.begin(), datagram.game.end(), datagram.body.begin());
        const size_t sealed = sending.Seal(kSender, datagram.body.data(), datagram.game.size());
        const size_t framed =
            StorefrontWireFrame(kSender, 4000, datagram.body.data(), sealed, datagram.wire.data());
        uint64_t sender = 0;
        const uint8_t* body = nullptr;
        size_t size = 0;
        if (!StorefrontWireOpen(datagram.wire.data(), framed, sender, body, size) ||
            !receiving.Open(sender, body, size))
            abort();
        benchmark::DoNotOptimize(body);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// A session starts once per peer and run (and again when the peer restarts).
void StartSession(benchmark::State& state)
{
    PeerKeyPair local, peer;
    if (!local.Make() || !peer.Make())
        abort();
    PeerSeal seal;
    for (auto _ : state)
        benchmark::DoNotOptimize(seal.Start(local, peer.Public()));
}
} // namespace

BENCHMARK(ChecksumOnly)->Arg(64)->Arg(256)->Arg(512);
BENCHMARK(ChecksumAndSeal)->Arg(64)->Arg(256)->Arg(512);
BENCHMARK(StartSession);
BENCHMARK_MAIN();

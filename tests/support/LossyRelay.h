#pragma once
// The storefront's datagram relay for tests and benchmarks: forwards every
// datagram to the port its header names, losing some by a seeded draw and
// changing one byte (not of the port it forwards by) of some others, and
// handing some to an alteration the test gives (a relay that knows the framing).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

class LossyRelay
{
public:
    LossyRelay(int lossPercent, uint32_t seed);
    ~LossyRelay();
    LossyRelay(const LossyRelay&) = delete;
    LossyRelay& operator=(const LossyRelay&) = delete;

    uint16_t Port() const { return m_port; }
    void SetLossPercent(int percent) { m_lossPercent = percent; }
    void SetCorruptPercent(int percent) { m_corruptPercent = percent; }
    // The datagram (its bytes and size) and a random number to pick what to change with.
    using Alteration = std::function<void(uint8_t* bytes, size_t size, uint32_t draw)>;
    void SetAlteration(Alteration alteration, int percent)
    {
        m_alteration = std::move(alteration);
        m_alterPercent = percent;
    }

    // Waits up to the given time for traffic and forwards what came.
    void Pump(int milliseconds);

private:
    int Draw();

    int m_socket;
    uint16_t m_port = 0;
    int m_lossPercent;
    int m_corruptPercent = 0;
    Alteration m_alteration;
    int m_alterPercent = 0;
    uint32_t m_random;
};

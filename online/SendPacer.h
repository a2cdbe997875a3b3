#pragma once
// Paces a channel's reliable sends to what the path has been delivering, so
// a sender offered more than the link carries does not overrun the link's
// queue and lose the excess (each loss costs a query, an answer and a resend).
//
// The path's rate is the most bytes acknowledged in a tick (smoothed over two
// ticks) within the last second. Each tick may send a gain times that rate:
// twice it while the rate keeps growing, then a cycle that probes a quarter
// above it for one tick, drains a quarter below it for the next and holds it
// for six. A floor far above what a game sends keeps light traffic unpaced.

#include <cstdint>

class SendPacer
{
public:
    static constexpr int kFloorBytes = 4096;

    // Bytes of reliable packets the peer acknowledged.
    void OnDelivered(int bytes) { m_deliveredThisTick += bytes; }
    // Closes the last tick's sample and opens this tick's budget.
    void BeginTick();
    // Whether a packet of that many bytes may go out in this tick; the first
    // packet of a tick always may, so no packet outgrows the budget.
    bool MaySend(int bytes) const { return m_spent == 0 || m_spent + bytes <= m_budget; }
    // Whether it fits what is left: for extra copies, which never open a tick.
    bool HasRoomFor(int bytes) const { return m_spent + bytes <= m_budget; }
    void OnSent(int bytes) { m_spent += bytes; }

    int Budget() const { return m_budget; }
    int64_t Rate() const { return m_rate; }
    bool InStartup() const { return m_startup; }

private:
    static constexpr int kWindowTicks = 20;
    static constexpr int kCycleTicks = 8;
    static constexpr int kStartupChecks = 3;

    void UpdateRate();
    void UpdateStartup();

    int64_t m_samples[kWindowTicks] = {};
    int m_sampleIndex = 0;
    int64_t m_previousTick = 0;
    int64_t m_deliveredThisTick = 0;
    int64_t m_rate = 0;
    int64_t m_startupRate = 0;
    int m_flatChecks = 0;
    int m_tick = 0;
    bool m_startup = true;
    int m_budget = kFloorBytes;
    int m_spent = 0;
};

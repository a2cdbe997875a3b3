#include "online/SendPacer.h"

#include <algorithm>

namespace
{
// Gains in quarters: probe above the rate, drain what the probe queued, hold.
constexpr int kCycleGainQuarters[] = {5, 3, 4, 4, 4, 4, 4, 4};
constexpr int kStartupGainQuarters = 8;
// The rate must grow by a quarter every few ticks for the start-up to go on.
constexpr int kStartupCheckTicks = 3;
} // namespace

void SendPacer::BeginTick()
{
    UpdateRate();
    ++m_tick;
    if (m_startup && m_tick % kStartupCheckTicks == 0)
        UpdateStartup();
    const int gain = m_startup ? kStartupGainQuarters : kCycleGainQuarters[m_tick % kCycleTicks];
    const int64_t budget = m_rate * gain / 4;
    m_budget = static_cast<int>(std::min<int64_t>(std::max<int64_t>(budget, kFloorBytes), 1 << 30));
    m_spent = 0;
}

void SendPacer::UpdateRate()
{
    // Acknowledgements arrive by frame, not by tick: two ticks even out one
    // that caught a datagram's acknowledgement early.
    const int64_t sample = (m_deliveredThisTick + m_previousTick) / 2;
    m_previousTick = m_deliveredThisTick;
    m_deliveredThisTick = 0;
    m_samples[m_sampleIndex] = sample;
    m_sampleIndex = (m_sampleIndex + 1) % kWindowTicks;
    m_rate = *std::max_element(m_samples, m_samples + kWindowTicks);
}

void SendPacer::UpdateStartup()
{
    // Nothing acknowledged yet, or an idle path, says nothing about its room.
    if (m_rate == 0)
        return;
    if (m_rate * 4 >= m_startupRate * 5)
    {
        m_startupRate = m_rate;
        m_flatChecks = 0;
        return;
    }
    if (++m_flatChecks >= kStartupChecks)
        m_startup = false;
}

#include "platform/FramePacer.h"

void FramePacer::Start(int interval, int refreshRate, bool driverTookInterval)
{
    m_interval = interval > 0 ? interval : 0;
    const int rate = refreshRate > 0 ? refreshRate : kDefaultRefreshRate;
    m_period = m_interval > 0 ? uint64_t(m_interval) * 1000000u / uint64_t(rate) : 0;
    m_shellPaces = m_interval > 0 && !driverTookInterval;
    m_nextPresent = 0;
    m_probeStart = 0;
    m_probeFrames = 0;
}

uint64_t FramePacer::WaitBeforePresent(uint64_t now) const
{
    if (!m_shellPaces || m_nextPresent == 0 || now >= m_nextPresent)
        return 0;
    // A clock set back (a test's) never makes a wait longer than one period.
    const uint64_t wait = m_nextPresent - now;
    return wait < m_period ? wait : m_period;
}

bool FramePacer::Presented(uint64_t now)
{
    if (m_interval == 0)
        return false;
    if (m_shellPaces)
    {
        // Each frame is due a period after the one before, so a wait that
        // overslept is made good by the next; a frame later than a whole
        // period starts the count again rather than rushing the ones after it.
        const bool onTime = m_nextPresent != 0 && now < m_nextPresent + m_period;
        m_nextPresent = (onTime ? m_nextPresent : now) + m_period;
        return false;
    }
    // A driver that swaps at the refresh cannot fit kProbeFrames presents in
    // half the time they take; slow frames (loading) prove nothing either way.
    if (m_probeFrames == 0 || now < m_probeStart)
    {
        m_probeStart = now;
        m_probeFrames = 1;
        return false;
    }
    if (++m_probeFrames <= kProbeFrames)
        return false;
    const uint64_t expected = uint64_t(kProbeFrames) * m_period;
    const bool tooFast = now - m_probeStart < expected / 2;
    m_probeFrames = 0;
    if (!tooFast)
        return false;
    m_shellPaces = true;
    m_nextPresent = now + m_period;
    return true;
}

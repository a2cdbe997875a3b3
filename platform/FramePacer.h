#pragma once
// Frames paced by the shell where the driver does not wait for the display's
// refresh. The "sync" option asks each buffer swap to wait N refreshes; a
// driver may refuse the swap interval (a software one under a virtual X
// server does) or take it and swap at once anyway. Then the shell waits
// instead, to the display's refresh rate, so the game does not keep a core
// busy drawing frames nobody sees. Times are the clock's microseconds.

#include <cstdint>

class FramePacer
{
public:
    // A display that reports no refresh rate is taken as this one.
    static constexpr int kDefaultRefreshRate = 60;
    // Presents measured together when looking for a driver that ignores the interval.
    static constexpr int kProbeFrames = 30;

    // An interval of 0 leaves frames unpaced. driverTookInterval: the driver
    // accepted the swap interval, so the shell waits only once it is seen
    // swapping faster than asked.
    void Start(int interval, int refreshRate, bool driverTookInterval);
    void Stop() { Start(0, 0, false); }

    // How long to wait before the frame presented at now.
    uint64_t WaitBeforePresent(uint64_t now) const;
    // Notes a present that ended at now. True once, on the present that shows
    // the driver swapping faster than the interval asks: the shell paces from then on.
    bool Presented(uint64_t now);

    bool ShellPaces() const { return m_shellPaces; }
    int Interval() const { return m_interval; }
    // The time between frames the interval asks for.
    uint64_t Period() const { return m_period; }

private:
    int m_interval = 0;
    uint64_t m_period = 0;
    bool m_shellPaces = false;
    uint64_t m_nextPresent = 0;
    uint64_t m_probeStart = 0;
    int m_probeFrames = 0;
};

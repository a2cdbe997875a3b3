/*
 * Keeps, for each step phase, a ring of recent step durations in milliseconds, plus a bounded list
 * of per-step microsecond samples that are written to a log. Record moves the cursor before
 * writing, so the cursor always points at the newest entry. Average divides by the full ring size,
 * counting every slot whether written or not.
 */
#include "game/StepTimes.h"

#include "core/pd_ofstream.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

StepTimes g_stepTimes;

void StepTimes::Record(StepPhase phase, float milliseconds)
{
    int& cursor = m_cursors[phase];
    cursor = (cursor + 1) % kStepRingSize;
    m_rings[phase][cursor] = milliseconds;
}

float StepTimes::Get(StepPhase phase, int index) const
{
    return (index >= 0 && index < kStepRingSize) ? m_rings[phase][index] : 0.0f;
}

float StepTimes::Average(StepPhase phase) const
{
    float sum = 0.0f;
    for (float milliseconds : m_rings[phase])
        sum += milliseconds;
    return sum / kStepRingSize;
}

void StepTimes::AddSample(uint64_t microseconds)
{
    // Samples past the capacity are dropped.
    if (m_sampleCount < kStepSampleCapacity)
        m_samples[m_sampleCount++] = microseconds;
}

namespace
{
constexpr uint32_t kSampleLinesPerFlush = 10000;

void WriteText(pd_ofstream& log, const char* text)
{
    log.Write(text, strlen(text));
}
} // namespace

void StepTimes::WriteSampleLog(pd_ofstream& log) const
{
    const uint32_t n = m_sampleCount;
    // The average leaves out the first two samples and the last one, which is n - 3 samples. For n
    // = 10 the loop runs over i = 2 to 8, which is 7 samples. With 3 or fewer samples nothing
    // would remain to divide by.
    if (n <= 3)
        return;
    uint64_t sum = 0;
    for (uint32_t i = 2; i <= n - 2; ++i)
        sum += m_samples[i];
    char line[96];
    snprintf(line, sizeof line, "avg: %lld microseconds (%d steps)\n", static_cast<long long>(sum / (n - 3)),
             static_cast<int>(n - 3));
    WriteText(log, line);

    uint64_t endAverage = 0;
    // With fewer than kStepEndSamples samples, 0 is written.
    if (n >= kStepEndSamples)
    {
        uint64_t endSum = 0;
        for (uint32_t i = n - kStepEndSamples; i < n; ++i)
            endSum += m_samples[i];
        endAverage = endSum / kStepEndSamples;
    }
    snprintf(line, sizeof line, "avg at end: %lld microseconds (900 steps)\n",
             static_cast<long long>(endAverage));
    WriteText(log, line);

    for (uint32_t i = 2; i <= n - 2; ++i)
    {
        snprintf(line, sizeof line, "%lld\n", static_cast<long long>(m_samples[i]));
        WriteText(log, line);
        // Flushes every 10000 lines so that a long run is not held in one buffer.
        if (i % kSampleLinesPerFlush == 0)
            log.Flush();
    }
    log.Flush();
}

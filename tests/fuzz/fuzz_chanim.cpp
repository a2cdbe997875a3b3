// Animation files, whole in memory: read as stored and byte-swapped, appended
// to buffers (twice to one, which shares the skeleton, and to one too small to
// take them), then posed at times and frames no caller should give and asked
// about every index, valid or not.
#include "FuzzTarget.h"

#include "cross/AnimBuffer.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr float kTimes[] = {0.0f,     1.37f,   -2.5f, 1e9f, -1e30f, std::numeric_limits<float>::quiet_NaN(),
                            INFINITY, 1.0f / 3};
constexpr int kFrames[] = {
    0, 1, -1, 7, -1000001, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};

void Pose(const AnimBuffer& buffer)
{
    std::vector<Mat4> pose(size_t(buffer.GetJointCount()) + 1);
    // Every animation poses through the same code: the first few and the indices past either end.
    const int count = buffer.GetAnimationCount();
    for (int i = -1; i <= count; i = (i == 3 && count > 4) ? count - 1 : i + 1)
    {
        buffer.GetFrameCount(i);
        buffer.GetRate(i);
        buffer.GetLength(i);
        buffer.GetAnimation(i);
        for (const float time : kTimes)
            buffer.EvaluateTime(i, time, pose.data());
        for (const int frame : kFrames)
            buffer.EvaluateFrame(i, frame, pose.data());
    }
    for (int j = -1; j <= buffer.GetJointCount(); ++j)
        buffer.GetJointBindMatrix(j);
}

void ReadAndPose(const uint8_t* data, size_t size, bool swap)
{
    AnimFile file;
    if (!AnimFileParse(data, size, swap, "fuzz.chanim", 1, file))
        return;
    AnimFile again = file;
    AnimBuffer buffer(64);
    if (!buffer.Append(file, "fuzz.chanim"))
        return;
    buffer.Append(again, "fuzz.chanim");
    Pose(buffer);
    AnimFile third;
    if (AnimFileParse(data, size, swap, "fuzz.chanim", 2, third))
    {
        AnimBuffer small(1);
        small.Append(third, "fuzz.chanim");
        Pose(small);
    }
}
} // namespace

FUZZ_TARGET(chanim)(const uint8_t* data, size_t size)
{
    FuzzSilenceReports();
    ReadAndPose(data, size, false);
    ReadAndPose(data, size, true);
    return 0;
}

// The bounds of a model's vertices take the C library's fmin and fmax
// answers, bit for bit, on seeded values with NaNs, infinities and zeros of
// both signs among them; a parsed mesh keeps its vertex bytes as written and
// its bounds are those of a plain loop over ModelFileMin and ModelFileMax.
#include "cross/ModelFile.h"
#include "tools/formats/ModelWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
uint32_t Bits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

float SeededValue(std::mt19937& random)
{
    const float specials[] = {0.0f,
                              -0.0f,
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::nanf(""),
                              -std::nanf(""),
                              std::numeric_limits<float>::max(),
                              -std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::denorm_min(),
                              1.0f};
    if (random() % 3 == 0)
        return specials[random() % 10];
    return std::uniform_real_distribution<float>(-1000.0f, 1000.0f)(random);
}

// The bounds as a loop over every vertex in order, one component at a time.
void LoopBounds(const std::vector<uint8_t>& vertices, uint32_t count, uint32_t stride, Vec3& centre,
                float& radius)
{
    centre = Vec3(0.0f, 0.0f, 0.0f);
    radius = 0.0f;
    if (count == 0 || stride < 12)
        return;
    float low[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float high[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (uint32_t v = 0; v < count; ++v)
        for (int k = 0; k < 3; ++k)
        {
            float value;
            memcpy(&value, vertices.data() + size_t(v) * stride + size_t(k) * 4, 4);
            low[k] = ModelFileMin(low[k], value);
            high[k] = ModelFileMax(high[k], value);
        }
    centre = Vec3((low[0] + high[0]) * 0.5f, (low[1] + high[1]) * 0.5f, (low[2] + high[2]) * 0.5f);
    const float dx = high[0] - low[0], dy = high[1] - low[1], dz = high[2] - low[2];
    radius = 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz);
}

// One mesh of one float attribute and seeded vertices: positions drawn with
// the special values, the rest of each vertex random bytes. Counts cross the
// reader's runs of vertices, strides are as small as a position and odd.
ChModelMesh SeededMesh(std::mt19937& random)
{
    ChModelMesh mesh;
    const uint32_t strides[] = {12, 13, 16, 32, 40, 44, 64, 257, 4096};
    mesh.stride = strides[random() % 9];
    const uint32_t counts[] = {0, 1, 2, 63, 700, 2731, 9000};
    mesh.vertexCount = std::min<uint32_t>(counts[random() % 7], (1u << 20) / mesh.stride);
    mesh.attributes = {{0, 3, 0x1406, 0}};
    mesh.vertices.resize(size_t(mesh.vertexCount) * mesh.stride);
    const uint32_t salt = uint32_t(random());
    for (size_t i = 0; i < mesh.vertices.size(); ++i)
        mesh.vertices[i] = uint8_t((i * 2654435761u + salt) >> 13);
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
        for (int k = 0; k < 3; ++k)
        {
            const float value = SeededValue(random);
            memcpy(mesh.vertices.data() + size_t(v) * mesh.stride + size_t(k) * 4, &value, 4);
        }
    for (uint32_t i = 0; i < std::min<uint32_t>(mesh.vertexCount, 300); ++i)
        mesh.indices.push_back(uint16_t(random() % mesh.vertexCount));
    return mesh;
}
} // namespace

TEST(ModelFileBounds, MinAndMaxAnswerAsTheCLibraryDoes)
{
    std::mt19937 random(11);
    for (int i = 0; i < 200000; ++i)
    {
        const float a = SeededValue(random);
        const float b = SeededValue(random);
        ASSERT_EQ(Bits(ModelFileMin(a, b)), Bits(std::fmin(a, b))) << a << " " << b;
        ASSERT_EQ(Bits(ModelFileMax(a, b)), Bits(std::fmax(a, b))) << a << " " << b;
    }
}

TEST(ModelFileBounds, ParsedMeshesKeepTheirBytesAndTakeTheLoopsBounds)
{
    std::mt19937 random(46);
    for (int seed = 0; seed < 300; ++seed)
    {
        ChModel model;
        const size_t meshes = 1 + random() % 3;
        for (size_t m = 0; m < meshes; ++m)
            model.meshes.push_back(SeededMesh(random));
        const std::vector<uint8_t> bytes = ChModelWrite(model);
        ModelFile file;
        ASSERT_TRUE(ModelFileParse(bytes.data(), bytes.size(), false, "seeded.chmodel", file)) << seed;
        ASSERT_EQ(file.meshes.size(), meshes);
        for (size_t m = 0; m < meshes; ++m)
        {
            const ChModelMesh& written = model.meshes[m];
            const ModelFileMesh& read = file.meshes[m];
            SCOPED_TRACE(testing::Message() << "seed " << seed << " mesh " << m << " stride "
                                            << written.stride << " vertices " << written.vertexCount);
            ASSERT_EQ(read.vertices, written.vertices);
            ASSERT_EQ(read.indices, written.indices);
            Vec3 centre;
            float radius;
            LoopBounds(written.vertices, written.vertexCount, written.stride, centre, radius);
            EXPECT_EQ(Bits(read.centre.x), Bits(centre.x));
            EXPECT_EQ(Bits(read.centre.y), Bits(centre.y));
            EXPECT_EQ(Bits(read.centre.z), Bits(centre.z));
            EXPECT_EQ(Bits(read.radius), Bits(radius));
        }
    }
}

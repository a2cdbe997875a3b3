// The effect elements that drive other systems: light elements stepping
// their point lights (against the same curves written straight into a flat
// array of lights), and spawn elements placing the children they follow.
#include "core/GameTimer.h"
#include "core/Hash.h"
#include "core/Interp.h"
#include "cross/LightManager.h"
#include "fx/FX.h"
#include "fx/FXDefinitions.h"
#include "fx/FXElementPool.h"
#include "fx/FXSceneKinds.h"
#include "fx/FxAnchorTable.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Times the effect step for effects whose only element is a light or a spawn, beside a loop that
// evaluates the same light ramps straight into a vector of point lights. Start resets the
// definitions, scene kinds, effect system, game-time channels and light manager, and registers one
// identity anchor. Each benchmark then adds its definitions, creates instances and takes one step
// before the timed loop. Finish shuts the system down and deletes every light.
constexpr float kStep = 1.0f / 30.0f;

FXEffectDef& AddEffect(const char* name)
{
    // Appends an effect whose elements begin at the current end of the element table. Elements
    // appended right after it therefore belong to it.
    FXDefinitionTables& tables = FXGetDefinitionTables();
    FXEffectDef& effect = tables.effects[tables.effectCount++];
    effect = FXEffectDef();
    effect.nameHash = HashString(name);
    effect.firstElement = tables.elementCount;
    effect.lodHighDistance = 1000;
    effect.lodLowDistance = 2000;
    effect.fadeInDistance = 3000;
    effect.fadeOutDistance = 4000;
    effect.updateWhenFaded = 1;
    return effect;
}

FXElementDef& AddElement(FXEffectDef& effect, int32_t type)
{
    FXDefinitionTables& tables = FXGetDefinitionTables();
    // Appends the element and increases the given effect's count. The effect records only a first
    // index and a count, so every element of an effect must be added before the next AddEffect.
    FXElementDef& element = tables.elements[tables.elementCount++];
    element.Reset();
    element.type = type;
    element.lifeTime = 1e9f;
    ++effect.elementCount;
    return element;
}

// Two keys per curve, so every evaluation interpolates.
void Ramp(InterpDef& curve, float from, float to)
{
    curve.Clear();
    curve.AddKey(0.0f, from);
    // The keys span 0 to 1e6 s, so every age the benchmarks reach falls between the two keys.
    curve.AddKey(1e6f, to);
}

void Start()
{
    FXClearDefinitions();
    FXInstallSceneKinds();
    FXSystemReset();
    GameTimeChannelsReset();
    LightManagerInstance().DeleteAll();
    Mat4 view = Mat4Identity();
    const FxAnchorPair pair{&view, nullptr};
    FxAnchorTable_Update(&pair, 1, 0.0f);
}

void Finish()
{
    FXSystemShutdown();
    LightManagerInstance().DeleteAll();
}

void MakeLamps(int count)
{
    FXElementDef& light = AddElement(AddEffect("lamp"), kFXLight);
    // Curve i ramps from i to i + 1, and the lamps sit one unit apart on x.
    for (int i = 0; i < kFXLightCurves; ++i)
        Ramp(light.lightCurves[i], float(i), float(i + 1));
    for (int i = 0; i < count; ++i)
    {
        FX handle;
        FX::CreateFX(HashString("lamp"), handle);
        handle.SetPos(Vec3(float(i), 0.0f, 0.0f));
    }
}

void BM_LightElementsStep(benchmark::State& state)
{
    Start();
    MakeLamps(int(state.range(0)));
    // The first step after creation runs outside the timed loop.
    FXStep(kStep);
    for (auto _ : state)
        FXStep(kStep);
    // An iteration-invariant rate over the lamp count, inverted, gives the time per light.
    state.counters["ns/light"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    Finish();
}
BENCHMARK(BM_LightElementsStep)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same curves read and the same values written, straight into an array.
void BM_LightsFlat(benchmark::State& state)
{
    const int count = int(state.range(0));
    InterpDef defs[kFXLightCurves];
    for (int i = 0; i < kFXLightCurves; ++i)
        Ramp(defs[i], float(i), float(i + 1));
    // One cursor per light per curve, laid out light by light, with every light sharing the same
    // kFXLightCurves definitions. Cursor l * kFXLightCurves + c reads curve c of light l.
    std::vector<Interp> cursors(size_t(count) * kFXLightCurves);
    for (size_t i = 0; i < cursors.size(); ++i)
        cursors[i].SetDef(&defs[i % kFXLightCurves]);
    std::vector<PointLight> lights(static_cast<size_t>(count));
    float age = 0.0f;
    for (auto _ : state)
    {
        age += kStep;
        for (int l = 0; l < count; ++l)
        {
            float values[kFXLightCurves];
            for (int c = 0; c < kFXLightCurves; ++c)
                values[c] = cursors[size_t(l) * kFXLightCurves + size_t(c)].GetVatT(age);
            PointLight& light = lights[size_t(l)];
            light.position[0] = float(l);
            for (int k = 0; k < 3; ++k)
            {
                // Values 0-2 and 3-5 fill the light's first and second triples, and values 6 and 7
                // its radius and factor.
                light.first[k] = values[k];
                light.second[k] = values[3 + k];
            }
            light.radius = values[6];
            light.factor = values[7];
        }
        benchmark::DoNotOptimize(lights.data());
    }
    state.counters["ns/light"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LightsFlat)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A full spawn pool, each element placing the one child it made.
void BM_SpawnElementsFollow(benchmark::State& state)
{
    Start();
    // The child effect and its element are defined before the parent, so the child's element
    // follows its own AddEffect.
    FXEffectDef& child = AddEffect("child");
    AddElement(child, kFXLight);
    FXElementDef& spawn = AddElement(AddEffect("parent"), kFXSpawn);
    spawn.spawnHash = HashString("child");
    spawn.spawnOnce = 1;
    // Each of the eleven spawn curves ramps from its value in this array to that value plus 0.5.
    const float ends[kFXSpawnCurves] = {0, 1, 2, 3, 0, 0, 1, 0, 1, 0, 2};
    for (int i = 0; i < kFXSpawnCurves; ++i)
        Ramp(spawn.spawnCurves[i], ends[i], ends[i] + 0.5f);
    for (int i = 0; i < 256; ++i)
    {
        FX handle;
        FX::CreateFX(HashString("parent"), handle);
    }
    FXStep(kStep);
    for (auto _ : state)
        FXStep(kStep);
    // The counter is the number of live instances after the last step.
    state.counters["instances"] = double(FXLiveInstanceCount());
    Finish();
}
BENCHMARK(BM_SpawnElementsFollow)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();

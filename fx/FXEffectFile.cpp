/*
 * Reads effect definition text into the global definition tables. FXInit installs the element
 * kinds, loads textures and then calls FXLoadEffectDefs, which builds the keyword hash tables and
 * parses every csv file under the folder. The tables must exist before any parse. FXEffectParser
 * reads each file as a fixed sequence: the header keywords, then BEGIN_ELEMENT blocks whose fields
 * depend on the element type, each expected in turn. A failed check is passed on and parsing
 * continues, but running out of text drops the element or effect in progress. Lookup tables,
 * resource loaders, the folder and the current file name all live in one static FXFileState.
 */
#include "fx/FXEffectFile.h"

#include "core/FileTable.h"
#include "core/FixedString.h"
#include "core/Hash.h"
#include "core/LogError.h"
#include "core/StreamBytes.h"
#include "core/StringUtil.h"
#include "core/Tokenizer.h"
#include "core/pd_ifstream.h"
#include "cross/AnimBuffer.h"
#include "cross/ModelCache.h"
#include "fx/FXDefinitions.h"
#include "fx/FXElementKinds.h"
#include "fx/FXTextureSet.h"
#include "opengl/ShaderProgram.h"

#include <cstdlib>
#include <vector>

namespace
{
// FXKeywordName indexes this array by keyword number, so its order follows the keyword numbers.
const char* const kKeywordNames[kFXKeywordCount] = {"BEGIN_EFFECT",
                                                    "END_EFFECT",
                                                    "FX_NAME",
                                                    "LOD_HIGH_DISTANCE",
                                                    "LOD_LOW_DISTANCE",
                                                    "FADE_IN_DISTANCE",
                                                    "FADE_OUT_DISTANCE",
                                                    "MAX_RADIUS",
                                                    "UPDATE_WHEN_FADED",
                                                    "DIE_WHEN_FADED",
                                                    "BEGIN_ELEMENT",
                                                    "ELEMENT_TYPE",
                                                    "LIFE_TIME",
                                                    "START_DELAY",
                                                    "TEXTURE",
                                                    "SIZE_INITIAL_ADD_RANDOM_MAX",
                                                    "BEGIN_INTERPOLATOR",
                                                    "KEY",
                                                    "LOOP_BEGIN",
                                                    "LOOP_COUNT",
                                                    "END_INTERPOLATOR",
                                                    "RANDOM_START_ROTATION",
                                                    "END_ELEMENT",
                                                    "PARTICLE_LIFE_TIME",
                                                    "ABSOLUTE_PARTICLE_POSITIONS",
                                                    "INITAL_PARTICLE_COUNT",
                                                    "TWOPOINT",
                                                    "RIBBON_ELEMENT_LIFE_TIME",
                                                    "TEXTURE_USE_LENGTH",
                                                    "BILLBOARD",
                                                    "LOW_LOD_MULTIPLY",
                                                    "SHADER",
                                                    "SOUND_NAME",
                                                    "SOUND_MAX_VOLUME",
                                                    "SOUND_LOOPING",
                                                    "QUIET_DISTANCE",
                                                    "SPAWN_FX",
                                                    "SPAWN_ONCE",
                                                    "BLEND",
                                                    "USE_POS_FOR_VEL_DIRECTION",
                                                    "MODEL_NAME",
                                                    "ANIM_NAME",
                                                    "SCALING_DISTANCE_FINISH_MULTIPLY_SIZE",
                                                    "SCALING_DISTANCE_START",
                                                    "SCALING_DISTANCE_FINISH",
                                                    "SEGMENTS_BETWEEN",
                                                    "LOD_SEGMENTS_BETWEEN"};
const char* const kElementTypeNames[] = {"BILLBOARD", "PARTICLE_SYSTEM", "RIBBON", "SOUND",
                                         "MESH",      "SPAWN",           "LIGHT"};
const char* const kBooleanNames[] = {"FALSE", "TRUE"};
const char* const kBlendNames[] = {"NONE", "ALPHA", "ADDITIVE", "SUBTRACTIVE"};
const char* const kBillboardNames[] = {"NONE", "NORMAL", "PSEUDO"};

// This is the size of one token buffer, passed to TokenNext and also used for the upper-case copy.
constexpr int kTokenSize = 128;

// Adapts AnimCache to the anim loader's path-and-identifier form.
AnimBuffer* LoadAnimation(const char* path, uint32_t identifier)
{
    return AnimCache(path, kAnimCacheScriptMaximum, identifier);
}

struct FXFileState
{
    FXKeywordTables tables;
    FXResourceLoaders loaders = FXDefaultResourceLoaders();
    FixedString128 folder;
    // Holds the name of the file being parsed, and the placeholder text at other times. The parser
    // keeps a pointer into it.
    FixedString256 currentFile{"NOT VALID"};
    FXElementDef overflow; // parsed into when the element table is full, then dropped
};

FXFileState& State()
{
    static FXFileState state;
    return state;
}

class FXEffectParser
{
public:
    explicit FXEffectParser(const char* fileName) : m_fileName(fileName) {}
    void ParseEffect();

private:
    bool NextToken();
    void Fail();
    int ReadWord(const KeywordTable& table);
    void Expect(int keyword);
    float ReadNumber();
    float ReadNumberAfter(int keyword);
    void Check(bool condition);
    int32_t ReadBoolAfter(int keyword);
    bool ParseHeader(FXEffectDef& effect);
    bool ParseElement();
    void SkipElement();
    void ReadCurve(InterpDef& curve);
    void ReadCurveEntries(InterpDef& curve);
    void ReadLifeHeader(FXElementDef& element);
    void ReadShader(FXElementDef& element);
    void ReadTextured(FXElementDef& element);
    void ReadDistanceScaling(FXElementDef& element);
    void ReadBlock(FXElementDef& element);
    void ReadParticleBlock(FXElementDef& element);
    void ReadRibbonBlock(FXElementDef& element);
    void ReadSoundBlock(FXElementDef& element);
    void ReadMeshBlock(FXElementDef& element);
    void ReadSpawnBlock(FXElementDef& element);

    const char* m_fileName;
    char m_token[kTokenSize] = {};
    // Once set, every later NextToken fails at once, which is how callers detect text that ended
    // early.
    bool m_exhausted = false;
    // TokenNext sets this when it hands out the final token, so the next call stops without asking
    // for more.
    bool m_lastToken = false;
};

bool FXEffectParser::NextToken()
{
    m_token[0] = 0;
    if (m_exhausted || m_lastToken || !TokenNext(&m_lastToken, m_token, kTokenSize))
    {
        m_token[0] = 0;
        m_exhausted = true;
        return false;
    }
    return true;
}

void FXEffectParser::Fail()
{
    // Fail passes the file name, the token position and, if there is one, the token to
    // EmptyFunction. Parsing continues afterwards.
    if (m_exhausted)
        EmptyFunction("Error file %s on character number %d \n", m_fileName, TokenGetPosition());
    else
        EmptyFunction("Error file %s on character number %d %s\n", m_fileName, TokenGetPosition(), m_token);
}

void FXEffectParser::Check(bool condition)
{
    if (!condition)
        Fail();
}

int FXEffectParser::ReadWord(const KeywordTable& table)
{
    if (!NextToken())
    {
        Fail();
        return -1;
    }
    char upper[kTokenSize];
    // Matching ignores case: the token is upper-cased, hashed and then looked up.
    StringCopyN(upper, m_token, kTokenSize);
    StringToUpper(upper);
    const int id = table.Find(HashString(upper));
    // A word that is not in the table is reported, and its negative id is still returned.
    Check(id >= 0);
    return id;
}

void FXEffectParser::Expect(int keyword)
{
    // A mismatch after the text has ended is not reported a second time, because ReadWord already
    // failed.
    if (ReadWord(State().tables.keywords) != keyword && !m_exhausted)
        Fail();
}

float FXEffectParser::ReadNumber()
{
    if (!NextToken())
    {
        Fail();
        return 0.0f;
    }
    // strtod gives 0 for text that is not a number, which the range checks catch where they apply.
    return static_cast<float>(std::strtod(m_token, nullptr));
}

float FXEffectParser::ReadNumberAfter(int keyword)
{
    Expect(keyword);
    return ReadNumber();
}

int32_t FXEffectParser::ReadBoolAfter(int keyword)
{
    Expect(keyword);
    return ReadWord(State().tables.booleans);
}

// A word not in the boolean table reads as -1, which counts as true.
uint8_t AsBool(int32_t word)
{
    return word != 0 ? 1 : 0;
}

bool FXEffectParser::ParseHeader(FXEffectDef& effect)
{
    Expect(kFXKwBeginEffect);
    Expect(kFXKwFxName);
    // Names are lower-cased before hashing, as SPAWN_FX names are, so spawn hashes can match
    // effect names.
    if (NextToken())
    {
        StringToLower(m_token);
        effect.nameHash = HashString(m_token);
    }
    // Each distance pair must increase; for example, LOD 10 then 50 passes. A failing value is
    // reported but still stored.
    effect.lodHighDistance = ReadNumberAfter(kFXKwLodHighDistance);
    Check(effect.lodHighDistance > 0.0f);
    effect.lodLowDistance = ReadNumberAfter(kFXKwLodLowDistance);
    Check(effect.lodLowDistance > effect.lodHighDistance);
    effect.fadeInDistance = ReadNumberAfter(kFXKwFadeInDistance);
    Check(effect.fadeInDistance > 0.0f);
    effect.fadeOutDistance = ReadNumberAfter(kFXKwFadeOutDistance);
    Check(effect.fadeOutDistance > effect.fadeInDistance);
    effect.maxRadius = ReadNumberAfter(kFXKwMaxRadius);
    Check(effect.maxRadius > 0.0f);
    effect.updateWhenFaded = AsBool(ReadBoolAfter(kFXKwUpdateWhenFaded));
    effect.dieWhenFaded = AsBool(ReadBoolAfter(kFXKwDieWhenFaded));
    // This is false only when the text ran out inside the header.
    return !m_exhausted;
}

void FXEffectParser::ParseEffect()
{
    FXDefinitionTables& tables = FXGetDefinitionTables();
    FXEffectDef effect;
    // This effect's elements are appended one after another from the current count, and the effect
    // records where they start and how many were kept.
    effect.firstElement = tables.elementCount;
    if (!ParseHeader(effect))
    {
        LogError("Effect file %s ends inside its header; no effect kept.\n", m_fileName);
        return;
    }
    while (!m_exhausted)
    {
        const int keyword = ReadWord(State().tables.keywords);
        // Any word other than END_EFFECT or BEGIN_ELEMENT is reported, and the block that follows
        // is still parsed as an element.
        if (m_exhausted || keyword == kFXKwEndEffect)
            break;
        Check(keyword == kFXKwBeginElement);
        if (ParseElement())
            ++effect.elementCount;
    }
    if (tables.effectCount >= kFXMaxEffectDefs)
    {
        LogError("Effect table full: %s left out (%d effects)\n", m_fileName, kFXMaxEffectDefs);
        // The effect's elements are rolled back, so the element table keeps none that belong to
        // the dropped effect.
        for (int i = effect.firstElement; i < tables.elementCount; ++i)
            tables.elements[i].Reset();
        tables.elementCount = effect.firstElement;
        return;
    }
    tables.effects[tables.effectCount++] = effect;
}

void FXEffectParser::SkipElement()
{
    // Words not in the keyword table, such as numbers, are each reported as the loop passes over
    // them.
    while (ReadWord(State().tables.keywords) != kFXKwEndElement && !m_exhausted)
    {
    }
}

bool FXEffectParser::ParseElement()
{
    FXDefinitionTables& tables = FXGetDefinitionTables();
    Expect(kFXKwElementType);
    int type = ReadWord(State().tables.elementTypes);
    const bool known = type >= 0 && type < kFXElementTypeCount;
    if (!known)
    {
        // It keeps its place, so the elements after it keep their numbers;
        // no pool takes type -1, so it makes nothing in an instance.
        LogError("Effect file %s: unknown element type %s kept as an element that makes nothing\n",
                 m_fileName, m_token);
        type = -1;
    }
    const bool fits = tables.elementCount < kFXMaxElementDefs;
    // When the table is full, the element is still parsed into the overflow slot so that the
    // tokens stay in step.
    FXElementDef& element = fits ? tables.elements[tables.elementCount] : State().overflow;
    element.Reset();
    element.type = type;
    if (known)
    {
        ReadBlock(element);
        Expect(kFXKwEndElement);
    }
    else
        SkipElement();
    if (m_exhausted)
    {
        LogError("Effect file %s ends inside an element; the element is left out.\n", m_fileName);
        element.Reset();
        return false;
    }
    if (!fits)
    {
        LogError("Effect element table full: an element of %s left out (%d elements)\n", m_fileName,
                 kFXMaxElementDefs);
        element.Reset();
        return false;
    }
    ++tables.elementCount;
    return true;
}

void FXEffectParser::ReadCurveEntries(InterpDef& curve)
{
    bool loopBegun = false;
    bool loopCounted = false;
    int dropped = 0;
    while (!m_exhausted)
    {
        const int keyword = ReadWord(State().tables.keywords);
        if (keyword == kFXKwEndInterpolator || m_exhausted)
            break;
        if (keyword == kFXKwKey)
        {
            const float time = ReadNumber();
            Check(time >= 0.0f);
            const float value = ReadNumber();
            // Counted, not added: a full curve would report every key refused.
            if (curve.keyCount < InterpDef::kMaxKeys)
                curve.AddKey(time, value);
            else
                ++dropped;
        }
        else if (keyword == kFXKwLoopBegin)
        {
            Check(!loopBegun);
            loopBegun = true;
            curve.loop = 1;
            // loopBegin is the index of the next key added. For example, keys 0 and 1, then
            // LOOP_BEGIN, then keys 2, 3 and 4, then LOOP_COUNT 3 give a begin of 2, an end of 4
            // and a count of 3.
            curve.loopBegin = curve.keyCount;
        }
        else if (keyword == kFXKwLoopCount)
        {
            Check(loopBegun && !loopCounted);
            loopCounted = true;
            curve.loopEnd = curve.keyCount - 1;
            Check(curve.loopEnd > curve.loopBegin);
            // A missing count reads as 0, which fails the check that follows.
            curve.loopCount = NextToken() ? StringToInt(m_token) : 0;
            Check(curve.loopCount >= 1);
        }
        else
        {
            Fail();
        }
    }
    if (dropped > 0)
        LogError("Effect file %s: a curve has more than %d keys; the last %d are left out\n", m_fileName,
                 InterpDef::kMaxKeys, dropped);
    // A loop that failed its checks would divide by nothing or read past the keys.
    if (curve.loop && (!loopCounted || curve.loopCount < 1 || !curve.HasUsableLoop()))
    {
        curve.loop = 0;
        curve.loopBegin = curve.loopEnd = curve.loopCount = 0;
    }
}

void FXEffectParser::ReadCurve(InterpDef& curve)
{
    // The curve is cleared first, so reading into it never keeps old keys.
    curve.Clear();
    Expect(kFXKwBeginInterpolator);
    ReadCurveEntries(curve);
}

void FXEffectParser::ReadLifeHeader(FXElementDef& element)
{
    element.lifeTime = ReadNumberAfter(kFXKwLifeTime);
    Check(element.lifeTime >= 0.0f);
    element.startDelay = ReadNumberAfter(kFXKwStartDelay);
    Check(element.startDelay >= 0.0f);
}

void FXEffectParser::ReadShader(FXElementDef& element)
{
    Expect(kFXKwShader);
    if (!NextToken())
        return Fail();
    element.shaderHash = HashString(m_token);
    // The shader is loaded through the loader at parse time and must be found.
    element.shader = State().loaders.shader(m_token);
    Check(element.shader != nullptr);
}

void FXEffectParser::ReadTextured(FXElementDef& element)
{
    ReadLifeHeader(element);
    Expect(kFXKwTexture);
    if (NextToken())
    {
        element.texture = FXFindTexture(m_token);
        // A missing texture leaves a negative index and is passed on, but it does not count as a
        // failed check.
        if (element.texture < 0)
            EmptyFunction("FX texture not loaded %s\n", m_token);
    }
    ReadShader(element);
    Expect(kFXKwBlend);
    element.blend = ReadWord(State().tables.blendModes);
    ReadCurve(element.sizeCurve);
    element.sizeRandomAddMax = ReadNumberAfter(kFXKwSizeInitialAddRandomMax);
    for (InterpDef* curve : {&element.redCurve, &element.greenCurve, &element.blueCurve, &element.alphaCurve,
                             &element.spinSpeedCurve})
        ReadCurve(*curve);
    element.randomStartRotation = AsBool(ReadBoolAfter(kFXKwRandomStartRotation));
    Expect(kFXKwBillboard);
    element.billboardMode = ReadWord(State().tables.billboardModes);
}

void FXEffectParser::ReadDistanceScaling(FXElementDef& element)
{
    element.scalingDistanceFinishMultiplySize = ReadNumberAfter(kFXKwScalingDistanceFinishMultiplySize);
    Check(element.scalingDistanceFinishMultiplySize >= 0.0f);
    element.scalingDistanceStart = ReadNumberAfter(kFXKwScalingDistanceStart);
    element.scalingDistanceFinish = ReadNumberAfter(kFXKwScalingDistanceFinish);
    // A multiplier of exactly 1 leaves the distances unchecked.
    if (element.scalingDistanceFinishMultiplySize != 1.0f)
        Check(element.scalingDistanceStart >= 0.0f &&
              element.scalingDistanceFinish > element.scalingDistanceStart);
}

void FXEffectParser::ReadParticleBlock(FXElementDef& element)
{
    element.particleLifeTime = ReadNumberAfter(kFXKwParticleLifeTime);
    Check(element.particleLifeTime >= 0.0f);
    // The curves are read in file order, with settings between them: curve 0, then 1 to 8, then 9,
    // then 10 to 13, then the rest.
    ReadCurve(element.particleCurves[0]);
    element.lowLodMultiply[0] = ReadNumberAfter(kFXKwLowLodMultiply);
    Check(element.lowLodMultiply[0] >= 1.0f);
    element.absoluteParticlePositions = AsBool(ReadBoolAfter(kFXKwAbsoluteParticlePositions));
    for (int i = 1; i <= 8; ++i)
        ReadCurve(element.particleCurves[i]);
    Expect(kFXKwInitalParticleCount);
    element.initialParticleCount = NextToken() ? StringToInt(m_token) : 0;
    element.lowLodMultiply[1] = ReadNumberAfter(kFXKwLowLodMultiply);
    Check(element.lowLodMultiply[1] >= 0.0f && element.lowLodMultiply[1] <= 1.0f);
    ReadCurve(element.particleCurves[9]);
    element.lowLodMultiply[2] = ReadNumberAfter(kFXKwLowLodMultiply);
    Check(element.lowLodMultiply[2] >= 0.0f && element.lowLodMultiply[2] <= 1.0f);
    for (int i = 10; i <= 13; ++i)
        ReadCurve(element.particleCurves[i]);
    element.usePosForVelDirection = AsBool(ReadBoolAfter(kFXKwUsePosForVelDirection));
    for (int i = 14; i < kFXParticleCurves; ++i)
        ReadCurve(element.particleCurves[i]);
}

void FXEffectParser::ReadRibbonBlock(FXElementDef& element)
{
    element.twoPoint = AsBool(ReadBoolAfter(kFXKwTwoPoint));
    ReadCurve(element.textureScrollCurve);
    element.ribbonElementLifeTime = ReadNumberAfter(kFXKwRibbonElementLifeTime);
    Check(element.ribbonElementLifeTime >= 0.0f);
    element.textureUseLength = ReadNumberAfter(kFXKwTextureUseLength);
    Check(element.textureUseLength > 0.0f && element.textureUseLength <= 1.0f);
    element.segmentsBetween = ReadNumberAfter(kFXKwSegmentsBetween);
    Check(element.segmentsBetween >= 0.0f);
    element.lodSegmentsBetween = ReadNumberAfter(kFXKwLodSegmentsBetween);
    // The low-LOD segment count may not be more than the full count.
    Check(element.lodSegmentsBetween >= 0.0f && element.lodSegmentsBetween <= element.segmentsBetween);
}

void FXEffectParser::ReadSoundBlock(FXElementDef& element)
{
    ReadLifeHeader(element);
    Expect(kFXKwSoundName);
    if (NextToken())
        element.soundHash = HashString(m_token);
    element.soundMaxVolume = ReadNumberAfter(kFXKwSoundMaxVolume);
    Check(element.soundMaxVolume >= 0.0f && element.soundMaxVolume <= 1.0f);
    element.soundLooping = AsBool(ReadBoolAfter(kFXKwSoundLooping));
    element.quietDistance = ReadNumberAfter(kFXKwQuietDistance);
    Check(element.quietDistance > 0.0f);
}

void FXEffectParser::ReadMeshBlock(FXElementDef& element)
{
    ReadLifeHeader(element);
    ReadShader(element);
    FixedString256 path;
    Expect(kFXKwModelName);
    if (NextToken())
    {
        // Model paths have the form folder/models/name.chmodel, using the folder set by
        // FXLoadEffectDefs.
        path.Format("%s/%s/%s.chmodel", State().folder.c_str(), "models", m_token);
        element.model = State().loaders.model(path.c_str());
        Check(element.model != nullptr);
    }
    Expect(kFXKwAnimName);
    // The word NONE means the mesh has no animation.
    if (NextToken() && !StringEquals(m_token, "NONE"))
    {
        path.Format("%s/%s/%s.chanim", State().folder.c_str(), "models", m_token);
        // The hash of the anim name is passed as its identifier.
        element.anim = State().loaders.anim(path.c_str(), HashString(m_token));
        Check(element.anim != nullptr);
    }
}

void FXEffectParser::ReadSpawnBlock(FXElementDef& element)
{
    ReadLifeHeader(element);
    Expect(kFXKwSpawnFx);
    if (NextToken())
    {
        StringToLower(m_token);
        element.spawnHash = HashString(m_token);
    }
    element.spawnOnce = AsBool(ReadBoolAfter(kFXKwSpawnOnce));
    for (InterpDef& curve : element.spawnCurves)
        ReadCurve(curve);
}

void FXEffectParser::ReadBlock(FXElementDef& element)
{
    switch (element.type)
    {
    // Billboards and particle systems share the textured, distance-scaling and stretch fields, and
    // particle systems then read their emitter block.
    case kFXBillboard:
    case kFXParticleSystem:
        ReadTextured(element);
        ReadDistanceScaling(element);
        ReadCurve(element.stretchCurve);
        if (element.type == kFXParticleSystem)
            ReadParticleBlock(element);
        break;
    case kFXRibbon:
        ReadTextured(element);
        ReadRibbonBlock(element);
        break;
    case kFXSound:
        ReadSoundBlock(element);
        break;
    case kFXMesh:
        ReadMeshBlock(element);
        break;
    case kFXSpawn:
        ReadSpawnBlock(element);
        break;
    case kFXLight:
        ReadLifeHeader(element);
        for (InterpDef& curve : element.lightCurves)
            ReadCurve(curve);
        break;
    // This is reached only by a known type that has no fields of its own.
    default:
        break;
    }
}

template <int N> void BuildTable(KeywordTable& table, const char* const (&words)[N])
{
    // The table is cleared first, so rebuilding starts from empty.
    table.Clear();
    table.Build(words, N);
}
} // namespace

FXResourceLoaders FXDefaultResourceLoaders()
{
    return FXResourceLoaders{ShaderLoad, ModelCache, LoadAnimation};
}

void FXSetResourceLoaders(const FXResourceLoaders& loaders)
{
    State().loaders = loaders;
}

const char* FXKeywordName(int keyword)
{
    // A number out of range gives an empty string.
    return keyword >= 0 && keyword < kFXKeywordCount ? kKeywordNames[keyword] : "";
}

const FXKeywordTables& FXGetKeywordTables()
{
    return State().tables;
}

void FXBuildKeywordTables()
{
    FXKeywordTables& tables = State().tables;
    BuildTable(tables.keywords, kKeywordNames);
    BuildTable(tables.elementTypes, kElementTypeNames);
    BuildTable(tables.booleans, kBooleanNames);
    BuildTable(tables.blendModes, kBlendNames);
    BuildTable(tables.billboardModes, kBillboardNames);
}

void FXParseEffectText(const char* fileName, const char* text, int length)
{
    // The name is copied into the shared state, so the parser's pointer stays valid for the whole
    // parse.
    State().currentFile.Format("%s", fileName);
    // The tokenizer state is global: it is reset, given this text and stopped afterwards, so
    // parses must not overlap.
    TokenReset();
    TokenSetText(text, length);
    FXEffectParser(State().currentFile.c_str()).ParseEffect();
    TokenStop();
    State().currentFile.Format("NOT VALID");
}

bool FXParseEffectFile(const char* fileName)
{
    pd_ifstream stream(fileName, kOpenTable, 0, kInReadBinary);
    if (!stream.IsOpen())
    {
        LogError("Open effect def %s failed.\n", fileName);
        return false;
    }
    std::vector<uint8_t> text;
    // If StreamReadAll fails, the file is skipped without being parsed.
    if (!StreamReadAll(stream, kEffectFileBound, text))
        return false;
    stream.Close();
    FXParseEffectText(fileName, reinterpret_cast<const char*>(text.data()), static_cast<int>(text.size()));
    return true;
}

const char* FXGetEffectFolder()
{
    return State().folder.c_str();
}

void FXLoadEffectDefs(const char* folder)
{
    State().folder.Format("%s", folder);
    FXBuildKeywordTables();
    FixedString256 pattern;
    // Anchored, so "sound/effects/ui.csv" or "a.csv.bak" are not effects.
    pattern.Format("^%s/.*[.]csv$", folder);
    FileTableIterator it;
    // Each matching file is parsed in turn. A file that fails to open is logged, and the rest
    // still load.
    for (it.Begin(pattern.c_str()); it.NotEqual(FileTableEnd()); it.Next())
        FXParseEffectFile(it.Name());
}

void FXInit(const char* folder)
{
    // Element kinds and textures are set up first, because parsing resolves texture names with
    // FXFindTexture.
    FXInstallElementKinds();
    FixedString256 textures;
    textures.Format("%s/%s", folder, "textures");
    FXLoadTextures(textures.c_str());
    FXLoadEffectDefs(folder);
}

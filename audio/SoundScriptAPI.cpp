/*
 * Exposes sound playback to Squirrel scripts as a "Sound" class carrying constants and static
 * methods. A stream callback is named by a script function: PlayStreamWithCallback interns that
 * name into a fixed table and hands only its index to the sound system. The sound system later
 * passes the index back to ScriptStreamCallback, which calls the named function and returns the
 * hash of the string it gives back. RegisterSoundScriptAPI must run for each new VM, and it
 * empties the name table before binding.
 */
#include "audio/SoundScriptAPI.h"

#include "audio/Sound.h"
#include "core/FixedString.h"
#include "core/Hash.h"
#include "core/LogError.h"
#include "core/StringUtil.h"
#include "script/ScriptHost.h"
#include "script/ScriptMethodRow.h"

namespace
{
// Interned callback names, where an index handed out is a position in names and is valid while it
// is below count; count grows by one per new name up to kStreamCallbackNameCount and is reset only
// by RegisterSoundScriptAPI.
struct StreamCallbackNames
{
    FixedString<kStreamCallbackNameSize> names[kStreamCallbackNameCount];
    int count = 0;
};

StreamCallbackNames g_callbackNames;

int PlaySound(const char* name, ScriptOptional<int, SST_SOUNDFX> type)
{
    return PlaySoundByName(name, type);
}

int PlayPositionalSound(const char* name, const Vec3& position, float distance)
{
    // The voice is started first and then made 3D, placed and given its distance, so the id a
    // script gets back is already positioned.
    const SoundVoiceId id = Sound::PlaySound(HashString(name), 0.0f, 0, SST_SOUNDFX);
    VoiceSet3D(id);
    Sound::SetPosition(id, position);
    VoiceSetDistance(id, distance);
    return id;
}

int PlayStreamWithCallback(const char* name, int type)
{
    // Interning the same name again yields the same index, so repeated calls do not use up slots;
    // a full table returns SOUNDID_INVALID before any voice starts.
    const int entry = StreamCallbackNameIntern(name);
    if (entry < 0)
        return SOUNDID_INVALID;
    // Only the interned index travels with the voice; ScriptStreamCallback turns it back into the
    // function name.
    const SoundVoiceId id = Sound::PlayStreamWithCallback(ScriptStreamCallback, uint32_t(entry), 0.0f, type);
    VoiceSet2D(id);
    return id;
}

void KillSound(int id, ScriptOptional<float> fade)
{
    Sound::KillSound(id, fade);
}

// Bound as Sound.Dump; calling it has no effect.
void Dump() {}

const ScriptVarDesc kSoundMembers[] = {
    ScriptVarConstantValue("SOUNDID_INVALID", SOUNDID_INVALID),
    ScriptVarConstantValue("SST_SOUNDFX", SST_SOUNDFX),
    ScriptVarConstantValue("SST_MUSIC", SST_MUSIC),
    ScriptVarConstantValue("SST_FEFX", SST_FEFX),
    ScriptVarEnd(),
};
} // namespace

// Searches linearly for the name as held in a FixedString of kStreamCallbackNameSize, then appends
// it if it is new, or logs and returns -1 once all slots are in use; for example, a first name
// gets 0, a second new name gets 1, and the first name again gets 0.
int StreamCallbackNameIntern(const char* name)
{
    const FixedString<kStreamCallbackNameSize> key(name);
    for (int i = 0; i < g_callbackNames.count; ++i)
        if (StringEquals(g_callbackNames.names[i], key))
            return i;
    if (g_callbackNames.count == kStreamCallbackNameCount)
    {
        LogError("Pendrel Audio has no room for stream callback %s: %d names are in use.\n", key.c_str(),
                 kStreamCallbackNameCount);
        return -1;
    }
    g_callbackNames.names[g_callbackNames.count] = key;
    // Post-increment returns the slot just filled while counting it.
    return g_callbackNames.count++;
}

// Returns 0 when there is no VM, the index is not below count (as after a re-registration emptied
// the table), the call fails, or the result is not a string; otherwise it returns the hash of the
// returned text.
uint32_t ScriptStreamCallback(uint32_t entry)
{
    HSQUIRRELVM vm = ScriptGetVM();
    if (!vm || entry >= uint32_t(g_callbackNames.count))
        return 0;
    // The saved top lets settop below drop the call's result and anything else it pushed.
    const SQInteger top = sq_gettop(vm);
    if (!ScriptCallFunction(vm, g_callbackNames.names[entry], 0, true, false))
        return 0;
    const SQChar* text = nullptr;
    uint32_t hash = 0;
    if (sq_gettype(vm, -1) == OT_STRING && SQ_SUCCEEDED(sq_getstring(vm, -1, &text)))
        hash = HashString(text);
    sq_settop(vm, top);
    return hash;
}

void RegisterSoundScriptAPI(HSQUIRRELVM vm)
{
    // A new VM knows none of the old one's functions.
    g_callbackNames.count = 0;
    ScriptClassHandle sound;
    ScriptBindClass(sound, vm, "Sound", 0, kSoundMembers, nullptr);
    static const ScriptMethodRow kSoundStaticMethods[] = {
        {"PlaySound", ScriptFunction<PlaySound>, nullptr},
        {"PlayPositionalSound", ScriptFunction<PlayPositionalSound>, nullptr},
        {"PlayStreamWithCallback", ScriptFunction<PlayStreamWithCallback>, nullptr},
        {"KillSound", ScriptFunction<KillSound>, nullptr},
        {"IsAlive", ScriptFunction<Sound::IsAlive>, nullptr},
        {"SetVolume", ScriptFunction<Sound::SetVolume>, nullptr},
        {"SetTypeMasterVolume", ScriptFunction<Sound::SetTypeMasterVolume>, nullptr},
        {"SetPosition", ScriptFunction<Sound::SetPosition>, nullptr},
        {"SetListenerPosition", ScriptFunction<Sound::SetListenerPosition>, nullptr},
        {"SetListenerOrientation", ScriptFunction<Sound::SetListenerOrientation>, nullptr},
        {"GetMaxVoices", ScriptFunction<Sound::GetMaxVoices>, nullptr},
        {"GetCurrentVoiceCount", ScriptFunction<Sound::GetCurrentVoiceCount>, nullptr},
        {"Dump", ScriptFunction<Dump>, nullptr},
    };
    // The static table is handed over after the class exists, so the methods attach to "Sound"
    // beside its constants.
    ScriptAddStaticMethods(sound, kSoundStaticMethods);
}

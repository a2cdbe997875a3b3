/*
 * Binds the rgba8888 colour as a Squirrel class with r, g, b and a members. The constructor and
 * set both read four integer channels through ReadChannels, which stores nothing unless all four
 * read.
 */
#include "core/rgba8888.h"
#include "script/MathScriptAPI.h"
#include "script/ScriptBinding.h"
#include "script/ScriptMethodRow.h"

#include <cstddef>

namespace
{
// Each channel keeps the low byte of its integer (300 stores 44).
bool ReadChannels(HSQUIRRELVM vm, rgba8888& colour)
{
    // The channels sit at stack indices 2 to 5, after `this`.
    SQInteger channels[4];
    for (int i = 0; i < 4; ++i)
        if (sq_gettype(vm, 2 + i) != OT_INTEGER || SQ_FAILED(sq_getinteger(vm, 2 + i, &channels[i])))
            return false;
    colour = rgba8888(static_cast<uint8_t>(channels[0]), static_cast<uint8_t>(channels[1]),
                      static_cast<uint8_t>(channels[2]), static_cast<uint8_t>(channels[3]));
    return true;
}

SQInteger rgba8888_constructor(HSQUIRRELVM vm)
{
    rgba8888 colour;
    // Five stack values means `this` plus four channels.
    if (sq_gettop(vm) < 5 || !ReadChannels(vm, colour))
        return sq_throwerror(vm, "rgba8888 takes four integers");
    // The instance area is written only after every channel has been read, so a refused call
    // leaves it untouched.
    rgba8888* self = static_cast<rgba8888*>(ScriptInstanceArea(vm, 1));
    if (!self)
        return sq_throwerror(vm, "the instance holds no native object");
    *self = colour;
    return 0;
}

SQInteger rgba8888_set(HSQUIRRELVM vm)
{
    rgba8888* self = nullptr;
    if (!ScriptCheckInstance(vm, 1, self))
        return SQ_ERROR;
    // The result is not checked: when any channel is not an integer, the colour stays as it was
    // and the call still gives null.
    ReadChannels(vm, *self);
    return 0;
}

const ScriptVarDesc kRgba8888Members[] = {
    PENDREL_MEMBER_ROW(rgba8888, r),
    PENDREL_MEMBER_ROW(rgba8888, g),
    PENDREL_MEMBER_ROW(rgba8888, b),
    PENDREL_MEMBER_ROW(rgba8888, a),
    ScriptVarEnd(),
};
} // namespace

void RegisterRgba8888ScriptAPI(HSQUIRRELVM vm)
{
    ScriptClassHandle handle;
    ScriptBindClass(handle, vm, "rgba8888", sizeof(rgba8888), kRgba8888Members, rgba8888_constructor);
    static const ScriptMethodRow kRgba8888Methods[] = {
        {"set", rgba8888_set, "xiiii"},
    };
    ScriptAddMethods(handle, kRgba8888Methods);
}

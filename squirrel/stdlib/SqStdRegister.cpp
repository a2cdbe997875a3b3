/*
 * Registration helpers the standard libraries share: they fill the table or class on top of the
 * stack, keep values in the VM's registry under string keys, find instances by type tag, and read
 * script numbers as either type. Apart from the pushes and pops their header describes, each
 * helper leaves the stack as it found it.
 */
#include "SqStdRegister.h"

#include <cmath>
#include <limits>

void SqStdRegisterFunctions(HSQUIRRELVM v, const SQRegFunction* functions, SQBool named)
{
    // The loop stops at the entry with a null name. Each closure gets its parameter check from
    // nparamscheck and typemask.
    for (const SQRegFunction* f = functions; f->name; ++f)
    {
        sq_pushstring(v, f->name, -1);
        sq_newclosure(v, f->f, 0);
        sq_setparamscheck(v, f->nparamscheck, f->typemask);
        if (named)
            sq_setnativeclosurename(v, -1, f->name);
        sq_newslot(v, -3, SQFalse);
    }
}

void SqStdSetInteger(HSQUIRRELVM v, const SQChar* name, SQInteger value)
{
    sq_pushstring(v, name, -1);
    sq_pushinteger(v, value);
    sq_newslot(v, -3, SQFalse);
}

void SqStdSetFloat(HSQUIRRELVM v, const SQChar* name, SQFloat value)
{
    sq_pushstring(v, name, -1);
    sq_pushfloat(v, value);
    sq_newslot(v, -3, SQFalse);
}

bool SqStdPushRegistryValue(HSQUIRRELVM v, const SQChar* key)
{
    const SQInteger top = sq_gettop(v);
    sq_pushregistrytable(v);
    sq_pushstring(v, key, -1);
    if (SQ_SUCCEEDED(sq_rawget(v, -2)))
    {
        sq_remove(v, -2);
        return true;
    }
    // Restoring top also removes the pushed registry table and key.
    sq_settop(v, top);
    return false;
}

void SqStdSetRegistryValue(HSQUIRRELVM v, const SQChar* key)
{
    sq_pushregistrytable(v);
    sq_pushstring(v, key, -1);
    // A copy of the value goes above the key for sq_newslot. The final pop then removes the
    // registry table and the original value.
    sq_push(v, -3);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 2);
}

SQUserPointer SqStdInstance(HSQUIRRELVM v, SQInteger idx, SQUserPointer tag)
{
    SQUserPointer p = nullptr;
    if (sq_gettype(v, idx) != OT_INSTANCE || SQ_FAILED(sq_getinstanceup(v, idx, &p, tag)))
        return nullptr;
    return p;
}

SQInteger SqStdFloatToInteger(SQFloat value)
{
    // NaN and values past either end give the lowest integer, as the x86 conversion the VM's
    // tointeger() shows does, without relying on an undefined cast
    constexpr SQFloat kLow = SQFloat(std::numeric_limits<SQInteger>::min());
    constexpr SQFloat kHigh = SQFloat(std::numeric_limits<SQInteger>::max());
    // The negated test sends NaN to the lowest integer, since every comparison with NaN is false.
    // The bounds are widened by one so that values which truncate into range pass; for example,
    // 3.9 passes and gives 3.
    if (!(value > kLow - 1 && value < kHigh + 1))
        return std::numeric_limits<SQInteger>::min();
    return SQInteger(value);
}

bool SqStdGetInteger(HSQUIRRELVM v, SQInteger idx, SQInteger* value)
{
    switch (sq_gettype(v, idx))
    {
    case OT_INTEGER:
        return SQ_SUCCEEDED(sq_getinteger(v, idx, value));
    case OT_FLOAT:
    {
        SQFloat f = 0;
        if (SQ_FAILED(sq_getfloat(v, idx, &f)))
            return false;
        *value = SqStdFloatToInteger(f);
        return true;
    }
    default:
        return false;
    }
}

bool SqStdGetFloat(HSQUIRRELVM v, SQInteger idx, SQFloat* value)
{
    switch (sq_gettype(v, idx))
    {
    case OT_FLOAT:
        return SQ_SUCCEEDED(sq_getfloat(v, idx, value));
    case OT_INTEGER:
    {
        SQInteger i = 0;
        if (SQ_FAILED(sq_getinteger(v, idx, &i)))
            return false;
        *value = SQFloat(i);
        return true;
    }
    default:
        return false;
    }
}

/*
 * Checks that the value at idx is a string and that from lies within it, then measures its bytes
 * before the first zero byte.
 */
#include "SqStringSpan.h"

#include "SqVM.h"

SQInteger StringSpan(HSQUIRRELVM v, SQInteger idx, SQInteger from)
{
    const Value& o = v->At(idx);
    if (o._type != OT_STRING || from < 0 || from > o.Str()->len)
        return -1;
    return o.Str()->SpanBeforeZero(from);
}

// How much of a script string a C reader sees, for the standard libraries: they match and split strings
// as C strings, as Squirrel 3.0 does, and a string usually knows at once that it holds no zero byte.
#pragma once

#include <squirrel.h>

// The bytes of the string at idx from offset `from` up to its first zero byte (or its end); -1 when idx
// holds no string or `from` lies outside it.
SQInteger StringSpan(HSQUIRRELVM v, SQInteger idx, SQInteger from);

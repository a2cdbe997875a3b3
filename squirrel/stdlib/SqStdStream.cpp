/*
 * Builds the shared stream base class and the methods every stream instance gets, each of which
 * first checks the stream tag on the instance at index 1. SqStdDeclareStreamClass derives a named
 * class (blob, file) from that base, caches it in the registry and puts it into the target table.
 * Constructors call SqStdAdoptStream to attach a C++ SqStream with a release hook that deletes it.
 * SqStdPushClass then lets C code fetch a cached class to build instances.
 */
#include "SqStdStream.h"

#include "SqBlob.h"
#include "SqStream.h"

#include <algorithm>
#include <cstdint>

#include <sqstdblob.h>

namespace
{

// Only the addresses of these three distinct objects matter: each serves as a unique type tag, and
// their values are never read.
const char kStreamTagAnchor = 0;
const char kBlobTagAnchor = 0;
const char kFileTagAnchor = 0;
const SQChar* const kStreamClassKey = "std_stream";

// Instances always store SqStream*, so deleting through the base pointer reaches the right
// destructor.
SQInteger StreamReleaseHook(SQUserPointer p, SQInteger /*size*/)
{
    delete static_cast<SqStream*>(p);
    return 1;
}

// Typed reads and writes fail with the same two texts.
SQInteger ThrowOnFailure(HSQUIRRELVM v, SqStreamResult result)
{
    // Returns 0 for Ok; failures return sq_throwerror's result, which callers test with < 0.
    switch (result)
    {
    case SqStreamResult::InvalidFormat:
        return sq_throwerror(v, "invalid format");
    case SqStreamResult::IoError:
        return sq_throwerror(v, "io error");
    case SqStreamResult::Ok:
        break;
    }
    return 0;
}

// A method called on an instance of a class that is no stream (through call()) fails apart from a stream
// that can no longer be used (a closed file).
#define SQSTD_SETUP_STREAM(v)                                                                                \
    SQUserPointer selfPointer = nullptr;                                                                     \
    if (SQ_FAILED(sq_getinstanceup(v, 1, &selfPointer, SqStdStreamTag())))                                   \
        return sq_throwerror(v, "invalid type tag");                                                         \
    SqStream* self = static_cast<SqStream*>(selfPointer);                                                    \
    if (!self || !self->IsValid())                                                                           \
        return sq_throwerror(v, "the stream is invalid");

SQInteger stream_readblob(HSQUIRRELVM v)
{
    SQSTD_SETUP_STREAM(v);
    SQInteger size = 0;
    SqStdGetInteger(v, 2, &size);
    // Never allocate more than the stream still holds.
    const SQInteger length = self->Len();
    // A negative Len means the length is unknown, and the requested size is kept. Example: length
    // 10, position 7 and a request for 100 give size 3.
    if (length >= 0)
        size = std::min(size, std::max<SQInteger>(length - self->Tell(), 0));
    if (size <= 0)
        return sq_throwerror(v, "no data left to read");
    // The temporary buffer is needed because the blob can only be sized once the real count read
    // is known.
    SqBlob buffer(size);
    const SQInteger read = self->Read(buffer.Data(), size);
    if (read <= 0)
        return sq_throwerror(v, "no data left to read");
    // sqstd_createblob leaves the new blob on top, and that blob is what the method returns.
    SQUserPointer data = sqstd_createblob(v, read);
    if (!data)
        return SQ_ERROR;
    std::copy(buffer.Data(), buffer.Data() + read, static_cast<uint8_t*>(data));
    return 1;
}

SQInteger stream_readn(HSQUIRRELVM v)
{
    SQSTD_SETUP_STREAM(v);
    SQInteger type = 0;
    SqStdGetInteger(v, 2, &type);
    SqStreamNumber number;
    if (ThrowOnFailure(v, SqStreamReadNumber(*self, type, &number)) < 0)
        return SQ_ERROR;
    if (number.isFloat)
        sq_pushfloat(v, number.real);
    else
        sq_pushinteger(v, number.integer);
    return 1;
}

SQInteger stream_writeblob(HSQUIRRELVM v)
{
    SQSTD_SETUP_STREAM(v);
    SQUserPointer data = nullptr;
    if (SQ_FAILED(sqstd_getblob(v, 2, &data)))
        return sq_throwerror(v, "invalid parameter");
    // This needs no check, because sqstd_getblob just succeeded on the same index.
    const SQInteger size = sqstd_getblobsize(v, 2);
    if (self->Write(data, size) != size)
        return sq_throwerror(v, "io error");
    sq_pushinteger(v, size);
    return 1;
}

SQInteger stream_writen(HSQUIRRELVM v)
{
    SQSTD_SETUP_STREAM(v);
    SQInteger type = 0;
    SqStdGetInteger(v, 3, &type);
    SqStreamNumber number;
    // The argument's type decides how it is held; a float for an integer type letter is converted
    // below.
    number.isFloat = sq_gettype(v, 2) == OT_FLOAT;
    if (number.isFloat)
        SqStdGetFloat(v, 2, &number.real);
    else
        SqStdGetInteger(v, 2, &number.integer);
    // Integer types take the value truncated, float types take it widened; saturate rather than overflow.
    if (number.isFloat && type != 'f' && type != 'd')
        number = {false, SqStdFloatToInteger(number.real), 0};
    // as in the language's library, a typed write that the stream refuses (a file opened for reading) goes
    // unnoticed; only an unknown type letter is an error
    const SqStreamResult result = SqStreamWriteNumber(*self, type, number);
    // A refused write returns 0 silently, while an unknown type letter throws "invalid format".
    return result == SqStreamResult::IoError ? 0 : ThrowOnFailure(v, result);
}

SQInteger stream_seek(HSQUIRRELVM v)
{
    SQSTD_SETUP_STREAM(v);
    SQInteger offset = 0;
    SqStdGetInteger(v, 2, &offset);
    // When no origin is given, 'b' is used.
    SQInteger letter = 'b';
    if (sq_gettop(v) > 2)
        SqStdGetInteger(v, 3, &letter);
    SqSeekOrigin origin;
    if (!SqSeekOriginFromLetter(letter, &origin))
        return sq_throwerror(v, "invalid origin");
    // A failed seek gives -1 rather than an error.
    sq_pushinteger(v, self->Seek(offset, origin) ? 0 : -1);
    return 1;
}

SQInteger stream_tell(HSQUIRRELVM v)
{
    SQSTD_SETUP_STREAM(v);
    sq_pushinteger(v, self->Tell());
    return 1;
}

SQInteger stream_len(HSQUIRRELVM v)
{
    SQSTD_SETUP_STREAM(v);
    sq_pushinteger(v, self->Len());
    return 1;
}

SQInteger stream_flush(HSQUIRRELVM v)
{
    SQSTD_SETUP_STREAM(v);
    // Success is reported as 1 and failure as null, not as a boolean.
    if (self->Flush())
        sq_pushinteger(v, 1);
    else
        sq_pushnull(v);
    return 1;
}

SQInteger stream_eos(HSQUIRRELVM v)
{
    SQSTD_SETUP_STREAM(v);
    if (self->Eos())
        sq_pushinteger(v, 1);
    else
        sq_pushnull(v);
    return 1;
}

const SQRegFunction kStreamMethods[] = {
    {"readblob", stream_readblob, 2, "xn"},
    {"readn", stream_readn, 2, "xn"},
    {"writeblob", stream_writeblob, 2, "xx"},
    {"writen", stream_writen, 3, "xnn"},
    {"seek", stream_seek, -2, "xnn"},
    {"tell", stream_tell, 1, "x"},
    {"len", stream_len, 1, "x"},
    {"eos", stream_eos, 1, "x"},
    {"flush", stream_flush, 1, "x"},
    {nullptr, nullptr, 0, nullptr},
};

// The base class is made once per VM family and is also the root table's global 'stream', so scripts can
// ask 'instanceof stream'. Its methods are left without names, as in 3.0.
void PushStreamClass(HSQUIRRELVM v)
{
    // Once cached in the registry, the base class is reused, so repeated registration adds no
    // second class.
    if (SqStdPushRegistryValue(v, kStreamClassKey))
        return;
    sq_newclass(v, SQFalse);
    sq_settypetag(v, -1, SqStdStreamTag());
    SqStdRegisterFunctions(v, kStreamMethods, SQFalse);
    // The copy is popped into the registry, leaving the class on top for the root slot.
    sq_push(v, -1);
    SqStdSetRegistryValue(v, kStreamClassKey);
    sq_pushroottable(v);
    sq_pushstring(v, "stream", -1);
    // Stack: class, root, "stream", class copy; sq_newslot pops the name and copy, and the final
    // pop removes root, leaving the class on top.
    sq_push(v, -3);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
}

} // namespace

SQUserPointer SqStdStreamTag()
{
    return const_cast<char*>(&kStreamTagAnchor);
}
SQUserPointer SqStdBlobTag()
{
    return const_cast<char*>(&kBlobTagAnchor);
}
SQUserPointer SqStdFileTag()
{
    return const_cast<char*>(&kFileTagAnchor);
}

// Index 1 must be the instance being constructed. From here on the VM owns the stream, or the
// stream is deleted on failure.
SQInteger SqStdAdoptStream(HSQUIRRELVM v, SqStream* stream, const SQChar* failure)
{
    if (SQ_FAILED(sq_setinstanceup(v, 1, stream)))
    {
        delete stream;
        return sq_throwerror(v, failure);
    }
    sq_setreleasehook(v, 1, StreamReleaseHook);
    return 0;
}

SQRESULT SqStdDeclareStreamClass(HSQUIRRELVM v, const SQChar* name, SQUserPointer tag,
                                 const SQChar* registryKey, const SQRegFunction* methods,
                                 const SQRegFunction* globals)
{
    // The target table must be on top, because slots are added at -3 relative to name and class.
    if (sq_gettype(v, -1) != OT_TABLE)
        return sq_throwerror(v, "table expected");
    const SQInteger top = sq_gettop(v);
    sq_pushstring(v, name, -1);
    if (!SqStdPushRegistryValue(v, registryKey))
    {
        PushStreamClass(v);
        // sq_newclass with SQTrue pops the stream base class just pushed and derives from it.
        if (SQ_FAILED(sq_newclass(v, SQTrue)))
        {
            sq_settop(v, top);
            return SQ_ERROR;
        }
        sq_settypetag(v, -1, tag);
        SqStdRegisterFunctions(v, methods);
        // The copy goes to the registry, keeping the class for the table slot.
        sq_push(v, -1);
        SqStdSetRegistryValue(v, registryKey);
    }
    // Stack: table, name, class; the class becomes the table's slot `name`.
    sq_newslot(v, -3, SQFalse);
    if (globals)
        SqStdRegisterFunctions(v, globals);
    // Restores the caller's stack, leaving the table on top as it was.
    sq_settop(v, top);
    return SQ_OK;
}

bool SqStdPushClass(HSQUIRRELVM v, const SQChar* registryKey)
{
    const SQInteger top = sq_gettop(v);
    if (!SqStdPushRegistryValue(v, registryKey))
        return false;
    // A registry slot under this key that holds no class is popped, and false is returned.
    if (sq_gettype(v, -1) == OT_CLASS)
        return true;
    sq_settop(v, top);
    return false;
}

// The I/O library.
#include "SqStdStream.h"

#include "SqFileStream.h"

#include <sqstdio.h>

#include <cstring>
#include <vector>

namespace
{

// Registry key under which the file class is cached. sqstd_createfile finds the class by this key,
// so a file can only be created after sqstd_register_iolib has run.
const SQChar* const kFileClassKey = "std_file";

// A string first argument is a path that is opened with the string mode at index 3. A userpointer
// first argument is wrapped as a FILE*, and an optional third argument is its ownership flag. Any
// other first argument throws before a stream exists.
SQInteger file_constructor(HSQUIRRELVM v)
{
    SqFileStream* stream = nullptr;
    if (sq_gettype(v, 2) == OT_STRING)
    {
        const SQChar* path = nullptr;
        const SQChar* mode = nullptr;
        sq_getstring(v, 2, &path);
        // The mode must be a string: a missing or non-string mode fails here, before any file is
        // opened.
        if (SQ_FAILED(sq_getstring(v, 3, &mode)))
            return sq_throwerror(v, "wrong parameter");
        stream = SqFileStream::Open(path, mode);
        if (!stream)
            return sq_throwerror(v, "cannot open file");
    }
    else if (sq_gettype(v, 2) == OT_USERPOINTER)
    {
        SQUserPointer handle = nullptr;
        sq_getuserpointer(v, 2, &handle);
        SQBool owns = SQFalse;
        // The flag is read only when a third argument was passed. Without one, `owns` stays false.
        if (sq_gettop(v) > 2)
            sq_getbool(v, 3, &owns);
        stream = new SqFileStream(static_cast<FILE*>(handle), owns != SQFalse);
    }
    else
        return sq_throwerror(v, "wrong parameter");
    // The stream is attached to the instance at index 1 with a release hook that deletes it. If
    // attaching fails, SqStdAdoptStream deletes it instead.
    return SqStdAdoptStream(v, stream, "cannot create file");
}

// Closing a file twice, or a file made over a handle it does not own, is not an error.
SQInteger file_close(HSQUIRRELVM v)
{
    // SqStdInstance gives null for a value that is not a file or a file without a stream, and
    // close then does nothing.
    if (SqStream* stream = static_cast<SqStream*>(SqStdInstance(v, 1, SqStdFileTag())))
        stream->Close();
    return 0;
}

SQInteger file_typeof(HSQUIRRELVM v)
{
    sq_pushstring(v, "file", -1);
    return 1;
}

// Reads an optional trailing argument as a truth value; absent means false. For example,
// loadfile("a.nut") has top 2, so index 3 is never read.
bool OptionalBool(HSQUIRRELVM v, SQInteger idx)
{
    SQBool b = SQFalse;
    if (sq_gettop(v) >= idx)
        sq_tobool(v, idx, &b);
    return b != SQFalse;
}

SQInteger io_loadfile(HSQUIRRELVM v)
{
    const SQChar* path = nullptr;
    sq_getstring(v, 2, &path);
    if (SQ_FAILED(sqstd_loadfile(v, path, OptionalBool(v, 3))))
        return SQ_ERROR;
    return 1;
}

SQInteger io_dofile(HSQUIRRELVM v)
{
    const SQChar* path = nullptr;
    sq_getstring(v, 2, &path);
    // Once 'this' is pushed, top is at least 3 even when no flag was given, and OptionalBool would
    // then read 'this'.
    const bool printError = OptionalBool(v, 3); // read before 'this' is pushed above the arguments
    // sqstd_dofile uses the value just below the loaded closure as the call's 'this', so the
    // caller's 'this' must sit there.
    sq_push(v, 1);
    if (SQ_FAILED(sqstd_dofile(v, path, SQTrue, printError)))
        return SQ_ERROR;
    return 1;
}

SQInteger io_writeclosuretofile(HSQUIRRELVM v)
{
    const SQChar* path = nullptr;
    sq_getstring(v, 2, &path);
    // sqstd_writeclosuretofile writes the closure on top of the stack. The argument is copied
    // there and popped afterwards, whether or not writing succeeded.
    sq_push(v, 3);
    const SQRESULT result = sqstd_writeclosuretofile(v, path);
    sq_pop(v, 1);
    return SQ_FAILED(result) ? SQ_ERROR : 0;
}

const SQRegFunction kFileMethods[] = {
    {"constructor", file_constructor, 3, "x"},
    {"_typeof", file_typeof, 1, "x"},
    {"close", file_close, 1, "x"},
    {nullptr, nullptr, 0, nullptr},
};

const SQRegFunction kIoGlobals[] = {
    {"loadfile", io_loadfile, -2, ".sb"},
    {"dofile", io_dofile, -2, ".sb"},
    {"writeclosuretofile", io_writeclosuretofile, 3, ".sc"},
    {nullptr, nullptr, 0, nullptr},
};

// Feeds a bytecode image to sq_readclosure and refuses to read past its end.
struct MemoryReader
{
    // The image being read; it must outlive the sq_readclosure call.
    const std::vector<char>* bytes;
    size_t position;
};

// Copies exactly `size` bytes or returns -1, so a truncated image fails instead of reading past
// the vector. Example: with 10 bytes at position 8, a request for 4 finds 2 left and returns -1.
SQInteger ReadMemory(SQUserPointer user, SQUserPointer buffer, SQInteger size)
{
    MemoryReader* reader = static_cast<MemoryReader*>(user);
    const size_t left = reader->bytes->size() - reader->position;
    if (size < 0 || size_t(size) > left)
        return -1;
    std::memcpy(buffer, reader->bytes->data() + reader->position, size_t(size));
    reader->position += size_t(size);
    return size;
}

// Returns the count fwrite took, which is short on a write error. Sizes of zero or less write
// nothing.
SQInteger WriteFile(SQUserPointer user, SQUserPointer buffer, SQInteger size)
{
    if (size <= 0)
        return 0;
    return SQInteger(std::fwrite(buffer, 1, size_t(size), static_cast<FILE*>(user)));
}

// The table is expected on top. The new file is created with owns false; on failure the pushed
// name is popped and that slot is skipped.
void SetStandardStream(HSQUIRRELVM v, const SQChar* name, FILE* handle)
{
    sq_pushstring(v, name, -1);
    if (SQ_FAILED(sqstd_createfile(v, handle, SQFalse)))
    {
        sq_pop(v, 1);
        return;
    }
    sq_newslot(v, -3, SQFalse);
}

} // namespace

// Calls the registered class with (root, handle, owns), reaching file_constructor's userpointer
// branch. On success only the instance is left above the old top; on failure the old top is
// restored.
SQRESULT sqstd_createfile(HSQUIRRELVM v, SQFILE file, SQBool owns)
{
    const SQInteger top = sq_gettop(v);
    if (!SqStdPushClass(v, kFileClassKey))
        return sq_throwerror(v, "the io library is not registered");
    sq_pushroottable(v);
    sq_pushuserpointer(v, file);
    sq_pushbool(v, owns);
    if (SQ_FAILED(sq_call(v, 3, SQTrue, SQFalse)))
    {
        sq_settop(v, top);
        return SQ_ERROR;
    }
    // Drops the class, which sits just below the new instance.
    sq_remove(v, -2);
    return SQ_OK;
}

SQRESULT sqstd_getfile(HSQUIRRELVM v, SQInteger idx, SQFILE* file)
{
    // The cast to SqFileStream relies on the file tag being set only on instances whose stream
    // file_constructor made.
    SqStream* stream = static_cast<SqStream*>(SqStdInstance(v, idx, SqStdFileTag()));
    if (!stream)
        return sq_throwerror(v, "not a file");
    *file = static_cast<SqFileStream*>(stream)->Handle();
    return SQ_OK;
}

// The whole file is read into memory, and SqClassifyScript picks the path. Bytecode is read from
// the buffer, a cut or unknown UTF-8 mark throws, and source goes through SqScriptText and is
// compiled under the file's name. On success the closure is on top.
SQRESULT sqstd_loadfile(HSQUIRRELVM v, const SQChar* filename, SQBool printerror)
{
    std::vector<char> bytes;
    if (!SqReadWholeFile(filename, &bytes))
        return sq_throwerror(v, "cannot open the file");
    switch (SqClassifyScript(bytes))
    {
    case SqScriptKind::Bytecode:
    {
        MemoryReader reader{&bytes, 0};
        return sq_readclosure(v, ReadMemory, &reader);
    }
    case SqScriptKind::CutUtf8Mark:
        return sq_throwerror(v, "io error");
    case SqScriptKind::BadUtf8Mark:
        return sq_throwerror(v, "Unrecognozed ecoding"); // 3.0's own spelling, which hosts may match
    case SqScriptKind::Source:
        break;
    }
    const std::string text = SqScriptText(bytes);
    return sq_compilebuffer(v, text.c_str(), SQInteger(text.size()), filename, printerror);
}

SQRESULT sqstd_dofile(HSQUIRRELVM v, const SQChar* filename, SQBool retval, SQBool printerror)
{
    if (SQ_FAILED(sqstd_loadfile(v, filename, printerror)))
        return SQ_ERROR;
    // The value below the closure becomes the call's only argument, its 'this'.
    sq_push(v, -2);
    if (SQ_FAILED(sq_call(v, 1, retval, SQTrue)))
    {
        sq_pop(v, 1);
        return SQ_ERROR;
    }
    // With retval the stack ends closure, result, so -2 removes the closure; without it, the
    // closure is on top.
    sq_remove(v, retval ? -2 : -1);
    return SQ_OK;
}

SQRESULT sqstd_writeclosuretofile(HSQUIRRELVM v, const SQChar* filename)
{
    FILE* handle = std::fopen(filename, "wb");
    if (!handle)
        return sq_throwerror(v, "cannot open the file");
    const SQRESULT result = sq_writeclosure(v, WriteFile, handle);
    // The handle is closed before the result is checked, so it is released on failure too. A
    // failed close turns a written closure into an io error.
    const bool closed = std::fclose(handle) == 0;
    if (SQ_FAILED(result))
        return SQ_ERROR;
    return closed ? SQ_OK : sq_throwerror(v, "io error");
}

SQRESULT sqstd_register_iolib(HSQUIRRELVM v)
{
    if (SQ_FAILED(
            SqStdDeclareStreamClass(v, "file", SqStdFileTag(), kFileClassKey, kFileMethods, kIoGlobals)))
        return SQ_ERROR;
    // Each standard handle becomes a slot of the table the library was registered into.
    // SqStdDeclareStreamClass restored the stack, so that table is on top again.
    SetStandardStream(v, "stdout", stdout);
    SetStandardStream(v, "stdin", stdin);
    SetStandardStream(v, "stderr", stderr);
    return SQ_OK;
}

SQFILE sqstd_fopen(const SQChar* filename, const SQChar* mode)
{
    return fopen(filename, mode);
}
SQInteger sqstd_fread(SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file)
{
    // Negative sizes or counts return 0 instead of wrapping to a huge size_t.
    if (size < 0 || count < 0)
        return 0;
    return SQInteger(fread(buffer, size_t(size), size_t(count), static_cast<FILE*>(file)));
}
SQInteger sqstd_fwrite(const SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file)
{
    if (size < 0 || count < 0)
        return 0;
    return SQInteger(fwrite(buffer, size_t(size), size_t(count), static_cast<FILE*>(file)));
}
// Maps the library's origin constants onto stdio's. An unknown origin returns -1 without touching
// the file, and the offset is narrowed to long.
SQInteger sqstd_fseek(SQFILE file, SQInteger offset, SQInteger origin)
{
    int whence;
    switch (origin)
    {
    case SQ_SEEK_SET:
        whence = SEEK_SET;
        break;
    case SQ_SEEK_END:
        whence = SEEK_END;
        break;
    case SQ_SEEK_CUR:
        whence = SEEK_CUR;
        break;
    default:
        return -1;
    }
    return fseek(static_cast<FILE*>(file), long(offset), whence);
}
SQInteger sqstd_ftell(SQFILE file)
{
    return SQInteger(ftell(static_cast<FILE*>(file)));
}
SQInteger sqstd_fflush(SQFILE file)
{
    return fflush(static_cast<FILE*>(file));
}
SQInteger sqstd_fclose(SQFILE file)
{
    return fclose(static_cast<FILE*>(file));
}
SQInteger sqstd_feof(SQFILE file)
{
    return feof(static_cast<FILE*>(file));
}

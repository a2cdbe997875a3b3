/*
 * Wraps a C FILE as a stream and loads script files. Read, Write, Tell and Seek map onto fread,
 * fwrite, ftell and fseek, returning 0, -1 or false when the handle is null. Len measures by
 * seeking to the end and back, so it leaves the position where it was. SqReadWholeFile pulls a
 * whole file into memory, SqClassifyScript decides from its first bytes what kind of script it is,
 * and SqScriptText turns source bytes into UTF-8 text, dropping a byte order mark.
 */
#include "SqFileStream.h"

#include <cstdint>
#include <initializer_list>
#include <limits>

SqFileStream* SqFileStream::Open(const char* path, const char* mode)
{
    FILE* handle = std::fopen(path, mode);
    if (!handle)
        return nullptr;
    // Opened here, so the stream owns the handle and Close will fclose it.
    return new SqFileStream(handle, true);
}

int32_t SqFileStream::Read(void* buffer, int32_t size)
{
    if (!m_handle || size <= 0)
        return 0;
    return int32_t(std::fread(buffer, 1, size_t(size), m_handle));
}

int32_t SqFileStream::Write(const void* buffer, int32_t size)
{
    if (!m_handle || size <= 0)
        return 0;
    return int32_t(std::fwrite(buffer, 1, size_t(size), m_handle));
}

bool SqFileStream::Flush()
{
    return m_handle && std::fflush(m_handle) == 0;
}

int32_t SqFileStream::Tell()
{
    if (!m_handle)
        return -1;
    const long position = std::ftell(m_handle);
    // A -1 failure from ftell passes through unchanged; a position beyond the int32 range also
    // reports -1.
    return position > std::numeric_limits<int32_t>::max() ? -1 : int32_t(position);
}

int32_t SqFileStream::Len()
{
    if (!m_handle)
        return -1;
    const long position = std::ftell(m_handle);
    // The current position is kept so it can be restored after measuring; if it can't be read or
    // the seek to the end fails, -1 is returned.
    if (position < 0 || std::fseek(m_handle, 0, SEEK_END) != 0)
        return -1;
    const long length = std::ftell(m_handle);
    std::fseek(m_handle, position, SEEK_SET);
    return length > std::numeric_limits<int32_t>::max() ? -1 : int32_t(length);
}

bool SqFileStream::Seek(int32_t offset, SqSeekOrigin origin)
{
    if (!m_handle)
        return false;
    int whence = SEEK_SET;
    if (origin == SqSeekOrigin::Current)
        whence = SEEK_CUR;
    else if (origin == SqSeekOrigin::End)
        whence = SEEK_END;
    return std::fseek(m_handle, offset, whence) == 0;
}

// A file is at its end when the position reaches the length; a pipe or terminal has neither, so there the
// last read decides.
bool SqFileStream::Eos()
{
    if (!m_handle)
        return true;
    const int32_t position = Tell();
    if (position < 0)
        return std::feof(m_handle) != 0;
    return position == Len();
}

void SqFileStream::Close()
{
    if (m_handle && m_owns)
    {
        std::fclose(m_handle);
        m_handle = nullptr;
        m_owns = false;
    }
}

bool SqReadWholeFile(const char* path, std::vector<char>* bytes)
{
    FILE* handle = std::fopen(path, "rb");
    if (!handle)
        return false;
    // Cleared only after the open succeeds, so a file that won't open leaves the vector as it was.
    bytes->clear();
    char chunk[4096];
    size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, handle)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + count);
    // A read error ends the loop just as end of file does, so ferror is what tells the two apart.
    const bool ok = std::ferror(handle) == 0;
    std::fclose(handle);
    return ok;
}

namespace
{

constexpr unsigned char kBytecodeTag[2] = {0xFA, 0xFA};

bool StartsWith(const std::vector<char>& bytes, std::initializer_list<unsigned char> prefix)
{
    if (bytes.size() < prefix.size())
        return false;
    size_t i = 0;
    for (const unsigned char b : prefix)
        if (static_cast<unsigned char>(bytes[i++]) != b)
            return false;
    return true;
}

void AppendUtf8(std::string* text, uint32_t code)
{
    // UCS-2 units fit in 16 bits, so three bytes at most are needed; for example 0xE9 becomes C3
    // A9.
    if (code < 0x80)
        text->push_back(char(code));
    else if (code < 0x800)
    {
        text->push_back(char(0xC0 | (code >> 6)));
        text->push_back(char(0x80 | (code & 0x3F)));
    }
    else
    {
        text->push_back(char(0xE0 | (code >> 12)));
        text->push_back(char(0x80 | ((code >> 6) & 0x3F)));
        text->push_back(char(0x80 | (code & 0x3F)));
    }
}

std::string NarrowUcs2(const std::vector<char>& bytes, bool bigEndian)
{
    std::string text;
    // Starts at 2 to skip the byte order mark, and a trailing odd byte is dropped; little-endian
    // 41 00 gives 0x0041.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    {
        const uint32_t first = static_cast<unsigned char>(bytes[i]);
        const uint32_t second = static_cast<unsigned char>(bytes[i + 1]);
        AppendUtf8(&text, bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    return text;
}

} // namespace

SqScriptKind SqClassifyScript(const std::vector<char>& bytes)
{
    if (StartsWith(bytes, {kBytecodeTag[0], kBytecodeTag[1]}))
        return SqScriptKind::Bytecode;
    // Without the first two mark bytes the file counts as plain source, which includes UCS-2 text
    // that SqScriptText narrows later.
    if (!StartsWith(bytes, {0xEF, 0xBB}))
        return SqScriptKind::Source;
    if (bytes.size() == 2)
        return SqScriptKind::CutUtf8Mark;
    // EF BB 41 is refused as BadUtf8Mark, while EF BB BF goes on as source.
    return StartsWith(bytes, {0xEF, 0xBB, 0xBF}) ? SqScriptKind::Source : SqScriptKind::BadUtf8Mark;
}

std::string SqScriptText(const std::vector<char>& bytes)
{
    // Only the full three-byte mark is dropped; anything without a UCS-2 mark is copied byte for
    // byte.
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF}))
        return std::string(bytes.begin() + 3, bytes.end());
    if (StartsWith(bytes, {0xFF, 0xFE}))
        return NarrowUcs2(bytes, false);
    if (StartsWith(bytes, {0xFE, 0xFF}))
        return NarrowUcs2(bytes, true);
    return std::string(bytes.begin(), bytes.end());
}

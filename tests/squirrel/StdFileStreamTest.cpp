/*
 * Checks the file-backed stream against a real temporary file, and checks how loaded script bytes
 * are classified and turned into text. The first test writes two four-byte numbers, seeks back,
 * reads, closes, and then reloads the whole file; the second feeds byte vectors to the classifier
 * and to the text extractor.
 */
#include "squirrel/stdlib/SqFileStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

TEST(StdFileStream, WritesReadsSeeksAndMeasuresAFile)
{
    // The process id in the name keeps concurrent runs from sharing the file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("sqstd_file_" + std::to_string(getpid()) + ".bin");
    {
        SqFileStream* file = SqFileStream::Open(path.c_str(), "wb+");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(SqStreamWriteNumber(*file, 'i', SqStreamNumber{false, 0x01020304, 0}), SqStreamResult::Ok);
        EXPECT_EQ(SqStreamWriteNumber(*file, 'f', SqStreamNumber{true, 0, 0.25f}), SqStreamResult::Ok);
        EXPECT_EQ(file->Len(), 8);
        EXPECT_EQ(file->Tell(), 8);
        // Seeking -4 from the end of 8 bytes lands on the float.
        EXPECT_TRUE(file->Seek(-4, SqSeekOrigin::End));
        SqStreamNumber number;
        ASSERT_EQ(SqStreamReadNumber(*file, 'f', &number), SqStreamResult::Ok);
        EXPECT_EQ(number.real, 0.25f);
        // Nothing is left after the float, so even a one-byte read is an I/O error, and the stream
        // is at its end.
        EXPECT_EQ(SqStreamReadNumber(*file, 'b', &number), SqStreamResult::IoError);
        EXPECT_TRUE(file->Eos());
        file->Close();
        EXPECT_FALSE(file->IsValid());
        delete file;
    }
    std::vector<char> bytes;
    ASSERT_TRUE(SqReadWholeFile(path.c_str(), &bytes));
    EXPECT_EQ(bytes.size(), 8u);
    std::filesystem::remove(path);
    // Once the file is removed, opening it for reading yields null rather than an object.
    EXPECT_EQ(SqFileStream::Open(path.c_str(), "rb"), nullptr);
}

TEST(StdFileStream, ScriptsAreTextUnlessTaggedAsBytecode)
{
    const auto bytes = [](const char* text, size_t n) { return std::vector<char>(text, text + n); };
    EXPECT_EQ(SqClassifyScript(bytes("\xFA\xFA\x01", 3)), SqScriptKind::Bytecode);
    EXPECT_EQ(SqClassifyScript(bytes("print(1)", 8)), SqScriptKind::Source);
    // A single tag byte is not enough to count as bytecode, so it is read as source.
    EXPECT_EQ(SqClassifyScript(bytes("\xFA", 1)), SqScriptKind::Source);
    EXPECT_EQ(SqClassifyScript(bytes("\xEF\xBB\xBFx", 4)), SqScriptKind::Source);
    // A mark whose third byte is wrong is rejected as bad; one cut off by the end of the data is
    // reported as cut.
    EXPECT_EQ(SqClassifyScript(bytes("\xEF\xBBx", 3)), SqScriptKind::BadUtf8Mark);
    EXPECT_EQ(SqClassifyScript(bytes("\xEF\xBB", 2)), SqScriptKind::CutUtf8Mark);
    EXPECT_EQ(SqScriptText(bytes("\xEF\xBB\xBFx=1", 6)), "x=1");
    // Two-byte marks select 16-bit text in either byte order, which is converted to UTF-8 with the
    // mark dropped: the unit E9 00 becomes C3 A9.
    EXPECT_EQ(SqScriptText(bytes("\xFF\xFEx\0=\0\xE9\0", 8)), "x=\xC3\xA9");
    EXPECT_EQ(SqScriptText(bytes("\xFE\xFF\0y\0=", 6)), "y=");
}

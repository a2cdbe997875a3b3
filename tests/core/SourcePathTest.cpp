#include "core/SourcePath.h"

#include <gtest/gtest.h>

#include <string>

TEST(SourcePathTest, NamesASourceFileFromTheRepositoryRoot)
{
    struct Case
    {
        const char* given;
        const char* named;
    };
    const Case cases[] = {
        {"opengl/RenderTarget.cpp", "opengl/RenderTarget.cpp"},
        {"../../../opengl/RenderTarget.cpp", "opengl/RenderTarget.cpp"},
        {"./core/Clock.cpp", "core/Clock.cpp"},
        {".././../game/App.cpp", "game/App.cpp"},
        {"core/../core/Clock.cpp", "core/../core/Clock.cpp"},
        {"...hidden/x.cpp", "...hidden/x.cpp"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(SourcePathFromRoot(c.given), c.named) << c.given;
    EXPECT_EQ(SourcePathFromRoot(nullptr), nullptr);
}

// The build maps the repository's folder away from __FILE__, whatever folder
// the tree was checked out and built in.
TEST(SourcePathTest, TheBuildNamesThisFileFromTheRepositoryRoot)
{
    EXPECT_STREQ(SourcePathFromRoot(__FILE__), "tests/core/SourcePathTest.cpp");
}

/*
 * Checks how the library calls fail: what a file name query leaves in the caller's buffer when
 * there is no library, and what error text is kept after a library could not be opened.
 */
#include "oePlatform/Library.h"

#include <gtest/gtest.h>

#include <string>

TEST(PlatformLibrary, FileNameOfNoLibraryIsFalseAndEmpty)
{
    char szBuffer[16] = "previous";
    // On failure the old text must be replaced by an empty one, so that a caller who ignores the
    // result does not use a stale name.
    EXPECT_FALSE(OE::Platform::GetLibraryFileName(nullptr, szBuffer, sizeof szBuffer));
    EXPECT_STREQ(szBuffer, "");
    EXPECT_FALSE(OE::Platform::GetLibraryFileName(nullptr, nullptr, sizeof szBuffer));
    char szUntouched[4] = "abc";
    // A size of 0 leaves no room even for the terminator, so nothing may be written.
    EXPECT_FALSE(OE::Platform::GetLibraryFileName(nullptr, szUntouched, 0));
    EXPECT_STREQ(szUntouched, "abc");
}

// The reason goes into a log line: it must not end that line early.
TEST(PlatformLibrary, LoadErrorIsOneLineWithNoTrailingBlank)
{
    EXPECT_EQ(OE::Platform::OpenLibrary("oeNoSuchLibrary.dll"), nullptr);
    const std::string error = OE::Platform::GetLastLibraryError();
    ASSERT_FALSE(error.empty());
    EXPECT_EQ(error.find_first_of("\r\n"), std::string::npos) << error;
    EXPECT_NE(error.back(), ' ') << error;
    EXPECT_NE(error.back(), '\t') << error;

    EXPECT_EQ(OE::Platform::OpenLibrary(nullptr), nullptr);
    EXPECT_EQ(OE::Platform::GetLastLibraryError(), "no library name");
}

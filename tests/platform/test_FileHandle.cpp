/*
 * Exercises the file handle through its whole life: opening in each mode, reading, writing,
 * seeking, and failing. Files are prepared and checked with the fixture's plain C functions, so
 * the class under test isn't used to verify its own writes in the mode checks. Reads and writes
 * share one position, which is why tests seek back before reading what they wrote. Failed calls
 * leave their reason in GetLastFileError.
 */
#include "oePlatform/FileError.h"
#include "oePlatform/FileHandle.h"

#include "ScratchFolder.h"

#include <string>

using namespace OE::Platform;

namespace
{
class PlatformFileHandle : public ScratchFolder
{
protected:
    // The 3-byte buffer forces several reads even on short files. The end of the file is a
    // successful read of 0 bytes; a failed read also stops the loop, and the bytes so far are
    // returned.
    std::string readAll(CFileHandle& file)
    {
        std::string bytes;
        char buffer[3];
        size_t n = 0;
        while (file.read(buffer, sizeof buffer, &n) && n > 0)
            bytes.append(buffer, n);
        return bytes;
    }
};
}

// The creation rule of each mode, on a file that exists and one that does not.
TEST_F(PlatformFileHandle, ModesCreateEmptyOrKeepTheFile)
{
    struct CASE
    {
        unsigned int mode;
        bool bOpensMissing;
        const char* szAfterWritingX; // the existing file "old" after writing "X"
    };
    // The results follow from writing "X" to "old": a plain write mode empties the file first,
    // EXISTING keeps it and overwrites from the start, and APPEND keeps it and writes at the end.
    const CASE cases[] = {
        {FILE_HANDLE_WRITE, true, "X"},
        {FILE_HANDLE_READ | FILE_HANDLE_WRITE, true, "X"},
        {FILE_HANDLE_WRITE | FILE_HANDLE_EXISTING, false, "Xld"},
        {FILE_HANDLE_WRITE | FILE_HANDLE_APPEND, true, "oldX"},
        // EXISTING wins over APPEND: the position stays at the start.
        {FILE_HANDLE_WRITE | FILE_HANDLE_EXISTING | FILE_HANDLE_APPEND, false, "Xld"},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // An earlier case may have created this file, so it is removed before each one.
        std::filesystem::remove(native("missing.bin"));
        CFileHandle missing;
        EXPECT_EQ(missing.open(path("missing.bin").c_str(), c.mode), c.bOpensMissing);
        missing.close();

        writeFile("old.bin", "old");
        CFileHandle file;
        ASSERT_TRUE(file.open(path("old.bin").c_str(), c.mode)) << GetLastFileError();
        EXPECT_TRUE(file.write("X", 1));
        file.close();
        EXPECT_EQ(readFile("old.bin"), c.szAfterWritingX);
    }
}

TEST_F(PlatformFileHandle, ReadsSeeksAndSizes)
{
    writeFile("data.bin", "0123456789");
    CFileHandle file;
    ASSERT_TRUE(file.open(path("data.bin").c_str(), FILE_HANDLE_READ | FILE_HANDLE_EXISTING));
    uint64_t size = 0;
    ASSERT_TRUE(file.getSize(&size));
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(readAll(file), "0123456789");

    // At the end every read succeeds with nothing.
    char c = 0;
    // Starts at 99 so that the 0 checked below must come from the read itself.
    size_t n = 99;
    EXPECT_TRUE(file.read(&c, 1, &n));
    EXPECT_EQ(n, 0u);

    uint64_t position = 0;
    ASSERT_TRUE(file.seek(-3, FILE_HANDLE_FROM_END));
    ASSERT_TRUE(file.tell(&position));
    EXPECT_EQ(position, 7u);
    // From 7 back 2 is 5, and each byte of this file is the digit of its own position, so the next
    // read gives '5'.
    ASSERT_TRUE(file.seek(-2, FILE_HANDLE_FROM_CURRENT));
    EXPECT_TRUE(file.read(&c, 1, &n));
    EXPECT_EQ(c, '5');
    ASSERT_TRUE(file.seek(1, FILE_HANDLE_FROM_START));
    EXPECT_EQ(readAll(file), "123456789");

    // A position before the start is refused, and the reason is kept for the caller.
    EXPECT_FALSE(file.seek(-1, FILE_HANDLE_FROM_START));
    EXPECT_FALSE(GetLastFileError().empty());
    // Read access only.
    EXPECT_FALSE(file.write("x", 1));
}

TEST_F(PlatformFileHandle, WritesEveryByteAndFlushes)
{
    std::string big(200000, 'a');
    // The letters repeat every 26 bytes, so a misplaced piece shows unless it is off by a multiple
    // of 26.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('a' + i % 26);
    CFileHandle file;
    ASSERT_TRUE(file.open(path("big.bin").c_str(), FILE_HANDLE_READ | FILE_HANDLE_WRITE));
    ASSERT_TRUE(file.write(big.data(), big.size()));
    EXPECT_TRUE(file.flush());
    uint64_t position = 0;
    ASSERT_TRUE(file.tell(&position));
    EXPECT_EQ(position, big.size());
    ASSERT_TRUE(file.seek(0, FILE_HANDLE_FROM_START));
    EXPECT_EQ(readAll(file), big);
}

// Content made on Windows names its files in any case, with backslashes.
TEST_F(PlatformFileHandle, OpensTheCoresPathForm)
{
    std::filesystem::create_directories(native("Sub"));
    writeFile("Sub/Data.TXT", "abc");
    CFileHandle file;
    // The file on disk is "Sub/Data.TXT": folder, name and extension all differ in case from what
    // is asked for.
    ASSERT_TRUE(file.open(path("SUB\\data.txt").c_str(), FILE_HANDLE_READ | FILE_HANDLE_EXISTING)) << GetLastFileError();
    EXPECT_EQ(readAll(file), "abc");
}

TEST_F(PlatformFileHandle, FailuresGiveTheSystemsReason)
{
    CFileHandle file;
    EXPECT_FALSE(file.open(path("none.bin").c_str(), FILE_HANDLE_READ | FILE_HANDLE_EXISTING));
    const std::string error = GetLastFileError();
    EXPECT_FALSE(error.empty());
    // The reason must be a single line, though Windows ends its system messages with a line break.
    EXPECT_EQ(error.find_first_of("\r\n"), std::string::npos) << error;
    EXPECT_FALSE(file.isOpen());

    // A folder is no file.
    EXPECT_FALSE(file.open(m_Root.string().c_str(), FILE_HANDLE_READ | FILE_HANDLE_EXISTING));
    EXPECT_FALSE(file.open(nullptr, FILE_HANDLE_READ));

    // Nothing open: every operation fails rather than touching a stale handle.
    char c;
    // Starts at 5 because a failed read must still set the count to 0, or a caller could use bytes
    // that were never read.
    size_t n = 5;
    uint64_t value = 0;
    EXPECT_FALSE(file.read(&c, 1, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(file.write("x", 1));
    EXPECT_FALSE(file.seek(0, FILE_HANDLE_FROM_START));
    EXPECT_FALSE(file.tell(&value));
    EXPECT_FALSE(file.getSize(&value));
    EXPECT_FALSE(file.flush());
}

/*
 * Tests the file, text stream, memory stream and mapped file classes directly, with no file
 * manager between. CFile_Win32 resolves names to the fixture's package folder, so files are
 * prepared and checked through the fixture's helpers, while the mapped file takes names as given.
 * Text streams come from openText and work on the file object that opened them, so closing the
 * stream closes that file. Results, states and log texts are compared exactly in most places,
 * which makes the wording of the error messages part of what is tested.
 */
#include "oeCore_Win32/CFile_Win32.h"
#include "oeCore_Win32/CMemoryFile_Win32.h"
#include "oeCore_Win32/CMemoryStream_Win32.h"

#include "AssertCapture.h"
#include "FilesFixture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr oeResult FAIL = OE_F_FAIL;
// Error lines are expected to begin with this, and the message follows directly after the space.
const std::string FAIL_TAG = "[2147483649:] ";

class FileClasses : public FilesFixture
{
};

// Every line a text stream gives, with its result, up to and with the first 40.
std::vector<std::pair<std::string, oeResult>> ReadLines(OE::ITextStream& stream, oeUInt maxCount)
{
    std::vector<std::pair<std::string, oeResult>> lines;
    // One character more than maxCount, for the null that ends a line of full length.
    std::vector<char> buffer(maxCount + 1);
    // The bound ends the loop if a stream never reports its end, so the comparison fails instead
    // of the test hanging.
    for (int i = 0; i < 10000; ++i)
    {
        // Starts at a value no line here has as its length, so the check below also shows that
        // readLine sets the count when it returns no text.
        oeUInt count = 12345;
        const oeResult result = stream.readLine(buffer.data(), maxCount, &count);
        EXPECT_EQ(count, std::strlen(buffer.data()));
        lines.emplace_back(buffer.data(), result);
        // The result that ends the loop has already been stored, so an expected list finishes with
        // an empty line and OE_S_EOS.
        if (result != 0)
            break;
    }
    return lines;
}
}

// A mode without write access only opens what exists, and never empties it.
TEST_F(FileClasses, OpenModesCreateEmptyOrKeepTheFile)
{
    // One row of the table: how the file is opened, whether it exists beforehand, and what must be
    // true afterwards. The position is compared only when the open succeeds.
    struct CASE
    {
        oeUInt mode;
        bool bExists;
        oeResult result;
        const char* szAfter; // the file afterwards; null: absent
        oeUInt position;
    };
    using namespace OE;
    // Plain write empties an existing file, while adding EXISTING or APPEND keeps "old". APPEND
    // starts at 3, the length of "old", or at 0 in a file it has just created. EXISTING turns a
    // missing file into a failure, also together with APPEND.
    const CASE cases[] = {
        {FILE_OPEN_READ, true, 0, "old", 0},
        {FILE_OPEN_READ, false, FAIL, nullptr, 0},
        {FILE_OPEN_READ | FILE_OPEN_APPEND, true, 0, "old", 3},
        {FILE_OPEN_READ | FILE_OPEN_APPEND, false, FAIL, nullptr, 0},
        {FILE_OPEN_WRITE, true, 0, "", 0},
        {FILE_OPEN_WRITE, false, 0, "", 0},
        {FILE_OPEN_WRITE | FILE_OPEN_EXISTING, false, FAIL, nullptr, 0},
        {FILE_OPEN_WRITE | FILE_OPEN_EXISTING, true, 0, "old", 0},
        {FILE_OPEN_WRITE | FILE_OPEN_APPEND, true, 0, "old", 3},
        {FILE_OPEN_WRITE | FILE_OPEN_APPEND, false, 0, "", 0},
        {FILE_OPEN_WRITE | FILE_OPEN_EXISTING | FILE_OPEN_APPEND, true, 0, "old", 3},
        {FILE_OPEN_WRITE | FILE_OPEN_EXISTING | FILE_OPEN_APPEND, false, FAIL, nullptr, 0},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.bExists ? " existing" : " missing"));
        // Rows share one file name, so what the previous row left must go before this row sets its
        // own start.
        std::filesystem::remove(native("f.txt"));
        if (c.bExists)
            writeFile("f.txt", "old");
        CFile_Win32 file;
        IFile* pOut = nullptr;
        EXPECT_EQ(file.open("f.txt", c.mode, &pOut), c.result);
        // A failed open leaves the object in STATE_FAILED, not closed. The close() further down
        // runs in both cases and must bring it back to STATE_CLOSED.
        EXPECT_EQ(file.getState(), c.result == 0 ? CFile_Win32::STATE_OPEN : CFile_Win32::STATE_FAILED);
        EXPECT_EQ(pOut, c.result == 0 ? &file : nullptr);
        if (c.result == 0)
        {
            oeUInt position = 99;
            EXPECT_EQ(file.getPos(&position), 0);
            EXPECT_EQ(position, c.position);
        }
        file.close();
        EXPECT_EQ(file.getState(), CFile_Win32::STATE_CLOSED);
        EXPECT_EQ(exists("f.txt"), c.szAfter != nullptr);
        if (c.szAfter)
        {
            EXPECT_EQ(readFile("f.txt"), c.szAfter);
        }
    }
}

// A read that gets fewer bytes than asked is still a success. OE_S_EOS and STATE_AT_END come with
// a read that gets none, and they repeat until setPos moves away from the end.
TEST_F(FileClasses, ReadsToTheEndAndStaysThereUntilMoved)
{
    writeFile("data/a.bin", "0123456789");
    OE::CFile_Win32 file;
    ASSERT_EQ(file.open("data/a.bin", OE::FILE_OPEN_READ, nullptr), 0);
    oeUInt size = 0;
    EXPECT_EQ(file.getSize(&size), 0);
    EXPECT_EQ(size, 10u);

    char buffer[16] = {};
    oeUInt count = 0;
    EXPECT_EQ(file.read(buffer, 4, &count), 0);
    EXPECT_EQ(std::string(buffer, count), "0123");
    EXPECT_EQ(file.read(buffer, 16, &count), 0);
    EXPECT_EQ(std::string(buffer, count), "456789");
    for (int i = 0; i < 2; ++i)
    {
        // Reset to a nonzero value in each round, so that a zero afterwards must have been written
        // by read().
        count = 7;
        EXPECT_EQ(file.read(buffer, 16, &count), OE_S_EOS);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(file.getState(), OE::CFile_Win32::STATE_AT_END);
    }
    // Three back from the end of 10 bytes is position 7, which leaves "789". The move also takes
    // the state from at-end back to open.
    EXPECT_EQ(file.setPos(-3, OE::FILE_POS_END), 0);
    EXPECT_EQ(file.getState(), OE::CFile_Win32::STATE_OPEN);
    EXPECT_EQ(file.read(buffer, 16, &count), 0);
    EXPECT_EQ(std::string(buffer, count), "789");
    // An absolute move to 2 and then 3 further on gives 5; an offset wrongly taken from the start
    // would give 3.
    EXPECT_EQ(file.setPos(2, OE::FILE_POS_START), 0);
    EXPECT_EQ(file.setPos(3, OE::FILE_POS_CURRENT), 0);
    oeUInt position = 0;
    EXPECT_EQ(file.getPos(&position), 0);
    EXPECT_EQ(position, 5u);

    // Five bytes are still unread here, so OE_S_EOS comes from the size of zero and not from the
    // end of the file. The capture has to exist before the call to count its report.
    OETest::CAssertCapture asserts;
    EXPECT_EQ(file.read(buffer, 0, &count), OE_S_EOS);  // the read goes on and gets nothing
    ASSERT_EQ(asserts.count(), 1u);
    EXPECT_EQ(asserts.reports()[0].expression, "readSize > 0");
}

// A file that was never opened tells the harmless calls from the others: moving and asking for
// position or size return 0 and log nothing, while read and write fail and log.
TEST_F(FileClasses, ClosedFileAnswersAsEachOperationSays)
{
    OETest::CLogCapture log;
    OE::CFile_Win32 file;
    EXPECT_EQ(file.getState(), OE::CFile_Win32::STATE_CLOSED);
    EXPECT_EQ(file.setPos(5, OE::FILE_POS_START), 0);
    oeUInt value = 1234;
    EXPECT_EQ(file.getPos(&value), 0);
    // getPos overwrites the variable with all bits set, whereas getSize below leaves it alone. A
    // caller that sees 0 from getSize therefore can't take it that the variable was filled.
    EXPECT_EQ(value, 0xFFFFFFFFu);
    value = 1234;
    EXPECT_EQ(file.getSize(&value), 0);
    EXPECT_EQ(value, 1234u);
    EXPECT_TRUE(log.lines().empty());

    char buffer[4];
    oeUInt count = 0;
    EXPECT_EQ(file.read(buffer, 4, &count), FAIL);
    EXPECT_EQ(file.write("x", 1), FAIL);
    EXPECT_EQ(log.on("_error"), (std::vector<std::string>{FAIL_TAG + "CFileManager_Win32::read()File not open",
                                                         FAIL_TAG + "CFileManager_Win32::write()File not open!"}));
}

TEST_F(FileClasses, PlatformFailuresMarkTheFileFailedAndAreLogged)
{
    writeFile("a.txt", "abc");
    OE::CFile_Win32 file;
    ASSERT_EQ(file.open("a.txt", OE::FILE_OPEN_READ, nullptr), 0);
    OETest::CLogCapture log;
    // A target before the first byte is refused by the system. That changes the state to failed as
    // well as returning the error.
    EXPECT_EQ(file.setPos(-1, OE::FILE_POS_START), FAIL);
    EXPECT_EQ(file.getState(), OE::CFile_Win32::STATE_FAILED);
    EXPECT_TRUE(log.has("_error", FAIL_TAG + "CFileManager_Win32::setPosCould not set file position"));

    // Opened for reading only: the system refuses the write with its own text.
    EXPECT_EQ(file.write("x", 1), FAIL);
    ASSERT_EQ(log.count(), 2u);
    // The system's own wording differs between platforms, so the checks ask for the fixed start of
    // the line and for some text after it.
    const std::string& text = log.lines()[1].second;
    EXPECT_EQ(text.rfind(FAIL_TAG + "CFileManager_Win32::write()", 0), 0u) << text;
    EXPECT_GT(text.size(), (FAIL_TAG + "CFileManager_Win32::write()").size()) << text;
    EXPECT_EQ(readFile("a.txt"), "abc");
}

TEST_F(FileClasses, TextStreamLinesDropCarriageReturnsAndSplitLongLines)
{
    struct CASE
    {
        const char* szName;
        std::string text;
        oeUInt maxCount;
        std::vector<std::pair<std::string, oeResult>> lines;
    };
    // The cases named after blocks work around a length of 2048. With 2047 letters the carriage
    // return is byte 2048 and the line feed is the first byte after it, so the pair is split
    // across the boundary.
    const std::string block(2048, 'x');
    // readLine drops carriage returns wherever they stand and ends a line at a line feed or after
    // maxCount characters. With a limit of 4, "abcdefghij" comes as "abcd", "efgh", "ij". A line
    // that exactly fills the limit also takes its line end, so "abcd\nefgh" gives no empty line in
    // between. A last line without a line end returns 0, and the end is reported by the call after
    // it.
    const std::vector<CASE> cases = {
        {"crlf", "a\r\nbc\r\n", 100, {{"a", 0}, {"bc", 0}, {"", OE_S_EOS}}},
        {"lone cr", "a\rb\n\rc", 100, {{"ab", 0}, {"c", 0}, {"", OE_S_EOS}}},
        {"last line without line end", "one\ntwo", 100, {{"one", 0}, {"two", 0}, {"", OE_S_EOS}}},
        {"empty lines", "\n\n", 100, {{"", 0}, {"", 0}, {"", OE_S_EOS}}},
        {"empty file", "", 100, {{"", OE_S_EOS}}},
        {"long line in parts", "abcdefghij\nk", 4, {{"abcd", 0}, {"efgh", 0}, {"ij", 0}, {"k", 0}, {"", OE_S_EOS}}},
        {"a full line ends at its line end", "abcd\nefgh\r\n", 4, {{"abcd", 0}, {"efgh", 0}, {"", OE_S_EOS}}},
        {"a cr after a full line goes", "abcd\rX", 4, {{"abcd", 0}, {"X", 0}, {"", OE_S_EOS}}},
        {"one block exactly", block, 4096, {{block, 0}, {"", OE_S_EOS}}},
        {"lines across blocks", std::string(2047, 'y') + "\r\n" + "z", 4096,
         {{std::string(2047, 'y'), 0}, {"z", 0}, {"", OE_S_EOS}}},
        {"a line longer than a block", std::string(5000, 'w') + "\n", 8192, {{std::string(5000, 'w'), 0}, {"", OE_S_EOS}}},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.szName);
        writeFile("t.txt", c.text);
        OE::CFile_Win32 file;
        OE::ITextStream* pStream = nullptr;
        ASSERT_EQ(file.openText("t.txt", OE::FILE_OPEN_READ, &pStream), 0);
        EXPECT_EQ(ReadLines(*pStream, c.maxCount), c.lines);
        // Every character consumed, kept or dropped, is counted.
        oeUInt consumed = 0;
        // getPos answers "not implemented" and still fills in the count, and callers can depend on
        // both. For "a\r\nbc\r\n" it gives 7, though the lines handed out hold 3 characters.
        EXPECT_EQ(pStream->getPos(&consumed), OE_F_NOT_IMPLEMENTED);
        EXPECT_EQ(consumed, c.text.size());
        pStream->close();
        EXPECT_EQ(file.getState(), OE::CFile_Win32::STATE_CLOSED);
    }
}

TEST_F(FileClasses, TextStreamReadsAsItStandsAndWritesLineEnds)
{
    {
        OE::CFile_Win32 file;
        OE::ITextStream* pStream = nullptr;
        ASSERT_EQ(file.openText("w.txt", OE::FILE_OPEN_WRITE, &pStream), 0);
        // Each line feed is written as a carriage return and a line feed, and an empty string adds
        // nothing. The three calls pass 3, 0 and 3 characters, and the file ends up with 9 bytes.
        EXPECT_EQ(pStream->writeString("a\nb"), 0);
        EXPECT_EQ(pStream->writeString(""), 0);
        EXPECT_EQ(pStream->writeString("\n\nc"), 0);
        pStream->close();
    }
    EXPECT_EQ(readFile("w.txt"), "a\r\nb\r\n\r\nc");

    OE::CFile_Win32 file;
    OE::ITextStream* pStream = nullptr;
    ASSERT_EQ(file.openText("w.txt", OE::FILE_OPEN_READ, &pStream), 0);
    oeUInt size = 0;
    // The size is the byte count of the file, carriage returns included, so the text that readLine
    // hands out can be shorter. The result says so, and it is a success code other than 0.
    EXPECT_EQ(pStream->getSize(&size), OE_S_SIZE_MAY_BE_SMALLER);
    EXPECT_EQ(size, 9u);
    // Reads ask for 7 at most because the stream puts a null after the characters. Unlike
    // readLine, read() leaves carriage returns in.
    char buffer[8];
    oeUInt count = 0;
    EXPECT_EQ(pStream->read(buffer, 4, &count), 0);
    EXPECT_STREQ(buffer, "a\r\nb");
    EXPECT_EQ(pStream->read(buffer, 7, &count), 0);  // the end in the middle is still a success
    EXPECT_STREQ(buffer, "\r\n\r\nc");
    EXPECT_EQ(pStream->read(buffer, 7, &count), OE_S_EOS);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(count, 0u);

    // Only from the start; the count becomes the file's position.
    EXPECT_EQ(pStream->setPos(1, OE::FILE_POS_CURRENT), OE_F_NOT_IMPLEMENTED);
    // Works after the end was reached: byte 3 is the "b" after the first line end, and reading
    // goes on from there.
    EXPECT_EQ(pStream->setPos(3, OE::FILE_POS_START), 0);
    oeUInt position = 0;
    EXPECT_EQ(pStream->getPos(&position), OE_F_NOT_IMPLEMENTED);
    EXPECT_EQ(position, 3u);
    EXPECT_EQ(pStream->readLine(buffer, 7, &count), 0);
    EXPECT_STREQ(buffer, "b");
    pStream->close();
}

TEST_F(FileClasses, UnicodeTextStreamRefusesToRead)
{
    writeFile("u.txt", "text");
    OE::CFile_Win32 file;
    OE::ITextStream* pStream = nullptr;
    // The open succeeds with the Unicode flag; the refusal comes with the first attempt to fill
    // the stream's buffer.
    ASSERT_EQ(file.openText("u.txt", OE::FILE_OPEN_READ | OE::FILE_OPEN_UNICODE, &pStream), 0);
    OETest::CLogCapture log;
    char buffer[8];
    oeUInt count = 0;
    EXPECT_EQ(pStream->readLine(buffer, 7, &count), FAIL);
    EXPECT_EQ(log.on("_error"),
              std::vector<std::string>{FAIL_TAG + "CTextStream::updateBuffer()Unable to process UNICODE stream."});
    pStream->close();
}

// A file object closed under its stream is free for the next open: the stream
// must not reach that next file.
TEST_F(FileClasses, StreamWhoseFileWasClosedFailsWithoutTouchingItsReuse)
{
    writeFile("first.txt", "first\n");
    writeFile("second.txt", "second\n");
    OE::CFile_Win32 file;
    OE::ITextStream* pStream = nullptr;
    ASSERT_EQ(file.openText("first.txt", OE::FILE_OPEN_READ, &pStream), 0);
    file.close();
    // The same object now serves second.txt while pStream still refers to it. The stream has to
    // notice that its own opening is over, since the file's state alone says open.
    ASSERT_EQ(file.open("second.txt", OE::FILE_OPEN_READ, nullptr), 0);
    char buffer[16];
    oeUInt count = 0;
    EXPECT_EQ(pStream->readLine(buffer, 15, &count), FAIL);
    EXPECT_EQ(pStream->writeString("x"), FAIL);
    // Closing the outdated stream must not close the file it no longer owns. The read after it
    // gets "second\n" whole, which shows that the position was not moved either.
    pStream->close();
    EXPECT_EQ(file.getState(), OE::CFile_Win32::STATE_OPEN);
    EXPECT_EQ(file.read(buffer, 15, &count), 0);
    EXPECT_EQ(std::string(buffer, count), "second\n");
}

TEST(MemoryStream, ReadsWritesAndMovesInItsBuffer)
{
    OE::CMemoryStream_Win32* pStream = OE::CMemoryStream_Win32::create();
    ASSERT_NE(pStream, nullptr);
    EXPECT_EQ(pStream->getData(0), nullptr);
    EXPECT_EQ(pStream->write("0123456789", 10), 0);
    oeUInt value = 0;
    EXPECT_EQ(pStream->getSize(&value), 0);
    EXPECT_EQ(value, 10u);
    EXPECT_EQ(pStream->getPos(&value), 0);
    EXPECT_EQ(value, 10u);
    EXPECT_EQ(std::memcmp(pStream->getData(3), "3456", 4), 0);

    char buffer[16] = {};
    oeUInt count = 99;
    // Four back from the end of 10 is position 6, so 10 bytes are asked for and 4 arrive.
    EXPECT_EQ(pStream->setPos(-4, OE::FILE_POS_END), 0);
    EXPECT_EQ(pStream->read(buffer, 10, &count), 0);
    EXPECT_EQ(std::string(buffer, count), "6789");
    EXPECT_EQ(pStream->read(buffer, 10, &count), 0);  // the end answers 0, as nothing failed
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(pStream->setPos(1, OE::FILE_POS_START), 0);
    EXPECT_EQ(pStream->setPos(2, OE::FILE_POS_CURRENT), 0);
    EXPECT_EQ(pStream->setPos(2, 7), 0);  // an unknown origin counts from the start
    EXPECT_EQ(pStream->getPos(&value), 0);
    EXPECT_EQ(value, 2u);
    // A write sets the end of the data to where it stops. Two bytes at position 2 shrink the size
    // from 10 to 4, and the old tail is lost.
    EXPECT_EQ(pStream->write("ab", 2), 0);  // overwrites and ends the data there
    EXPECT_EQ(pStream->getSize(&value), 0);
    EXPECT_EQ(value, 4u);

    OETest::CAssertCapture asserts;
    // A size of zero raises the same assertion as in the file class, but the result here is 0 and
    // not OE_S_EOS.
    EXPECT_EQ(pStream->read(buffer, 0, &count), 0);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(asserts.count(), 1u);
    EXPECT_EQ(asserts.reports()[0].expression, "readSize > 0");
    pStream->close();
}

// A write past the end of data fills the gap with zeros: bytes never
// written, and bytes a shorter write cut off, read as none of their own.
TEST(MemoryStream, AGapBeforeAWritePastTheEndReadsAsZeros)
{
    OE::CMemoryStream_Win32* pStream = OE::CMemoryStream_Win32::create();
    ASSERT_NE(pStream, nullptr);
    EXPECT_EQ(pStream->write("abc", 3), 0);
    EXPECT_EQ(pStream->setPos(8, OE::FILE_POS_START), 0);
    EXPECT_EQ(pStream->write("z", 1), 0);
    EXPECT_EQ(pStream->setPos(1, OE::FILE_POS_START), 0);
    // Writing at 1 moves the end back to 2, although "c" at index 2 and "z" at index 8 were stored
    // before.
    EXPECT_EQ(pStream->write("B", 1), 0);  // the data ends at 2 again
    EXPECT_EQ(pStream->setPos(5, OE::FILE_POS_START), 0);
    // The gap is now 2 to 4, and index 2 once held "c". It must read as zero, so clearing newly
    // allocated memory alone would not be enough.
    EXPECT_EQ(pStream->write("y", 1), 0);
    char buffer[16] = {};
    oeUInt count = 0;
    EXPECT_EQ(pStream->setPos(0, OE::FILE_POS_START), 0);
    EXPECT_EQ(pStream->read(buffer, sizeof buffer, &count), 0);
    EXPECT_EQ(std::string(buffer, count), std::string("aB\0\0\0y", 6));
    pStream->close();
}

TEST_F(FileClasses, MemoryFileMapsTheNameAsGiven)
{
    writeFile("m.bin", "mapped bytes");
    // The mapped file does not add the package folder, so the scratch folder must be the current
    // one for the short names to be found.
    std::filesystem::current_path(m_Root);
    OETest::CLogCapture log;
    OE::CMemoryFile_Win32 file;
    EXPECT_EQ(file.getState(), OE::CMemoryFile_Win32::STATE_CLOSED);
    ASSERT_EQ(file.open("m.bin"), 0);  // the current folder's, not the package folder's
    EXPECT_EQ(file.getState(), OE::CMemoryFile_Win32::STATE_OPEN);
    EXPECT_EQ(file.getSize(), 12u);
    EXPECT_EQ(std::memcmp(file.getData(7), "bytes", 5), 0);
    file.close();
    EXPECT_EQ(file.getState(), OE::CMemoryFile_Win32::STATE_CLOSED);
    EXPECT_EQ(file.getSize(), 0u);

    // A missing file fails without a log line, whereas the empty one below is logged: it can be
    // opened, but Windows makes no mapping of a file with no bytes.
    EXPECT_EQ(file.open("missing.bin"), FAIL);
    EXPECT_TRUE(log.lines().empty());

    writeFile("empty.bin", "");
    EXPECT_EQ(file.open("empty.bin"), FAIL);
    EXPECT_EQ(file.getState(), OE::CMemoryFile_Win32::STATE_CLOSED);
    EXPECT_EQ(log.on("_error"), std::vector<std::string>{FAIL_TAG + "CMemoryFile_Win32::open" +
                                                         "Unable to create file mapping for file: %sempty.bin"});
}

/*
 * Checks the log functions by registering listeners, logging through the exported calls and
 * comparing what the listeners recorded. It covers the formatting of argument lists, the prefix of
 * result messages, the refusal of calls made while a delivery is running, and changes to the sink
 * list, also in mid-delivery. The stream-style message class and the file sink are tested through
 * the same path. The sink list, the run-time clock and the result-name lookup are global to the
 * process, so a test has to put back what it installs or later tests would see it.
 */
#include "oeCore/foundation/FileLog.h"
#include "oeCore/foundation/ResultInfo.h"
#include "oeCore/oeLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct MESSAGE
{
    std::string channel;
    std::string text;
    // Kept apart from the text, because a null text is recorded as an empty string and would
    // otherwise look like an empty message.
    bool bNullText;
};

// Records what it receives; registered for its lifetime.
class CRecordingSink final : public OE::ILogListener
{
public:
    // The list holds this object's address, so the sink must stay in place until its destructor
    // takes it out again.
    CRecordingSink() { RegisterLog(this); }
    ~CRecordingSink() { UnregisterLog(this); }

    oeResult logString(oeConstStr szChannel, oeConstStr szText) override
    {
        // Both strings are copied, since the text handed over is valid for the call and not beyond
        // it. A null becomes an empty string, as std::string must not be built from a null
        // pointer.
        m_Messages.push_back({szChannel ? szChannel : "", szText ? szText : "", szText == nullptr});
        return 0;
    }

    const std::vector<MESSAGE>& messages() const { return m_Messages; }

private:
    std::vector<MESSAGE> m_Messages;
};

// The type tells the formatter which member of the value to read, so the two have to be set
// together. The pointer is stored as it is; the string must live until the log call returns.
OE::LOG_ARG Text(oeConstStr sz)
{
    OE::LOG_ARG a;
    a.type = OE::LOG_ARG_TEXT;
    a.value.sz = sz;
    return a;
}

OE::LOG_ARG UInt(oeUInt u)
{
    OE::LOG_ARG a;
    a.type = OE::LOG_ARG_UINT;
    a.value.u = u;
    return a;
}

// A module registry of two names, core module only.
const OE::RESULT_INFO* CoreNames(oeUInt moduleId, oeResult code)
{
    // Static, because the function returns a pointer into this table, which is read after the call
    // has ended.
    static const OE::RESULT_INFO s_Names[] = {{70, "OE_S_EXIT_SYSTEM"},
                                              {static_cast<oeResult>(0x80000068u), "OE_F_INVALID_PROPERTY"}};
    if (moduleId != 0)
        return nullptr;
    for (const OE::RESULT_INFO& info : s_Names)
        if (info.code == code)
            return &info;
    // A code without an entry is shown with an empty name: OE_F_FAIL comes out as "[2147483649:]
    // ".
    return nullptr;
}

// Installs CoreNames for as long as the object lives and then restores the earlier lookup. Doing
// it in the destructor covers a test that an ASSERT leaves early.
class CResultNames
{
public:
    CResultNames() : m_pPrevious(OE::SetResultInfoLookup(&CoreNames)) {}
    ~CResultNames() { OE::SetResultInfoLookup(m_pPrevious); }

private:
    OE::RESULT_INFO_LOOKUP m_pPrevious;
};
}

TEST(Log, ValuesAreWrittenOneAfterTheOtherWithoutSeparators)
{
    struct CASE
    {
        std::vector<OE::LOG_ARG> args;
        const char* expected;
    };
    OE::LOG_ARG yes, byteTwo, highByteOnly, int64, uint64, int32Min, int64Min, f, d, dMin, unknown;
    yes.type = byteTwo.type = highByteOnly.type = OE::LOG_ARG_BOOL;
    yes.value.b = true;
    // Only the first byte counts, whatever a plug-in stored in the rest.
    byteTwo.value.u64 = 2;
    // On a little-endian machine 0x100 has a zero in its first byte and the one in its second, so
    // it prints 0. The value 2 above has a non-zero first byte and prints 1, which gives "10" for
    // the pair.
    highByteOnly.value.u64 = 0x100;
    int64.type = int64Min.type = OE::LOG_ARG_INT64;
    int64.value.i64 = -5;
    int64Min.value.i64 = INT64_MIN;
    uint64.type = OE::LOG_ARG_UINT64;
    uint64.value.u64 = UINT64_MAX;
    int32Min.type = OE::LOG_ARG_INT;
    int32Min.value.i = INT32_MIN;
    f.type = OE::LOG_ARG_FLOAT;
    f.value.f = 0.1f;
    d.type = dMin.type = OE::LOG_ARG_DOUBLE;
    d.value.d = 1e300;
    dMin.value.d = -DBL_MAX;
    // A type outside the known ones adds nothing to the text, just as a null string does: null,
    // this argument and "end" give plain "end".
    unknown.type = 9;
    unknown.value.sz = "ignored";

    // Floating-point values come out with six significant digits and no trailing zeros, so 0.1f is
    // "0.1" and -DBL_MAX is "-1.79769e+308". The integer limits check that neither sign nor width
    // is lost.
    const CASE cases[] = {
        {{yes, int64, Text("x")}, "1-5x"},
        {{byteTwo, highByteOnly}, "10"},
        {{UInt(4294967295u), Text(" "), uint64}, "4294967295 18446744073709551615"},
        {{int32Min, int64Min}, "-2147483648-9223372036854775808"},
        {{f, Text("|"), d, Text("|"), dMin}, "0.1|1e+300|-1.79769e+308"},
        {{Text(nullptr), unknown, Text("end")}, "end"},
        {{}, ""},
    };
    for (const CASE& c : cases)
    {
        // A new sink for each case makes index 0 the message of that case.
        CRecordingSink sink;
        // The last case has a count of 0, for which data() may be null; it still delivers one
        // message, with an empty text.
        EXPECT_EQ(Log("_debug", static_cast<oeUInt>(c.args.size()), c.args.data()), 0);
        ASSERT_EQ(sink.messages().size(), 1u);
        EXPECT_EQ(sink.messages()[0].channel, "_debug");
        EXPECT_EQ(sink.messages()[0].text, c.expected);
    }
}

TEST(Log, LogResultLaysOutCodeNameFileAndLine)
{
    CResultNames names;
    // All cases share these two values, and the count decides how many are appended: 1 gives "a",
    // 2 gives "a7".
    const OE::LOG_ARG values[] = {Text("a"), UInt(7)};
    struct CASE
    {
        oeResult code;
        oeUInt severity;
        oeConstStr szFile;
        oeUInt line;
        oeUInt count;
        const char* channel;
        const char* text;
    };
    const CASE cases[] = {
        {OE_F_FAIL, 2, "ignored.cpp", 9, 0, "_warning", "[2147483649:] "},
        {OE_F_FAIL, 0, nullptr, 12, 0, "_criticalError", "[2147483649:::12] "},
        {static_cast<oeResult>(0x80000068u), 1, "ignored.cpp", 9, 2, "_error", "[2147483752:OE_F_INVALID_PROPERTY] a7"},
        {OE_F_ASSERT, 0, "src\\oeCore\\x.cpp", 238, 1, "_criticalError", "[2147483658::src\\oeCore\\x.cpp:238] a"},
        {70, 3, nullptr, 0, 0, "_info", "[70:OE_S_EXIT_SYSTEM] "},
        {0, 0xFFFFFFFFu, nullptr, 0, 2, "_info", "[0:] a7"},
    };
    for (const CASE& c : cases)
    {
        CRecordingSink sink;
        EXPECT_EQ(LogResult(c.code, c.severity, c.szFile, c.line, c.count, values), 0);
        ASSERT_EQ(sink.messages().size(), 1u) << c.text;
        EXPECT_EQ(sink.messages()[0].channel, c.channel);
        EXPECT_EQ(sink.messages()[0].text, c.text);
    }
}

TEST(Log, LogStringPassesTheTextAsGiven)
{
    CRecordingSink sink;
    EXPECT_EQ(LogString("_noConsole", "as is"), 0);
    EXPECT_EQ(LogString("_info", nullptr), 0);
    ASSERT_EQ(sink.messages().size(), 2u);
    EXPECT_EQ(sink.messages()[0].text, "as is");
    // The null arrives as a null pointer and is not turned into an empty string, so a listener has
    // to expect it.
    EXPECT_TRUE(sink.messages()[1].bNullText);
}

namespace
{
// Logs from inside its own delivery, as a careless sink would.
class CReentrantSink final : public OE::ILogListener
{
public:
    oeResult logString(oeConstStr, oeConstStr szText) override
    {
        m_Texts.push_back(szText);
        const OE::LOG_ARG arg = Text("inner");
        // Each of the three entry points is tried, as each has to refuse by itself. The results
        // are stored here and compared once the outer delivery has ended. Were a call let through,
        // it would enter this method again and recurse without end.
        m_Inner.push_back(Log("_info", 1, &arg));
        m_Inner.push_back(LogString("_info", "inner"));
        m_Inner.push_back(LogResult(OE_F_FAIL, 1, nullptr, 0, 1, &arg));
        return 0;
    }

    std::vector<std::string> m_Texts;
    std::vector<oeResult> m_Inner;
};
}

TEST(Log, AMessageFromInsideADeliveryIsRefused)
{
    CReentrantSink sink;
    RegisterLog(&sink);
    const OE::LOG_ARG arg = Text("outer");
    EXPECT_EQ(Log("_info", 1, &arg), 0);
    UnregisterLog(&sink);

    // The outer text reached the sink intact: the inner call formatted nothing over it.
    EXPECT_EQ(sink.m_Texts, std::vector<std::string>{"outer"});
    // Refused means dropped, not queued: the inner calls return OE_F_FAIL and their text is not
    // delivered later either.
    EXPECT_EQ(sink.m_Inner, (std::vector<oeResult>{OE_F_FAIL, OE_F_FAIL, OE_F_FAIL}));
}

namespace
{
// Holds a delivery open until released, so that other threads log meanwhile.
class CBlockingSink final : public OE::ILogListener
{
public:
    oeResult logString(oeConstStr, oeConstStr szText) override
    {
        // Just the text "hold" waits here; other messages are counted straight away.
        if (std::string(szText) == "hold")
        {
            // Set before the wait, so that the test can tell that the delivery is under way.
            m_bEntered = true;
            while (!m_bReleased)
                std::this_thread::yield();
        }
        ++m_Received;
        return 0;
    }

    std::atomic<bool> m_bEntered{false};
    std::atomic<bool> m_bReleased{false};
    std::atomic<int> m_Received{0};
};
}

TEST(Log, AMessageFromAnotherThreadDuringADeliveryIsRefusedAtOnce)
{
    CBlockingSink sink;
    RegisterLog(&sink);
    std::thread holder([] { LogString("_info", "hold"); });
    // Without this wait the calls below could run before the holder has started its delivery, and
    // would then be accepted.
    while (!sink.m_bEntered)
        std::this_thread::yield();

    const OE::LOG_ARG arg = Text("other");
    // These calls have to return while the sink is still held. One that waited for the delivery to
    // end would hang the test, since this same thread releases the sink further down.
    EXPECT_EQ(LogString("_info", "other"), OE_F_FAIL);
    EXPECT_EQ(Log("_info", 1, &arg), OE_F_FAIL);
    EXPECT_EQ(LogResult(OE_F_FAIL, 0, "f", 1, 1, &arg), OE_F_FAIL);

    // The release must come before the join, because the holder cannot finish until its delivery
    // returns.
    sink.m_bReleased = true;
    holder.join();
    EXPECT_EQ(LogString("_info", "after"), 0);
    UnregisterLog(&sink);
    // The two are "hold" and "after"; the three refused messages never reached the sink.
    EXPECT_EQ(sink.m_Received.load(), 2);
}

namespace
{
// Counts deliveries that overlap and inner calls that got through.
class CCheckingSink final : public OE::ILogListener
{
public:
    oeResult logString(oeConstStr, oeConstStr) override
    {
        // A lone delivery sees a depth of 1. A second one that arrives before the decrement below
        // sees 2 and is counted as an overlap.
        if (++m_Depth > 1)
            ++m_Overlaps;
        if (LogString("_info", "inner") != OE_F_FAIL)
            ++m_InnerPassed;
        // Yielding with the delivery still open makes it likelier that another thread tries to log
        // in the meantime.
        std::this_thread::yield();
        --m_Depth;
        ++m_Delivered;
        return 0;
    }

    std::atomic<int> m_Depth{0};
    std::atomic<int> m_Overlaps{0};
    std::atomic<int> m_InnerPassed{0};
    std::atomic<int> m_Delivered{0};
};
}

// Two threads passing the delivering flag together would let one clear it while
// the other still delivers, and a sink's own call would then get through.
TEST(Log, ConcurrentMessagesNeverOverlapAndInnerCallsStayRefused)
{
    CCheckingSink sink;
    RegisterLog(&sink);
    // Refusals are expected here and not retried, so the number of accepted messages differs from
    // run to run and has to be counted.
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&accepted] {
            const OE::LOG_ARG arg = UInt(1);
            // Odd rounds pass a finished text and even rounds go through formatting, so both paths
            // compete for the delivery. The four threads make 8000 attempts together.
            for (int i = 0; i < 2000; ++i)
                if ((i & 1 ? LogString("_info", "x") : Log("_info", 1, &arg)) == 0)
                    ++accepted;
        });
    // The threads must have ended before the sink leaves the list and its counters are compared.
    for (std::thread& t : threads)
        t.join();
    UnregisterLog(&sink);

    EXPECT_EQ(sink.m_Overlaps.load(), 0);
    EXPECT_EQ(sink.m_InnerPassed.load(), 0);
    // An accepted call reaches the sink exactly once and a refused one not at all.
    EXPECT_EQ(sink.m_Delivered.load(), accepted.load());
    EXPECT_GT(accepted.load(), 0);
}

namespace
{
// Writes which sink received each message into a shared record.
class CNamedSink final : public OE::ILogListener
{
public:
    // The record is held by reference and shared by several sinks, so it has to outlive them.
    CNamedSink(char name, std::string& record) : m_Name(name), m_Record(record) {}
    oeResult logString(oeConstStr, oeConstStr) override
    {
        m_Record += m_Name;
        return 0;
    }

private:
    char m_Name;
    std::string& m_Record;
};
}

TEST(Log, SinksReceiveInRegistrationOrderAndUnregisterTheFirstOccurrence)
{
    std::string record;
    CNamedSink a('a', record), b('b', record), c('c', record);
    EXPECT_EQ(RegisterLog(&a), 0);
    EXPECT_EQ(RegisterLog(&b), 0);
    // The same sink may be in the list twice and then receives each message twice.
    EXPECT_EQ(RegisterLog(&a), 0);
    LogString("_info", "1");
    EXPECT_EQ(record, "aba");

    record.clear();
    EXPECT_EQ(UnregisterLog(&c), OE_F_FAIL);
    // The list a, b, a loses its first a and becomes b, a, so the next message records "ba" and
    // not "ab".
    EXPECT_EQ(UnregisterLog(&a), 0);
    LogString("_info", "2");
    EXPECT_EQ(record, "ba");

    EXPECT_EQ(UnregisterLog(&b), 0);
    EXPECT_EQ(UnregisterLog(&a), 0);
    EXPECT_EQ(UnregisterLog(&a), OE_F_FAIL);

    // The buffers went with the last sink; logging builds them anew.
    const OE::LOG_ARG arg = Text("again");
    // With no sink registered the call still returns 0. Its message is gone for good, which is why
    // the sink below records two messages and not three.
    EXPECT_EQ(Log("_info", 1, &arg), 0);
    CRecordingSink sink;
    EXPECT_EQ(Log("_info", 1, &arg), 0);
    EXPECT_EQ(LogResult(OE_F_FAIL, 1, nullptr, 0, 1, &arg), 0);
    ASSERT_EQ(sink.messages().size(), 2u);
    EXPECT_EQ(sink.messages()[0].text, "again");
    EXPECT_EQ(sink.messages()[1].text, "[2147483649:] again");
}

namespace
{
// Changes the sink list from inside its own delivery: leaves it, drops another
// sink or adds one. It reads the text it was handed before and after.
class CChangingSink final : public OE::ILogListener
{
public:
    CChangingSink(char name, std::string& record) : m_Name(name), m_Record(record) {}
    oeResult logString(oeConstStr, oeConstStr szText) override
    {
        m_Record += m_Name;
        // The text is copied before the list changes and read once more afterwards. If the change
        // freed or overwrote the buffer, the two halves around the bar would differ.
        const std::string before = szText;
        if (m_bLeave)
            UnregisterLog(this);
        if (m_pDrop)
            UnregisterLog(m_pDrop);
        if (m_pAdd)
            RegisterLog(m_pAdd);
        m_Texts.push_back(before + "|" + szText);
        return 0;
    }

    bool m_bLeave = false;
    OE::ILogListener* m_pDrop = nullptr;
    OE::ILogListener* m_pAdd = nullptr;
    std::vector<std::string> m_Texts;

private:
    char m_Name;
    std::string& m_Record;
};
}

// Every sink that was registered when the message arrived and still is when
// its turn comes gets it, in list order; the text stays valid for the call.
TEST(Log, TheSinkListMayChangeDuringADelivery)
{
    const OE::LOG_ARG arg = Text("formatted");

    {
        // The only sink leaves: the shared text it was handed is not freed under it.
        std::string record;
        CChangingSink alone('a', record);
        alone.m_bLeave = true;
        RegisterLog(&alone);
        EXPECT_EQ(Log("_info", 1, &arg), 0);
        // Nobody is registered by now, so this succeeds without a delivery and the record stays
        // "a".
        EXPECT_EQ(LogResult(OE_F_FAIL, 1, nullptr, 0, 1, &arg), 0);
        EXPECT_EQ(record, "a");
        EXPECT_EQ(alone.m_Texts, std::vector<std::string>{"formatted|formatted"});
        // Registered again, it finds the buffers made anew.
        alone.m_bLeave = false;
        RegisterLog(&alone);
        EXPECT_EQ(LogResult(OE_F_FAIL, 1, nullptr, 0, 1, &arg), 0);
        EXPECT_EQ(alone.m_Texts.back(), "[2147483649:] formatted|[2147483649:] formatted");
        UnregisterLog(&alone);
    }
    {
        // A leaves: B, C after it still get the message, and the next one.
        std::string record;
        CChangingSink a('a', record), b('b', record), c('c', record);
        a.m_bLeave = true;
        RegisterLog(&a);
        RegisterLog(&b);
        RegisterLog(&c);
        // When A leaves, B and C move up one place. A walk that simply went on to the next index
        // would skip B; "abc" shows that it does not.
        EXPECT_EQ(Log("_info", 1, &arg), 0);
        EXPECT_EQ(record, "abc");
        EXPECT_EQ(b.m_Texts, std::vector<std::string>{"formatted|formatted"});
        record.clear();
        LogString("_info", "next");
        EXPECT_EQ(record, "bc");
        UnregisterLog(&b);
        UnregisterLog(&c);
    }
    {
        // B leaves from the middle; A drops C before C's turn; A adds D, which
        // waits for the next message.
        std::string record;
        CChangingSink a('a', record), b('b', record), c('c', record), d('d', record), e('e', record);
        b.m_bLeave = true;
        RegisterLog(&a);
        RegisterLog(&b);
        RegisterLog(&e);
        LogString("_info", "1");
        EXPECT_EQ(record, "abe");

        record.clear();
        RegisterLog(&c);
        a.m_pDrop = &c;
        a.m_pAdd = &d;
        // The list is A, E, C at this point. A takes C out before its turn and appends D, which
        // gives "ae" now and "aed" for the message after.
        LogString("_info", "2");
        EXPECT_EQ(record, "ae");
        // Both are cleared, as A would otherwise register D once more at the next delivery.
        a.m_pDrop = a.m_pAdd = nullptr;
        record.clear();
        LogString("_info", "3");
        EXPECT_EQ(record, "aed");
        UnregisterLog(&a);
        UnregisterLog(&e);
        UnregisterLog(&d);
    }
}

TEST(LogMessage, BuildsOnInfoAndFlushesThroughLog)
{
    CRecordingSink sink;
    {
        OE::CLogMessage message(OE_F_FAIL, 0, "file.cpp", 12);
        message << "entity " << 42u << " " << static_cast<oeConstStr>(nullptr);
        // The first flush sends the text and empties the message, so the second sends an empty
        // one. Leaving the scope with nothing pending adds no further message.
        message.flush().flush();
    }
    OE::CLogMessage quiet(0, 1, nullptr, 0);
    quiet.setChannel("_noConsole");
    quiet << "pool";
    quiet.flush();

    ASSERT_EQ(sink.messages().size(), 3u);
    // The message was built with a failure code and severity 0, yet it arrives on "_info" and
    // without a prefix.
    EXPECT_EQ(sink.messages()[0].channel, "_info");
    EXPECT_EQ(sink.messages()[0].text, "entity 42 (null)");
    EXPECT_EQ(sink.messages()[1].text, "");
    EXPECT_EQ(sink.messages()[2].channel, "_noConsole");
    EXPECT_EQ(sink.messages()[2].text, "pool");
}

TEST(LogMessage, GrowsPastItsFirstAllocation)
{
    CRecordingSink sink;
    OE::CLogMessage message(0, 3, nullptr, 0);
    std::string expected;
    // 255 + 1 fills the first 257 bytes exactly; then one more, then a jump far past one and a half.
    const std::string pieces[] = {std::string(255, 'a'), "b", "c", std::string(2000, 'd'), "e"};
    for (const std::string& piece : pieces)
    {
        message << piece.c_str();
        expected += piece;
    }
    message.flush();
    // The buffer has held 2258 characters by now; the short text must come out with nothing of
    // them behind it.
    message << "short";
    message.flush();
    ASSERT_EQ(sink.messages().size(), 2u);
    EXPECT_EQ(sink.messages()[0].text, expected);
    EXPECT_EQ(sink.messages()[1].text, "short");
}

namespace
{
// FakeRunTime takes no parameters, so a test hands it the time through this variable.
double g_Seconds = 0;
double FakeRunTime()
{
    return g_Seconds;
}

// contents() reads in binary mode, so the expected text needs the line end exactly as the platform
// writes it.
const char* const LINE_END =
#ifdef _WIN32
    "\r\n";
#else
    "\n";
#endif

class FileLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test's name is part of the folder, which keeps the tests apart; whatever an aborted
        // run left there is removed first.
        m_Folder = fs::temp_directory_path() /
                   ("oeFileLog_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder);
        m_Path = (m_Folder / "Game.log").string();
    }
    void TearDown() override
    {
        // The clock source is global, and the tests that expect a stamp of zero rely on none being
        // set.
        OE::SetLogRunTimeSource(nullptr);
        fs::remove_all(m_Folder);
    }

    // Read while the file may still be open: every line must already be flushed.
    std::string contents() const
    {
        std::string text;
        // A file that cannot be opened gives an empty string, just as an empty file does.
        if (std::FILE* f = std::fopen(m_Path.c_str(), "rb"))
        {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                text.append(buffer, n);
            std::fclose(f);
        }
        return text;
    }

    fs::path m_Folder;
    std::string m_Path;
};
}

TEST_F(FileLog, WritesOneFlushedLinePerMessage)
{
    struct CASE
    {
        double seconds;
        oeConstStr channel;
        oeConstStr text;
        std::string line;
    };
    // The stamp is padded with zeros to eight characters with three decimals, then a blank.
    // 123456789.5 fills the 14 characters exactly, blank included; 12345678901.0 would need 16, so
    // its last zero and the blank are cut. A null channel or text is written as empty.
    const CASE cases[] = {
        {12.345, "_info", "Loaded scene", "0012.345 [_info] Loaded scene"},
        {0.0, "_noConsole", "alloc 32", "0000.000 [_noConsole] alloc 32"},
        {123456789.5, "_error", "x", "123456789.500 [_error] x"},
        // The stamp keeps at most 14 characters, even its blank.
        {12345678901.0, "_debug", "y", "12345678901.00[_debug] y"},
        {1.0, nullptr, nullptr, "0001.000 [] "},
    };
    OE::SetLogRunTimeSource(&FakeRunTime);
    OE::CFileLog fileLog;
    ASSERT_TRUE(fileLog.open(m_Path.c_str()));
    std::string expected;
    for (const CASE& c : cases)
    {
        g_Seconds = c.seconds;
        EXPECT_EQ(fileLog.logString(c.channel, c.text), 0);
        expected += c.line + LINE_END;
        // The whole file is compared after each message, so a line still waiting in a buffer fails
        // at its own case.
        EXPECT_EQ(contents(), expected);
    }
}

TEST_F(FileLog, WithoutARunTimeClockTheStampIsZero)
{
    OE::CFileLog fileLog;
    // Before a file is open the call returns 0 and the message is dropped; the comparison below
    // finds just the later line.
    EXPECT_EQ(fileLog.logString("_info", "before open"), 0);
    ASSERT_TRUE(fileLog.open(m_Path.c_str()));
    fileLog.logString("_warning", "w");
    EXPECT_EQ(contents(), std::string("0000.000 [_warning] w") + LINE_END);
}

TEST_F(FileLog, OpenLogFileTruncatesRegistersAndCloses)
{
    if (std::FILE* f = std::fopen(m_Path.c_str(), "wb"))
    {
        std::fputs("old run\n", f);
        std::fclose(f);
    }
    // The core's form of the path: backslashes and another case.
    std::string corePath = (m_Folder / "GAME.LOG").string();
    for (char& ch : corePath)
        if (ch == '/')
            ch = '\\';
    // The path has to resolve to the existing Game.log. If it created a second file instead, "old
    // run" would remain in the one that contents() reads.
    ASSERT_EQ(OE::OpenLogFile(corePath.c_str()), 0);
    EXPECT_EQ(contents(), "");

    const OE::LOG_ARG arg = Text("through the sinks");
    Log("_info", 1, &arg);
    OE::CloseLogFile();
    // Closing also takes the file out of the sinks, so this second message must not show up.
    Log("_info", 1, &arg);
    EXPECT_EQ(contents(), std::string("0000.000 [_info] through the sinks") + LINE_END);

    // The folder "missing" does not exist and is not created on the way, so the open fails.
    EXPECT_EQ(OE::OpenLogFile((m_Folder / "missing" / "x.log").string().c_str()), OE_F_FAIL);
}

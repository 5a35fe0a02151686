/*
 * Exercises the system configuration end to end: a table of names and texts, readers that try
 * scopes before the plain name, files that fill the table, and a route that can answer for a key
 * before the table does. The state under test is global to the process, so the fixture clears the
 * route, the table and the prefix before and after each test. Tests set up keys or files, call the
 * public functions and compare texts, result codes, captured log lines or assertion reports.
 * CFakeCore plays the object behind the route and records how keys were split.
 */
#include "oeCore/system/Config.h"

#include "oeCore/Utils/TextUtils.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeTrace.h"
#include "oePlatform/Text.h"
#include "oePlatform/User.h"

#include "AssertCapture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// File names are appended to this by plain string concatenation, so the closing slash has to stay.
const std::string DATA_DIR = std::string(OE_TEST_DATA_DIR) + "/config/";

std::string ReadFile(const fs::path& path)
{
    // Binary mode hands over the line ends as they are on disk. A file that cannot be opened gives
    // an empty string and no error, so a caller that depends on the content has to check for that.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& text)
{
    // In text mode Windows would turn each "\n" into "\r\n", and a text that already holds "\r\n"
    // would end up with a doubled "\r". The stream closes when the function returns, so the file
    // is complete before a test loads it.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// "(null)" stands for an absent key, so expectations read as one table.
std::string Value(const char* szKey)
{
    // Building a std::string from a null pointer is undefined, hence the check. Tests that must
    // tell null from a stored text, or compare addresses, call GetSystemConfigVal directly.
    const char* szValue = GetSystemConfigVal(szKey);
    return szValue ? szValue : "(null)";
}

// Every test starts from an empty table, no prefix and no property route.
class Config : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset()
    {
        // A CFakeCore is a local of the test body and is already destroyed when TearDown runs. The
        // route is therefore dropped first, before a call that might still reach it.
        OE::SetConfigPropertyRoute(nullptr);
        OE::FreeSystemConfig();
        SetSystemConfigValuePrefix(nullptr);
    }

    // A folder of its own under the system's temporary folder.
    fs::path TempDir()
    {
        const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
        // The running test's name keeps the folders of different tests apart. Files left by an
        // earlier run are removed here, not at the end of a test, so a second call within one test
        // would delete what the first call's folder holds.
        const fs::path dir = fs::temp_directory_path() / (std::string("oeConfig_") + pInfo->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        return dir;
    }
};
}

TEST_F(Config, TableReadsAndWrites)
{
    EXPECT_EQ(GetSystemConfigVal("Core.RootDir"), nullptr);  // absent is null, not ""

    EXPECT_EQ(SetSystemConfigVal("Core.RootDir", "C:\\Game\\"), 0);
    EXPECT_EQ(SetSystemConfigVal("alias.network", "Net"), 0);
    EXPECT_EQ(SetSystemConfigVal("Empty", ""), 0);
    EXPECT_EQ(Value("core.rootdir"), "C:\\Game\\");  // names ignore case
    EXPECT_EQ(Value("ALIAS.NETWORK"), "Net");
    const char* szEmpty = GetSystemConfigVal("Empty");
    ASSERT_NE(szEmpty, nullptr);
    EXPECT_STREQ(szEmpty, "");

    // A write under another spelling replaces the value; the name stays one entry.
    EXPECT_EQ(SetSystemConfigVal("CORE.ROOTDIR", "D:\\"), 0);
    EXPECT_EQ(Value("Core.RootDir"), "D:\\");

    EXPECT_EQ(SaveSystemConfig(), OE_F_NOT_IMPLEMENTED);
}

TEST_F(Config, StoredTextSurvivesInsertsOfOtherKeys)
{
    SetSystemConfigVal("M.kept", "still here");
    const char* szKept = GetSystemConfigVal("M.kept");
    char szKey[32];
    for (int i = 0; i < 300; ++i)
    {
        // Even numbers give names such as "Z000.key" and odd ones "A001.key", so new entries sort
        // on both sides of "M.kept" and an insert in name order has to make room before it as well
        // as after it.
        OE::FormatString(szKey, "%c%03d.key", i % 2 ? 'A' : 'Z', i);
        SetSystemConfigVal(szKey, "filler value long enough to allocate");
    }
    // This compares the two addresses, not the texts: a pointer handed out earlier must still be
    // the stored value after 300 inserts. The next check then reads through the old pointer.
    EXPECT_EQ(GetSystemConfigVal("M.kept"), szKept);
    EXPECT_STREQ(szKept, "still here");
}

// Only the 26 capitals fold: the bytes beside them ('@', '[', '`', '{') and
// those above 127 stay themselves, at every place of a long name.
TEST_F(Config, NamesMatchIgnoringCaseOnlyForLetters)
{
    const std::string base = "Scope.someLongSettingName_";
    // In ASCII '@' and '`' differ by 0x20, just as 'A' and 'a' do, and so do '[' and '{' and the
    // bytes 0xC4 and 0xE4. A comparison that folds by that bit alone would match these pairs. The
    // 26 characters of the base put the difference far into the name, where a comparison of
    // several bytes at a time could go wrong.
    const struct
    {
        std::string stored;
        std::string asked;
        bool bFound;
    } cases[] = {
        {base + "Abc", base + "aBC", true},
        {base + "abc", base + "abc ", false},
        {base + "abc", base + "ab", false},
        {base + "@", base + "`", false},
        {base + "[", base + "{", false},
        {base + "\xC4", base + "\xE4", false},
        {base + "\xC4z", base + "\xC4Z", true},
        {"Q", "q", true},
        {"Q", "R", false},
    };
    for (const auto& c : cases)
    {
        // Each case needs a table with its own entry only, or a name stored by an earlier case
        // could answer the lookup.
        OE::FreeSystemConfig();
        SetSystemConfigVal(c.stored.c_str(), "v");
        EXPECT_EQ(GetSystemConfigVal(c.asked.c_str()) != nullptr, c.bFound) << c.stored << " / " << c.asked;
    }
}

// Thousands of keys: each is found under another spelling and keeps its own value.
TEST_F(Config, ManyKeysEachFoundUnderAnySpelling)
{
    char szKey[48];
    char szValue[16];
    for (int i = 0; i < 3000; ++i)
    {
        // The remainder spreads the keys over 37 scopes, so they do not arrive in name order:
        // number 36 goes to "Scope36" and number 37 back to "Scope00". The reading loop must build
        // its names by the same formula.
        OE::FormatString(szKey, "Scope%02d.settingNumber%d", i % 37, i);
        OE::FormatString(szValue, "%d", i);
        ASSERT_EQ(SetSystemConfigVal(szKey, szValue), 0);
    }
    for (int i = 0; i < 3000; ++i)
    {
        OE::FormatString(szKey, "SCOPE%02d.SETTINGNUMBER%d", i % 37, i);
        OE::FormatString(szValue, "%d", i);
        ASSERT_EQ(Value(szKey), szValue) << szKey;
    }
    // The number 3000 is one past the last one written. The second name is the beginning of the
    // stored "Scope00.settingNumber0", so a lookup that accepts a partial match would fail here.
    EXPECT_EQ(GetSystemConfigVal("Scope00.settingNumber3000"), nullptr);
    EXPECT_EQ(GetSystemConfigVal("Scope00.settingNumber"), nullptr);
    // The table stays in name order, one entry a name.
    std::vector<std::string> names;
    // The callback gets its context as an untyped pointer, so the lambda captures nothing and
    // finds the vector through its second argument.
    OE::ForEachSystemConfigVal(
        [](const OE::SYSTEM_CONFIG_VAL& entry, void* pNames) {
            static_cast<std::vector<std::string>*>(pNames)->push_back(entry.name.c_str());
        },
        &names);
    ASSERT_EQ(names.size(), 3000u);
    // Strictly less between neighbours shows two things at once: the order is right and no name
    // occurs twice under different spellings.
    for (size_t i = 1; i < names.size(); ++i)
        EXPECT_LT(OE::StrICmp(names[i - 1].c_str(), names[i].c_str()), 0);
}

TEST_F(Config, NullKeyOrValueIsReportedAndReadAsEmpty)
{
    OETest::CAssertCapture capture;
    EXPECT_EQ(SetSystemConfigVal(nullptr, "for the empty name"), 0);
    EXPECT_EQ(SetSystemConfigVal("Null.Value", nullptr), 0);
    EXPECT_EQ(Value(nullptr), "for the empty name");
    EXPECT_EQ(Value(""), "for the empty name");
    EXPECT_EQ(Value("Null.Value"), "");

    // The reports follow the calls: the null name of the first write, the null value of the
    // second, the null name of the first read. Reading "" is legal and adds none. The assertion
    // ends the test on a wrong count, before the indexing below could run out of range.
    ASSERT_EQ(capture.count(), 3u);
    EXPECT_EQ(capture.reports()[0].expression, "szName");
    EXPECT_EQ(capture.reports()[1].expression, "szValue");
    EXPECT_EQ(capture.reports()[2].expression, "szName");
}

TEST_F(Config, ValuePrefix)
{
    // One row gives the prefix passed in, the expected return value (false when the text had to be
    // cut) and the text read back. At most 15 characters are kept, and a dot is added unless the
    // kept text already ends in one, so "ABCDEFGHIJKLMN." gains no second dot.
    struct CASE
    {
        const char* szPrefix;
        bool bWhole;
        const char* szStored;  // null: no prefix
    };
    const CASE cases[] = {
        {"Client", true, "Client."},
        {"Client.Test.", true, "Client.Test."},
        {"ABCDEFGHIJKLMNO", true, "ABCDEFGHIJKLMNO."},        // 15: kept whole
        {"ABCDEFGHIJKLMN.", true, "ABCDEFGHIJKLMN."},
        {"ABCDEFGHIJKLMNOP", false, "ABCDEFGHIJKLMNO."},      // 16: cut
        {"ABCDEFGHIJKLMNOPQRST", false, "ABCDEFGHIJKLMNO."},  // 20: 15 kept and '.'
        {"", true, nullptr},
        {nullptr, true, nullptr},
    };
    for (const CASE& c : cases)
    {
        // A known prefix is set before every row, so the null and empty rows prove that the old
        // one is really cleared and not merely that none was there.
        SetSystemConfigValuePrefix("Old.");
        EXPECT_EQ(SetSystemConfigValuePrefix(c.szPrefix), c.bWhole) << (c.szPrefix ? c.szPrefix : "null");
        const char* szStored = GetSystemConfigValuePrefix();
        if (c.szStored)
            EXPECT_STREQ(szStored, c.szStored);
        else
            EXPECT_EQ(szStored, nullptr) << (c.szPrefix ? c.szPrefix : "null");
    }
}

// The prefix is read under the lock into a text of the reader's own thread, so
// a writer on another thread neither races the read nor changes what was read.
TEST_F(Config, ThePrefixReadOnOneThreadOutlivesAnotherThreadsWrite)
{
    SetSystemConfigValuePrefix("One.");
    // This thread must not read the prefix again until the old text has been checked, because its
    // next read may reuse the same storage.
    const char* szMine = GetSystemConfigValuePrefix();
    std::thread writer([] {
        for (int i = 0; i < 2000; ++i)
            SetSystemConfigValuePrefix(i % 2 ? "Client.Test." : "Two.");
    });
    std::thread reader([] {
        for (int i = 0; i < 2000; ++i)
        {
            const char* szSeen = GetSystemConfigValuePrefix();
            // The prefix is never cleared while the threads run, so a null read, which becomes ""
            // here, fails the check below just as a mixture of two texts would.
            const std::string seen = szSeen ? szSeen : "";
            EXPECT_TRUE(seen == "One." || seen == "Two." || seen == "Client.Test.") << seen;
        }
    });
    writer.join();
    reader.join();
    // The old pointer is checked before the next read on this thread. The writer's last round is
    // 1999, an odd number, so "Client.Test." is the final prefix.
    EXPECT_STREQ(szMine, "One.");
    EXPECT_STREQ(GetSystemConfigValuePrefix(), "Client.Test.");
}

TEST_F(Config, ScopedReadersTryEachScopeThenTheKey)
{
    EXPECT_EQ(OE::GetSystemConfigInt("rate", 9), 9);
    SetSystemConfigVal("Client.rate", "5");
    SetSystemConfigVal("rate", "3");
    // Without a prefix only the plain name counts, so "Client.rate" is ignored although it is
    // already stored.
    EXPECT_EQ(OE::GetSystemConfigInt("rate", 9), 3);
    SetSystemConfigValuePrefix("Client.");
    EXPECT_EQ(OE::GetSystemConfigInt("rate", 9), 5);

    // Scopes in their order; a scope without the key is passed over.
    SetSystemConfigVal("Test.rate", "7");
    SetSystemConfigVal("Test.name", "tester");
    SetSystemConfigValuePrefix("Client.Test.");
    // The prefix "Client.Test." names two scopes. "Client.rate" is tried before "Test.rate", so 5
    // wins over 7, while "name" is missing under "Client" and is taken from "Test".
    EXPECT_EQ(OE::GetSystemConfigInt("rate", 9), 5);
    EXPECT_STREQ(OE::GetSystemConfigString("name", "none"), "tester");
    SetSystemConfigValuePrefix("Other.Test.");
    // No "Other.rate" exists, and the plain "rate" still holds 3, so the 7 shows that the second
    // scope is tried before the plain name.
    EXPECT_EQ(OE::GetSystemConfigInt("rate", 9), 7);

    // An empty stored value is found, not replaced by the default.
    SetSystemConfigVal("Blank", "");
    EXPECT_STREQ(OE::GetSystemConfigString("Blank", "none"), "");
    EXPECT_STREQ(OE::GetSystemConfigString("Missing", "none"), "none");
    EXPECT_EQ(OE::GetSystemConfigString("Missing", nullptr), nullptr);
}

TEST_F(Config, IntegerReaderConvertsAsA32BitAtol)
{
    // Leading blanks and a sign are accepted and reading stops at the first character that is not
    // a digit, so "12abc" gives 12. Values out of range stop at the nearest limit and do not wrap:
    // 2147483648 is one too many and gives 2147483647.
    const std::pair<const char*, oeInt> cases[] = {
        {"42", 42},
        {"  -17", -17},
        {"+8", 8},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"99999999999999999999999", INT32_MAX},
    };
    for (const auto& c : cases)
    {
        SetSystemConfigVal("Number", c.first);
        // The default of 9 appears in no row. A text without digits must give 0, because the
        // default is meant for a missing key, not for a stored text that is no number.
        EXPECT_EQ(OE::GetSystemConfigInt("Number", 9), c.second) << '"' << c.first << '"';
    }
}

TEST_F(Config, BoolReaderAcceptsOnlyTruthTexts)
{
    EXPECT_TRUE(OE::GetSystemConfigBool("Flag", true));
    EXPECT_FALSE(OE::GetSystemConfigBool("Flag", false));
    const std::pair<const char*, bool> cases[] = {
        {"y", true}, {"T", true}, {"1", true}, {"On", true}, {"YES", true}, {"true", true},
        {"", false}, {"no", false}, {"2", false}, {"yess", false}, {"false", false},
    };
    for (const auto& c : cases)
    {
        SetSystemConfigVal("Flag", c.first);
        // The default passed is the opposite of the expected answer, so a reader that falls back
        // to it for a text it does not know, such as "yess", fails.
        EXPECT_EQ(OE::GetSystemConfigBool("Flag", !c.second), c.second) << '"' << c.first << '"';
    }
}

TEST_F(Config, FileGrammar)
{
    // The last three names would exist only if a comment, or a later line of a value that spans
    // lines, were taken as a line of its own.
    const std::pair<const char*, const char*> expected[] = {
        {"Lone", "(null)"},  // a name alone, or followed by blanks only, sets nothing
        {"Blanks", "(null)"},
        {"Plain", "value with  blanks # and a hash  "},
        {"Indented.Key", "tabbed value"},
        {"Escapes", "a\tb\\c"},
        {"Quotes", "say \"hi\""},
        {"Unknown", "ab"},
        {"Controls", "x\ny\rz"},
        {"Multi", "first\nsecond\nthird"},
        {"Joined", "abcdef"},
        {"Empty", ""},
        {"Dup", "first"},  // without override the first line of a name wins
        {"Last", "runs to the end\nof the file"},
        {"#", "(null)"},
        {"second", "(null)"},
        {"def\"", "(null)"},
    };
    const fs::path dir = TempDir();
    const std::string text = ReadFile(DATA_DIR + "grammar.cfg");
    ASSERT_FALSE(text.empty());
    // "Multi" is expected with plain "\n" from both copies, so the loader has to drop the "\r" of
    // a line end inside quotes too. The "\r" in "Controls" is part of the value and must survive.
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    WriteFile(dir / "crlf.cfg", crlf);

    // The same file written with Windows line ends reads the same.
    for (const std::string& file : {DATA_DIR + "grammar.cfg", (dir / "crlf.cfg").string()})
    {
        // Loading without override keeps values that are already there, so without this the second
        // file would pass on what the first one left behind.
        OE::FreeSystemConfig();
        ASSERT_EQ(LoadSystemConfig(file.c_str(), false), 0) << file;
        for (const auto& e : expected)
            EXPECT_EQ(Value(e.first), e.second) << file << ": " << e.first;
    }
}

TEST_F(Config, FileLinesOfAnyLength)
{
    const fs::path dir = TempDir();
    // The lengths are meant to exceed any fixed line buffer. In the quoted value a backslash ends
    // the first line, which joins the two pieces of 3000 into 6000 characters with no line break
    // between them. "After" shows that reading goes on at the right place.
    const std::string longValue(100000, 'v');
    const std::string longQuoted(3000, 'q');
    WriteFile(dir / "long.cfg", "Long " + longValue + "\nLongQuoted \"" + longQuoted + "\\\n" + longQuoted + "\"\nAfter x\n");
    ASSERT_EQ(LoadSystemConfig((dir / "long.cfg").string().c_str(), false), 0);
    EXPECT_EQ(Value("Long"), longValue);
    EXPECT_EQ(Value("LongQuoted"), longQuoted + longQuoted);
    EXPECT_EQ(Value("After"), "x");
}

TEST_F(Config, FilesFillOnlyMissingOrEmptyKeysUnlessOverriding)
{
    const std::string file = DATA_DIR + "override.cfg";
    SetSystemConfigVal("Cmd.Value", "fromCommandLine");
    // An empty value counts as not set when a file is loaded without override, so this key takes
    // the file's text while "Cmd.Value" keeps its own.
    SetSystemConfigVal("Empty.Value", "");
    ASSERT_EQ(LoadSystemConfig(file.c_str(), false), 0);
    EXPECT_EQ(Value("Cmd.Value"), "fromCommandLine");
    EXPECT_EQ(Value("Empty.Value"), "fromFile");
    EXPECT_EQ(Value("New.Value"), "fromFile");

    ASSERT_EQ(LoadSystemConfig(file.c_str(), true), 0);
    EXPECT_EQ(Value("Cmd.Value"), "fromFile");
}

TEST_F(Config, LoadingLogsOnDebugAndAMissingFileFails)
{
    const std::string file = DATA_DIR + "override.cfg";
    const std::string missing = DATA_DIR + "no such file.cfg";
    OETest::CLogCapture log;
    EXPECT_EQ(LoadSystemConfig(file.c_str(), false), 0);
    EXPECT_EQ(LoadSystemConfig(missing.c_str(), false), OE_F_FAIL);
    EXPECT_EQ(LoadSystemConfig(nullptr, false), OE_F_FAIL);
    // Each attempt logs its start, and only the one that succeeds logs a second line, which makes
    // four lines for three calls. A null name is logged as an empty one. The whole list is
    // compared, so one extra line fails the test.
    const std::vector<OETest::LOG_LINE> lines = {
        {"_debug", "Loading system config: " + file},
        {"_debug", file + " config file loaded ok."},
        {"_debug", "Loading system config: " + missing},
        {"_debug", "Loading system config: "},
    };
    EXPECT_EQ(log.lines(), lines);
}

namespace
{
// Stands in for the component registry: one instance "Core" with a few properties.
class CFakeCore final : public OE::IConfigPropertyRoute
{
public:
    // The question is recorded before it is decided, so tests also see keys this object does not
    // own. READ_NOT_ROUTED sends the lookup on to the table, while READ_NO_TEXT ends it with null.
    READ readProperty(oeConstStr szInstance, oeConstStr szProperty, OE::CString& text) override
    {
        m_Splits.emplace_back(szInstance, szProperty);
        // The trace is taken inside the call, so a test can check that the configuration function
        // had entered itself before it asked the route.
        m_StackTrace = GetStackTrace();
        if (OE::Platform::StrICmp(szInstance, "Core") != 0)
            return READ_NOT_ROUTED;
        if (OE::Platform::StrICmp(szProperty, "commandPrefix") == 0)
        {
            text = m_CommandPrefix.c_str();
            return READ_TEXT;
        }
        if (OE::Platform::StrICmp(szProperty, "noText") == 0)
            return READ_NO_TEXT;
        return READ_NOT_ROUTED;  // "failing" and unknown names alike
    }

    // The return value says whether the property took charge of the write, not whether it
    // succeeded. False lets the value go to the table and leaves result alone; true makes result
    // the answer of SetSystemConfigVal, also when the value was refused.
    bool writeProperty(oeConstStr szInstance, oeConstStr szProperty, oeConstStr szValue, oeResult& result) override
    {
        m_Splits.emplace_back(szInstance, szProperty);
        if (OE::Platform::StrICmp(szInstance, "Core") != 0 || OE::Platform::StrICmp(szProperty, "commandPrefix") != 0)
            return false;
        if (std::string(szValue) == "!")
            result = INVALID_VALUE;  // the value type refuses; the property keeps its value
        else
        {
            m_CommandPrefix = szValue;
            result = 0;
        }
        return true;
    }

    static constexpr oeResult INVALID_VALUE = static_cast<oeResult>(0x80000068u);
    std::string m_CommandPrefix = "/";
    // Instance and property part of each read and write, in the order of the calls.
    std::vector<std::pair<std::string, std::string>> m_Splits;
    std::string m_StackTrace;
};
}

TEST_F(Config, KeysReachInstancePropertiesOnceTheyExist)
{
    // Before the instance exists the key is a plain entry.
    EXPECT_EQ(SetSystemConfigVal("Core.commandPrefix", "table"), 0);
    SetSystemConfigVal("Core.failing", "from table");
    SetSystemConfigVal("Core.noText", "from table");
    SetSystemConfigVal("Other.commandPrefix", "other");

    // The table entries above are written before the route is set. With the route in place, the
    // write to "Core.commandPrefix" would have gone to the property.
    CFakeCore core;
    OE::SetConfigPropertyRoute(&core);
    EXPECT_EQ(Value("core.COMMANDPREFIX"), "/");
    EXPECT_NE(core.m_StackTrace.find("OE::GetSystemConfigVal"), std::string::npos);
    EXPECT_EQ(SetSystemConfigVal("Core.commandPrefix", ">"), 0);
    EXPECT_EQ(core.m_CommandPrefix, ">");
    EXPECT_EQ(SetSystemConfigVal("Core.commandPrefix", "!"), CFakeCore::INVALID_VALUE);
    EXPECT_EQ(core.m_CommandPrefix, ">");
    EXPECT_EQ(Value("Core.commandPrefix"), ">");

    EXPECT_EQ(Value("Core.failing"), "from table");  // a failed read falls back to the table
    EXPECT_EQ(Value("Core.noText"), "(null)");       // a value without text reads as null
    EXPECT_EQ(Value("Other.commandPrefix"), "other");
    // The property does not take this write, so it lands in the table, where the next read finds
    // it.
    EXPECT_EQ(SetSystemConfigVal("Core.failing", "new"), 0);
    EXPECT_EQ(Value("Core.failing"), "new");

    // Property writes never touched the table.
    OE::SetConfigPropertyRoute(nullptr);
    EXPECT_EQ(Value("Core.commandPrefix"), "table");
}

TEST_F(Config, KeySplitsAtTheFirstDotWithinNameSizes)
{
    // Both parts hold at most 63 characters. Of 70 "i" and ".x", the first 63 become the instance
    // and the other seven stay in front of the dot as "iiiiiii.x". With exactly 63 the dot comes
    // next and is consumed, which leaves "x". A property of 70 characters is cut to 63.
    const std::string i70(70, 'i');
    const std::string p70(70, 'p');
    const struct
    {
        std::string key;
        std::string instance;
        std::string property;
    } cases[] = {
        {"Core.a.b", "Core", "a.b"},
        {"NoDot", "NoDot", ""},
        {".lead", "", "lead"},
        {"", "", ""},
        {i70 + ".x", std::string(63, 'i'), "iiiiiii.x"},  // the instance part's rest stays in the property
        {std::string(63, 'i') + ".x", std::string(63, 'i'), "x"},  // the longest instance name
        {std::string(63, 'i') + "..x", std::string(63, 'i'), ".x"},
        {std::string(63, 'i'), std::string(63, 'i'), ""},
        {std::string(64, 'i') + ".x", std::string(63, 'i'), "i.x"},
        {"C." + p70, "C", std::string(63, 'p')},
    };
    CFakeCore core;
    OE::SetConfigPropertyRoute(&core);
    for (const auto& c : cases)
    {
        core.m_Splits.clear();
        GetSystemConfigVal(c.key.c_str());
        SetSystemConfigVal(c.key.c_str(), "v");
        // The one read and the one write each ask the route once and must split the key alike, so
        // the same pair is expected twice. The extra parentheses around the vector keep its commas
        // from being taken as separators of macro arguments.
        const std::pair<std::string, std::string> split(c.instance, c.property);
        EXPECT_EQ(core.m_Splits, (std::vector<std::pair<std::string, std::string>>{split, split})) << c.key;
    }
}

TEST_F(Config, PropertyTextIsNotOverwrittenByAnotherThreadsRead)
{
    CFakeCore core;
    OE::SetConfigPropertyRoute(&core);
    const char* szMine = GetSystemConfigVal("Core.commandPrefix");
    std::string theirs;
    // The member is changed without a lock, which works because the main thread does nothing but
    // wait in join meanwhile. If the threads shared one buffer, the longer text would overwrite or
    // move what szMine points to.
    std::thread other([&core, &theirs] {
        core.m_CommandPrefix = std::string(200, 'o');  // a text that needs a bigger buffer
        theirs = Value("Core.commandPrefix");
    });
    other.join();
    EXPECT_EQ(theirs, std::string(200, 'o'));
    EXPECT_STREQ(szMine, "/");
}

TEST_F(Config, ThreadsWriteAndReadTogether)
{
    constexpr int THREADS = 4;
    constexpr int KEYS = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([t] {
            char szKey[32];
            char szValue[32];
            for (int k = 0; k < KEYS; ++k)
            {
                // Every thread writes names of its own, so the final values do not depend on
                // timing. The number t * KEYS + k is unique across threads: thread 3 with key 199
                // stores 799.
                OE::FormatString(szKey, "T%d.key%d", t, k);
                OE::FormatString(szValue, "%d", t * KEYS + k);
                SetSystemConfigVal(szKey, szValue);
                // The result is ignored on purpose here; the read is there to run while other
                // threads insert. The values are checked after all threads have been joined.
                OE::GetSystemConfigInt(szKey, -1);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    char szKey[32];
    for (int t = 0; t < THREADS; ++t)
        for (int k = 0; k < KEYS; ++k)
        {
            OE::FormatString(szKey, "T%d.key%d", t, k);
            EXPECT_EQ(OE::GetSystemConfigInt(szKey, -1), t * KEYS + k) << szKey;
        }
}

TEST_F(Config, UserNameInFileNames)
{
    // The result buffer below has 256 bytes, which leaves 255 characters and the terminator. A
    // user name of 260 characters therefore fills it alone, and the ".cfg" behind it is lost.
    const std::string cut(260, 'c');
    const struct
    {
        const char* szName;
        // Null, an empty name, ".." and a name with either kind of slash are all replaced by
        // "User". A dot within a name is harmless, so "ann.b" is kept.
        const char* szUser;
        std::string expected;
    } cases[] = {
        {"config\\$USER$Runtime.cfg", "ann", "config\\annRuntime.cfg"},
        {"$USER$-$USER$.cfg", "ann", "ann-$USER$.cfg"},  // the first mark only
        {"config\\OrielRuntime.cfg", "ann", "config\\OrielRuntime.cfg"},
        {"config\\$USER$Runtime.cfg", nullptr, "config\\UserRuntime.cfg"},
        {"config\\$USER$Runtime.cfg", "", "config\\UserRuntime.cfg"},
        {"config\\$USER$Runtime.cfg", "..", "config\\UserRuntime.cfg"},  // would step out of the folder
        {"config\\$USER$Runtime.cfg", "a/b", "config\\UserRuntime.cfg"},
        {"config\\$USER$Runtime.cfg", "a\\b", "config\\UserRuntime.cfg"},
        {"config\\$USER$Runtime.cfg", "ann.b", "config\\ann.bRuntime.cfg"},
        {"$USER$.cfg", cut.c_str(), cut.substr(0, 255)},
        {nullptr, "ann", ""},
    };
    for (const auto& c : cases)
    {
        char szResult[256];
        OE::ExpandUserInFileName(c.szName, c.szUser, szResult);
        EXPECT_EQ(szResult, c.expected) << (c.szName ? c.szName : "null") << " / " << (c.szUser ? c.szUser : "null");
    }
}

TEST_F(Config, TheThreeFilesAndTheirPrecedence)
{
    char szUser[257];
    std::string user = "User";
    // If the system gives no name, "User" stays, which is also what ExpandUserInFileName puts in
    // for a missing one.
    if (OE::Platform::GetUserName(szUser, sizeof szUser))
    {
        char szExpanded[256];
        // Expanding the bare mark puts the real account name through the same replacement rules as
        // the file names, so the files written below carry the names the loader will look for.
        OE::ExpandUserInFileName("$USER$", szUser, szExpanded);
        user = szExpanded;
    }
    const fs::path dir = TempDir();
    fs::create_directories(dir / "config");
    // Appending an empty part makes the path end in a separator, which the names joined to envDir
    // further down rely on.
    const std::string envDir = (dir / "").string();

    // Each key tests one meeting of sources. A is set beforehand and beats the default file; B
    // shows that the user file does not replace a default; E is empty in the default file, so the
    // user file fills it; C and D show the debug file winning over the default and the user file.
    WriteFile(dir / "config" / "OrielRuntime.cfg", "A default\nB default\nC default\nE \"\"\n");
    WriteFile(dir / "config" / (user + "Runtime.cfg"), "B user\nD user\nE user\n");
    WriteFile(dir / "config" / (user + "RuntimeDebug.cfg"), "C debug\nD debug\n");
    SetSystemConfigVal("A", "command line");
    OE::LoadSystemConfigFiles(envDir.c_str(), nullptr, nullptr, nullptr);
    EXPECT_EQ(Value("A"), "command line");
    EXPECT_EQ(Value("B"), "default");
    EXPECT_EQ(Value("C"), "debug");
    EXPECT_EQ(Value("D"), "debug");
    EXPECT_EQ(Value("E"), "user");

    // A configuration value beats the environment's name, which beats the
    // default; "$USER$" is expanded in the user and debug names only.
    OE::FreeSystemConfig();
    // This file really has the mark in its name, because the default name is used as given. If it
    // were expanded, the file would not be found and "Default.Source" would stay absent.
    WriteFile(dir / "$USER$.cfg", "Default.Source environment\n");
    // This file and the next one set the same key to different texts, so the value read back tells
    // which of the two names was used.
    WriteFile(dir / (user + "-value.cfg"), "User.Source value\n");
    WriteFile(dir / (user + "-env.cfg"), "User.Source environment\n");
    WriteFile(dir / (user + "-debug.cfg"), "Debug.Source environment\n");
    SetSystemConfigVal("Core.UserConfigFile", (envDir + "$USER$-value.cfg").c_str());
    OE::LoadSystemConfigFiles(envDir.c_str(), (envDir + "$USER$.cfg").c_str(), (envDir + "$USER$-env.cfg").c_str(),
                              (envDir + "$USER$-debug.cfg").c_str());
    EXPECT_EQ(Value("Default.Source"), "environment");
    EXPECT_EQ(Value("User.Source"), "value");
    EXPECT_EQ(Value("Debug.Source"), "environment");
    EXPECT_EQ(Value("A"), "(null)");  // the default file was not read
}

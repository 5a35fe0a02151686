#include "oeCore/foundation/StringHandles.h"

#include "oeCore/Utils/TextUtils.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeStringHandles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Each test starts from an empty table, so that handles are predictable.
class StringHandles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OE::ShutdownStringHandles();
        InitializeStringHandles();
    }
    void TearDown() override
    {
        OE::ShutdownStringHandles();
        InitializeStringHandles();
    }

    static std::string Value(oeUInt hString)
    {
        char szBuffer[300];
        oeUInt length = 12345;
        const oeResult result = GetStringValue(hString, szBuffer, sizeof(szBuffer), &length);
        if (result != 0)
            return "<result " + std::to_string(result) + ">";
        EXPECT_EQ(std::string(szBuffer).size(), length);
        return szBuffer;
    }
};

TEST_F(StringHandles, HandlesAreOffsetsAndStable)
{
    EXPECT_EQ(GetStringHandle("Alpha"), 0u);
    EXPECT_EQ(GetStringHandle("Alpha"), 0u);
    EXPECT_EQ(GetStringHandle("Beta"), 6u);
    EXPECT_EQ(GetStringHandle(""), 11u);
    EXPECT_EQ(Value(0), "Alpha");
    EXPECT_EQ(Value(6), "Beta");
    EXPECT_EQ(Value(11), "");
    // Handles are offsets: one inside a text reads the rest of it.
    EXPECT_EQ(Value(2), "pha");
}

TEST_F(StringHandles, CaseMakesDistinctTextsUnlessLowered)
{
    const oeUInt hUpper = GetStringHandle("Alpha");
    const oeUInt hLower = GetStringHandle("alpha");
    EXPECT_NE(hUpper, hLower);
    EXPECT_EQ(Value(hUpper), "Alpha");

    char szMixed[] = "ALPHA";
    EXPECT_EQ(GetStringHandleLowerCase(szMixed), hLower);
    EXPECT_STREQ(szMixed, "ALPHA");
    // Only bytes below 128 change; the rest are kept as they are.
    const oeUInt hHigh = GetStringHandleLowerCase("\xC4X");
    EXPECT_EQ(Value(hHigh), "\xC4x");
}

TEST_F(StringHandles, LengthLimitAndNull)
{
    const std::string longest(255, 'a');
    const std::string tooLong(256, 'b');
    const oeUInt hLongest = GetStringHandle(longest.c_str());
    ASSERT_NE(hLongest, OE_INVALID_HSTRING);
    EXPECT_EQ(Value(hLongest), longest);
    EXPECT_EQ(GetStringHandleLowerCase(std::string(255, 'A').c_str()), hLongest);

    EXPECT_EQ(GetStringHandle(tooLong.c_str()), OE_INVALID_HSTRING);
    EXPECT_EQ(GetStringHandleLowerCase(tooLong.c_str()), OE_INVALID_HSTRING);
    EXPECT_EQ(GetStringHandle(nullptr), OE_INVALID_HSTRING);
    EXPECT_EQ(GetStringHandleLowerCase(nullptr), OE_INVALID_HSTRING);
    // Refused texts take no room: the next text follows the longest one.
    EXPECT_EQ(GetStringHandle("next"), 256u);
}

TEST_F(StringHandles, GetStringValueResults)
{
    const oeUInt hAlpha = GetStringHandle("Alpha");
    GetStringHandle("Beta");
    const oeUInt used = 11; // "Alpha" and "Beta" with their terminators

    struct CASE
    {
        const char* name;
        oeUInt hString;
        bool bBuffer;
        oeUInt bufferSize;
        oeResult result;
        oeUInt length;
    };
    const CASE cases[] = {
        {"null buffer gives the length", hAlpha, false, 64, OE_F_NULL_DESTINATION_BUFFER, 5},
        {"no room for the terminator", hAlpha, true, 5, OE_F_DESTINATION_BUFFER_TOO_SMALL, 5},
        {"empty buffer", hAlpha, true, 0, OE_F_DESTINATION_BUFFER_TOO_SMALL, 5},
        {"exactly enough", hAlpha, true, 6, 0, 5},
        {"invalid handle", OE_INVALID_HSTRING, true, 64, OE_F_INVALID_HSTRING, 0},
        {"handle at the used size", used, true, 64, OE_F_INVALID_HSTRING, 0},
        {"handle far past the text", 0x7FFFFFFFu, false, 0, OE_F_INVALID_HSTRING, 0},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.name);
        char szBuffer[64];
        std::memset(szBuffer, '#', sizeof(szBuffer));
        oeUInt length = 999;
        EXPECT_EQ(GetStringValue(c.hString, c.bBuffer ? szBuffer : nullptr, c.bufferSize, &length), c.result);
        EXPECT_EQ(length, c.length);
        if (c.result == 0)
            EXPECT_STREQ(szBuffer, "Alpha");
        else
            EXPECT_EQ(szBuffer[0], '#') << "nothing is written on failure";
        // The length pointer is optional.
        EXPECT_EQ(GetStringValue(c.hString, c.bBuffer ? szBuffer : nullptr, c.bufferSize, nullptr), c.result);
    }
}

// Texts whose hashes collide: the lookup must walk every entry of that hash.
// A and B differ only in case, so do C and D; all four of A+C, A+D, B+C, B+D
// share one hash.
TEST_F(StringHandles, EqualHashesAreToldApartIgnoringCase)
{
    const std::string a = "KKKKKKKqqKKKkKKqqkkk";
    const std::string b = "kkkkkkkqqkkkKkkqqKKK";
    const std::string c = "yictiexy";
    const std::string d = "znlhayrh";
    ASSERT_EQ(OE::HashString((a + c).c_str()), OE::HashString((b + d).c_str()));

    for (int i = 0; i < 50; ++i)
        GetStringHandle(("filler" + std::to_string(i)).c_str());
    const oeUInt hAC = GetStringHandle((a + c).c_str());
    const oeUInt hAD = GetStringHandle((a + d).c_str());
    GetStringHandle("between");
    EXPECT_NE(hAC, hAD);
    // Same hash and equal but for case: the stored text answers.
    EXPECT_EQ(GetStringHandle((b + d).c_str()), hAD);
    EXPECT_EQ(GetStringHandle((b + c).c_str()), hAC);
    EXPECT_EQ(GetStringHandle((a + c).c_str()), hAC);
    EXPECT_EQ(Value(hAC), a + c);
    EXPECT_EQ(Value(hAD), a + d);
}

TEST_F(StringHandles, ManyTextsSurviveGrowth)
{
    std::vector<oeUInt> handles;
    for (int i = 0; i < 1000; ++i)
        handles.push_back(GetStringHandle(("a somewhat longer text number " + std::to_string(i)).c_str()));
    // Past the first text buffer (0x4000 bytes) and the first index (128 entries).
    EXPECT_GT(handles.back(), 0x4000u);
    for (int i = 0; i < 1000; ++i)
    {
        const std::string text = "a somewhat longer text number " + std::to_string(i);
        ASSERT_EQ(Value(handles[i]), text);
        ASSERT_EQ(GetStringHandle(text.c_str()), handles[i]);
    }
}

TEST(StringTable, GrowsInTheGivenSteps)
{
    OE::CStringTable table;
    EXPECT_EQ(table.textCapacity(), 0x4000u);
    EXPECT_EQ(table.indexCapacity(), 128u);
    for (int i = 0; i < 129; ++i)
        table.getHandle(std::to_string(i).c_str());
    EXPECT_EQ(table.indexCapacity(), 128u + 129u);

    // Fill the first buffer up to the text that no longer fits.
    const std::string filler(200, 'x');
    for (int i = 0;; ++i)
    {
        const std::string text = filler + std::to_string(i);
        const oeUInt need = table.textSize() + static_cast<oeUInt>(text.size()) + 1;
        if (need > 0x4000)
        {
            table.getHandle(text.c_str());
            EXPECT_EQ(table.textCapacity(), need + 0x4000);
            break;
        }
        table.getHandle(text.c_str());
        ASSERT_EQ(table.textCapacity(), 0x4000u);
    }
}

TEST_F(StringHandles, LifeCycle)
{
    EXPECT_EQ(GetStringHandle("Alpha"), 0u);
    // A second initialisation keeps the table.
    InitializeStringHandles();
    EXPECT_EQ(GetStringHandle("Beta"), 6u);
    EXPECT_EQ(Value(0), "Alpha");

    OE::ShutdownStringHandles();
    OE::ShutdownStringHandles();
    EXPECT_EQ(GetStringHandle("Alpha"), OE_INVALID_HSTRING);
    EXPECT_EQ(GetStringHandleLowerCase("Alpha"), OE_INVALID_HSTRING);
    char szBuffer[16];
    oeUInt length = 7;
    EXPECT_EQ(GetStringValue(0, szBuffer, sizeof(szBuffer), &length), OE_F_FAIL);
    EXPECT_EQ(ReleaseString(0), 0);
    ReleaseAllStrings();

    // Built afresh after shut-down.
    InitializeStringHandles();
    EXPECT_EQ(GetStringHandle("Beta"), 0u);
}

TEST_F(StringHandles, ThreadsAgreeOnHandles)
{
    constexpr int TEXTS = 3001; // prime, so every stride visits every text
    constexpr int THREADS = 4;
    std::vector<std::vector<oeUInt>> handles(THREADS, std::vector<oeUInt>(TEXTS));
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([t, &handles] {
            // Each thread walks the texts in its own order and reads back as it goes.
            for (int k = 0; k < TEXTS; ++k)
            {
                const int i = (k * (2 * t + 1)) % TEXTS;
                const std::string text = "shared " + std::to_string(i);
                const oeUInt h = t % 2 ? GetStringHandle(text.c_str()) : GetStringHandleLowerCase(text.c_str());
                handles[t][i] = h;
                char szBuffer[32];
                if (GetStringValue(h, szBuffer, sizeof(szBuffer), nullptr) != 0 || text != szBuffer)
                    handles[t][i] = OE_INVALID_HSTRING;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < TEXTS; ++i)
    {
        ASSERT_NE(handles[0][i], OE_INVALID_HSTRING);
        for (int t = 1; t < THREADS; ++t)
            ASSERT_EQ(handles[t][i], handles[0][i]) << "text " << i;
    }
}
}

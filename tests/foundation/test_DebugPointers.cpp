/*
 * Exercises the debugging registry of live pointers and the memory checks beside it. The registry
 * reports through message boxes, so the fixture hooks them and the tests compare the recorded
 * captions and texts. The registry outlives a single test, which is why each one unregisters what
 * it registered; removing the last entry shows a box of its own.
 */
#include "oeCore/oeDebug.h"

#include "oePlatform/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// One "caption|text" entry for each box, in the order shown.
std::vector<std::string> g_Boxes;

// Answers OK at once, so no window waits for a user during the run.
int RecordBox(const char* szCaption, const char* szText, OE::Platform::MESSAGE_BOX_BUTTONS)
{
    g_Boxes.push_back(std::string(szCaption) + "|" + szText);
    return OE::Platform::MESSAGE_BOX_ANSWER_OK;
}

// The look of %p depends on the C library, so expected texts are built with it instead of being
// written out.
std::string PointerText(const void* p)
{
    char szText[32];
    std::snprintf(szText, sizeof szText, "%p", p);
    return szText;
}

// Leaves the registry empty, as every test finds it.
class DebugPointers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Boxes.clear();
        OE::Platform::SetMessageBoxHook(RecordBox);
    }
    void TearDown() override { OE::Platform::SetMessageBoxHook(nullptr); }
};

// Shaped as the records the aid is meant for: a name pointer in the first or second word.
struct ENTITY_LIKE
{
    // The order of the fields matters: the listing reads them by position in memory, not by name.
    const char* szName;
    const char* szOther;
};
}

TEST_F(DebugPointers, RegisteredTwiceUnregisteredOnceLeavesOne)
{
    int object = 0;
    EXPECT_EQ(DebugRegisterPointer(&object, "First"), 0);
    // The same address may be registered again and forms a second entry; one unregistering takes
    // off just one of them.
    EXPECT_EQ(DebugRegisterPointer(&object, "Second"), 1);
    DebugUnregisterPointer(&object);
    EXPECT_TRUE(g_Boxes.empty());
    // With a null title the function's own name becomes the caption. The remaining entry is
    // counted, but neither "First" nor "Second" is a name the listing spells out.
    DebugListPointers(nullptr);
    ASSERT_EQ(g_Boxes.size(), 1u);
    EXPECT_EQ(g_Boxes[0], "DebugListPointers()|registered pointers: 1 ");
    g_Boxes.clear();
    DebugUnregisterPointer(&object);
    EXPECT_EQ(g_Boxes, std::vector<std::string>{"DebugUnregisterPointer()|g_AllPointers.empty()"});
}

TEST_F(DebugPointers, UnknownPointersShowTheirBoxThenTheEmptyOne)
{
    int known = 0;
    int unknown = 0;
    DebugRegisterPointer(&known, "Known");
    DebugUnregisterPointer(&unknown);
    EXPECT_EQ(g_Boxes, std::vector<std::string>{"DebugUnregisterPointer()|" + PointerText(&unknown)});
    g_Boxes.clear();
    // Taking off the last known pointer gives the first box. The unknown one then finds an empty
    // registry and adds two: its address, then the empty notice.
    DebugUnregisterPointer(&known);
    DebugUnregisterPointer(&unknown);
    EXPECT_EQ(g_Boxes, (std::vector<std::string>{"DebugUnregisterPointer()|g_AllPointers.empty()",
                                                 "DebugUnregisterPointer()|" + PointerText(&unknown),
                                                 "DebugUnregisterPointer()|g_AllPointers.empty()"}));
}

TEST_F(DebugPointers, ListingShowsEntitiesAndComponentsByTheirWords)
{
    // The registered name decides which word is shown: "Enemy" and "Empty" take the first,
    // "Component" the second, and a null word prints as NULL. "Other" only adds to the count, so 4
    // are counted and 3 listed.
    ENTITY_LIKE records[4] = {{"Bob", nullptr}, {"Ignored", "Wheel"}, {nullptr, nullptr}, {"X", "Y"}};
    // Registered out of order: the listing goes by address.
    DebugRegisterPointer(&records[1], "Component");
    DebugRegisterPointer(&records[3], "Other");
    DebugRegisterPointer(&records[0], "Enemy");
    DebugRegisterPointer(&records[2], "Empty");
    DebugListPointers("Live objects");
    ASSERT_EQ(g_Boxes.size(), 1u);
    EXPECT_EQ(g_Boxes[0], "Live objects|registered pointers: 4 Bob:Enemy:" + PointerText(&records[0]) +
                              " Wheel:Component:" + PointerText(&records[1]) + " NULL:Empty:" +
                              PointerText(&records[2]) + " ");
    for (ENTITY_LIKE& record : records)
        DebugUnregisterPointer(&record);
}

// A record whose object, or the text its word points to, cannot be read is
// listed without the text: null, an address nothing is mapped at, and a
// readable object whose word points nowhere.
TEST_F(DebugPointers, ListingPassesOverWhatCannotBeRead)
{
    const void* const pUnmapped = reinterpret_cast<const void*>(uintptr_t{0x10});
    // The record itself can be read, but its first word, the one shown for "Echo", leads to an
    // address that cannot.
    ENTITY_LIKE pointingNowhere = {reinterpret_cast<const char*>(uintptr_t{0x20}), nullptr};
    DebugRegisterPointer(nullptr, "Enemy");
    DebugRegisterPointer(pUnmapped, "Crate");
    DebugRegisterPointer(&pointingNowhere, "Echo");
    DebugListPointers(nullptr);
    ASSERT_EQ(g_Boxes.size(), 1u);
    // Unreadable entries keep their place by address and their colons, with nothing before the
    // first colon.
    EXPECT_EQ(g_Boxes[0], "DebugListPointers()|registered pointers: 3 :Enemy:" + PointerText(nullptr) + " :Crate:" +
                              PointerText(pUnmapped) + " :Echo:" + PointerText(&pointingNowhere) + " ");
    DebugUnregisterPointer(nullptr);
    DebugUnregisterPointer(pUnmapped);
    DebugUnregisterPointer(&pointingNowhere);
}

TEST_F(DebugPointers, NamesAreKeptTo127Characters)
{
    ENTITY_LIKE record = {"Text", nullptr};
    // 200 characters, of which the first 127 survive. The leading E makes the listing print the
    // entry.
    const std::string name = "E" + std::string(199, 'n');
    DebugRegisterPointer(&record, name.c_str());
    DebugListPointers(nullptr);
    ASSERT_EQ(g_Boxes.size(), 1u);
    EXPECT_EQ(g_Boxes[0], "DebugListPointers()|registered pointers: 1 Text:" + name.substr(0, 127) + ":" +
                              PointerText(&record) + " ");
    DebugUnregisterPointer(&record);
}

TEST(PointerChecks, AnswerAsTheSystemTestsThem)
{
    char buffer[16] = "text";
    // Static and const, so that it lies in read-only memory: reading is allowed and writing is
    // not, which a local array would not show.
    static const char s_szConstant[] = "constant";
    EXPECT_TRUE(IsValidReadPtr(buffer, sizeof buffer));
    EXPECT_TRUE(IsValidWritePtr(buffer, sizeof buffer));
    EXPECT_FALSE(IsValidReadPtr(nullptr, 4));
    EXPECT_FALSE(IsValidWritePtr(nullptr, 4));
    EXPECT_TRUE(IsValidReadPtr(s_szConstant, sizeof s_szConstant));
    EXPECT_FALSE(IsValidWritePtr(const_cast<char*>(s_szConstant), sizeof s_szConstant));
    EXPECT_TRUE(IsValidCodePtr(reinterpret_cast<const void*>(&IsValidCodePtr)));
    EXPECT_FALSE(IsValidCodePtr(nullptr));
    // The count is an upper limit, not a size that must exist: the text ends after four
    // characters, long before 1000.
    EXPECT_TRUE(IsValidStringPtr8(buffer, 1000));
    EXPECT_FALSE(IsValidStringPtr8(nullptr, 10));
    const char16_t wide[] = u"wide";
    EXPECT_TRUE(IsValidStringPtr16(wide, 1000));
    EXPECT_FALSE(IsValidStringPtr16(nullptr, 10));
}

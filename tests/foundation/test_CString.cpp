/*
 * Pins down the string class through its public calls: how big its buffer becomes, when it has one
 * at all, and what happens when a text is built from its own characters. Capacity counts
 * characters without the terminator, and several tests compare buffer addresses to tell a reused
 * buffer from a new one. Where the outcome is hard to write out, a std::string or a second CString
 * does the same work and the two are compared. The last test captures assertion reports, so that
 * bad positions can be passed and the string examined afterwards.
 */
#include "oeCore/Utils/CString.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>

using OE::CString;

namespace
{
// All three must hold: a string emptied by erase has length 0 too, but keeps its buffer and fails
// this check.
bool HasNoBuffer(const CString& s)
{
    return s.begin() == nullptr && s.end() == nullptr && s.capacity() == 0;
}
}

TEST(CString, EmptyStatesOwnNoBufferAndShowTheSharedEmptyText)
{
    const CString a;
    const CString b(static_cast<oeConstStr>(nullptr));
    const CString c("");
    for (const CString* s : {&a, &b, &c})
    {
        EXPECT_TRUE(HasNoBuffer(*s));
        ASSERT_NE(s->c_str(), nullptr);
        // Compares addresses, not text: every string without a buffer hands out the same
        // terminator, so c_str() is usable although begin() is null.
        EXPECT_EQ(s->c_str(), a.c_str());
        EXPECT_STREQ(s->c_str(), "");
    }
    const CString copy(a);
    EXPECT_TRUE(HasNoBuffer(copy));
}

TEST(CString, CapacityFollowsTheGrowthRule)
{
    // capacityBefore is what construction alone gives: the text's length, but at least 15, and 0
    // for an empty text.
    struct CASE
    {
        const char* text;
        const char* appended;
        oeUInt capacityBefore;
        oeUInt capacityAfter;
    };
    // The new capacity is the largest of 15, the needed length and the old capacity plus its half,
    // rounded down. With 31 characters and 2 more, 33 are needed and 31 + 15 = 46 wins; with 2 +
    // 30 = 32 needed, 15 + 7 = 22 is too small and 32 is taken exactly.
    const CASE cases[] = {
        {"123456789012345", "", 15, 15},
        {"1234567890123456", "x", 16, 24},  // 16 + 16 / 2
        {"", "abc", 0, 15},
        {"1234567890123456789012345678901", "12", 31, 46},
        {"ab", "1234567890123456789", 15, 22},             // 15 + 7
        {"ab", "123456789012345678901234567890", 15, 32},  // straight to the need
    };
    for (const CASE& c : cases)
    {
        CString s(c.text);
        EXPECT_EQ(s.capacity(), c.capacityBefore) << c.text;
        s += c.appended;
        EXPECT_EQ(s.capacity(), c.capacityAfter) << c.text;
        EXPECT_EQ(std::string(s.c_str()), std::string(c.text) + c.appended);
        EXPECT_EQ(s.length(), std::strlen(c.text) + std::strlen(c.appended));
    }
}

// reserve is public: a need below the length still keeps the whole text.
TEST(CString, ReserveNeverDropsBelowTheLength)
{
    struct CASE
    {
        const char* text;
        oeUInt needed;
        oeUInt capacity;
    };
    // Each result is the largest of 15, the need and the length plus its half. For "abc" 3 + 1
    // stays under 15, so nothing grows. The 20-character text starts at capacity 20, and even a
    // need of 20 takes it to 30. An empty string gets a buffer although the need is 0.
    const CASE cases[] = {
        {"", 0, 15},
        {"abc", 0, 15},
        {"12345678901234567890", 3, 30},   // 20 + 10: grown as for its own length
        {"12345678901234567890", 20, 30},
        {"12345678901234567890", 40, 40},
    };
    for (const CASE& c : cases)
    {
        CString s(c.text);
        s.reserve(c.needed);
        EXPECT_EQ(s.capacity(), c.capacity) << c.text << " / " << c.needed;
        EXPECT_STREQ(s.c_str(), c.text);
        EXPECT_EQ(s.length(), std::strlen(c.text));
        // The end stays inside the buffer: appending works on.
        s += "!";
        EXPECT_EQ(std::string(s.c_str()), std::string(c.text) + "!");
    }
}

// Length and capacity are 32-bit counts: a need past them fails, as an
// allocation does, without wrapping into a smaller buffer; below the limit
// the rule holds, and growth by half stops at it.
TEST(CString, GrowthPastThe32BitLengthFails)
{
    // Held as size_t so that MAX + 1 in the table is a value past the limit.
    const size_t MAX = CString::MAX_LENGTH;
    // grown counts only where bFits is true. Half again of 0xC0000000 would be 0x120000000, more
    // than 32 bits hold, so the result stops at MAX. 0xF0000000 + 0x10000000 is 0x100000000, which
    // would wrap to 0 in 32 bits and has to be refused.
    const struct
    {
        size_t capacity;
        size_t length;
        size_t count;
        bool bFits;
        size_t grown;
    } cases[] = {
        {0, 0, 3, true, 15},
        {16, 16, 1, true, 24},
        {0, 0, MAX, true, MAX},
        {0xC0000000u, 0xC0000000u, 1, true, MAX},
        {MAX - 1, MAX - 1, 1, true, MAX},
        {MAX, MAX, 1, false, 0},
        {0, 0, MAX + 1, false, 0},
        {0xF0000000u, 0xF0000000u, 0x10000000u, false, 0},
        {16, 16, SIZE_MAX, false, 0},
        {SIZE_MAX, SIZE_MAX, 0, false, 0},
    };
    for (const auto& c : cases)
    {
        // 7 is a marker no successful row yields: still finding it after a refusal shows that the
        // output was left alone.
        size_t grown = 7;
        EXPECT_EQ(CString::grownCapacity(c.capacity, c.length, c.count, &grown), c.bFits)
            << c.capacity << " " << c.length << " " << c.count;
        EXPECT_EQ(grown, c.bFits ? c.grown : 7u) << c.capacity << " " << c.length << " " << c.count;
    }

    // The string: a growth that does not fit throws before it changes anything.
    CString s("abc");
    EXPECT_THROW(s.reserve(0xFFFFFFFFu), std::bad_alloc);
    EXPECT_THROW(s.resize(0xFFFFFFFFu), std::bad_alloc);
    EXPECT_STREQ(s.c_str(), "abc");
    EXPECT_EQ(s.length(), 3u);
    EXPECT_EQ(s.capacity(), 15u);
}

TEST(CString, AssignmentFreesFirstAndStartsFromNoBuffer)
{
    CString s("a fairly long text that needs a big buffer");
    // Capacity 15 afterwards shows that the large buffer was given up, not reused for the shorter
    // text.
    s = "short";
    EXPECT_EQ(s.capacity(), 15u);
    EXPECT_TRUE(s == "short");

    s = "";
    EXPECT_TRUE(HasNoBuffer(s));
    s = "x";
    s = static_cast<oeConstStr>(nullptr);
    EXPECT_TRUE(HasNoBuffer(s));

    CString other("1234567890123456789");
    // A copy is sized by the 19 characters alone, with no growth by half on top.
    s = other;
    EXPECT_EQ(s.capacity(), 19u);
    EXPECT_TRUE(s == "1234567890123456789");
    s = CString();
    EXPECT_TRUE(HasNoBuffer(s));
}

TEST(CString, SelfAssignmentAndAssignmentFromInsideTheBuffer)
{
    CString s("hello world");
    const char* buffer = s.begin();
    // The source is the string's own buffer. Freeing first would destroy the text before it is
    // read, so this case has to leave the buffer where it is.
    s = s.c_str();
    EXPECT_EQ(s.begin(), buffer);
    EXPECT_TRUE(s == "hello world");

    const CString& same = s;
    s = same;
    EXPECT_TRUE(s == "hello world");

    // A text inside the buffer but not at its start is copied before the buffer goes.
    s = s.c_str() + 6;
    EXPECT_TRUE(s == "world");
}

TEST(CString, MovesTakeTheBufferAndLeaveNoBuffer)
{
    CString a("moved text");
    const char* buffer = a.begin();
    // The same address in the new owner proves that the characters were not copied.
    CString b(std::move(a));
    EXPECT_EQ(b.begin(), buffer);
    EXPECT_TRUE(HasNoBuffer(a));
    CString c("other");
    c = std::move(b);
    EXPECT_EQ(c.begin(), buffer);
    EXPECT_TRUE(c == "moved text");
    EXPECT_TRUE(HasNoBuffer(b));
    CString& same = c;
    // Moving a string onto itself must not release the buffer it is about to take.
    c = std::move(same);
    EXPECT_TRUE(c == "moved text");
}

TEST(CString, AssigningACharacterGivesCapacity15)
{
    CString s("a text of more than fifteen characters");
    s = 'z';
    EXPECT_EQ(s.length(), 1u);
    EXPECT_EQ(s.capacity(), 15u);
    EXPECT_TRUE(s == "z");

    // A zero character is content like any other: the length is 1, so the string differs from "",
    // whose length is 0.
    s = '\0';
    EXPECT_EQ(s.length(), 1u);
    EXPECT_EQ(s.begin()[0], '\0');
    EXPECT_FALSE(s == "");
}

TEST(CString, InsertingPartOfItselfMatchesInsertingACopy)
{
    // Capacity suffices, then must grow: both give what a separate copy gives.
    for (const char* text : {"abcdef", "abcdefghijklmno"})
    {
        // Both texts start with capacity 15. Three more characters make 9, which fits, or 18,
        // which forces a new buffer while the source still lies in the old one.
        CString self(text);
        CString reference(text);
        const std::string head(text, 3);
        reference.insert(reference.end(), head.data(), head.data() + 3);
        self.insert(self.end(), self.begin(), self.begin() + 3);
        EXPECT_STREQ(self.c_str(), reference.c_str()) << text;
        EXPECT_EQ(self.capacity(), reference.capacity()) << text;

        // In the middle, where the tail move overlaps the range.
        CString middle(text);
        // For "abcdef" the tail "bcdef" moves four places right, over part of the source "abcd";
        // the result must still be "aabcdbcdef".
        middle.insert(middle.begin() + 1, middle.begin(), middle.begin() + 4);
        std::string expected(text);
        expected.insert(1, std::string(text, 4));
        EXPECT_EQ(std::string(middle.c_str()), expected) << text;
    }
}

TEST(CString, InsertCharacterAndRange)
{
    CString s;
    // Without a buffer end() is null, and that is still a valid position to insert at.
    s.insert(s.end(), 'b');
    EXPECT_EQ(s.capacity(), 15u);
    s.insert(s.begin(), 'a');
    s.insert(s.end(), 'd');
    const char* c = "c";
    s.insert(s.begin() + 2, c, c + 1);
    EXPECT_TRUE(s == "abcd");

    const char* range = "xyz";
    s.insert(s.begin() + 2, range, range);  // empty range: nothing
    EXPECT_TRUE(s == "abcd");
}

// Appending pieces, its own included, as inserting them at the end does.
TEST(CString, AppendMatchesInsertingAtTheEnd)
{
    CString text;
    text.append("ab", 2);
    // A null pointer is accepted when the count is 0.
    text.append(nullptr, 0);
    // Doubles the text from 2 to 64 characters. On the way it outgrows its buffer while the source
    // lies inside it, so the old characters must stay readable until they are copied.
    for (int i = 0; i < 5; ++i)
        text.append(text.c_str(), text.length());
    CString expected;
    for (int i = 0; i < 32; ++i)
        expected += "ab";
    EXPECT_STREQ(text.c_str(), expected.c_str());
    text.append(text.c_str() + 1, 3);
    EXPECT_EQ(text.length(), 67u);
    EXPECT_STREQ(text.c_str() + 64, "bab");
}

TEST(CString, EraseAndResize)
{
    CString s("abcdef");
    // The returned position is that of the first character after the removed ones, here 'd'.
    EXPECT_EQ(s.erase(s.begin() + 1, s.begin() + 3), s.begin() + 1);
    EXPECT_TRUE(s == "adef");
    s.erase(s.begin() + 2, s.end());
    EXPECT_TRUE(s == "ad");

    // Erasing everything keeps the buffer, unlike assigning an empty text.
    s.erase(s.begin(), s.end());
    EXPECT_TRUE(s.empty());
    EXPECT_NE(s.begin(), nullptr);
    EXPECT_EQ(s.capacity(), 15u);
    EXPECT_STREQ(s.c_str(), "");

    CString none;
    none.resize(0);
    EXPECT_TRUE(HasNoBuffer(none));

    CString padded("ab");
    // The added characters are zero bytes that count towards the length, though a C string reader
    // stops after "ab". The comparison below covers 6 bytes: the five characters and the
    // terminator.
    padded.resize(5);
    EXPECT_EQ(padded.length(), 5u);
    EXPECT_STREQ(padded.c_str(), "ab");
    EXPECT_EQ(std::memcmp(padded.begin(), "ab\0\0\0", 6), 0);
    padded.resize(1);
    EXPECT_TRUE(padded == "a");
}

TEST(CString, EqualityIsByteWise)
{
    EXPECT_TRUE(CString() == nullptr);
    EXPECT_TRUE(CString("") == nullptr);
    EXPECT_FALSE(CString("a") == nullptr);
    EXPECT_TRUE(CString("abc") == "abc");
    EXPECT_FALSE(CString("abc") == "ABC");
    // A common beginning is not enough, whichever side is the longer one.
    EXPECT_FALSE(CString("abc") == "ab");
    EXPECT_FALSE(CString("ab") == "abc");
}

TEST(CString, Concatenation)
{
    const CString a("foo");
    EXPECT_TRUE(a + "bar" == "foobar");
    EXPECT_TRUE(a + static_cast<oeConstStr>(nullptr) == "foo");
    EXPECT_TRUE(a + CString("bar") == "foobar");
    EXPECT_TRUE(CString() + CString() == "");
    EXPECT_TRUE(a == "foo");
}

TEST(CString, BadPositionsAreReportedAndChangeNothing)
{
    OETest::CAssertCapture capture;
    CString s("abc");
    const char* x = "x";

    // A failed position check is recorded by the capture and the call returns without touching the
    // text.
    s.insert(s.end() + 1, x, x + 1);
    s.insert(s.end() + 1, x, x);  // reported before the empty-range test
    s.insert(s.begin() - 1, 'x');
    s.erase(s.begin() + 2, s.begin() + 1);
    s.erase(s.begin(), s.end() + 1);

    // Stops here on a wrong count, since the lines below index the reports.
    ASSERT_EQ(capture.count(), 5u);
    // The expressions are compared letter by letter. The range insert has no space before end()
    // and the single-character insert has one, so even respacing those checks in the class breaks
    // this test.
    EXPECT_EQ(capture.reports()[0].expression, "(Pos >= begin()) && (Pos <=end())");
    EXPECT_EQ(capture.reports()[1].expression, "(Pos >= begin()) && (Pos <=end())");
    EXPECT_EQ(capture.reports()[2].expression, "(Pos >= begin()) && (Pos <= end())");
    EXPECT_EQ(capture.reports()[3].expression, "(First <= Last) && (First >= begin()) && (Last <= end())");
    EXPECT_EQ(capture.reports()[4].expression, "(First <= Last) && (First >= begin()) && (Last <= end())");
    EXPECT_GT(capture.reports()[0].line, 0);
    EXPECT_FALSE(capture.reports()[0].file.empty());
    EXPECT_TRUE(s == "abc");
}

/*
 * Checks the text helpers group by group, largely with tables that pair an input with a result
 * written out by hand. Helpers that write into a caller's buffer mostly get it from CGuarded: the
 * test calls the helper with the stated size, then compares the text and asks whether the bytes
 * behind it changed. Failure messages in the table loops carry the row's input, so a failing row
 * can be found. The tests keep their data in locals and so can run in any order.
 */
#include "oeCore/Utils/TextUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A buffer of `size` characters followed by guard bytes that must stay untouched.
class CGuarded
{
public:
    // The usable part is filled with '#' as well, so a helper that leaves out its terminator shows
    // up in the text. The initial text goes in through CopyStringN and is cut to size - 1
    // characters.
    explicit CGuarded(size_t size, const char* szInitial = "") : m_Size(size), m_Bytes(size + kGuard, '#')
    {
        // With size 0, size - 1 would wrap to a huge count, and there is no place for a
        // terminator; such a buffer holds guard bytes only.
        if (size > 0)
            OE::CopyStringN(static_cast<oeUInt>(size - 1), m_Bytes.data(), szInitial);
    }
    char* data() { return m_Bytes.data(); }
    // One past the usable part, which is the first guard byte. QuoteString takes this as its
    // limit.
    char* end() { return m_Bytes.data() + m_Size; }
    // Needs a NUL among the bytes. A buffer of size 0 has none, so the tests ask only
    // guardIntact() of it.
    std::string text() const { return std::string(m_Bytes.data()); }
    bool guardIntact() const
    {
        // A terminator written one byte too far is caught too, since NUL differs from '#'.
        for (size_t i = m_Size; i < m_Bytes.size(); ++i)
            if (m_Bytes[i] != '#')
                return false;
        return true;
    }

private:
    static constexpr size_t kGuard = 8;
    size_t m_Size;
    std::vector<char> m_Bytes;
};
}

TEST(TextUtils, CopyStringNCopiesAtMostNAndTerminates)
{
    struct CASE
    {
        oeUInt n;
        const char* text;
        const char* expected;
    };
    const CASE cases[] = {{3, "abcdef", "abc"}, {3, "ab", "ab"}, {3, "abc", "abc"}, {0, "abc", ""}};
    for (const CASE& c : cases)
    {
        // n leaves out the terminator, so n + 1 is the smallest buffer that fits: for n = 3,
        // "abcdef" fills four bytes with "abc" and the NUL.
        CGuarded buffer(c.n + 1);
        EXPECT_EQ(OE::CopyStringN(c.n, buffer.data(), c.text), buffer.data());
        EXPECT_EQ(buffer.text(), c.expected) << c.text << " " << c.n;
        EXPECT_TRUE(buffer.guardIntact()) << c.text << " " << c.n;
    }
}

TEST(TextUtils, CopyStringKeepsToTheArray)
{
    char small[4];
    // No size is passed; the call takes it from the array, so four bytes hold three characters and
    // the NUL.
    EXPECT_STREQ(OE::CopyString(small, "abcdef"), "abc");
    char large[16];
    EXPECT_STREQ(OE::CopyString(large, "abcdef"), "abcdef");
}

TEST(TextUtils, CopyStringOutReportsTheFullLength)
{
    CGuarded buffer(4, "zz");
    // A preset that no text here has as its length, so an untouched output can be told from a
    // written one.
    oeUInt length = 99;
    OE::CopyStringOut(0, "abcdef", &length, buffer.data());
    EXPECT_EQ(buffer.text(), "zz");  // nothing at all for n = 0
    EXPECT_EQ(length, 99u);

    // The length is that of the source, 6, and not the 3 characters copied; a caller can compare
    // the two to see that the text was cut.
    OE::CopyStringOut(3, "abcdef", &length, buffer.data());
    EXPECT_EQ(buffer.text(), "abc");
    EXPECT_EQ(length, 6u);
    EXPECT_TRUE(buffer.guardIntact());

    OE::CopyStringOut(3, "xy", nullptr, buffer.data());
    EXPECT_EQ(buffer.text(), "xy");
}

TEST(TextUtils, AppendStringStaysInsideTheBuffer)
{
    struct CASE
    {
        size_t size;
        const char* initial;
        const char* appended;
        const char* expected;
    };
    // The size covers the whole buffer with its terminator: of 6 bytes, "abc" and the NUL take 4,
    // which leaves two for "de". Size 1 has room for the NUL alone.
    const CASE cases[] = {
        {6, "abc", "defg", "abcde"},
        {6, "abc", "de", "abcde"},
        {8, "abc", "de", "abcde"},
        {6, "", "", ""},
        {1, "", "abc", ""},
    };
    for (const CASE& c : cases)
    {
        CGuarded buffer(c.size, c.initial);
        OE::AppendString(buffer.data(), static_cast<oeUInt>(c.size), c.appended);
        EXPECT_EQ(buffer.text(), c.expected) << c.initial << "+" << c.appended;
        EXPECT_TRUE(buffer.guardIntact()) << c.initial << "+" << c.appended;
    }

    // A buffer whose text already fills it ends with a NUL inside it.
    CGuarded full(4);
    // Overwrites the constructor's NUL, so the search for the end of the text has to stop at the
    // size. The last character then gives way to the terminator and nothing is appended.
    std::memcpy(full.data(), "abcd", 4);
    OE::AppendString(full.data(), 4, "x");
    EXPECT_EQ(full.text(), "abc");
    EXPECT_TRUE(full.guardIntact());

    CGuarded none(0);
    OE::AppendString(none.data(), 0, "x");
    EXPECT_TRUE(none.guardIntact());
}

TEST(TextUtils, FormatStringNCutsAndTerminates)
{
    CGuarded four(4);
    // The size counts the terminator here, unlike the n of CopyStringN: 4 leaves three digits of
    // 12345.
    OE::FormatStringN(four.data(), 4, "%d", 12345);
    EXPECT_EQ(four.text(), "123");
    EXPECT_TRUE(four.guardIntact());

    CGuarded one(1, "");
    OE::FormatStringN(one.data(), 1, "%s", "abc");
    EXPECT_EQ(one.text(), "");
    EXPECT_TRUE(one.guardIntact());

    CGuarded none(0);
    OE::FormatStringN(none.data(), 0, "%s", "abc");
    EXPECT_TRUE(none.guardIntact());

    char text[8];
    EXPECT_STREQ(OE::FormatString(text, "%s-%d", "ab", 7), "ab-7");
    // The array form takes the size from the array: 8 bytes keep seven characters.
    EXPECT_STREQ(OE::FormatString(text, "%s", "0123456789"), "0123456");
    EXPECT_STREQ(OE::FormatString(text, "plain"), "plain");
}

TEST(TextUtils, FindStringGivesTheFirstIndex)
{
    EXPECT_EQ(OE::FindString("abcabc", "ca"), 2);
    EXPECT_EQ(OE::FindString("abcabc", "abc"), 0);
    // A miss needs a value of its own, because 0 already means a match at the start.
    EXPECT_EQ(OE::FindString("abc", "x"), -1);
    EXPECT_EQ(OE::FindString("", "a"), -1);
}

TEST(TextUtils, QuoteStringEscapesAndStopsAtTheEnd)
{
    CGuarded big(64);
    // Tab, newline, carriage return, quote and backslash each become two characters, and the
    // result stands in quotes.
    OE::QuoteString(big.data(), "a\tb\nc\rd\"e\\f", big.end());
    EXPECT_EQ(big.text(), "\"a\\tb\\nc\\rd\\\"e\\\\f\"");

    // A null text is quoted like an empty one.
    OE::QuoteString(big.data(), nullptr, big.end());
    EXPECT_EQ(big.text(), "\"\"");

    // Cut texts keep the closing quote and never split an escape.
    struct CASE
    {
        size_t size;
        const char* text;
        const char* expected;
    };
    // The two quotes and the NUL take three bytes. Size 6 leaves three: "abc" fits, but after "ab"
    // only one is left for the two characters of an escaped backslash, so the text ends there;
    // size 7 has room for it. Size 2 cannot hold both quotes and the NUL, so the result is empty,
    // without quotes.
    const CASE cases[] = {
        {6, "abcdef", "\"abc\""},
        {6, "ab\\cd", "\"ab\""},
        {7, "ab\\cd", "\"ab\\\\\""},
        {3, "abc", "\"\""},
        {2, "abc", ""},
    };
    for (const CASE& c : cases)
    {
        CGuarded buffer(c.size);
        EXPECT_EQ(OE::QuoteString(buffer.data(), c.text, buffer.end()), buffer.data());
        EXPECT_EQ(buffer.text(), c.expected) << c.text << " in " << c.size;
        EXPECT_TRUE(buffer.guardIntact()) << c.text << " in " << c.size;
    }
    CGuarded none(0);
    OE::QuoteString(none.data(), "abc", none.end());
    EXPECT_TRUE(none.guardIntact());
}

TEST(TextUtils, TextOrNullIsNullForEmptyStrings)
{
    OE::CString text("abc");
    EXPECT_STREQ(OE::TextOrNull(text), "abc");
    text.resize(0);  // a buffer, but no text
    // The null has to follow from the length, since the string's pointer is still valid here.
    EXPECT_EQ(OE::TextOrNull(text), nullptr);
    EXPECT_EQ(OE::TextOrNull(OE::CString()), nullptr);
}

TEST(TextUtils, StringToBoolAcceptsTheTrueWords)
{
    // Case does not matter, and short forms count as well as whole words.
    for (const char* text : {"YES", "On", "T", "1", "y", "true", "TRUE"})
        EXPECT_TRUE(OE::StringToBool(text)) << text;
    // Near misses: beginnings of a true word, a true word with something before or after it, and
    // digits other than 1. The whole text has to match, blanks included.
    for (const char* text : {"2", "yess", "", "no", "false", "0", "ye", " yes", "o", "tru", "11", "ton"})
        EXPECT_FALSE(OE::StringToBool(text)) << text;
    EXPECT_FALSE(OE::StringToBool(nullptr));
}

// Whatever the text, the reading the C library gives, clamped to 32 bits.
TEST(TextUtils, TextToInt32ReadsAsStrtollClampedTo32Bits)
{
    // The 64-bit reading keeps 2147483648 apart from a wrapped value, so the clamp can see it.
    // Twenty nines exceed even 64 bits; strtoll then gives its largest value, which is clamped to
    // 2147483647.
    const auto expected = [](const char* szText) {
        const long long value = std::strtoll(szText, nullptr, 10);
        return static_cast<oeInt>(value > INT32_MAX ? INT32_MAX : (value < INT32_MIN ? INT32_MIN : value));
    };
    // Reading stops at the first character that does not fit: "0x1F" gives 0, "1e3" gives 1, and a
    // second sign or a blank after the sign gives 0. The last text is written in two parts because
    // "\xa05" would be taken as one longer hex escape.
    for (const char* text : {"0", "-12", "  42", "\t\n\v\f\r-7x", "+5", "2147483647", "2147483648", "-2147483648",
                             "-2147483649", "99999999999999999999", "-99999999999999999999", "", "abc", "- 5", "0012",
                             " +-3", "--1", "+", "-", "12 34", "0x1F", "1e3", "\xa0" "5"})
        EXPECT_EQ(OE::TextToInt32(text), expected(text)) << "'" << text << "'";
    // Tested apart from the list, since strtoll must not be given null.
    EXPECT_EQ(OE::TextToInt32(nullptr), 0);
}

TEST(TextUtils, HashStringTakesBytesAsSigned)
{
    const oeUInt start = 5381;
    EXPECT_EQ(OE::HashString(""), start);
    // Each step multiplies the hash by 65599 and adds the byte, modulo 2^32; 97 is 'a'.
    const oeUInt a = start * 65599u + 97u;
    EXPECT_EQ(OE::HashString("a"), a);
    EXPECT_EQ(OE::HashString("ab"), a * 65599u + 98u);
    // 0xE9 is 233 as an unsigned byte and 233 - 256 = -23 as a signed one. Adding 233 instead
    // would give another hash for texts with bytes above 127.
    EXPECT_EQ(OE::HashString("\xE9"), start * 65599u - 23u);
}

TEST(TextUtils, GetTokenSplitsText)
{
    char token[16];
    oeConstStr rest = nullptr;
    // The delimiter itself is used up: the rest starts behind the blank.
    ASSERT_TRUE(OE::GetToken(sizeof(token), "one two", token, " ", nullptr, &rest));
    EXPECT_STREQ(token, "one");
    EXPECT_STREQ(rest, "two");

    // Walking a text: skip characters vanish, adjacent delimiters give empty tokens.
    std::vector<std::string> tokens;
    oeConstStr text = "a-b,c,,d-";
    // The text pointer is both input and output, so each call goes on where the last one stopped.
    // After "d-" the text is empty, the call returns false and the loop ends.
    while (OE::GetToken(sizeof(token), text, token, ",", "-", &text))
        tokens.push_back(token);
    EXPECT_EQ(tokens, (std::vector<std::string>{"ab", "c", "", "d"}));

    // A full buffer leaves the rest of the text as the next token's start.
    ASSERT_TRUE(OE::GetToken(4, "abcdef gh", token, " ", nullptr, &rest));
    EXPECT_STREQ(token, "abc");
    EXPECT_STREQ(rest, "def gh");

    ASSERT_TRUE(OE::GetToken(sizeof(token), "x", token, " ", nullptr, nullptr));
    EXPECT_STREQ(token, "x");
}

TEST(TextUtils, GetTokenRefusesWhatItCannotSplit)
{
    char token[8];
    struct CASE
    {
        const char* text;
        const char* delimiters;
    };
    const CASE cases[] = {{nullptr, " "}, {"", " "}, {"abc", nullptr}};
    for (const CASE& c : cases)
    {
        // Old content shows that a refusal still empties the token, while the rest pointer keeps
        // its value.
        std::strcpy(token, "old");
        oeConstStr rest = "untouched";
        EXPECT_FALSE(OE::GetToken(sizeof(token), c.text, token, c.delimiters, nullptr, &rest));
        EXPECT_STREQ(token, "");
        EXPECT_STREQ(rest, "untouched");
    }

    // Size 0 has no room even for the terminator.
    CGuarded none(0);
    oeConstStr rest = "untouched";
    EXPECT_FALSE(OE::GetToken(0, "abc", none.data(), " ", nullptr, &rest));
    EXPECT_TRUE(none.guardIntact());
    EXPECT_STREQ(rest, "untouched");

    // Size 1 takes nothing: an empty token and the whole text left.
    const char* text = "abc";
    // The result is true although nothing was consumed, so a loop over tokens needs a size of at
    // least 2 to get ahead.
    EXPECT_TRUE(OE::GetToken(1, text, token, " ", nullptr, &rest));
    EXPECT_STREQ(token, "");
    // Compares addresses, not characters: the rest is the very start of the text.
    EXPECT_EQ(rest, text);
}

// Sets made once serve a whole list: bytes above 127 are characters like any
// other, and a character in both sets is a delimiter.
TEST(TextUtils, GetTokenWithMadeSetsWalksAList)
{
    struct CASE
    {
        const char* text;
        const char* delimiters;
        const char* skip;
        std::vector<std::string> tokens;
    };
    // In the second row 0xE9 splits and the blank vanishes, which joins "y z" to "yz"; the two
    // 0xE9 side by side give an empty token.
    const CASE cases[] = {
        {"mesh : Mesh,\n light:Light", ":,", "\r\n\t ", {"mesh", "Mesh", "light", "Light"}},
        {"x\xE9y z\xE9\xE9w", "\xE9", " ", {"x", "yz", "", "w"}},
        {"a, b ,c", ",", ", ", {"a", "b", "c"}},
    };
    for (const CASE& c : cases)
    {
        const OE::CTokenCharacters characters(c.delimiters, c.skip);
        std::vector<std::string> tokens;
        char token[16];
        for (oeConstStr p = c.text; OE::GetToken(sizeof(token), p, token, characters, &p);)
            tokens.push_back(token);
        EXPECT_EQ(tokens, c.tokens) << c.text;
    }
    // A null skip set skips nothing.
    const OE::CTokenCharacters commas(",", nullptr);
    char token[8] = "old";
    oeConstStr rest = "untouched";
    // Made sets refuse in the same way as plain strings: empty token, rest untouched.
    EXPECT_FALSE(OE::GetToken(sizeof(token), "", token, commas, &rest));
    EXPECT_STREQ(token, "");
    EXPECT_STREQ(rest, "untouched");
    EXPECT_FALSE(OE::GetToken(0, "a", token, commas, &rest));
}

TEST(TextUtils, IsValidIdentifierChecksCharactersAndLength)
{
    struct CASE
    {
        const char* text;
        oeUInt maxLength;
        bool valid;
    };
    // maxLength is inclusive: "_a1" passes with 3 and fails with 2. Letters outside ASCII are
    // refused.
    const CASE cases[] = {
        {"_a1", 3, true}, {"_a1", 2, false}, {"1a", 8, false}, {"", 8, false},  {nullptr, 8, false},
        {"a b", 8, false}, {"a-b", 8, false}, {"Ab_9", 4, true}, {"\xE9t\xE9", 8, false},
    };
    for (const CASE& c : cases)
    {
        oeUInt length = 99;
        EXPECT_EQ(OE::IsValidIdentifier(c.text, c.maxLength, &length), c.valid) << (c.text ? c.text : "null");
        // The length is written only on success, so 99 stays otherwise. The condition also keeps
        // strlen away from the null text.
        EXPECT_EQ(length, c.valid ? std::strlen(c.text) : 99u) << (c.text ? c.text : "null");
    }
    EXPECT_TRUE(OE::IsValidIdentifier("abc", 3, nullptr));
}

TEST(TextUtils, MatchWildcardMatchesTheWholeText)
{
    struct CASE
    {
        const char* text;
        const char* pattern;
        bool matches;
    };
    // Case is ignored, '?' takes exactly one character and '*' any number, even none. For "abcbd"
    // and "a*b?", ending the star at the first 'b' lets '?' take 'c' but leaves "bd" over; the
    // star has to take "bc" so that "b?" matches "bd".
    const CASE cases[] = {
        {"File.XML", "*.xml", true},
        {"File.XML", "?ile.xml", true},
        {"File.XML", "file", false},
        {"", "", true},
        {"", "*", true},
        {"", "**", true},
        {"", "?", false},
        {"a", "", false},
        // A star gives back characters when the rest fails.
        {"x.s.scene", "*.scene", true},
        {"aab", "*ab", true},
        {"zzz", "*a", false},
        {"axxc", "a*b", false},
        {"axxb", "a*b", true},
        {"abcbd", "a*b?", true},
        {"abc", "a*c*", true},
        {"abc", "abc?", false},
        {"abcd", "abc", false},
        {"a.b.scene", "*.SCENE", true},
        {"scene", "*.scene", false},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(OE::MatchWildcard(c.text, c.pattern), c.matches) << c.text << " ~ " << c.pattern;
}

TEST(TextUtils, IndentGrowsByFourBlanks)
{
    OE::CIndent indent;
    // A new indent gives an empty text and not null, so it can be printed without a check.
    ASSERT_NE(indent.getText(), nullptr);
    EXPECT_STREQ(indent.getText(), "");
    indent.push();
    indent.push();
    EXPECT_STREQ(indent.getText(), "        ");
    indent.pop();
    EXPECT_STREQ(indent.getText(), "    ");
    indent.pop();
    // One pop more than there were pushes: the depth stays at zero.
    indent.pop();
    EXPECT_STREQ(indent.getText(), "");
}

// The text and path utilities. The input is two texts split at the first NUL
// (a text and a pattern, a path and a base) and a size byte: the wildcard
// match against a plain matcher, the path rewriting within its buffer, the
// quoting read back, the token reader and the name splits within their
// buffers, what parts they join back to, and numbers read as the C library
// reads them.
#include "oeCore/Utils/PathUtils.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/entities/Entities.h"
#include "oeCore/oeScriptable.h"

#include "FuzzCheck.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
int Upper(char c)
{
    // The cast matters: a negative char passed to toupper is undefined behaviour.
    return std::toupper(static_cast<unsigned char>(c));
}

// Whole-text match ignoring case, '*' any run, '?' any one character: which
// pattern tails match the text tail, one text position at a time from the end.
bool PlainMatch(const std::string& text, const std::string& pattern)
{
    // next[j] tells whether the pattern from j matches the text after the current character;
    // row[j] says the same with that character included. For text "ab" and pattern "*b", next
    // starts as 0,0,1, becomes 1,1,0 after 'b' and 1,0,0 after 'a', so next[0] reports a match.
    const size_t m = pattern.size();
    std::vector<char> next(m + 1, 0), row(m + 1, 0);
    next[m] = 1;
    // Against an empty text a pattern tail matches only if it is made of '*' alone, so one other
    // character clears every entry before it.
    for (size_t j = m; j-- > 0;)
        next[j] = pattern[j] == '*' && next[j + 1];
    for (size_t i = text.size(); i-- > 0;)
    {
        // An empty pattern tail can't match text that still has characters.
        row[m] = 0;
        // Runs downwards because the '*' case reads row[j + 1] of the same pass.
        for (size_t j = m; j-- > 0;)
        {
            // A '*' either matches nothing, leaving the rest of the pattern to row[j + 1], or
            // takes this character and stays in force through next[j].
            if (pattern[j] == '*')
                row[j] = row[j + 1] || next[j];
            else
                row[j] = (pattern[j] == '?' || Upper(pattern[j]) == Upper(text[i])) && next[j + 1];
        }
        next.swap(row);
    }
    return next[0] != 0;
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Lets a path be compared before and after rewriting, whichever separators were changed or
// dropped.
std::string WithoutSeparators(const char* szText)
{
    std::string kept;
    for (const char* p = szText; *p; ++p)
        if (!IsSeparator(*p))
            kept += *p;
    return kept;
}

bool StartsWith(const std::string& text, const std::string& head)
{
    // A head longer than the text gives false, since compare then sees only the shorter text.
    return text.compare(0, head.size(), head) == 0;
}

// A buffer of exactly `size` characters, so that a write past it shows.
std::vector<char> Buffer(size_t size, const std::string& text = "")
{
    // Size must be at least 1, because the last element is always written below.
    std::vector<char> buffer(size, 'x');
    // Copies the terminator too if it fits; a longer text is cut, and the line below ends it.
    std::memcpy(buffer.data(), text.c_str(), std::min(text.size() + 1, size));
    buffer[size - 1] = 0;
    return buffer;
}

void CheckQuote(const std::string& text, size_t room)
{
    // At least one element keeps data() usable, while the end handed to QuoteString still says
    // there is no room.
    std::vector<char> out(room ? room : 1, 'x');
    OE::QuoteString(out.data(), text.c_str(), out.data() + room);
    // Two quotes and the terminator need three characters, so in smaller rooms the call is made
    // but its output is not read.
    if (room < 3)
        return;
    const size_t length = std::strlen(out.data());
    FUZZ_CHECK(length < room && length >= 2 && out[0] == '"' && out[length - 1] == '"');
    std::string read;
    for (size_t i = 1; i + 1 < length; ++i)
    {
        if (out[i] != '\\')
        {
            read += out[i];
            continue;
        }
        const char escaped = out[++i];
        // The escaped character must lie before the closing quote: a text cut to quote, backslash,
        // quote has length 3 and fails here with i at 2.
        FUZZ_CHECK(i + 1 < length);
        read += escaped == 't' ? '\t' : escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped;
        FUZZ_CHECK(std::strchr("tnr\"\\", escaped));
    }
    // Only a prefix is required, as a small room may cut the text short.
    FUZZ_CHECK(StartsWith(text, read));
}

void CheckToken(const std::string& text, const std::string& delimiters, oeUInt size)
{
    std::vector<char> token(size ? size : 1, 'x');
    const char* szRest = nullptr;
    // The second half of the delimiters becomes the skip set and the first half the delimiters
    // proper: of three characters, one delimits and two are skipped. A single character gives an
    // empty delimiter set and no skip set. The pointer reaches into delimiters, which must outlive
    // the call.
    const char* szSkip = delimiters.size() > 1 ? delimiters.c_str() + delimiters.size() / 2 : nullptr;
    const std::string used = delimiters.substr(0, delimiters.size() / 2);
    const bool bToken = OE::GetToken(size, text.c_str(), token.data(), used.c_str(), szSkip, &szRest);
    if (size == 0)
        return;
    // Any non-empty text must report a token, even when the token itself comes out empty.
    FUZZ_CHECK(bToken == !text.empty());
    if (!bToken)
        return;
    FUZZ_CHECK(szRest >= text.c_str() && szRest <= text.c_str() + text.size());
    // What was consumed, less the delimiters and skipped characters, must be exactly the token.
    const std::string consumed(text.c_str(), szRest);
    std::string expected;
    for (char c : consumed)
        if (!std::strchr(used.c_str(), c) && !(szSkip && std::strchr(szSkip, c)))
            expected += c;
    FUZZ_CHECK(expected == token.data());
    FUZZ_CHECK(std::strlen(token.data()) < size);
}

void CheckSplits(const std::string& name)
{
    char szProperty[64];
    char szComponent[64];
    OE::SplitPropertyName(name.c_str(), szProperty, szComponent);
    const size_t point = name.find('.');
    // The first point splits, so "a.b.c" gives component "a" and property "b.c", the latter cut to
    // 63 characters. Longer components are split but not compared.
    if (point < 62)
        FUZZ_CHECK(name.substr(0, point) == szComponent && name.substr(point + 1, 63) == szProperty);
    else if (point == std::string::npos && name.size() <= 62)
        FUZZ_CHECK(name == szComponent && szProperty[0] == 0);

    std::vector<char> entity = Buffer(OE::ENTITY_NAME_SIZE);
    std::vector<char> component = Buffer(OE::ENTITY_COMPONENT_NAME_SIZE);
    std::vector<char> property = Buffer(OE::ENTITY_COMPONENT_NAME_SIZE);
    OE::SplitEntityComponentName(name.c_str(), component.data(), entity.data());
    if (point == std::string::npos)
        FUZZ_CHECK(name.substr(0, 255) == entity.data() && component[0] == 0);
    else
        FUZZ_CHECK(name.substr(0, std::min<size_t>(point, 255)) == entity.data() &&
                   name.substr(point + 1, 63) == component.data());

    OE::SplitEntityComponentPropertyName(name.c_str(), component.data(), entity.data(), property.data());
    // Without a point, npos is larger than 255, so the one expression covers both cases.
    FUZZ_CHECK(name.substr(0, std::min<size_t>(point, 255)) == entity.data());

    std::vector<char> item = Buffer(OE::ITEM_PROPERTY_NAME_SIZE);
    std::vector<char> itemProperty = Buffer(OE::ITEM_PROPERTY_NAME_SIZE);
    OE::SplitItemPropertyName(name.c_str(), item.data(), itemProperty.data());
    const size_t itemLength = std::strlen(item.data());
    const size_t propertyLength = std::strlen(itemProperty.data());
    // Here a name without a point goes to the property and leaves the item empty, unlike the
    // splits above.
    if (point == std::string::npos)
        FUZZ_CHECK(itemLength == 0 && name.substr(0, 255) == itemProperty.data());
    else if (itemLength < 255 && propertyLength < 255)
        FUZZ_CHECK(std::string(item.data()) + "." + itemProperty.data() == name);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t room = data[0];
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t split = input.find('\0');
    const std::string first = input.substr(0, split);
    std::string second = split == std::string::npos ? std::string() : input.substr(split + 1);
    // Cut at its own first NUL, so that c_str() and the string hold the same text. The bytes 5,
    // 'a', 'b', 0, 'c', 0, 'd' give room 5, first "ab" and second "c".
    second.resize(second.find('\0') == std::string::npos ? second.size() : second.find('\0'));

    // Wildcards: the plain matcher's table grows with both lengths.
    if (first.size() <= 128 && second.size() <= 128)
        FUZZ_CHECK(OE::MatchWildcard(first.c_str(), second.c_str()) == PlainMatch(first, second));

    // Numbers read as the C library reads them, clamped to 32 bits.
    const long long number = std::strtoll(first.c_str(), nullptr, 10);
    // strtoll stops at its own limits on overflow, so the clamp holds for any number of digits:
    // "3000000000" must read as 2147483647.
    FUZZ_CHECK(OE::TextToInt32(first.c_str()) ==
               static_cast<oeInt>(number > INT32_MAX ? INT32_MAX : (number < INT32_MIN ? INT32_MIN : number)));

    // An empty second text is found at 0, so FindString must return 0 for it, not -1.
    const size_t found = first.find(second);
    FUZZ_CHECK(OE::FindString(first.c_str(), second.c_str()) ==
               (found == std::string::npos ? -1 : static_cast<oeInt>(found)));

    // Paths stay inside their buffer of 256 characters and keep their other characters.
    std::vector<char> path = Buffer(OE::PATH_BUFFER_SIZE, first);
    // Taken from the buffer and not from first, which may have been cut to fit.
    const std::string before = WithoutSeparators(path.data());
    OE::NormalizePath(path.data());
    FUZZ_CHECK(std::strlen(path.data()) <= OE::MAX_PATH_LENGTH);
    FUZZ_CHECK(StartsWith(before, WithoutSeparators(path.data())));
    // Starts at the second character, so a '/' in first place is let through.
    for (const char* p = path.data() + 1; *p; ++p)
        FUZZ_CHECK(*p != '/');

    std::vector<char> relative = Buffer(OE::PATH_BUFFER_SIZE, first);
    OE::MakeRelativePath(relative.data(), second.c_str());
    FUZZ_CHECK(std::strlen(relative.data()) <= OE::MAX_PATH_LENGTH);

    FUZZ_CHECK(OE::ComparePaths(first.c_str(), first.c_str()) == 0);
    const int ab = OE::ComparePaths(first.c_str(), second.c_str());
    const int ba = OE::ComparePaths(second.c_str(), first.c_str());
    // Only the signs must mirror each other; the sizes of the results are free.
    FUZZ_CHECK((ab < 0) == (ba > 0) && (ab == 0) == (ba == 0));

    std::vector<char> withSeparator = Buffer(room ? room : 1, first);
    OE::AddTrailingSeparator(withSeparator.data(), static_cast<oeUInt>(withSeparator.size()));
    FUZZ_CHECK(std::strlen(withSeparator.data()) < withSeparator.size());
    // These four calls are only run, their results not compared; the last two work in turn on the
    // path normalized above.
    OE::GetPathFileName(first.c_str());
    OE::GetExtension(first.c_str());
    OE::RemoveExtension(path.data());
    OE::RemoveFileName(path.data());

    CheckQuote(first, room);
    // At most eight characters, hence up to four delimiters and four skipped ones.
    CheckToken(first, second.substr(0, 8), static_cast<oeUInt>(room));
    CheckSplits(first);

    std::vector<char> appended = Buffer(room ? room : 1, second);
    OE::AppendString(appended.data(), static_cast<oeUInt>(appended.size()), first.c_str());
    FUZZ_CHECK(std::strlen(appended.data()) < appended.size());
    // One more than the count passed, for the terminator: room 3 and "hello" must give "hel".
    std::vector<char> copied = Buffer(room + 1);
    OE::CopyStringN(static_cast<oeUInt>(room), copied.data(), first.c_str());
    FUZZ_CHECK(first.substr(0, room) == copied.data());

    oeUInt length = 0;
    if (OE::IsValidIdentifier(first.c_str(), static_cast<oeUInt>(room), &length))
        FUZZ_CHECK(length == first.size() && length <= room);
    OE::StringToBool(first.c_str());
    OE::HashString(first.c_str());
    return 0;
}

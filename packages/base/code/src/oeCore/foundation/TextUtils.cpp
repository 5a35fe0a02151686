/*
 * Text helpers on plain C strings: bounded copying, appending, formatting and quoting, tokenising,
 * wildcard matching, hashing, and conversion to booleans and 32-bit numbers. The writers work in
 * the caller's buffer, allocate nothing and cut what does not fit, leaving a terminated text. A
 * caller tokenises by passing the rest pointer of one GetToken call as the text of the next. There
 * is no shared state, so calls need no order among themselves.
 */
#include "oeCore/Utils/TextUtils.h"

#include "oeCore/Utils/TextCompare.h"

#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace OE
{
namespace
{
// The C classes take unsigned values; a negative char is undefined behaviour.
inline int Upper(char c)
{
    return std::toupper(static_cast<unsigned char>(c));
}

inline bool IsLetter(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

inline bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Returns size itself when no terminator lies within the first size characters, which is how
// AppendString notices an unterminated buffer.
oeUInt BoundedLength(const char* szText, oeUInt size)
{
    oeUInt n = 0;
    while (n < size && szText[n])
        ++n;
    return n;
}
}

// The terminator comes on top of the n characters, so szDest must hold n + 1.
char* CopyStringN(oeUInt n, char* szDest, oeConstStr szText)
{
    oeUInt i = 0;
    for (; i < n && szText[i]; ++i)
        szDest[i] = szText[i];
    szDest[i] = 0;
    return szDest;
}

char* CopyStringOut(oeUInt n, oeConstStr szText, oeUInt* pLength, char* szBuffer)
{
    if (n == 0)
        return szBuffer;
    CopyStringN(n, szBuffer, szText);
    // The length is that of the whole source, not of the copy, so a value above n tells the caller
    // that the text was cut.
    if (pLength)
        *pLength = static_cast<oeUInt>(std::strlen(szText));
    return szBuffer;
}

// Here size is the whole buffer, terminator included: appending "world" to "hello" with size 8
// gives "hellowo".
char* AppendString(char* szBuffer, oeUInt size, oeConstStr szText)
{
    if (size == 0)
        return szBuffer;
    oeUInt length = BoundedLength(szBuffer, size);
    // An unterminated buffer gives up its last character for the terminator.
    if (length == size)
        length = size - 1;
    for (; length < size - 1 && *szText; ++length, ++szText)
        szBuffer[length] = *szText;
    szBuffer[length] = 0;
    return szBuffer;
}

char* FormatStringN(char* szBuffer, oeUInt size, oeConstStr szFormat, ...)
{
    if (size == 0)
        return szBuffer;
    va_list args;
    va_start(args, szFormat);
    std::vsnprintf(szBuffer, size, szFormat, args);
    va_end(args);
    szBuffer[size - 1] = 0;
    return szBuffer;
}

oeInt FindString(oeConstStr szText, oeConstStr szPattern)
{
    const char* found = std::strstr(szText, szPattern);
    return found ? static_cast<oeInt>(found - szText) : -1;
}

char* QuoteString(char* szOut, oeConstStr szText, char* szOutEnd)
{
    if (szOutEnd <= szOut)
        return szOut;
    // Two quotes and the NUL are the least that makes a quoted text; with less room the result is
    // empty.
    if (szOutEnd - szOut < 3)
    {
        *szOut = 0;
        return szOut;
    }
    // Room for the closing quote and the NUL is kept back throughout.
    char* const last = szOutEnd - 2;
    char* o = szOut;
    *o++ = '"';
    for (const char* t = szText ? szText : ""; *t; ++t)
    {
        char escaped = 0;
        switch (*t)
        {
        case '\t': escaped = 't'; break;
        case '\n': escaped = 'n'; break;
        case '\r': escaped = 'r'; break;
        case '"': escaped = '"'; break;
        case '\\': escaped = '\\'; break;
        default: break;
        }
        if (escaped)
        {
            // An escape goes in whole or not at all, since a lone backslash would escape the
            // closing quote. With 6 bytes, a"b becomes "a\"" and the b is dropped.
            if (last - o < 2)
                break;
            *o++ = '\\';
            *o++ = escaped;
        }
        else
        {
            if (last - o < 1)
                break;
            *o++ = *t;
        }
    }
    *o++ = '"';
    *o = 0;
    return szOut;
}

oeConstStr TextOrNull(const CString& text)
{
    return text.empty() ? nullptr : text.c_str();
}

bool StringToBool(oeConstStr szText)
{
    if (!szText)
        return false;
    // "y", "t", "1", "on", "yes" and "true", in any case: the first letter picks the one to compare.
    switch (FoldToLower(static_cast<unsigned char>(szText[0])))
    {
    case 'y':
        return szText[1] == 0 || StrICmp(szText + 1, "es") == 0;
    case 't':
        return szText[1] == 0 || StrICmp(szText + 1, "rue") == 0;
    case '1':
        return szText[1] == 0;
    case 'o':
        return StrICmp(szText + 1, "n") == 0;
    default:
        return false;
    }
}

// Case counts, and an empty text gives 5381. Going through signed char makes bytes above 127
// sign-extend alike whether plain char is signed or not.
oeUInt HashString(oeConstStr szText)
{
    oeUInt h = 5381;
    for (; *szText; ++szText)
        h = static_cast<oeUInt>(static_cast<signed char>(*szText)) + h * 65599u;
    return h;
}

// Each set is a bitmap with 64 characters to a word: ',' is 44, so word 0, bit 44; 'a' is 97, so
// word 1, bit 33. Delimiters enter both sets, so an ordinary character costs GetToken a single
// test.
CTokenCharacters::CTokenCharacters(oeConstStr szDelimiters, oeConstStr szSkip)
{
    for (oeConstStr p = szDelimiters; p && *p; ++p)
    {
        const unsigned char c = static_cast<unsigned char>(*p);
        m_Delimiters[c >> 6] |= uint64_t(1) << (c & 63);
        m_Special[c >> 6] |= uint64_t(1) << (c & 63);
    }
    for (oeConstStr p = szSkip; p && *p; ++p)
    {
        const unsigned char c = static_cast<unsigned char>(*p);
        m_Special[c >> 6] |= uint64_t(1) << (c & 63);
    }
}

bool GetToken(oeUInt size, oeConstStr szText, char* szToken, oeConstStr szDelimiters, oeConstStr szSkip,
              oeConstStr* pRest)
{
    if (size == 0)
        return false;
    if (!szDelimiters)
    {
        *szToken = 0;
        return false;
    }
    // The sets are built anew on each call; a loop over many tokens does better to build one
    // CTokenCharacters and use the other overload.
    return GetToken(size, szText, szToken, CTokenCharacters(szDelimiters, szSkip), pRest);
}

// Skipped characters vanish even inside a token: "a b, c" with delimiter "," and skip " " gives
// "ab" and leaves " c". An empty token between two delimiters still returns true; false means the
// text is used up, and then pRest is not written.
bool GetToken(oeUInt size, oeConstStr szText, char* szToken, const CTokenCharacters& characters, oeConstStr* pRest)
{
    if (size == 0)
        return false;
    if (!szText || !*szText)
    {
        *szToken = 0;
        return false;
    }
    oeUInt stored = 0;
    const char* p = szText;
    while (stored < size - 1 && *p)
    {
        const unsigned char c = static_cast<unsigned char>(*p++);
        if (characters.isSpecial(c))
        {
            if (characters.isDelimiter(c))
                break;
            continue;
        }
        szToken[stored++] = static_cast<char>(c);
    }
    szToken[stored] = 0;
    // The delimiter is already consumed here. If the buffer filled up first, the rest starts at
    // the next unread character, so the following call continues the same token.
    if (pRest)
        *pRest = p;
    return true;
}

bool IsValidIdentifier(oeConstStr szText, oeUInt maxLength, oeUInt* pLength)
{
    if (!szText || !(IsLetter(*szText) || *szText == '_'))
        return false;
    oeUInt length = 1;
    for (; szText[length]; ++length)
    {
        const char c = szText[length];
        if (!(IsLetter(c) || IsDigit(c) || c == '_'))
            return false;
    }
    // The limit excludes the terminator, and pLength is written only on success.
    if (length > maxLength)
        return false;
    if (pLength)
        *pLength = length;
    return true;
}

// Going back to the last star alone is enough, as earlier stars have already matched as early as
// possible. "abcbd" against "a*bd": the star first takes nothing, "bd" fails at c, and the star
// grows to "bc" before "bd" fits.
bool MatchWildcard(oeConstStr szText, oeConstStr szPattern)
{
    const char* t = szText;
    const char* p = szPattern;
    // Where the last '*' resumes in the pattern, and the text it has taken so far.
    const char* pStar = nullptr;
    const char* tStar = nullptr;
    while (*t)
    {
        if (*p == '*')
        {
            while (*p == '*')
                ++p;
            if (!*p)
                return true;
            pStar = p;
            tStar = t;
        }
        else if (*p && (*p == '?' || Upper(*p) == Upper(*t)))
        {
            ++p;
            ++t;
        }
        else if (pStar)
        {
            // The star takes one more character and the rest is tried again.
            p = pStar;
            t = ++tStar;
        }
        else
            return false;
    }
    // Stars left at the end may match nothing, so "ab" fits "ab*".
    while (*p == '*')
        ++p;
    return !*p;
}

// As strtoll in the C locale, clamped to 32 bits: blanks, a sign, then
// decimal digits up to the first other character. Read by hand, without the
// library's locale and base handling, as every number of every text file
// passes here.
oeInt TextToInt32(oeConstStr szText)
{
    if (!szText)
        return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(szText);
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const bool bNegative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    // Past 2^31 the result is clamped whatever follows.
    constexpr uint64_t LIMIT = uint64_t(INT32_MAX) + 1;
    uint64_t magnitude = 0;
    // Digits stop counting once the magnitude passes LIMIT, so the 64-bit value cannot overflow
    // however long the number is.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (magnitude <= LIMIT)
            magnitude = magnitude * 10 + (*p - '0');
    // The lowest value is returned directly because its magnitude, 2147483648, does not fit a
    // positive oeInt.
    if (bNegative)
        return magnitude >= LIMIT ? INT32_MIN : -static_cast<oeInt>(magnitude);
    return magnitude > uint64_t(INT32_MAX) ? INT32_MAX : static_cast<oeInt>(magnitude);
}

oeUInt TextToUInt32(oeConstStr szText)
{
    if (!szText)
        return 0;
    const char* p = szText;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const bool bNegative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    // strtoull would accept blanks and a sign of its own; demanding a digit here makes "--5" give
    // 0.
    if (*p < '0' || *p > '9')
        return 0;
    const unsigned long long magnitude = std::strtoull(p, nullptr, 10);
    if (magnitude > UINT32_MAX)
        return UINT32_MAX;
    const oeUInt value = static_cast<oeUInt>(magnitude);
    // A negative number wraps modulo 2^32, so "-1" gives 4294967295, but a magnitude too large has
    // already been clamped whatever its sign.
    return bNegative ? 0u - value : value;
}
}

// Free functions on NUL-terminated single-byte texts. Every function that
// writes into a caller's buffer is given its size, or takes a fixed array and
// reads the size from its type, and never writes past it.
#pragma once

#include "oeCore/oeTypes.h"
#include "oeCore/Utils/CString.h"

#include <cstddef>
#include <cstdint>

#if defined(__clang__)
#  define OE_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#elif defined(__GNUC__)
#  define OE_PRINTF_FORMAT(fmt, args) __attribute__((format(gnu_printf, fmt, args)))
#else
#  define OE_PRINTF_FORMAT(fmt, args)
#endif

namespace OE
{
// Copies at most n characters and then a NUL: szDest holds n + 1 characters.
char* CopyStringN(oeUInt n, char* szDest, oeConstStr szText);

// The whole text when it fits the array, otherwise as much as fits.
template <size_t N>
char* CopyString(char (&szDest)[N], oeConstStr szText)
{
    static_assert(N > 0, "no room for the terminator");
    return CopyStringN(static_cast<oeUInt>(N - 1), szDest, szText);
}

// Nothing when n is 0; otherwise CopyStringN into szBuffer (n + 1 characters),
// and the text's full length through pLength when given, so that a caller can
// see the text was cut.
char* CopyStringOut(oeUInt n, oeConstStr szText, oeUInt* pLength, char* szBuffer);

// Appends to the text in a buffer of `size` characters; the result always ends
// inside the buffer, cut to size - 1 characters when the whole does not fit.
char* AppendString(char* szBuffer, oeUInt size, oeConstStr szText);

// printf into a buffer of `size` characters; index size - 1 is always NUL.
// A size of 0 writes nothing.
char* FormatStringN(char* szBuffer, oeUInt size, oeConstStr szFormat, ...) OE_PRINTF_FORMAT(3, 4);

template <size_t N, typename... ARGS>
char* FormatString(char (&szBuffer)[N], oeConstStr szFormat, ARGS... args)
{
    return FormatStringN(szBuffer, static_cast<oeUInt>(N), szFormat, args...);
}

// Index of the first occurrence of szPattern in szText, or -1.
oeInt FindString(oeConstStr szText, oeConstStr szPattern);

// Writes szText as a quoted command-language string: tab, newline, carriage
// return, '"' and '\' escaped with a backslash. szOutEnd is one past the last
// character the output may use; a text that does not fit is cut before a whole
// character or escape, and the closing quote and the NUL always fit (the
// buffer needs 3 characters; a smaller one gets "" or nothing). A null text
// gives "". Returns szOut.
char* QuoteString(char* szOut, oeConstStr szText, char* szOutEnd);

// The text, or null when the string is empty.
oeConstStr TextOrNull(const CString& text);

// True for "y", "t", "1", "on", "yes" and "true" in any case; false otherwise and for null.
bool StringToBool(oeConstStr szText);

// Decimal texts read as the 32-bit C library reads them: atol saturates to the
// 32-bit limits; strtoul gives the maximum for a magnitude beyond 32 bits and
// negates a negative one in 32 bits. Null counts as a text without digits.
oeInt TextToInt32(oeConstStr szText);
oeUInt TextToUInt32(oeConstStr szText);

// h = h * 65599 + (signed) byte from h = 5381, modulo 2^32: the string table's hash.
oeUInt HashString(oeConstStr szText);

// The blanks of the command line and of configuration files: space, tab and
// carriage return (a line feed is an ordinary character there).
inline bool IsLineBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

inline const char* SkipLineBlanks(const char* p)
{
    while (IsLineBlank(*p))
        ++p;
    return p;
}

// Takes the next token of szText into szToken (size characters with the NUL):
// a delimiter is consumed and ends it, a skip character (szSkip may be null)
// is consumed and dropped. pRest receives where the next token starts; when
// the token fills the buffer the rest stays unconsumed. False, with an empty
// token, for a null or empty text or null delimiters; a size of 0 gives false
// and writes nothing.
bool GetToken(oeUInt size, oeConstStr szText, char* szToken, oeConstStr szDelimiters, oeConstStr szSkip,
              oeConstStr* pRest);

// GetToken's delimiters and skip characters as sets, made once by a caller
// that takes many tokens with the same ones (a list read item by item).
class CTokenCharacters
{
public:
    // Non-null delimiters; szSkip may be null.
    CTokenCharacters(oeConstStr szDelimiters, oeConstStr szSkip);
    bool isDelimiter(unsigned char c) const { return (m_Delimiters[c >> 6] >> (c & 63)) & 1; }
    // A delimiter or a skip character: most characters are neither, and one test passes them.
    bool isSpecial(unsigned char c) const { return (m_Special[c >> 6] >> (c & 63)) & 1; }

private:
    uint64_t m_Delimiters[4] = {};
    uint64_t m_Special[4] = {};
};
// GetToken with the sets made beforehand.
bool GetToken(oeUInt size, oeConstStr szText, char* szToken, const CTokenCharacters& characters, oeConstStr* pRest);

// A letter or '_' followed by letters, digits and '_', at most maxLength long;
// the length goes to pLength (when given) on success.
bool IsValidIdentifier(oeConstStr szText, oeUInt maxLength, oeUInt* pLength);

// Whole-text match ignoring case: '*' is any run of characters, '?' any one.
bool MatchWildcard(oeConstStr szText, oeConstStr szPattern);

// Indentation of nested XML, four blanks a level; pop shortens m_Text by four
// characters again when a level closes.
class CIndent
{
public:
    void push() { m_Text += "    "; }
    void pop() { m_Text.resize(m_Text.length() >= 4 ? m_Text.length() - 4 : 0); }
    // Never null: the shared empty text while there is no indentation.
    oeConstStr getText() const { return m_Text.c_str(); }

    CString m_Text;
};
}

/*
 * Compares texts byte by byte with only A to Z folded, whatever the locale. Null counts as an
 * empty text, and the sign of the result orders the two: "File" against "fig" gives 'l' - 'g' = 5.
 */
#include "oePlatform/Text.h"

namespace OE
{
namespace Platform
{
namespace
{
inline unsigned char FoldLower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}
}

int StrICmp(const char* a, const char* b)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a ? a : "");
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b ? b : "");
    for (;; ++p, ++q)
    {
        const int d = FoldLower(*p) - FoldLower(*q);
        // With d at 0 both bytes fold alike, so one NUL means both texts end here.
        if (d != 0 || *p == 0)
            return d;
    }
}

int StrNICmp(const char* a, const char* b, size_t count)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a ? a : "");
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b ? b : "");
    for (; count != 0; --count, ++p, ++q)
    {
        const int d = FoldLower(*p) - FoldLower(*q);
        if (d != 0 || *p == 0)
            return d;
    }
    return 0;
}
}
}

// Seconds and scaled counts made whole milliseconds.
#pragma once

#include "oeCore/oeTypes.h"

#include <cstdint>

namespace OE
{
// Truncates towards zero and keeps the low 32 bits, so a count past 2^31
// wraps as the millisecond clock does instead of being undefined. Not a
// number gives 0; beyond the 64-bit range, the nearest end.
inline oeInt TruncateToInt32(double value)
{
    // The common case, which leaves out not-a-number too.
    if (value > -2147483649.0 && value < 2147483648.0)
        return static_cast<oeInt>(value);
    if (!(value == value))
        return 0;
    int64_t whole;
    if (value >= 9.2e18)
        whole = INT64_MAX;
    else if (value <= -9.2e18)
        whole = INT64_MIN;
    else
        whole = static_cast<int64_t>(value);
    return static_cast<oeInt>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
}

// Two's-complement sums of millisecond counts: they wrap, never overflow.
inline oeInt WrappingAdd(oeInt a, oeInt b)
{
    return static_cast<oeInt>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline oeInt WrappingSubtract(oeInt a, oeInt b)
{
    return static_cast<oeInt>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
}

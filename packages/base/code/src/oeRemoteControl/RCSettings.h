// The settings both ends of the remote-control link read.
#pragma once

#include "oeCore/system/Config.h"

#include <cstddef>
#include <cstdint>

namespace OE
{
// "RemoteControl.ReceiptTimeout": how long a blocking receive waits for the
// other end (a receipt, the next fragment of a file), long enough for a game
// busy in a long frame or a load. 0 or less takes the default: a receive
// without a time-out could wait for ever.
constexpr int32_t DEFAULT_RC_WAIT_MILLISECONDS = 2000;

inline uint32_t GetRCWaitMilliseconds()
{
    const oeInt wait = GetSystemConfigInt("RemoteControl.ReceiptTimeout", DEFAULT_RC_WAIT_MILLISECONDS);
    return static_cast<uint32_t>(wait > 0 ? wait : DEFAULT_RC_WAIT_MILLISECONDS);
}

// The items of a list setting ("a, b;c"), between commas, semicolons, blanks
// and tabs, each handed to each(first character, length) in order until it
// answers false; false then.
template <class EACH> bool ForEachSettingItem(oeConstStr szList, EACH each)
{
    const auto isSeparator = [](char c) { return c == ',' || c == ';' || c == ' ' || c == '\t'; };
    for (oeConstStr p = szList ? szList : ""; *p;)
    {
        while (*p && isSeparator(*p))
            ++p;
        const oeConstStr pStart = p;
        while (*p && !isSeparator(*p))
            ++p;
        if (p != pStart && !each(pStart, static_cast<size_t>(p - pStart)))
            return false;
    }
    return true;
}
}

// What the string-identifier harnesses share: the table read back after
// checking its two indexes, and a plain reading of a string-identifier message.
#pragma once

#include "FuzzCheck.h"

#include "oeCore/Utils/TextCompare.h"
#include "oeCore/foundation/NetworkStringIDList.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace OEFuzz
{
// One record of the table: its text and identifier.
typedef std::pair<std::string, oeUInt> RECORD;

// The table in its text order, after checking that both indexes hold the
// same records in their orders.
inline std::vector<RECORD> CheckedTable()
{
    const OE::CNetworkStringSet& byText = *OE::g_pNetworkStrings;
    const OE::CNetworkStringIdIndex& byID = *OE::g_pNetworkStringIds;
    FUZZ_CHECK(byText.size() == byID.size());
    std::vector<RECORD> table;
    table.reserve(byText.size());
    for (oeUInt i = 0; i < byText.size(); ++i)
    {
        const OE::NETWORK_STRING_ID* const pRecord = byText[static_cast<oeInt>(i)];
        FUZZ_CHECK(byID.indexOf(const_cast<OE::NETWORK_STRING_ID*>(pRecord)) >= 0);
        FUZZ_CHECK(i == 0 || OE::StrICmp(byText[static_cast<oeInt>(i - 1)]->szText, pRecord->szText) < 0);
        FUZZ_CHECK(i == 0 || byID[static_cast<oeInt>(i - 1)]->id <= byID[static_cast<oeInt>(i)]->id);
        table.emplace_back(pRecord->szText, pRecord->id);
    }
    return table;
}

inline std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(OE::FoldToLower(static_cast<unsigned char>(c)));
    return text;
}

// What a sound string-identifier message says, read as plainly as the format
// allows: for each text (ignoring case) the identifier its last entry gives,
// entries of the reserved "no identifier" passed over.
inline bool ReadEntries(const uint8_t* message, size_t size, std::map<std::string, oeUInt>& entries)
{
    if (size < 7)
        return false;
    const size_t count = message[4] | (message[5] << 8);
    size_t at = 7;
    for (size_t i = 0; i < count; ++i)
    {
        if (size < at + 7)
            return false;
        const size_t length = message[at + 4] | (message[at + 5] << 8);
        if (size < at + 7 + length)
            return false;
        const std::string text(reinterpret_cast<const char*>(message) + at + 6, length);
        if (message[at + 6 + length] != 0 || text.find('\0') != std::string::npos)
            return false;
        oeUInt id = 0;
        std::memcpy(&id, &message[at], 4);
        if (id != 0xFFFFFFFFu)
            entries[Lower(text)] = id;
        at += 7 + length;
    }
    return true;
}
}

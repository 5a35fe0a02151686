// DeserializeNetworkStringIDs over a buffer that holds the input: its first
// four bytes are the size of the message they name, the rest that message.
// A missing size or missing bytes merge nothing and set the buffer's state;
// a sound message leaves each of its texts with its identifier and nothing
// else; a refused one leaves the table empty. A merged table written with
// SerializeNetworkStringIDs and read into an empty table comes back the same.
// Every input starts from an empty table.
#include "FuzzCheck.h"
#include "FuzzNetworkStrings.h"

#include "oeCore/Utils/CSerializeBuffer.h"
#include "oeCore/oeNetwork.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitNetworkStrings();
    // A copy of exactly the size, so that any read past it is seen.
    std::vector<uint8_t> bytes(data, data + size);
    OE::CSerializeBuffer buffer;
    buffer.attach(bytes.data(), static_cast<oeUInt>(bytes.size()));
    const oeResult result = DeserializeNetworkStringIDs(&buffer);

    oeUInt length = 0;
    if (size >= 4)
        std::memcpy(&length, data, 4);
    if (size < 4 || length > size - 4)
    {
        FUZZ_CHECK(result == OE_F_SERIALIZE_READ_TOO_LARGE);
        FUZZ_CHECK(buffer.state() == static_cast<oeUInt>(OE_F_SERIALIZE_READ_TOO_LARGE));
        FUZZ_CHECK(OEFuzz::CheckedTable().empty());
    }
    else
    {
        FUZZ_CHECK(buffer.getCurPos() == 4 + length);
        const uint8_t* const pMessage = data + 4;
        std::map<std::string, oeUInt> entries;
        const bool bSound = length >= 2 && pMessage[1] == OE::NMTYPE_NETWORK_STRING_IDS &&
                            OEFuzz::ReadEntries(pMessage, length, entries);
        FUZZ_CHECK(OE_SUCCEEDED(result) == bSound);
        const std::vector<OEFuzz::RECORD> table = OEFuzz::CheckedTable();
        FUZZ_CHECK(table.size() == (bSound ? entries.size() : 0));
        for (const auto& entry : entries)
            if (bSound)
                FUZZ_CHECK(GetNetworkStringID(entry.first.c_str()) == entry.second);
        if (bSound)
        {
            OE::CSerializeBuffer written;
            FUZZ_CHECK(SerializeNetworkStringIDs(&written) == 0);
            ClearNetworkStrings();
            InitNetworkStrings();
            written.setCurPos(0);
            FUZZ_CHECK(DeserializeNetworkStringIDs(&written) == 0);
            FUZZ_CHECK(OEFuzz::CheckedTable() == table);
        }
    }
    ClearNetworkStrings();
    return 0;
}

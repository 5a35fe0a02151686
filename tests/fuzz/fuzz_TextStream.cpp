// Text files as the text stream reads them: lines of any length, "\r" anywhere,
// blocks that end inside a line. The first byte picks the line room.
#include "oeCore/files/CTextStream.h"

#include "FuzzTextStream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const oeUInt maxCount = 1 + data[0] % 64;
    OE::CTextStream* const pStream = OEFuzz::OpenTextAfterFirstByte(data, size);
    if (!pStream)
        return 0;
    std::vector<char> line(maxCount + 1);
    oeUInt count = 0;
    size_t consumed = 0;
    for (size_t calls = 0; calls <= size * 2 + 2; ++calls)
    {
        // Whole reads now and then, so both paths share one buffer.
        const oeResult result = (calls % 7 == 3) ? pStream->read(line.data(), maxCount, &count)
                                                 : pStream->readLine(line.data(), maxCount, &count);
        if (result != 0 || count > maxCount || line[count] != 0)
            break;
        consumed += count;
    }
    oeUInt position = 0;
    pStream->getPos(&position);
    if (position > size - 1 || consumed > size - 1)
        __builtin_trap();
    pStream->close();
    return 0;
}

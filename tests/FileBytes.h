// A file's bytes from where it stands to its end, read through the engine's file.
#pragma once

#include "oeCore/oeFile.h"

#include <string>

namespace OETest
{
inline std::string ReadAll(OE::IFile& file)
{
    std::string bytes;
    char buffer[64];
    oeUInt count = 0;
    while (file.read(buffer, sizeof buffer, &count) == 0 && count)
        bytes.append(buffer, count);
    return bytes;
}
}

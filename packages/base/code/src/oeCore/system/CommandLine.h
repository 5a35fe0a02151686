// The command-line table as the rest of the core reads it.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/oeCommandLine.h"

#include <cstring>
#include <string>

namespace OE
{
struct COMMAND_LINE_VAL
{
    std::string name;
    std::string value;
};

// Byte order of the names, case-sensitive.
struct COMMAND_LINE_ORDER
{
    static int compare(const char* key, const COMMAND_LINE_VAL& entry) { return std::strcmp(key, entry.name.c_str()); }
    static int compare(const COMMAND_LINE_VAL& a, const COMMAND_LINE_VAL& b) { return compare(a.name.c_str(), b); }
};

typedef CSortedArray<COMMAND_LINE_VAL, COMMAND_LINE_ORDER> COMMAND_LINE_TABLE;

// Entries in table order; the system copies them into the configuration.
const COMMAND_LINE_TABLE& GetCommandLineTable();
}

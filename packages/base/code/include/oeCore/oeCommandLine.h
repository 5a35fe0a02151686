// The command-line table: options of the program's command line and the
// bootstrap variables that the host sets before the core is created.
#pragma once

#include "oeCore/oeTypes.h"

// Empties the table, then adds every "-name value" pair of the text. Always 0.
OE_C_API oeResult ParseCommandLine(oeConstStr szCommandLine);
// Adds one pair; a name given twice keeps the pair set first in front. Always 0.
OE_C_API oeResult SetBootstrapVariable(oeConstStr szName, oeConstStr szValue);
// The value of an entry with exactly that name (case-sensitive), or null. The
// text stays owned by the table.
OE_C_API oeConstStr GetCommandLineVal(oeConstStr szName);

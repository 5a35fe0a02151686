/*
 * Splits the command line into named values and keeps them in one process-wide table sorted by
 * name. ParseCommandLine empties the table before filling it, so SetBootstrapVariable has to come
 * after it for its entries to last. GetCommandLineVal looks names up in the same table.
 */
#include "oeCore/system/CommandLine.h"

#include "oeCore/Utils/TextUtils.h"

namespace OE
{
namespace
{
// Lives from first use to the end of the process.
COMMAND_LINE_TABLE& Table()
{
    static COMMAND_LINE_TABLE s_Table;
    return s_Table;
}
}

const COMMAND_LINE_TABLE& GetCommandLineTable()
{
    return Table();
}
}

using namespace OE;

oeResult ParseCommandLine(oeConstStr szCommandLine)
{
    if (!szCommandLine)
        return 0;
    COMMAND_LINE_TABLE& table = Table();
    table.erase(table.begin(), table.end());

    COMMAND_LINE_VAL entry;
    const char* p = SkipLineBlanks(szCommandLine);
    while (*p)
    {
        entry.name.clear();
        entry.value.clear();
        if (*p == '-')
        {
            const char* start = ++p;
            // Quotes mean nothing in a name; it ends at the first blank.
            while (*p && !IsLineBlank(*p))
                ++p;
            entry.name.assign(start, p);
            p = SkipLineBlanks(p);
        }

        // A quoted part keeps its blanks; inside it "" stands for one quote.
        bool bQuoted = false;
        // The next word is the value whatever it starts with: -a "b c" gives a the value b c, and
        // -a -b gives it -b.
        while (*p && (bQuoted || !IsLineBlank(*p)))
        {
            if (*p != '"')
                entry.value += *p++;
            else if (bQuoted && p[1] == '"')
            {
                entry.value += '"';
                p += 2;
            }
            else
            {
                bQuoted = !bQuoted;
                ++p;
            }
        }

        // Words without a name, the program path among them, are dropped.
        if (!entry.name.empty())
            table.insert(entry);
        p = SkipLineBlanks(p);
    }
    return 0;
}

oeResult SetBootstrapVariable(oeConstStr szName, oeConstStr szValue)
{
    Table().insert(COMMAND_LINE_VAL{szName ? szName : "", szValue ? szValue : ""});
    return 0;
}

oeConstStr GetCommandLineVal(oeConstStr szName)
{
    const COMMAND_LINE_TABLE& table = Table();
    const oeInt index = table.search(szName ? szName : "");
    // The text belongs to the table, so it must not be kept across a change to it.
    return index < 0 ? nullptr : table.begin()[index].value.c_str();
}

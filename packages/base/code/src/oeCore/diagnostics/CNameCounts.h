// Counts by name for the diagnostics pages: added by the name's text, which
// the core interns (all the entities of a template, all the components of a
// type share one pointer), so that each addition is one hash look-up; then
// merged ignoring case over 256 characters and ordered by count, largest
// first (the order among equal counts is not fixed).
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/oeTypes.h"

#include <unordered_map>

namespace OE
{
class CNameCounts
{
public:
    struct NAME_COUNT
    {
        oeConstStr szName;
        oeInt count;
        // Set when any addition of the name was marked.
        bool bMarked;
    };

    void clear();
    // A null name counts as "".
    void add(oeConstStr szName, oeInt amount = 1, bool bMark = false);
    // The merged counts, valid until the next clear or add.
    const CArray<NAME_COUNT>& finish();

private:
    // A name's place in m_Counts, by its text pointer.
    std::unordered_map<oeConstStr, oeUInt> m_Places;
    CArray<NAME_COUNT> m_Counts;
};
}

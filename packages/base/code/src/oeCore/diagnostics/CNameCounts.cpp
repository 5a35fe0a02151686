/*
 * Totals are gathered in two stages: add keeps one running entry per text pointer, and finish
 * sorts those entries, folds equal names together and reorders them by count. The map holds
 * indexes into the array, so both must change together.
 */
#include "oeCore/diagnostics/CNameCounts.h"

#include "oeCore/Utils/TextCompare.h"

#include <algorithm>

namespace OE
{
namespace
{
constexpr size_t NAME_COMPARE_LENGTH = 256;
}

void CNameCounts::clear()
{
    m_Places.clear();
    m_Counts.clear();
}

void CNameCounts::add(oeConstStr szName, oeInt amount, bool bMark)
{
    const oeConstStr szKey = szName ? szName : "";
    // The size before the append is the index a new entry will get; for a known pointer emplace
    // changes nothing and gives back the old index.
    const auto found = m_Places.emplace(szKey, m_Counts.size());
    if (found.second)
    {
        m_Counts.pushBack(NAME_COUNT{szKey, amount, bMark});
        return;
    }
    NAME_COUNT& entry = m_Counts[static_cast<oeInt>(found.first->second)];
    entry.count += amount;
    entry.bMarked = entry.bMarked || bMark;
}

const CArray<CNameCounts::NAME_COUNT>& CNameCounts::finish()
{
    // The same name from texts of their own (two templates alike but for
    // case, say) becomes one entry.
    NAME_COUNT* const pBegin = m_Counts.begin();
    NAME_COUNT* const pEnd = m_Counts.end();
    std::sort(pBegin, pEnd, [](const NAME_COUNT& a, const NAME_COUNT& b) {
        return StrNICmp(a.szName, b.szName, NAME_COMPARE_LENGTH) < 0;
    });
    oeUInt kept = 0;
    for (NAME_COUNT* p = pBegin; p != pEnd; ++p)
    {
        NAME_COUNT* const pLast = kept ? pBegin + kept - 1 : nullptr;
        if (pLast && StrNICmp(pLast->szName, p->szName, NAME_COMPARE_LENGTH) == 0)
        {
            pLast->count += p->count;
            pLast->bMarked = pLast->bMarked || p->bMarked;
        }
        else
        {
            pBegin[kept++] = *p;
        }
    }
    m_Counts.resize(kept);
    std::sort(m_Counts.begin(), m_Counts.end(),
              [](const NAME_COUNT& a, const NAME_COUNT& b) { return a.count > b.count; });
    // Sorting has moved the entries, so the stored indexes are stale; a later add appends afresh
    // and the next finish merges it.
    m_Places.clear();
    return m_Counts;
}
}

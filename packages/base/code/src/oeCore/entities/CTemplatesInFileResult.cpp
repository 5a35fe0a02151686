/*
 * Reads one entry of the copied list; an index past the end gives null and leaves *pSourceLine
 * unwritten.
 */
#include "oeCore/entities/CTemplatesInFileResult.h"

namespace OE
{
oeConstStr CTemplatesInFileResult::getTemplate(oeUInt index, oeUInt* pSourceLine) const
{
    if (index >= m_Templates.size())
        return nullptr;
    const ENTRY& entry = m_Templates[static_cast<oeInt>(index)];
    if (pSourceLine)
        *pSourceLine = entry.sourceLine;
    return entry.szName;
}
}

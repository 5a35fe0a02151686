/*
 * Gathers undo commands into one group where repeated sets of one property path collapse into the
 * first one kept. The sets added since the last command of another kind form the open run, the
 * tail of m_Commands from m_OpenRunStart. A hash table over that run finds the earlier set of a
 * path, which then takes over the new one. A command of another kind sorts and closes the run, so
 * merging does not cross it. Executing and unexecuting sort the open run first, then work on
 * m_Commands alone.
 */
#include "oeCore/studio/StudioUndoCommands.h"

#include "oeCore/oeAssert.h"
#include "oeCore/studio/CUndoManager.h"

#include <algorithm>
#include <new>

namespace OE
{
namespace
{
CStudioScene::CSetProperty* AsSetProperty(IUndoCommand* pCommand)
{
    void* pSet = nullptr;
    if (OE_FAILED(pCommand->getInterface(OE_IID_SET_PROPERTY_COMMAND, &pSet)))
        return nullptr;
    return static_cast<CStudioScene::CSetProperty*>(pSet);
}

// The index table of the open run stays at most half full.
constexpr oeUInt MIN_INDEX_SIZE = 16;

// Room for one more element, growing by half as a push would.
template <class T> void ReserveOneMore(CArray<T>& array)
{
    // A capacity of 0 asks for 8, 8 for 12 and 12 for 18, so the next pushBack needs no
    // allocation.
    if (array.size() == array.capacity())
        array.reserve(std::max<oeUInt>(8, array.capacity() + array.capacity() / 2));
}
}

CStudioScene::CMergingUndoGroup::CMergingUndoGroup()
{
    m_szDescription[0] = 0;
}

CStudioScene::CMergingUndoGroup::~CMergingUndoGroup()
{
    ReleaseUndoCommands(m_Merged);
    ReleaseUndoCommands(m_Commands);
}

void CStudioScene::CMergingUndoGroup::setDescription(oeConstStr szDescription)
{
    CopyUndoDescription(m_szDescription, szDescription);
}

oeResult CStudioScene::CMergingUndoGroup::getInterface(oeUInt id, void** ppInterface)
{
    return GetUndoCommandInterface(*this, id, ppInterface);
}

void CStudioScene::CMergingUndoGroup::sortOpenRun()
{
    if (m_bOpenRunSorted)
        return;
    // Stable: two sets of one path cannot both be in the run.
    std::sort(m_Commands.begin() + m_OpenRunStart, m_Commands.end(), [](IUndoCommand* a, IUndoCommand* b) {
        return CSetProperty::comparePaths(*static_cast<CSetProperty*>(a), *static_cast<CSetProperty*>(b)) < 0;
    });
    m_bOpenRunSorted = true;
}

CStudioScene::CSetProperty* CStudioScene::CMergingUndoGroup::findInOpenRun(const CSetProperty& set) const
{
    const oeUInt size = m_OpenRunIndex.size();
    if (size == 0)
        return nullptr;
    const oeUInt mask = size - 1;
    // Linear probing from the hash's slot; the loop ends because a table at most half full has a
    // null slot.
    for (oeUInt slot = set.getPathHash() & mask;; slot = (slot + 1) & mask)
    {
        CSetProperty* const pKept = m_OpenRunIndex[static_cast<oeInt>(slot)];
        if (!pKept)
            return nullptr;
        if (pKept->getPathHash() == set.getPathHash() && CSetProperty::comparePaths(*pKept, set) == 0)
            return pKept;
    }
}

void CStudioScene::CMergingUndoGroup::reserveOpenRunIndex()
{
    // With 16 slots the eighth set still fits (8 * 2 = 16); the ninth needs 18, so the table
    // doubles to 32. The size must stay a power of two, since size - 1 serves as the mask.
    if ((m_OpenRunCount + 1) * 2 <= m_OpenRunIndex.size())
        return;
    // Twice the size, every kept set placed again.
    CArray<CSetProperty*> grown;
    // Allocating into a local array first leaves the old table and count intact if this throws.
    grown.resize(std::max(MIN_INDEX_SIZE, m_OpenRunIndex.size() * 2), nullptr);
    grown.swap(m_OpenRunIndex);
    m_OpenRunCount = 0;
    for (CSetProperty* pKept : grown)
        if (pKept)
            indexInOpenRun(pKept);
}

void CStudioScene::CMergingUndoGroup::indexInOpenRun(CSetProperty* pSet)
{
    const oeUInt mask = m_OpenRunIndex.size() - 1;
    oeUInt slot = pSet->getPathHash() & mask;
    while (m_OpenRunIndex[static_cast<oeInt>(slot)])
        slot = (slot + 1) & mask;
    m_OpenRunIndex[static_cast<oeInt>(slot)] = pSet;
    ++m_OpenRunCount;
}

void CStudioScene::CMergingUndoGroup::closeOpenRun()
{
    sortOpenRun();
    m_OpenRunIndex.clear();
    m_OpenRunCount = 0;
}

// Whatever may fail to allocate comes before the group takes the command:
// a command refused stays its caller's.
oeResult CStudioScene::CMergingUndoGroup::addCommand(IUndoCommand* pCommand)
{
    if (!OE_VERIFY_TEXT(pCommand, "pCommand"))
        return OE_F_INVALID_ARG;
    try
    {
        CSetProperty* const pSet = AsSetProperty(pCommand);
        if (!pSet)
        {
            // It runs after every set made before it, and before every later one.
            ReserveOneMore(m_Commands);
            // Must come before the push: the sort runs to the end of m_Commands and casts each
            // element there to CSetProperty.
            closeOpenRun();
            m_Commands.pushBack(pCommand);
            m_OpenRunStart = m_Commands.size();
            return 0;
        }
        if (CSetProperty* const pKept = findInOpenRun(*pSet))
        {
            // Reserved before takeOver, so a failed allocation leaves the kept set unchanged.
            ReserveOneMore(m_Merged);
            pKept->takeOver(*pSet);
            // The absorbed command is not executed, only held until the destructor releases it.
            m_Merged.pushBack(pCommand);
            return 0;
        }
        ReserveOneMore(m_Commands);
        reserveOpenRunIndex();
        m_Commands.pushBack(pCommand);
        indexInOpenRun(pSet);
        m_bOpenRunSorted = false;
        return 0;
    }
    catch (const std::bad_alloc&)
    {
        return OE_F_FAIL;
    }
}

oeResult CStudioScene::CMergingUndoGroup::execute()
{
    // The index holds pointers, not positions, so sorting leaves it valid and later sets can still
    // merge.
    sortOpenRun();
    return ExecuteUndoCommands(m_Commands);
}

oeResult CStudioScene::CMergingUndoGroup::unExecute()
{
    sortOpenRun();
    return UnExecuteUndoCommands(m_Commands);
}
}

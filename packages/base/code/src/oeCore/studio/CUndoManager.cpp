/*
 * Runs commands and keeps them for undo and redo in two linked lists, moving the same node from
 * one to the other. A new command empties the redo list, is executed, and goes through record,
 * which adds it to the innermost open group or, with none open, to the undo list. Undo and redo
 * take the head of their list, run it and pass it on, or drop it when it fails. m_Depth is raised
 * around every such run, so a command issued from inside another is executed but gets no entry.
 * Dropping a node releases its command.
 */
#include "oeCore/studio/CUndoManager.h"

#include "oeCore/oeAssert.h"
#include "oeCore/system/Components.h"

#include <new>

namespace OE
{
namespace
{
const COMPONENT_FACTORY_INFO UNDO_MANAGER_INFO = {"UndoManager", "Undo Manager.", CUndoManager::SOURCE_FILE, nullptr};
}

oeResult GetUndoCommandInterface(IUndoCommand& command, oeUInt id, void** ppInterface)
{
    if (!OE_VERIFY_TEXT(ppInterface, "ppInterface"))
        return OE_F_INVALID_ARG;
    // On a refusal *ppInterface is left as it was.
    if (id != OE_IID_UNDO_COMMAND)
        return OE_F_NO_INTERFACE;
    *ppInterface = &command;
    return 0;
}

void CopyUndoDescription(char (&szDescription)[UNDO_DESCRIPTION_SIZE], oeConstStr szText)
{
    size_t i = 0;
    for (; szText && i < UNDO_DESCRIPTION_SIZE - 1 && szText[i]; ++i)
        szDescription[i] = szText[i];
    szDescription[i] = 0;
}

oeResult ExecuteUndoCommands(const CArray<IUndoCommand*>& commands)
{
    oeResult result = 0;
    for (IUndoCommand* pCommand : commands)
    {
        const oeResult r = pCommand->execute();
        if (OE_FAILED(r))
            result = r;
    }
    return result;
}

oeResult UnExecuteUndoCommands(const CArray<IUndoCommand*>& commands)
{
    oeResult result = 0;
    // The test comes before the decrement, so the unsigned index never wraps inside the body: 3
    // commands give 2, 1, 0, and an empty array gives no pass.
    for (oeUInt i = commands.size(); i-- > 0;)
    {
        const oeResult r = commands[static_cast<oeInt>(i)]->unExecute();
        if (OE_FAILED(r))
            result = r;
    }
    return result;
}

void ReleaseUndoCommands(const CArray<IUndoCommand*>& commands)
{
    for (oeUInt i = commands.size(); i-- > 0;)
        commands[static_cast<oeInt>(i)]->release();
}

CUndoManager::FACTORY* CUndoManager::s_pFactory = nullptr;

// CUndoGroup
CUndoManager::CUndoGroup::CUndoGroup() { m_szDescription[0] = 0; }

CUndoManager::CUndoGroup::~CUndoGroup() { ReleaseUndoCommands(m_Commands); }

oeResult CUndoManager::CUndoGroup::execute() { return ExecuteUndoCommands(m_Commands); }

oeResult CUndoManager::CUndoGroup::unExecute() { return UnExecuteUndoCommands(m_Commands); }

void CUndoManager::CUndoGroup::setDescription(oeConstStr szDescription)
{
    CopyUndoDescription(m_szDescription, szDescription);
}

oeConstStr CUndoManager::CUndoGroup::getDescription() { return m_szDescription; }

oeResult CUndoManager::CUndoGroup::getInterface(oeUInt id, void** ppInterface)
{
    return GetUndoCommandInterface(*this, id, ppInterface);
}

void CUndoManager::CUndoGroup::release() { delete this; }

// Once added, the command belongs to the group, which releases it in its destructor. On a failure
// it stays with the caller.
oeResult CUndoManager::CUndoGroup::addCommand(IUndoCommand* pCommand)
{
    if (!OE_VERIFY_TEXT(pCommand, "pCommand"))
        return OE_F_INVALID_ARG;
    try
    {
        m_Commands.pushBack(pCommand);
    }
    catch (const std::bad_alloc&)
    {
        return OE_F_FAIL;
    }
    return 0;
}

oeResult CUndoManager::CUndoGroup::reserved() { return 0; }

// CUndoManager
CUndoManager::CUndoManager(FACTORY& factory) : m_pFactory(&factory) {}

CUndoManager::CUndoManager() = default;

CUndoManager::~CUndoManager() { clearHistory(); }

CUndoManager::FACTORY* CUndoManager::getFactory()
{
    return FactoryOnFirstUse(s_pFactory, [] { return new FACTORY(UNDO_MANAGER_INFO); });
}

void CUndoManager::deleteFactory(void* pFactory)
{
    DeleteAdoptedFactory(s_pFactory, pFactory);
}

oeResult CUndoManager::getInterface(oeUInt id, void** ppInterface)
{
    if (!OE_VERIFY_TEXT(ppInterface, "ppInterface"))
        return OE_F_INVALID_ARG;
    if (id != OE_IID_UNDO_MANAGER && id != OE_IID_OBJECT)
        return OE_F_NO_INTERFACE;
    *ppInterface = static_cast<IUndoManager*>(this);
    return 0;
}

void CUndoManager::release()
{
    if (m_pFactory)
        m_pFactory->releaseObject(this);
}

oeUInt CUndoManager::setHistorySize(oeUInt size)
{
    // Zero becomes 1. The size in force is returned, so a caller can see that it differs from the
    // one asked for.
    m_HistorySize = size ? size : 1;
    return m_HistorySize;
}

oeUInt CUndoManager::getHistorySize() { return m_HistorySize; }

oeUInt CUndoManager::getUndoSize() { return m_UndoCount; }

oeUInt CUndoManager::getRedoSize() { return m_RedoCount; }

oeConstStr CUndoManager::getUndoDesc(oeUInt index)
{
    // Index 0 is the newest entry. An index past the end runs off the list and gives null.
    UNDO_NODE* pNode = m_pUndoHead;
    for (; pNode && index; --index)
        pNode = pNode->pNext;
    return pNode ? pNode->pCommand->getDescription() : nullptr;
}

oeConstStr CUndoManager::getRedoDesc(oeUInt index)
{
    UNDO_NODE* pNode = m_pRedoHead;
    for (; pNode && index; --index)
        pNode = pNode->pNext;
    return pNode ? pNode->pCommand->getDescription() : nullptr;
}

oeResult CUndoManager::doCommand(IUndoCommand* pCommand)
{
    if (!OE_VERIFY_TEXT(pCommand, "pCommand"))
        return OE_F_INVALID_ARG;
    // Done before the command runs, so the redo entries are gone even when it then fails.
    releaseRedoList();
    ++m_Depth;
    const oeResult result = pCommand->execute();
    --m_Depth;
    // A failure here or from record leaves the command with the caller; only a success takes it
    // over.
    if (OE_FAILED(result))
        return OE_F_FAIL;
    // The depth is already lowered again, so anything above 0 is an outer run. A command issued by
    // another goes from 1 to 2 and back to 1, and ends here; an outermost one is back at 0 and is
    // recorded.
    if (m_Depth > 0)
    {
        // Issued by a command that the manager is running: that command's own
        // entry stands for it, and its caller handed it over with the call.
        pCommand->release();
        return 0;
    }
    return record(pCommand, nullptr);
}

oeUInt CUndoManager::beginUndoGroup(IUndoGroup* pGroup)
{
    if (!OE_VERIFY_TEXT(pGroup, "pGroup"))
        return m_OpenGroups.size();
    // Room on the stack first, so that a recorded group is always opened.
    try
    {
        // When no room can be had the unchanged count is returned, which is how a caller learns
        // that the group was not opened.
        m_OpenGroups.reserve(m_OpenGroups.size() + 1);
    }
    catch (const std::bad_alloc&)
    {
        return m_OpenGroups.size();
    }
    // Recorded while its parent is still the innermost group, so it lands in the parent or on the
    // undo list. Pushed first, it would be added to itself.
    if (OE_SUCCEEDED(record(pGroup, nullptr)))
        m_OpenGroups.pushBack(pGroup);
    return m_OpenGroups.size();
}

oeUInt CUndoManager::beginUndoGroup(oeConstStr szDescription)
{
    CUndoGroup* const pGroup = new (std::nothrow) CUndoGroup();
    if (!pGroup)
        return m_OpenGroups.size();
    pGroup->setDescription(szDescription);
    const oeUInt before = m_OpenGroups.size();
    const oeUInt open = beginUndoGroup(static_cast<IUndoGroup*>(pGroup));
    // An unchanged count means that nothing took the group, so it is still owned here.
    if (open == before)
        pGroup->release();
    return open;
}

oeResult CUndoManager::cancelUndoGroup()
{
    releaseRedoList();
    if (!m_pUndoHead)
        return 0;
    // The outermost open group is the newest undo entry and holds the inner ones, so dropping that
    // entry would leave these pointers dangling. With no group open, the newest entry is reverted
    // and dropped all the same.
    m_OpenGroups.erase(m_OpenGroups.begin(), m_OpenGroups.end());
    UNDO_NODE* const pNode = popUndo();
    ++m_Depth;
    const oeResult result = pNode->pCommand->unExecute();
    --m_Depth;
    dropNode(pNode);
    return result;
}

oeUInt CUndoManager::endUndoGroup()
{
    // Only the innermost group is closed. It stays in its parent or on the undo list and can still
    // be undone.
    if (!m_OpenGroups.empty())
        m_OpenGroups.erase(m_OpenGroups.end() - 1);
    return m_OpenGroups.size();
}

oeResult CUndoManager::undo()
{
    if (!m_pUndoHead)
        return OE_F_FAIL;
    // The open groups belong to the entry about to be undone; left open, they would go on
    // collecting commands after being reverted.
    m_OpenGroups.erase(m_OpenGroups.begin(), m_OpenGroups.end());
    // Unlinked before it runs: a command issued by unExecute goes through doCommand, which empties
    // the redo list, and this node must be on neither list then.
    UNDO_NODE* const pNode = popUndo();
    ++m_Depth;
    const oeResult result = pNode->pCommand->unExecute();
    --m_Depth;
    if (OE_FAILED(result))
    {
        // An entry that failed to revert is lost to both undo and redo.
        dropNode(pNode);
        return OE_F_FAIL;
    }
    // The node moves to the other list: nothing to allocate, nothing to lose.
    pushRedo(pNode);
    return 0;
}

oeResult CUndoManager::redo()
{
    return redo(nullptr);
}

oeResult CUndoManager::redo(bool* pbRedone)
{
    if (pbRedone)
        *pbRedone = false;
    // Nothing to redo is a success, unlike undo, which fails on an empty list.
    if (!m_pRedoHead)
        return 0;
    UNDO_NODE* const pNode = popRedo();
    ++m_Depth;
    const oeResult result = pNode->pCommand->execute();
    --m_Depth;
    if (OE_FAILED(result))
    {
        // A failed redo drops the entry and still returns 0; pbRedone is what tells the two cases
        // apart.
        dropNode(pNode);
        return 0;
    }
    // Read now because record may give the node back to the pool, and the command is still needed
    // after that.
    IUndoCommand* const pCommand = pNode->pCommand;
    const oeResult recorded = record(pCommand, pNode);
    // Only an open group can refuse it; the command was ours to keep.
    if (OE_FAILED(recorded))
        pCommand->release();
    else if (pbRedone)
        *pbRedone = true;
    return recorded;
}

bool CUndoManager::canUndo() { return m_pUndoHead != nullptr; }

bool CUndoManager::canRedo() { return m_pRedoHead != nullptr; }

void CUndoManager::clearHistory()
{
    while (m_pUndoHead)
        dropNode(popUndo());
    releaseRedoList();
    // m_LastSerial is not reset, so a serial seen before the clearing cannot turn up again on a
    // later entry.
    m_OpenGroups.erase(m_OpenGroups.begin(), m_OpenGroups.end());
}

CUndoManager::UNDO_NODE* CUndoManager::newNode()
{
    try
    {
        return m_Nodes.allocate();
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void CUndoManager::pushUndo(UNDO_NODE* pNode)
{
    // Both links are set here, because a node coming from the redo list or from the pool may hold
    // old ones.
    pNode->pPrevious = nullptr;
    pNode->pNext = m_pUndoHead;
    if (m_pUndoHead)
        m_pUndoHead->pPrevious = pNode;
    else
        m_pUndoTail = pNode;
    m_pUndoHead = pNode;
    ++m_UndoCount;
}

CUndoManager::UNDO_NODE* CUndoManager::popUndo()
{
    // The list must not be empty; callers check m_pUndoHead first.
    UNDO_NODE* const pNode = m_pUndoHead;
    m_pUndoHead = pNode->pNext;
    if (m_pUndoHead)
        m_pUndoHead->pPrevious = nullptr;
    else
        m_pUndoTail = nullptr;
    --m_UndoCount;
    return pNode;
}

CUndoManager::UNDO_NODE* CUndoManager::takeOldestUndo()
{
    // Needs a non-empty list, which record ensures by calling it only with at least 2 entries.
    UNDO_NODE* const pNode = m_pUndoTail;
    m_pUndoTail = pNode->pPrevious;
    if (m_pUndoTail)
        m_pUndoTail->pNext = nullptr;
    else
        m_pUndoHead = nullptr;
    --m_UndoCount;
    return pNode;
}

void CUndoManager::pushRedo(UNDO_NODE* pNode)
{
    // pPrevious keeps its old value, as the redo list does not read it.
    pNode->pNext = m_pRedoHead;
    m_pRedoHead = pNode;
    ++m_RedoCount;
}

CUndoManager::UNDO_NODE* CUndoManager::popRedo()
{
    UNDO_NODE* const pNode = m_pRedoHead;
    m_pRedoHead = pNode->pNext;
    --m_RedoCount;
    return pNode;
}

void CUndoManager::releaseRedoList()
{
    while (m_pRedoHead)
        dropNode(popRedo());
}

oeResult CUndoManager::record(IUndoCommand* pCommand, UNDO_NODE* pNode)
{
    if (!m_OpenGroups.empty())
    {
        // The undo list gets no entry in this case, so a redone command's node has no further use.
        if (pNode)
            m_Nodes.freeObject(pNode);
        const oeResult result = m_OpenGroups[static_cast<oeInt>(m_OpenGroups.size() - 1)]->addCommand(pCommand);
        // Success codes other than 0 are flattened to 0.
        return OE_FAILED(result) ? result : 0;
    }
    // A redone entry keeps its node and with it its serial.
    const bool bNewEntry = pNode == nullptr;
    // Only a full list drops its oldest entry: a history of 1 never does, and
    // a list longer than a lowered size is left as it is.
    if (m_UndoCount == m_HistorySize && m_HistorySize >= 2)
    {
        UNDO_NODE* const pOldest = takeOldestUndo();
        pOldest->pCommand->release();
        // A new entry reuses the dropped one's node, so a full list needs no allocation. A redone
        // entry brings its own, and the spare goes back to the pool.
        if (pNode)
            m_Nodes.freeObject(pOldest);
        else
            pNode = pOldest;
    }
    if (!pNode)
        pNode = newNode();
    if (!pNode)
        return OE_F_FAIL;
    pNode->pCommand = pCommand;
    // Raised before use, so the first serial is 1 and 0 stays free.
    if (bNewEntry)
        pNode->serial = ++m_LastSerial;
    pushUndo(pNode);
    return 0;
}

void CUndoManager::dropNode(UNDO_NODE* pNode)
{
    // The node must be unlinked already. Its command is released first, since the pointer is read
    // from the node.
    pNode->pCommand->release();
    m_Nodes.freeObject(pNode);
}
}

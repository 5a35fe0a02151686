// The undo history: a list of commands to undo and one of commands to redo,
// both newest first, a bounded length and a stack of open groups.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CFixedAllocator.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/oeUndo.h"

#include <cstdint>

namespace OE
{
// What the core's undo command and group classes share.
// OE_IID_UNDO_COMMAND gives the command; other ids OE_F_NO_INTERFACE.
oeResult GetUndoCommandInterface(IUndoCommand& command, oeUInt id, void** ppInterface);
// At most 95 characters, terminated; null gives "".
void CopyUndoDescription(char (&szDescription)[UNDO_DESCRIPTION_SIZE], oeConstStr szText);
// A group's commands run from the first to the last, undone from the last to
// the first, and released from the last to the first; every one is tried and
// the last failure, or 0, is answered.
oeResult ExecuteUndoCommands(const CArray<IUndoCommand*>& commands);
oeResult UnExecuteUndoCommands(const CArray<IUndoCommand*>& commands);
void ReleaseUndoCommands(const CArray<IUndoCommand*>& commands);

class CUndoManager final : public IUndoManager
{
public:
    typedef CPooledComponentFactory<CUndoManager, 4> FACTORY;

    // The plain group that beginUndoGroup makes for a description.
    class CUndoGroup final : public IUndoGroup
    {
    public:
        CUndoGroup();

        // Every command is tried; the last failure, or 0, is answered.
        oeResult execute() override;
        oeResult unExecute() override;
        void setDescription(oeConstStr szDescription) override;
        oeConstStr getDescription() override;
        oeResult getInterface(oeUInt id, void** ppInterface) override;
        void release() override;
        oeResult addCommand(IUndoCommand* pCommand) override;
        oeResult reserved() override;
        // Releases the commands, the last added first.
        virtual ~CUndoGroup();

    private:
        CArray<IUndoCommand*> m_Commands;
        char m_szDescription[UNDO_DESCRIPTION_SIZE];
    };

    // Made by the pooled factory of "UndoManager".
    explicit CUndoManager(FACTORY& factory);
    // Owned by whoever constructs it (a studio scene); release does nothing then.
    CUndoManager();
    CUndoManager(const CUndoManager&) = delete;
    CUndoManager& operator=(const CUndoManager&) = delete;

    oeResult getInterface(oeUInt id, void** ppInterface) override;
    void release() override;
    oeUInt setHistorySize(oeUInt size) override;
    oeUInt getHistorySize() override;
    oeUInt getUndoSize() override;
    oeUInt getRedoSize() override;
    oeConstStr getUndoDesc(oeUInt index) override;
    oeConstStr getRedoDesc(oeUInt index) override;
    oeResult doCommand(IUndoCommand* pCommand) override;
    oeUInt beginUndoGroup(IUndoGroup* pGroup) override;
    oeUInt beginUndoGroup(oeConstStr szDescription) override;
    oeResult cancelUndoGroup() override;
    oeUInt endUndoGroup() override;
    oeResult undo() override;
    oeResult redo() override;
    bool canUndo() override;
    bool canRedo() override;
    void clearHistory() override;
    virtual ~CUndoManager();

    // The factory of "UndoManager", made on first use; the core module adopts
    // it with deleteFactory, which also forgets it.
    static FACTORY* getFactory();
    static void deleteFactory(void* pFactory);

    // What a studio scene reads of the history. Every entry put on the undo
    // list gets a serial that no other entry of this manager ever had; it
    // stays with the entry through undo and redo. 0 stands for no entry.
    IUndoCommand* getNewestUndo() const { return m_pUndoHead ? m_pUndoHead->pCommand : nullptr; }
    uint64_t getNewestUndoSerial() const { return m_pUndoHead ? m_pUndoHead->serial : 0; }
    oeUInt getNumOpenGroups() const { return m_OpenGroups.size(); }
    // redo, telling whether an entry was executed again and kept.
    oeResult redo(bool* pbRedone);

    static constexpr oeUInt DEFAULT_HISTORY_SIZE = 64;
    static constexpr oeConstStr SOURCE_FILE = __FILE__;

private:
    // The undo list links both ways, so that dropping its oldest entry does
    // not walk it; the redo list uses the forward links only.
    struct UNDO_NODE
    {
        IUndoCommand* pCommand;
        uint64_t serial;
        UNDO_NODE* pNext;
        UNDO_NODE* pPrevious;
    };

    // A node recycled from the lists, or a new one; null when none can be had.
    UNDO_NODE* newNode();
    void pushUndo(UNDO_NODE* pNode);
    UNDO_NODE* popUndo();
    UNDO_NODE* takeOldestUndo();
    void pushRedo(UNDO_NODE* pNode);
    UNDO_NODE* popRedo();
    void releaseRedoList();
    // Adds the command to the innermost open group or puts it on the undo
    // list; pNode, when given, is a node the command already had.
    oeResult record(IUndoCommand* pCommand, UNDO_NODE* pNode);
    void dropNode(UNDO_NODE* pNode);

    UNDO_NODE* m_pUndoHead = nullptr;
    UNDO_NODE* m_pUndoTail = nullptr;
    UNDO_NODE* m_pRedoHead = nullptr;
    oeUInt m_HistorySize = DEFAULT_HISTORY_SIZE;
    // Not owned: each open group is held by the undo list or by its parent.
    CArray<IUndoGroup*> m_OpenGroups;
    oeUInt m_Depth = 0;

    uint64_t m_LastSerial = 0;
    oeUInt m_UndoCount = 0;
    oeUInt m_RedoCount = 0;
    CFixedAllocator<UNDO_NODE, 16> m_Nodes;
    FACTORY* m_pFactory = nullptr;

    static FACTORY* s_pFactory;
};
}

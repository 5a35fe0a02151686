// Undoable edits: the commands their users write, groups of commands, and the
// manager that keeps the history of what can be undone and redone.
#pragma once

#include "oeCore/oeObject.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeTypes.h"

#include <cstddef>

namespace OE
{
// A description holds 95 characters and its terminator.
constexpr size_t UNDO_DESCRIPTION_SIZE = 96;

// Not an OE::IObject: getInterface and release come after the command's own
// operations. Each concrete class adds its destructor after these.
class IUndoCommand
{
public:
    // Performs the change, or performs it again after an unExecute.
    virtual oeResult execute() = 0;
    // Reverts it.
    virtual oeResult unExecute() = 0;
    // Keeps at most 95 characters of the text, terminated.
    virtual void setDescription(oeConstStr szDescription) = 0;
    virtual oeConstStr getDescription() = 0;
    // OE_IID_UNDO_COMMAND gives the command itself.
    virtual oeResult getInterface(oeUInt id, void** ppInterface) = 0;
    // Destroys the command.
    virtual void release() = 0;

protected:
    ~IUndoCommand() = default;
};

// A command made of other commands, which it owns.
class IUndoGroup : public IUndoCommand
{
public:
    virtual oeResult addCommand(IUndoCommand* pCommand) = 0;
    // Held for later use; every group of the system answers 0.
    virtual oeResult reserved() = 0;

protected:
    ~IUndoGroup() = default;
};

// The manager owns every command on its two lists and releases what it drops.
// A command that doCommand answers with a failure stays with the caller.
class IUndoManager : public IObject
{
public:
    // The component's release, in the second slot.
    void destroy() { release(); }

    // 0 is kept as 1; the size kept is answered. A smaller size never trims
    // what the history already holds.
    virtual oeUInt setHistorySize(oeUInt size) = 0;
    virtual oeUInt getHistorySize() = 0;
    virtual oeUInt getUndoSize() = 0;
    virtual oeUInt getRedoSize() = 0;
    // Index 0 is the newest undo entry (the most recently undone one on the
    // redo list); null past the end.
    virtual oeConstStr getUndoDesc(oeUInt index) = 0;
    virtual oeConstStr getRedoDesc(oeUInt index) = 0;
    // Empties the redo list, executes the command and records it (into the
    // innermost open group when there is one).
    virtual oeResult doCommand(IUndoCommand* pCommand) = 0;
    // Records the group and opens it; the number of open groups is answered.
    virtual oeUInt beginUndoGroup(IUndoGroup* pGroup) = 0;
    // The same with a plain group of that description.
    virtual oeUInt beginUndoGroup(oeConstStr szDescription) = 0;
    // Closes every open group and reverts and drops the newest undo entry
    // (the outermost group when groups were open).
    virtual oeResult cancelUndoGroup() = 0;
    // Closes the innermost group; the number still open is answered.
    virtual oeUInt endUndoGroup() = 0;
    virtual oeResult undo() = 0;
    virtual oeResult redo() = 0;
    virtual bool canUndo() = 0;
    virtual bool canRedo() = 0;
    virtual void clearHistory() = 0;

protected:
    ~IUndoManager() = default;
};
}

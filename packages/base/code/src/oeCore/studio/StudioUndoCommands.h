// The undo commands of a studio scene: one class for each edit, which does
// it on the wrapped scene, reverts it, and mirrors entity edits to the
// running games before the scene is changed. A command's init keeps what the
// edit needs (names, states, the values from before) and writes its
// description; the studio scene then runs it through its undo manager.
//
// Out places given to a studio scene's edit are handed to its command before
// it runs: its first execute fills them, so nothing of the command is read
// after the undo manager took it over (or dropped it, when the edit was made
// by another command while that one ran).
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/oeEntityComponentEdit.h"
#include "oeCore/oeEntityNames.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeScriptValue.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/oeUndo.h"
#include "oeCore/studio/CStudioScene.h"

#include <cstdint>
#include <initializer_list>

namespace OE
{
class IEntity;
class IEntityComponent;
class IEntityComponentState;
class IEntityState;

// A name copied into its field whole, or refused: a name cut to fit could
// name another entity, tag or layer. Null gives "".
template <size_t N> bool CopyWholeName(char (&field)[N], oeConstStr szName)
{
    oeUInt length = 0;
    CopyStringOut(static_cast<oeUInt>(N - 1), szName ? szName : "", &length, field);
    return length < N;
}

// A value freed when it goes out of scope.
struct CHeldValue
{
    CHeldValue() = default;
    CHeldValue(const CHeldValue&) = delete;
    CHeldValue& operator=(const CHeldValue&) = delete;
    ~CHeldValue() { FreeScriptValue(&value); }
    SCRIPT_VALUE value = {};
};

// A property's value when a command was made, read then and turned into
// text only when an undo asks for it: most edits are never undone.
class CValueBefore
{
public:
    CValueBefore() = default;
    CValueBefore(const CValueBefore&) = delete;
    CValueBefore& operator=(const CValueBefore&) = delete;
    ~CValueBefore() { FreeScriptValue(&m_Value); }

    void read(IScene& scene, oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty);
    // "" for a value that could not be read.
    const CString& text();

private:
    SCRIPT_VALUE m_Value = {};
    CString m_Text;
    bool m_bText = false;
};

// Layer and tag names hold 127 characters, command and property names 63.
constexpr size_t STUDIO_LAYER_NAME_SIZE = 128;
constexpr size_t STUDIO_TAG_NAME_SIZE = 128;
constexpr size_t STUDIO_COMMAND_NAME_SIZE = 64;
constexpr size_t STUDIO_PROPERTY_NAME_SIZE = 64;

class CStudioScene::CCommand : public IUndoCommand
{
public:
    explicit CCommand(CStudioScene& studio) : m_Studio(studio) { m_szDescription[0] = 0; }
    CCommand(const CCommand&) = delete;
    CCommand& operator=(const CCommand&) = delete;

    // The edit's own execute, its result kept: a failing edit answers the
    // scene's failure rather than the undo manager's OE_F_FAIL. Neither
    // lets an allocation failure out.
    oeResult execute() final;
    oeResult unExecute() final;
    void setDescription(oeConstStr szDescription) final;
    oeConstStr getDescription() final { return m_szDescription; }
    oeResult getInterface(oeUInt id, void** ppInterface) override;
    void release() final { delete this; }
    virtual ~CCommand() = default;

    oeResult getExecuteResult() const { return m_ExecuteResult; }

protected:
    virtual oeResult doExecute() = 0;
    virtual oeResult doUnExecute() = 0;
    // The parts one after the other, cut to 94 characters; null adds nothing.
    void describe(std::initializer_list<oeConstStr> parts);

    // The remote-control messages of the entity edits, each sent only while
    // the studio scene mirrors edits.
    void mirrorCreate(const IEntityState& state);
    void mirrorDestroy(oeConstStr szName, bool bDeferred);
    void mirrorClone(oeConstStr szSource, oeConstStr szNewName, bool bWarmUp);
    void mirrorSetProperty(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty, oeConstStr szValue);

    // An entity of that name whose destruction was deferred goes at once, so
    // that a creation made again before the scene's next update can take
    // the name.
    void finishPendingDestruction(oeConstStr szName);
    // The property's value as text, "" when it cannot be read.
    void readValueText(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty, CString& text);
    // The wrapped scene; the studio scene for what the Part's edits ask of it.
    IScene& scene() { return *m_Studio.getScene(); }
    CStudioScene& studio() { return m_Studio; }

private:
    char m_szDescription[UNDO_DESCRIPTION_SIZE];
    CStudioScene& m_Studio;
    oeResult m_ExecuteResult = 0;
};

// Entities.

class CStudioScene::CCreateEntity final : public CStudioScene::CCommand
{
public:
    using CCommand::CCommand;
    // A copy of the state, named by the scene's default name rule when it
    // has no name; the out place receives the first creation.
    oeResult init(const IEntityState* pState, bool bWarmUp, IEntity** ppEntity);
    oeResult doUnExecute() override;
    ~CCreateEntity() override;

private:
    oeResult doExecute() override;

    IEntityState* m_pState = nullptr;
    bool m_bWarmUp = false;
    IEntity** m_ppOut = nullptr;
};

class CStudioScene::CDestroyEntity final : public CStudioScene::CCommand
{
public:
    using CCommand::CCommand;
    // The entity as it is now, saved to be made again.
    oeResult init(oeConstStr szName, bool bDeferred);
    oeResult doUnExecute() override;
    ~CDestroyEntity() override;

private:
    oeResult doExecute() override;

    IEntityState* m_pState = nullptr;
    bool m_bDeferred = false;
};

class CStudioScene::CCloneEntity final : public CStudioScene::CCommand
{
public:
    using CCommand::CCommand;
    oeResult init(IEntity* pSource, oeConstStr szNewName, bool bWarmUp, IEntity** ppClone);
    oeResult doUnExecute() override;
    ~CCloneEntity() override;

private:
    oeResult doExecute() override;

    IEntity* m_pSource = nullptr;
    char m_szNewName[ENTITY_NAME_SIZE];
    bool m_bWarmUp = false;
    IEntity** m_ppOut = nullptr;
};

class CStudioScene::CRenameEntity final : public CStudioScene::CCommand
{
public:
    using CCommand::CCommand;
    oeResult init(IEntity* pEntity, oeConstStr szNewName, IEntity** ppRenamed);
    oeResult doUnExecute() override;

private:
    oeResult doExecute() override;

    char m_szOldName[ENTITY_NAME_SIZE];
    char m_szNewName[ENTITY_NAME_SIZE];
    IEntity** m_ppOut = nullptr;
};

class CStudioScene::CAddEntityComponent final : public CStudioScene::CCommand
{
public:
    using CCommand::CCommand;
    oeResult init(oeConstStr szEntity, const IEntityComponentState* pState, IEntityComponent** ppComponent);
    oeResult doUnExecute() override;
    ~CAddEntityComponent() override;

private:
    oeResult doExecute() override;
    void releaseAdded();

    CString m_Entity;
    IEntityComponentState* m_pState = nullptr;
    IEntityComponent* m_pAdded = nullptr;
    IEntityComponent** m_ppOut = nullptr;
};

class CStudioScene::CRemoveEntityComponent final : public CStudioScene::CCommand
{
public:
    using CCommand::CCommand;
    // The component as it is now, saved to be added again.
    oeResult init(oeConstStr szEntity, oeConstStr szComponent);
    oeResult doUnExecute() override;
    ~CRemoveEntityComponent() override;

private:
    oeResult doExecute() override;

    CString m_Entity;
    IEntityComponentState* m_pState = nullptr;
};

class CStudioScene::CSetProperty final : public CStudioScene::CCommand
{
public:
    using CCommand::CCommand;
    // Keeps the value from before as text ("" when it cannot be read); a
    // component with an edit handler gives the edit object.
    oeResult init(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty, oeConstStr szValue);
    oeResult doUnExecute() override;
    // OE_IID_SET_PROPERTY_COMMAND too.
    oeResult getInterface(oeUInt id, void** ppInterface) override;
    ~CSetProperty() override;

    // The merging group's: entity, component and property names compared
    // ignoring case (a null entity name counts as "").
    static int comparePaths(const CSetProperty& a, const CSetProperty& b);
    oeUInt getPathHash() const { return m_PathHash; }
    // A later set of the same property, merged into this one: its value is
    // the one applied, through its edit object when it has one; this one's
    // value from before and its edit object revert.
    void takeOver(CSetProperty& later);

private:
    oeResult doExecute() override;
    oeResult setText(const CString& value);

    // Names in fields of their own: a set is made for every drag step.
    char m_szEntity[ENTITY_NAME_SIZE];
    char m_szComponent[ENTITY_COMPONENT_NAME_SIZE];
    char m_szProperty[STUDIO_PROPERTY_NAME_SIZE];
    CValueBefore m_OldValue;
    CString m_NewValue;
    IEntityComponentEdit* m_pEdit = nullptr;
    // m_pEdit, or the edit object of the set merged last (owned by it).
    IEntityComponentEdit* m_pApplyEdit = nullptr;
    oeUInt m_PathHash = 0;
};

class CStudioScene::CResetProperty final : public CStudioScene::CCommand
{
public:
    using CCommand::CCommand;
    oeResult init(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty);
    oeResult doUnExecute() override;

private:
    oeResult doExecute() override;

    CString m_Entity;
    CString m_Component;
    CString m_Property;
    CString m_OldValue;
};

class CStudioScene::CExecuteCommand final : public CStudioScene::CCommand
{
public:
    using CCommand::CCommand;
    // Copies of the arguments; the out place receives a copy of the first
    // run's result value.
    oeResult init(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szCommand, oeUInt numArgs,
                  const SCRIPT_VALUE* pArgs, SCRIPT_VALUE* pResult);
    // Without an edit object nothing is reverted: 0.
    oeResult doUnExecute() override;
    ~CExecuteCommand() override;

private:
    oeResult doExecute() override;

    char m_szEntity[ENTITY_NAME_SIZE];
    CString m_Component;
    char m_szCommand[STUDIO_COMMAND_NAME_SIZE];
    CArray<SCRIPT_VALUE> m_Args;
    SCRIPT_VALUE m_Result = {};
    IEntityComponentEdit* m_pEdit = nullptr;
    SCRIPT_VALUE* m_pResultOut = nullptr;
};

// Tags.

// An entity and a tag, and whether the entity had the tag before the edit.
class CStudioEntityTagCommand : public CStudioScene::CCommand
{
public:
    using CCommand::CCommand;
    oeResult init(oeConstStr szEntity, oeConstStr szTag);

protected:
    char m_szEntity[ENTITY_NAME_SIZE];
    char m_szTag[STUDIO_TAG_NAME_SIZE];
    bool m_bHadTag = false;
};

class CStudioScene::CAddEntityTag final : public CStudioEntityTagCommand
{
public:
    using CStudioEntityTagCommand::CStudioEntityTagCommand;
    // A tag the entity had before stays.
    oeResult doUnExecute() override;

private:
    oeResult doExecute() override;
};

class CStudioScene::CRemoveEntityTag final : public CStudioEntityTagCommand
{
public:
    using CStudioEntityTagCommand::CStudioEntityTagCommand;
    // A tag the entity did not have is not given to it.
    oeResult doUnExecute() override;

private:
    oeResult doExecute() override;
};

class CStudioScene::CDestroyEntityTag final : public CStudioScene::CCommand
{
public:
    using CCommand::CCommand;
    oeResult init(oeConstStr szTag);
    oeResult doUnExecute() override;
    ~CDestroyEntityTag() override;

private:
    oeResult doExecute() override;
    void releaseEntities();

    char m_szTag[STUDIO_TAG_NAME_SIZE];
    ENTITY_LIST m_Entities = {};
};

// The reference id and layers.

class CStudioScene::CSetReferenceID final : public CStudioScene::CCommand
{
public:
    using CCommand::CCommand;
    oeResult init(oeConstStr szID);
    oeResult doUnExecute() override;

private:
    oeResult doExecute() override;

    CString m_NewID;
    CString m_OldID;
};

// A layer's name and the flags an edit gives it.
class CStudioLayerFlagsCommand : public CStudioScene::CCommand
{
public:
    using CCommand::CCommand;
    oeResult init(oeConstStr szName, uint8_t flags);

protected:
    char m_szName[STUDIO_LAYER_NAME_SIZE];
    uint8_t m_Flags = 0;
};

class CStudioScene::CCreateLayer final : public CStudioLayerFlagsCommand
{
public:
    using CStudioLayerFlagsCommand::CStudioLayerFlagsCommand;
    oeResult doUnExecute() override;

private:
    oeResult doExecute() override;
};

class CStudioScene::CSetLayerFlags final : public CStudioLayerFlagsCommand
{
public:
    using CStudioLayerFlagsCommand::CStudioLayerFlagsCommand;
    oeResult doUnExecute() override;

private:
    oeResult doExecute() override;

    uint8_t m_OldFlags = 0;
};

class CStudioScene::CSetActiveLayer final : public CStudioScene::CCommand
{
public:
    using CCommand::CCommand;
    oeResult init(oeConstStr szName);
    oeResult doUnExecute() override;

private:
    oeResult doExecute() override;

    char m_szNewName[STUDIO_LAYER_NAME_SIZE];
    char m_szOldName[STUDIO_LAYER_NAME_SIZE];
};

class CStudioScene::CRenameLayer final : public CStudioScene::CCommand
{
public:
    using CCommand::CCommand;
    oeResult init(oeConstStr szName, oeConstStr szNewName);
    oeResult doUnExecute() override;

private:
    oeResult doExecute() override;

    char m_szName[STUDIO_LAYER_NAME_SIZE];
    char m_szNewName[STUDIO_LAYER_NAME_SIZE];
};

class CStudioScene::CSetEntityLayer final : public CStudioScene::CCommand
{
public:
    using CCommand::CCommand;
    oeResult init(oeConstStr szEntity, oeConstStr szLayer);
    oeResult doUnExecute() override;

private:
    oeResult doExecute() override;

    char m_szEntity[ENTITY_NAME_SIZE];
    char m_szNewLayer[STUDIO_LAYER_NAME_SIZE];
    char m_szOldLayer[STUDIO_LAYER_NAME_SIZE];
};

class CStudioScene::CDestroyLayer final : public CStudioScene::CCommand
{
public:
    using CCommand::CCommand;
    // Keeps the layer's flags and its entities.
    oeResult init(oeConstStr szName);
    // The layer again, with its entities moved back into it.
    oeResult doUnExecute() override;
    ~CDestroyLayer() override;

private:
    oeResult doExecute() override;

    char m_szName[STUDIO_LAYER_NAME_SIZE];
    uint8_t m_Flags = 0;
    ENTITY_LIST m_Entities = {};
};

// A group in which repeated sets of one property merge into one edit.
// Commands run in the order they were made, but the property sets made
// between two other commands run sorted by their paths; a set of a path
// already set since the last other command merges into that set.
class CStudioScene::CMergingUndoGroup final : public IUndoGroup
{
public:
    CMergingUndoGroup();
    CMergingUndoGroup(const CMergingUndoGroup&) = delete;
    CMergingUndoGroup& operator=(const CMergingUndoGroup&) = delete;

    // Every command runs; the last failure, or 0, is answered.
    oeResult execute() override;
    oeResult unExecute() override;
    void setDescription(oeConstStr szDescription) override;
    oeConstStr getDescription() override { return m_szDescription; }
    oeResult getInterface(oeUInt id, void** ppInterface) override;
    void release() override { delete this; }
    oeResult addCommand(IUndoCommand* pCommand) override;
    oeResult reserved() override { return 0; }
    // Releases every command, the last first.
    virtual ~CMergingUndoGroup();

private:
    // The sets since the last other command: sorted before the group runs.
    void sortOpenRun();
    CSetProperty* findInOpenRun(const CSetProperty& set) const;
    // Room for one more set in the table, then its entry.
    void reserveOpenRunIndex();
    void indexInOpenRun(CSetProperty* pSet);
    void closeOpenRun();

    char m_szDescription[UNDO_DESCRIPTION_SIZE];
    // In running order but for the open run at the end, which sortOpenRun
    // puts in path order.
    CArray<IUndoCommand*> m_Commands;
    // Sets whose values a kept set took over.
    CArray<IUndoCommand*> m_Merged;
    // Where the open run starts in m_Commands, whether it is sorted, and an
    // open-addressed table of its sets by path hash (null: free slot).
    oeUInt m_OpenRunStart = 0;
    bool m_bOpenRunSorted = true;
    CArray<CSetProperty*> m_OpenRunIndex;
    oeUInt m_OpenRunCount = 0;
};
}

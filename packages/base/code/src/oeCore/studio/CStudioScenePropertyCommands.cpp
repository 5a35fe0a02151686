// The studio scene's property sets and resets and its entity commands, with
// the components' own edit objects where a component hands them out.
#include "oeCore/studio/StudioUndoCommands.h"

#include "oeCore/Utils/CEntityComponentRef.h"
#include "oeCore/Utils/TextCompare.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeScriptable.h"

#include <utility>

namespace OE
{
namespace
{
typedef CEntityComponentRef<IEntityComponentEditHandler, OE_IID_ENTITY_COMPONENT_EDIT_HANDLER> EDIT_HANDLER_REF;

// The component's scripting description, or null.
const SCRIPTING_INFO* ScriptingInfoOf(IEntityComponent* pComponent)
{
    IScriptable* pScriptable = nullptr;
    // A component without scripting may answer with a failure or with null; both count as having
    // no description.
    if (OE_FAILED(pComponent->getInterface(OE_IID_SCRIPTABLE, reinterpret_cast<void**>(&pScriptable))) ||
        !pScriptable)
        return nullptr;
    return pScriptable->getScriptingInfo();
}

// FNV-1a over the names folded to lower case, a '.' between them.
oeUInt PathHash(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty)
{
    oeUInt hash = 2166136261u;
    // Folding gives "Door.Light.Color" and "door.light.color" the same hash, in line with
    // comparePaths, which ignores case too. The separators keep "ab" + "c" apart from "a" + "bc".
    // Bytes are read as unsigned, so those above 127 don't turn negative before the exclusive or.
    for (oeConstStr szPart : {szEntity, ".", szComponent, ".", szProperty})
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(szPart); *p; ++p)
            hash = (hash ^ FoldToLower(*p)) * 16777619u;
    return hash;
}
}

// CSetProperty

CStudioScene::CSetProperty::~CSetProperty()
{
    if (m_pEdit)
        m_pEdit->release();
}

// Prepares one of two ways to set the value. If the component has an edit handler and its
// description lists the property, the handler makes an edit object; otherwise m_pEdit stays null
// and the value is set as text through the scene. A handler that refuses the edit fails the
// command instead of falling back to text.
oeResult CStudioScene::CSetProperty::init(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty,
                                          oeConstStr szValue)
{
    if (!CopyWholeName(m_szEntity, szEntity))
        return OE_F_INVALID_ENTITY_NAME;
    if (!CopyWholeName(m_szComponent, szComponent))
        return OE_F_UNKNOWN_ENTITY_COMPONENT_NAME;
    if (!CopyWholeName(m_szProperty, szProperty))
        return OE_F_UNKNOWN_ENTITY_PROPERTY_NAME;
    m_NewValue = szValue;
    // Read before anything is set. Its text is made only if an undo asks for it.
    m_OldValue.read(scene(), szEntity, szComponent, szProperty);
    m_PathHash = PathHash(m_szEntity, m_szComponent, m_szProperty);
    EDIT_HANDLER_REF handler;
    if (OE_SUCCEEDED(handler.resolve(&studio(), szEntity, szComponent)) && handler)
    {
        const SCRIPTING_INFO* const pInfo = ScriptingInfoOf(handler.getComponent());
        const int16_t index = FindPropertyIndex(m_szProperty, pInfo);
        if (index >= 0)
        {
            CHeldValue value;
            // The handler takes a typed value, so the text is parsed as the property's own type.
            // Text that doesn't parse fails here, before the command can run.
            const oeResult parsed = SetScriptValueFromString(&value.value, pInfo->properties[index].szType,
                                                             m_NewValue.c_str());
            if (OE_FAILED(parsed))
                return parsed;
            const oeResult made = handler->createPropertyEdit(m_szProperty, &value.value, &m_pEdit);
            if (OE_FAILED(made))
                return made;
            // Doing and undoing have separate pointers because takeOver may redirect the first
            // while the second stays.
            m_pApplyEdit = m_pEdit;
        }
    }
    describe({m_szProperty, " of ", m_szEntity, ".", m_szComponent, " set to ", m_NewValue.c_str()});
    return 0;
}

// Lets a caller recognise a property set and reach it as one. The pointer is handed out without
// adding a reference; other ids go to the base class.
oeResult CStudioScene::CSetProperty::getInterface(oeUInt id, void** ppInterface)
{
    if (id == OE_IID_SET_PROPERTY_COMMAND && ppInterface)
    {
        *ppInterface = this;
        return 0;
    }
    return CCommand::getInterface(id, ppInterface);
}

// Used by both directions when there is no edit object. Only this path sends a mirror message
// here; an edit's apply and revert send none from this class.
oeResult CStudioScene::CSetProperty::setText(const CString& value)
{
    mirrorSetProperty(m_szEntity, m_szComponent, m_szProperty, value.c_str());
    return scene().setEntityProperty(m_szEntity, m_szComponent, m_szProperty, value.c_str());
}

oeResult CStudioScene::CSetProperty::doExecute()
{
    return m_pApplyEdit ? m_pApplyEdit->apply(nullptr) : setText(m_NewValue);
}

// Always goes back through this command's own edit or old value, even after takeOver has changed
// what doExecute applies.
oeResult CStudioScene::CSetProperty::doUnExecute()
{
    return m_pEdit ? m_pEdit->revert() : setText(m_OldValue.text());
}

// Compares entity, then component, then property, ignoring case. Zero means both commands set the
// same property.
int CStudioScene::CSetProperty::comparePaths(const CSetProperty& a, const CSetProperty& b)
{
    int d = StrICmp(a.m_szEntity, b.m_szEntity);
    if (d == 0)
        d = StrICmp(a.m_szComponent, b.m_szComponent);
    if (d == 0)
        d = StrICmp(a.m_szProperty, b.m_szProperty);
    return d;
}

// Merges a later set of the same property into this one. After sets from 1 to 2 and from 2 to 3,
// this command does 3 and undoes to 1. The later command's edit is borrowed, not acquired, and the
// destructor releases only m_pEdit, so the later command must live as long as this one can be
// redone.
void CStudioScene::CSetProperty::takeOver(CSetProperty& later)
{
    // The later set is done with its text: it is never run again.
    std::swap(m_NewValue, later.m_NewValue);
    m_pApplyEdit = later.m_pEdit;
}

// CResetProperty

oeResult CStudioScene::CResetProperty::init(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty)
{
    m_Entity = szEntity;
    m_Component = szComponent;
    m_Property = szProperty;
    // The value before the reset is kept as text, because undo sets it again through
    // setEntityProperty.
    readValueText(szEntity, szComponent, szProperty, m_OldValue);
    describe({m_Property.c_str(), " reset of ", m_Entity.c_str(), ".", m_Component.c_str(), " to ",
              m_OldValue.c_str()});
    return 0;
}

oeResult CStudioScene::CResetProperty::doExecute()
{
    return scene().resetEntityProperty(m_Entity.c_str(), m_Component.c_str(), m_Property.c_str());
}

oeResult CStudioScene::CResetProperty::doUnExecute()
{
    return scene().setEntityProperty(m_Entity.c_str(), m_Component.c_str(), m_Property.c_str(), m_OldValue.c_str());
}

// CExecuteCommand

CStudioScene::CExecuteCommand::~CExecuteCommand()
{
    // The edit goes before the arguments: it was created with a pointer to them and may still use
    // it.
    if (m_pEdit)
        m_pEdit->release();
    FreeScriptValue(&m_Result);
    for (SCRIPT_VALUE& arg : m_Args)
        FreeScriptValue(&arg);
}

// Copies the arguments, since a redo may come long after the caller's values are gone. The edit
// object is optional: without a handler the command runs through the scene.
oeResult CStudioScene::CExecuteCommand::init(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szCommand,
                                             oeUInt numArgs, const SCRIPT_VALUE* pArgs, SCRIPT_VALUE* pResult)
{
    if (!CopyWholeName(m_szEntity, szEntity))
        return OE_F_INVALID_ENTITY_NAME;
    if (!CopyWholeName(m_szCommand, szCommand))
        return OE_F_UNKNOWN_ENTITY_COMMAND_NAME;
    if (numArgs && !pArgs)
        return OE_F_INVALID_ARG;
    m_Component = szComponent;
    m_Args.reserve(numArgs);
    for (oeUInt i = 0; i < numArgs; ++i)
    {
        // An empty value is added first and then filled, so the destructor also covers a copy that
        // failed halfway. An argument without a type stays empty but keeps its place: of three
        // arguments with the second untyped, three are still passed.
        SCRIPT_VALUE* const pCopy = m_Args.pushBack(SCRIPT_VALUE{});
        if (pArgs[i].pType)
        {
            const oeResult copied = pArgs[i].pType->copy(&pArgs[i].data, pCopy);
            if (OE_FAILED(copied))
                return copied;
        }
    }
    // Taken once all copies are in place, as adding more could move them. The handler sees these
    // copies, not the caller's values.
    const SCRIPT_VALUE* const pKeptArgs = numArgs ? m_Args.begin() : nullptr;
    EDIT_HANDLER_REF handler;
    if (OE_SUCCEEDED(handler.resolve(&studio(), szEntity, szComponent)) && handler)
    {
        const oeResult made = handler->createCommandEdit(m_szCommand, numArgs, pKeptArgs, &m_pEdit);
        if (OE_FAILED(made))
            return made;
    }
    m_pResultOut = pResult;
    describe({"Command ", m_szCommand});
    return 0;
}

oeResult CStudioScene::CExecuteCommand::doExecute()
{
    // The last run's result is freed before this run writes its own.
    FreeScriptValue(&m_Result);
    const oeUInt numArgs = m_Args.size();
    const oeResult result =
        m_pEdit ? m_pEdit->apply(&m_Result)
                : scene().executeEntityCommand(m_szEntity, m_Component.c_str(), m_szCommand, numArgs,
                                               numArgs ? m_Args.begin() : nullptr, &m_Result);
    // The caller's place gets a copy of the first run's value.
    if (SCRIPT_VALUE* const pOut = m_pResultOut)
    {
        // Cleared even if the command failed, so a redo never writes to the caller's variable.
        m_pResultOut = nullptr;
        if (OE_SUCCEEDED(result) && m_Result.pType)
            m_Result.pType->copy(&m_Result.data, pOut);
    }
    return result;
}

// Only an edit object knows how to take a command back. Without one, undo leaves the scene as it
// is and reports success.
oeResult CStudioScene::CExecuteCommand::doUnExecute()
{
    return m_pEdit ? m_pEdit->revert() : 0;
}
}

// What every undo command of a studio scene shares: its description, its
// face, the mirror messages and the small scene steps the edits repeat.
#include "oeCore/studio/StudioUndoCommands.h"

#include "oeCore/oeAssert.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeRemoteControl.h"
#include "oeCore/oeScriptable.h"


namespace OE
{
namespace
{
// Descriptions that init writes keep 94 characters.
constexpr size_t INIT_DESCRIPTION_SIZE = UNDO_DESCRIPTION_SIZE - 1;
}

// Runs the derived command's doExecute and both stores and returns its result. Whatever exception
// it throws ends here as OE_F_OUT_OF_MEMORY, so callers only have result codes to handle.
oeResult CStudioScene::CCommand::execute()
{
    try
    {
        m_ExecuteResult = doExecute();
    }
    catch (...)
    {
        m_ExecuteResult = OE_F_OUT_OF_MEMORY;
    }
    return m_ExecuteResult;
}

// Turns exceptions into a result as execute does, but leaves m_ExecuteResult alone: it still tells
// how the last execute went.
oeResult CStudioScene::CCommand::unExecute()
{
    try
    {
        return doUnExecute();
    }
    catch (...)
    {
        return OE_F_OUT_OF_MEMORY;
    }
}

void CStudioScene::CCommand::setDescription(oeConstStr szDescription)
{
    CopyUndoDescription(m_szDescription, szDescription);
}

// Joins the parts character by character and cuts what doesn't fit, without reporting it. For
// example, {"Door", " created"} becomes "Door created". A null part adds nothing, and the
// terminator is written even when there are no parts.
void CStudioScene::CCommand::describe(std::initializer_list<oeConstStr> parts)
{
    size_t length = 0;
    for (oeConstStr szPart : parts)
        for (; szPart && *szPart && length < INIT_DESCRIPTION_SIZE - 1; ++szPart)
            m_szDescription[length++] = *szPart;
    m_szDescription[length] = 0;
}

oeResult CStudioScene::CCommand::getInterface(oeUInt id, void** ppInterface)
{
    return GetUndoCommandInterface(*this, id, ppInterface);
}

// Sends name, template, priority and flags; the state's components and tags are not part of the
// message.
void CStudioScene::CCommand::mirrorCreate(const IEntityState& state)
{
    if (!m_Studio.mirrorsEdits())
        return;
    RC_CREATE_ENTITY_MESSAGE message;
    // The size is that of the whole message, because mirror() is handed only the header.
    SetRCHeader(message.header, RC_MESSAGE_CREATE_ENTITY, sizeof message);
    SetRCText(message.szEntityName, state.getName());
    SetRCText(message.szTemplateName, state.getTemplate());
    message.priority = static_cast<uint16_t>(state.getPriority());
    message.flags = state.getFlags();
    m_Studio.mirror(message.header);
}

void CStudioScene::CCommand::mirrorDestroy(oeConstStr szName, bool bDeferred)
{
    if (!m_Studio.mirrorsEdits())
        return;
    RC_DESTROY_ENTITY_MESSAGE message;
    SetRCHeader(message.header, RC_MESSAGE_DESTROY_ENTITY, sizeof message);
    SetRCText(message.szEntityName, szName);
    message.deferred = bDeferred ? 1 : 0;
    m_Studio.mirror(message.header);
}

void CStudioScene::CCommand::mirrorClone(oeConstStr szSource, oeConstStr szNewName, bool bWarmUp)
{
    if (!m_Studio.mirrorsEdits())
        return;
    RC_CLONE_ENTITY_MESSAGE message;
    SetRCHeader(message.header, RC_MESSAGE_CLONE_ENTITY, sizeof message);
    SetRCText(message.szSourceName, szSource);
    SetRCText(message.szNewName, szNewName);
    message.flag = bWarmUp ? 1 : 0;
    m_Studio.mirror(message.header);
}

void CStudioScene::CCommand::mirrorSetProperty(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty,
                                               oeConstStr szValue)
{
    if (!m_Studio.mirrorsEdits())
        return;
    RC_SET_PROPERTY_MESSAGE message;
    SetRCHeader(message.header, RC_MESSAGE_SET_PROPERTY, sizeof message);
    SetRCText(message.szEntityName, szEntity);
    SetRCText(message.szComponentName, szComponent);
    SetRCText(message.szPropertyName, szProperty);
    SetRCText(message.szValue, szValue);
    m_Studio.mirror(message.header);
}

// Frees a name still held by an entity whose deferred destruction hasn't happened yet. Creations,
// clones and undone destructions call it before they use the name again. An entity that isn't
// marked for destruction is left alone.
void CStudioScene::CCommand::finishPendingDestruction(oeConstStr szName)
{
    IEntity* pEntity = nullptr;
    if (OE_FAILED(scene().acquireEntity(szName, &pEntity, false)) || !pEntity)
        return;
    const bool bPending = pEntity->isToBeDestroyed();
    // The flag is read before the reference is dropped, since pEntity must not be used after the
    // release.
    pEntity->release();
    if (bPending)
        scene().destroyEntity(szName, false);
}

// Clears the text first, so a missing property or a failed conversion gives an empty text rather
// than an old one.
void CStudioScene::CCommand::readValueText(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty,
                                           CString& text)
{
    text = "";
    CHeldValue held;
    if (OE_SUCCEEDED(scene().getEntityProperty(szEntity, szComponent, szProperty, &held.value)) && held.value.pType)
    {
        oeConstStr szText = nullptr;
        if (OE_SUCCEEDED(held.value.pType->toString(&szText, &held.value)) && szText)
            text = szText;
    }
}

// Keeps the raw value and leaves its conversion to text(). A failed read frees whatever was
// written, so text() then gives an empty string.
void CValueBefore::read(IScene& scene, oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty)
{
    FreeScriptValue(&m_Value);
    m_bText = false;
    if (OE_FAILED(scene.getEntityProperty(szEntity, szComponent, szProperty, &m_Value)))
        FreeScriptValue(&m_Value);
}

const CString& CValueBefore::text()
{
    if (!m_bText)
    {
        oeConstStr szText = nullptr;
        if (m_Value.pType && OE_SUCCEEDED(m_Value.pType->toString(&szText, &m_Value)) && szText)
            m_Text = szText;
        else
            m_Text = "";
        // Set after a failed conversion too, so each read is converted at most once.
        m_bText = true;
    }
    return m_Text;
}
}

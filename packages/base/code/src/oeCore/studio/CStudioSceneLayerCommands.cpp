// The studio scene's reference id and layer edits. They carry no description.
#include "oeCore/studio/StudioUndoCommands.h"

#include "oeCore/oeEntity.h"

namespace OE
{
namespace
{
// The empty name stands for null: no id, no active layer, no layer.
oeConstStr NullIfEmpty(oeConstStr szName)
{
    return szName && *szName ? szName : nullptr;
}
}

// CSetReferenceID

oeResult CStudioScene::CSetReferenceID::init(oeConstStr szID)
{
    m_NewID = szID;
    return 0;
}

// Reads the old id at each run, just before replacing it, so undo restores what was there at that
// moment and not at init.
oeResult CStudioScene::CSetReferenceID::doExecute()
{
    m_OldID = scene().getReferenceID();
    return scene().setReferenceID(NullIfEmpty(m_NewID.c_str()));
}

// A scene that had no id left m_OldID empty, which goes back as null.
oeResult CStudioScene::CSetReferenceID::doUnExecute()
{
    return scene().setReferenceID(NullIfEmpty(m_OldID.c_str()));
}

// The name must be present and fit whole. Null is refused here, though in the active layer and
// entity layer edits it stands for no layer.
oeResult CStudioLayerFlagsCommand::init(oeConstStr szName, uint8_t flags)
{
    if (!szName || !CopyWholeName(m_szName, szName))
        return OE_F_INVALID_LAYER_NAME;
    m_Flags = flags;
    return 0;
}

// CCreateLayer

oeResult CStudioScene::CCreateLayer::doExecute()
{
    return scene().createLayer(m_szName, m_Flags, nullptr);
}

// Works by name: a redo creates another layer, so a kept pointer would be out of date.
oeResult CStudioScene::CCreateLayer::doUnExecute()
{
    return scene().destroyLayer(m_szName);
}

// CSetLayerFlags

oeResult CStudioScene::CSetLayerFlags::doExecute()
{
    // The cast picks the const getLayer; reading the flags needs no more.
    const ISceneLayer* const pLayer = static_cast<const CStudioScene&>(studio()).getLayer(m_szName);
    if (!pLayer)
        return OE_F_UNKNOWN_LAYER_NAME;
    // Read before the change and again at each run. Undo relies on it, so it must follow a run
    // that got this far.
    m_OldFlags = pLayer->getFlags();
    return scene().setLayerFlags(m_szName, m_Flags);
}

oeResult CStudioScene::CSetLayerFlags::doUnExecute()
{
    return scene().setLayerFlags(m_szName, m_OldFlags);
}

// CSetActiveLayer

oeResult CStudioScene::CSetActiveLayer::init(oeConstStr szName)
{
    if (!CopyWholeName(m_szNewName, szName))
        return OE_F_INVALID_LAYER_NAME;
    // The previous layer is noted at init, not at each run, so init has to come before the active
    // layer changes.
    const ISceneLayer* const pActive = static_cast<const IScene&>(scene()).getActiveLayer();
    // With no active layer the old name stays empty, and undo then sets null again.
    CopyWholeName(m_szOldName, pActive ? pActive->getName() : nullptr);
    return 0;
}

oeResult CStudioScene::CSetActiveLayer::doExecute()
{
    return scene().setActiveLayer(NullIfEmpty(m_szNewName));
}

oeResult CStudioScene::CSetActiveLayer::doUnExecute()
{
    return scene().setActiveLayer(NullIfEmpty(m_szOldName));
}

// CRenameLayer

oeResult CStudioScene::CRenameLayer::init(oeConstStr szName, oeConstStr szNewName)
{
    // Null stands for the default layer, which has no name to change, and so gets its own result.
    if (!szName || !szNewName)
        return OE_F_UNABLE_TO_RENAME_DEFAULT_LAYER;
    if (!CopyWholeName(m_szName, szName) || !CopyWholeName(m_szNewName, szNewName))
        return OE_F_INVALID_LAYER_NAME;
    return 0;
}

oeResult CStudioScene::CRenameLayer::doExecute()
{
    return scene().renameLayer(m_szName, m_szNewName);
}

// Swaps the names: if doExecute turned "Base" into "Walls", this turns "Walls" back into "Base".
oeResult CStudioScene::CRenameLayer::doUnExecute()
{
    return scene().renameLayer(m_szNewName, m_szName);
}

// CSetEntityLayer

oeResult CStudioScene::CSetEntityLayer::init(oeConstStr szEntity, oeConstStr szLayer)
{
    if (!CopyWholeName(m_szEntity, szEntity))
        return OE_F_INVALID_ENTITY_NAME;
    if (!CopyWholeName(m_szNewLayer, szLayer))
        return OE_F_INVALID_LAYER_NAME;
    IEntity* pEntity = nullptr;
    const oeResult result = studio().acquireEntity(szEntity, &pEntity, false);
    if (OE_FAILED(result))
        return result;
    if (!pEntity)
        return OE_F_UNKNOWN_ENTITY_NAME;
    // The old layer's name is copied before the entity is released, as the layer was reached
    // through it.
    const ISceneLayer* const pLayer = static_cast<const IEntity*>(pEntity)->getLayer();
    CopyWholeName(m_szOldLayer, pLayer ? pLayer->getName() : nullptr);
    pEntity->release();
    return 0;
}

oeResult CStudioScene::CSetEntityLayer::doExecute()
{
    return scene().setEntityLayer(m_szEntity, NullIfEmpty(m_szNewLayer));
}

oeResult CStudioScene::CSetEntityLayer::doUnExecute()
{
    return scene().setEntityLayer(m_szEntity, NullIfEmpty(m_szOldLayer));
}

// CDestroyLayer

CStudioScene::CDestroyLayer::~CDestroyLayer()
{
    // The list is given back through the scene, so the scene must still be there when the command
    // is deleted.
    if (m_Entities.list)
        scene().releaseEntityList(&m_Entities);
}

// Collects all that undo needs while the layer exists: its name, its flags and the entities in it.
// Destroying the layer would lose them.
oeResult CStudioScene::CDestroyLayer::init(oeConstStr szName)
{
    if (!szName)
        return OE_F_UNABLE_TO_DESTROY_DEFAULT_LAYER;
    ISceneLayer* const pLayer = studio().getLayer(szName);
    if (!pLayer)
        return OE_F_UNKNOWN_LAYER_NAME;
    CopyWholeName(m_szName, pLayer->getName());
    m_Flags = pLayer->getFlags();
    // The list is kept until the destructor, since every undo walks it again.
    pLayer->getEntities(&m_Entities, ENTITY_FILTER_ALL);
    return 0;
}

oeResult CStudioScene::CDestroyLayer::doExecute()
{
    return scene().destroyLayer(m_szName);
}

// The layer has to exist before entities can be put into it, so a failed creation ends the undo
// with no entity moved. A move that fails doesn't stop the others.
oeResult CStudioScene::CDestroyLayer::doUnExecute()
{
    const oeResult result = scene().createLayer(m_szName, m_Flags, nullptr);
    if (OE_FAILED(result))
        return result;
    // The layer's former entities that are still there go back into it.
    for (oeUInt i = 0; i < m_Entities.count; ++i)
    {
        IEntity* const pEntity = m_Entities.entities[i];
        // An entity may have been destroyed since init while the list still has it. Its current
        // name is used, so one renamed meanwhile is still found.
        if (pEntity->exists())
            scene().setEntityLayer(pEntity->getName(), m_szName);
    }
    return 0;
}
}

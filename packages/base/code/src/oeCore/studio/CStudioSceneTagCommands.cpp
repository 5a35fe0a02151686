// The studio scene's tag edits. They carry no description.
#include "oeCore/studio/StudioUndoCommands.h"

#include "oeCore/oeEntity.h"

namespace OE
{
namespace
{
// An entity that cannot be acquired counts as not having the tag.
bool EntityHasTag(IScene& scene, oeConstStr szEntity, oeConstStr szTag)
{
    IEntity* pEntity = nullptr;
    if (OE_FAILED(scene.acquireEntity(szEntity, &pEntity, false)) || !pEntity)
        return false;
    const bool bHas = pEntity->hasTag(szTag);
    // Pairs with acquireEntity above; bHas is read first because pEntity is not to be used after
    // this.
    pEntity->release();
    return bHas;
}
}

oeResult CStudioEntityTagCommand::init(oeConstStr szEntity, oeConstStr szTag)
{
    if (!CopyWholeName(m_szEntity, szEntity))
        return OE_F_INVALID_ENTITY_NAME;
    if (!CopyWholeName(m_szTag, szTag))
        return OE_F_INVALID_ENTITY_TAG_NAME;
    return 0;
}

// CAddEntityTag

oeResult CStudioScene::CAddEntityTag::doExecute()
{
    const oeResult result = scene().addEntityTag(m_szEntity, m_szTag);
    // This result code tells that the add changed nothing. A redo runs this again and sets the
    // flag afresh.
    m_bHadTag = result == OE_S_ENTITY_ALREADY_HAS_TAG;
    return result;
}

oeResult CStudioScene::CAddEntityTag::doUnExecute()
{
    return m_bHadTag ? 0 : scene().removeEntityTag(m_szEntity, m_szTag);
}

// CRemoveEntityTag

oeResult CStudioScene::CRemoveEntityTag::doExecute()
{
    // Has to be asked before the removal, since afterwards the answer would be false for an entity
    // that had the tag.
    m_bHadTag = EntityHasTag(scene(), m_szEntity, m_szTag);
    return scene().removeEntityTag(m_szEntity, m_szTag);
}

oeResult CStudioScene::CRemoveEntityTag::doUnExecute()
{
    return m_bHadTag ? scene().addEntityTag(m_szEntity, m_szTag) : 0;
}

// CDestroyEntityTag

CStudioScene::CDestroyEntityTag::~CDestroyEntityTag()
{
    // Gives the list back through scene(), so the wrapped scene must still exist when the command
    // is deleted.
    releaseEntities();
}

void CStudioScene::CDestroyEntityTag::releaseEntities()
{
    if (m_Entities.list)
        scene().releaseEntityList(&m_Entities);
    // Emptied so that a later call, such as the destructor's, does not release the same list
    // twice.
    m_Entities = ENTITY_LIST{};
}

oeResult CStudioScene::CDestroyEntityTag::init(oeConstStr szTag)
{
    return CopyWholeName(m_szTag, szTag) ? 0 : OE_F_INVALID_ENTITY_TAG_NAME;
}

oeResult CStudioScene::CDestroyEntityTag::doExecute()
{
    // On a redo the list of the previous run is still held, and matching again would overwrite it.
    releaseEntities();
    // The entities are collected while the tag still exists. If that fails the tag is not
    // destroyed, because an undo could not give it back.
    const oeResult matched = studio().matchEntitiesFromTag(m_szTag, &m_Entities, 0, ENTITY_FILTER_ALL);
    if (OE_FAILED(matched))
        return matched;
    return scene().destroyEntityTag(m_szTag);
}

oeResult CStudioScene::CDestroyEntityTag::doUnExecute()
{
    oeResult result = 0;
    for (oeUInt i = 0; i < m_Entities.count; ++i)
    {
        IEntity* const pEntity = m_Entities.entities[i];
        // One destroyed since has nothing to take the tag back.
        if (!pEntity->exists())
            continue;
        const oeResult added = pEntity->addTag(m_szTag);
        // One failure does not stop the loop: the other entities still get their tag back, and the
        // last failure is returned.
        if (OE_FAILED(added))
            result = added;
    }
    return result;
}
}

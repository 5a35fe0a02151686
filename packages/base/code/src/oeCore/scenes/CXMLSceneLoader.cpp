/*
 * Turns the parser's element callbacks into calls on a scene state. load creates the parser,
 * resets the per-load fields and makes this object the handler; from then on startElement moves
 * m_State one level down and passes the attributes to that level's read method, and endElement
 * moves it back up. Elements the current level does not read are only counted in m_PassedOver, so
 * their ends never disturb m_State. m_pEntity carries the open entity from its own start element
 * to those of its components.
 */
#include "oeCore/scenes/CXMLSceneLoader.h"

#include "oeCore/Utils/CObjectPool.h"
#include "oeCore/Utils/TextCompare.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/entities/CEntityComponentState.h"
#include "oeCore/entities/CEntityState.h"
#include "oeCore/entities/GuardedCall.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeTrace.h"
#include "oeCore/scenes/CSceneLoader.h"
#include "oeCore/system/Components.h"

namespace OE
{
namespace
{
typedef CObjectPool<CXMLSceneLoader, 2> XML_LOADER_POOL;
XML_LOADER_POOL* s_pCXMLSceneLoaderPool = nullptr;

// Element and attribute names are matched without regard to case, so "scene" opens a scene as
// "Scene" does.
bool Is(oeConstStr szName, oeConstStr szWanted)
{
    return StrICmp(szName, szWanted) == 0;
}
}

void CXMLSceneLoader::createPool()
{
    // A second call keeps the pool that is there, since loaders taken from it may still be out.
    if (!s_pCXMLSceneLoaderPool)
        s_pCXMLSceneLoaderPool = new XML_LOADER_POOL();
}

void CXMLSceneLoader::deletePool()
{
    XML_LOADER_POOL* const pPool = s_pCXMLSceneLoaderPool;
    // Cleared before the delete, so that take and give find no pool while it goes.
    s_pCXMLSceneLoaderPool = nullptr;
    delete pPool;
}

CXMLSceneLoader* CXMLSceneLoader::take()
{
    if (!OE_VERIFY_TEXT(s_pCXMLSceneLoaderPool, "s_pCXMLSceneLoaderPool"))
        return nullptr;
    // Null is the guard's fallback value, so a caller must check for it even when the pool exists.
    return GuardedCall(static_cast<CXMLSceneLoader*>(nullptr), [] { return s_pCXMLSceneLoaderPool->allocate(); });
}

void CXMLSceneLoader::give(CXMLSceneLoader* pLoader)
{
    // A loader given back after deletePool is left alone: its storage belonged to the pool.
    if (pLoader && s_pCXMLSceneLoaderPool)
        s_pCXMLSceneLoaderPool->free(pLoader);
}

oeResult CXMLSceneLoader::load(ISceneState* pState, oeUInt loaderFlags, ITextStream* pStream)
{
    CTraceScope trace("OE::CXMLSceneLoader::load");
    IXMLParser* pParser = nullptr;
    oeResult result = CreateComponentAs("SimpleXMLParser", OE_IID_XML_PARSER, &pParser);
    if (OE_FAILED(result))
        return result;
    // A pooled loader may still hold the place where an earlier load failed, halfway down the
    // file, so each load starts from the outside again.
    m_State = OUTSIDE;
    m_PassedOver = 0;
    m_pState = pState;
    m_Flags = loaderFlags;
    m_pEntity = nullptr;
    pParser->setHandler(this);
    oeConstStr szError = nullptr;
    // The element callbacks arrive during this call, which is why the fields they use are set
    // before it and cleared after it.
    result = pParser->parse(pStream, &szError);
    if (OE_FAILED(result))
        LogTexts(result, 1, __FILE__, __LINE__, {szError});
    // Detached first, so that the parser keeps no pointer to a loader that goes back to its pool.
    pParser->setHandler(nullptr);
    pParser->release();
    m_pState = nullptr;
    m_pEntity = nullptr;
    return result;
}

oeResult CXMLSceneLoader::startElement(oeConstStr szName, oeUInt, oeUInt count, const KEY_VALUE_PAIR* pAttributes)
{
    // Counts depth, not elements: an unknown element with one child under "Scene" takes the count
    // to 1, then 2; the two ends bring it to 0, and the next end closes the scene itself.
    if (m_PassedOver)
    {
        ++m_PassedOver;
        return 0;
    }
    // The read methods may allocate; the guard turns a failure there into a result instead of
    // letting it pass through the parser.
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&]() -> oeResult {
        switch (m_State)
        {
        case OUTSIDE:
            if (Is(szName, "Scene"))
            {
                m_State = IN_SCENE;
                return readScene(count, pAttributes);
            }
            // Neither counted nor remembered, so a "Scene" nested in some other root element is
            // still found; the root's end falls to the default case of endElement.
            return 0;
        case IN_SCENE:
            if (Is(szName, "Layers"))
                m_State = IN_LAYERS;
            else if (Is(szName, "ReferenceScenes"))
                m_State = IN_REFERENCE_SCENES;
            else if (Is(szName, "PrimaryEntities"))
                m_State = IN_PRIMARY_ENTITIES;
            else if (Is(szName, "Entities"))
                m_State = IN_ENTITIES;
            else
                ++m_PassedOver;
            return 0;
        // Whatever the child element is called, it is read as a layer; the layer's name comes from
        // an attribute.
        case IN_LAYERS:
            m_State = IN_LAYER;
            return readLayer(count, pAttributes);
        case IN_REFERENCE_SCENES:
            m_State = IN_REFERENCE_SCENE;
            return readReferenceScene(count, pAttributes);
        // Primary and other entities are read alike. Their separate states only tell endElement
        // which list to go back to.
        case IN_PRIMARY_ENTITIES:
            m_State = IN_PRIMARY_ENTITY;
            return readEntity(szName, count, pAttributes);
        case IN_PRIMARY_ENTITY:
            m_State = IN_PRIMARY_COMPONENT;
            return readComponent(szName, count, pAttributes);
        case IN_ENTITIES:
            m_State = IN_ENTITY;
            return readEntity(szName, count, pAttributes);
        case IN_ENTITY:
            m_State = IN_COMPONENT;
            return readComponent(szName, count, pAttributes);
        default:
            // Inside a layer, a reference scene or a component: nothing is read.
            ++m_PassedOver;
            return 0;
        }
    });
}

oeResult CXMLSceneLoader::endElement(oeConstStr, oeUInt)
{
    // Undoes one step of startElement's count before m_State is looked at; otherwise the end of an
    // ignored element would close the level around it.
    if (m_PassedOver)
    {
        --m_PassedOver;
        return 0;
    }
    switch (m_State)
    {
    case IN_SCENE:
        m_State = OUTSIDE;
        break;
    case IN_LAYERS:
    case IN_REFERENCE_SCENES:
    case IN_PRIMARY_ENTITIES:
    case IN_ENTITIES:
        m_State = IN_SCENE;
        break;
    case IN_LAYER:
        m_State = IN_LAYERS;
        break;
    case IN_REFERENCE_SCENE:
        m_State = IN_REFERENCE_SCENES;
        break;
    case IN_PRIMARY_ENTITY:
        // The entity's end comes after those of its components, so an entity state that is dropped
        // here is no longer being filled.
        endEntity();
        m_State = IN_PRIMARY_ENTITIES;
        break;
    case IN_ENTITY:
        endEntity();
        m_State = IN_ENTITIES;
        break;
    case IN_COMPONENT:
        m_State = IN_ENTITY;
        break;
    case IN_PRIMARY_COMPONENT:
        m_State = IN_PRIMARY_ENTITY;
        break;
    default:
        break;
    }
    return 0;
}

// The export check waits for the end of the element because the components need the entity state
// until then: with m_pEntity null, readComponent would fail the load.
void CXMLSceneLoader::endEntity()
{
    // What a referenced file does not export stays out of the merge.
    if (m_pEntity && (m_Flags & SCENE_LOADER_REFERENCED) && (m_pEntity->getFlags() & ENTITY_FLAG_NOT_EXPORTED))
        m_pState->destroyEntityState(m_pEntity->getName());
    // Cleared in both cases, as the state it points to may just have been destroyed.
    m_pEntity = nullptr;
}

// Unknown attributes are ignored, and a missing one leaves the state's value as it was. Only a
// refused reference ID stops the load.
oeResult CXMLSceneLoader::readScene(oeUInt count, const KEY_VALUE_PAIR* pAttributes)
{
    for (oeUInt i = 0; i < count; ++i)
    {
        const KEY_VALUE_PAIR& attribute = pAttributes[i];
        if (Is(attribute.szKey, "_nextDefaultNameID"))
        {
            m_pState->setNextDefaultNameID(TextToUInt32(attribute.szValue));
        }
        else if (Is(attribute.szKey, "_activeLayer"))
        {
            m_pState->setActiveLayer(attribute.szValue);
        }
        else if (Is(attribute.szKey, "_compiled"))
        {
            m_pState->setCompiled(StringToBool(attribute.szValue) ? 1 : 0);
        }
        else if (Is(attribute.szKey, "_referenceID"))
        {
            const oeResult result = m_pState->setReferenceID(attribute.szValue);
            if (OE_FAILED(result))
                return result;
        }
    }
    return 0;
}

oeResult CXMLSceneLoader::readLayer(oeUInt count, const KEY_VALUE_PAIR* pAttributes)
{
    oeConstStr szName = nullptr;
    // A flag whose attribute is missing stays clear. With "_hidden" and "_export" true and
    // "_frozen" false, the result is 0x01 | 0x04 = 0x05.
    uint8_t flags = 0;
    for (oeUInt i = 0; i < count; ++i)
    {
        const KEY_VALUE_PAIR& attribute = pAttributes[i];
        if (Is(attribute.szKey, "_name"))
            szName = attribute.szValue;
        else if (Is(attribute.szKey, "_hidden"))
            flags = static_cast<uint8_t>(StringToBool(attribute.szValue) ? flags | 0x01 : flags & ~0x01);
        else if (Is(attribute.szKey, "_frozen"))
            flags = static_cast<uint8_t>(StringToBool(attribute.szValue) ? flags | 0x02 : flags & ~0x02);
        else if (Is(attribute.szKey, "_export"))
            flags = static_cast<uint8_t>(StringToBool(attribute.szValue) ? flags | 0x04 : flags & ~0x04);
    }
    return m_pState->createLayer(szName, flags);
}

oeResult CXMLSceneLoader::readReferenceScene(oeUInt count, const KEY_VALUE_PAIR* pAttributes)
{
    oeConstStr szLocation = nullptr;
    oeConstStr szEntity = nullptr;
    oeConstStr szID = nullptr;
    uint8_t flags = 0;
    // A new yes-or-no attribute needs only a row here; keys found in neither the table nor the
    // tests before it are ignored.
    const struct
    {
        oeConstStr szKey;
        uint8_t bit;
    } bits[] = {
        {"_useReferenceLayer", REFERENCE_USE_REFERENCE_LAYER},
        {"_prefixLayers", REFERENCE_PREFIX_LAYERS},
        {"_prefixEntities", REFERENCE_PREFIX_ENTITIES},
        {"_bindOnCompile", REFERENCE_BIND_ON_COMPILE},
    };
    for (oeUInt i = 0; i < count; ++i)
    {
        const KEY_VALUE_PAIR& attribute = pAttributes[i];
        if (Is(attribute.szKey, "_location"))
            szLocation = attribute.szValue;
        else if (Is(attribute.szKey, "_entity"))
            szEntity = attribute.szValue;
        else if (Is(attribute.szKey, "_id"))
            szID = attribute.szValue;
        else
            for (const auto& bit : bits)
                if (Is(attribute.szKey, bit.szKey))
                    flags = static_cast<uint8_t>(StringToBool(attribute.szValue) ? flags | bit.bit : flags & ~bit.bit);
    }
    // Checked after the loop, since attributes may come in any order. Location and entity are
    // required; a missing "_id" is passed on as null.
    if (!szLocation)
    {
        LogTexts(OE_F_FAIL, 1, __FILE__, __LINE__, {"No location specified for reference scene."});
        return OE_F_FAIL;
    }
    if (!szEntity)
    {
        LogTexts(OE_F_FAIL, 1, __FILE__, __LINE__, {"No entity specified for reference scene."});
        return OE_F_FAIL;
    }
    return m_pState->createReferenceScene(szID, szLocation, flags, szEntity, nullptr);
}

// The element's name is the entity's name. An entity already in the state is changed in place
// rather than created twice, and keeps what this element does not mention.
oeResult CXMLSceneLoader::readEntity(oeConstStr szName, oeUInt count, const KEY_VALUE_PAIR* pAttributes)
{
    m_pEntity = m_pState->getEntityState(szName);
    if (!m_pEntity)
    {
        const oeResult result = m_pState->createEntityState(szName, nullptr, NULL_ENTITY_PRIORITY, &m_pEntity);
        if (OE_FAILED(result))
        {
            // Without an entity, readComponent refuses a component that follows.
            m_pEntity = nullptr;
            return result;
        }
        m_pEntity->setFlags(0);
    }
    // Collected here and written back only at the end, so an element that fails leaves the
    // entity's flags unchanged.
    uint8_t flags = m_pEntity->getFlags();
    // Only this element's own "_template" counts: an entity that was already in the state has to
    // name one again.
    bool bTemplate = false;
    for (oeUInt i = 0; i < count; ++i)
    {
        const KEY_VALUE_PAIR& attribute = pAttributes[i];
        oeResult result = 0;
        if (Is(attribute.szKey, "_template"))
        {
            bTemplate = true;
            result = m_pEntity->setTemplate(attribute.szValue);
        }
        else if (Is(attribute.szKey, "_priority"))
        {
            // Kept in 16 bits, so the file's value has to lie between -32768 and 32767.
            m_pEntity->setPriority(static_cast<int16_t>(TextToInt32(attribute.szValue)));
        }
        else if (Is(attribute.szKey, "_noExport"))
        {
            flags = static_cast<uint8_t>(StringToBool(attribute.szValue) ? flags | ENTITY_FLAG_NOT_EXPORTED
                                                                         : flags & ~ENTITY_FLAG_NOT_EXPORTED);
        }
        else if (Is(attribute.szKey, "_tags"))
        {
            char szTag[128];
            oeConstStr p = attribute.szValue;
            // p moves on past each tag. When not editing, "red,,_tool" adds only "red": the empty
            // tag and the one with the underscore are skipped.
            while (GetToken(sizeof szTag, p, szTag, ",", " \t\n", &p))
            {
                if (!szTag[0])
                    continue;
                // Tags of the editor's own stay out of a game.
                if (szTag[0] == '_' && (m_Flags & SCENE_LOADER_NOT_EDITING))
                    continue;
                result = m_pEntity->addTag(szTag);
                // Leaves only the tag loop; the check after the attribute tests then returns the
                // failure.
                if (OE_FAILED(result))
                    break;
            }
        }
        else if (Is(attribute.szKey, "_layer"))
        {
            result = m_pEntity->setLayer(attribute.szValue);
        }
        if (OE_FAILED(result))
            return result;
    }
    if (!bTemplate)
    {
        LogTexts(OE_F_INVALID_ENTITY_TEMPLATE_NAME, 1, __FILE__, __LINE__,
                 {"No entity template specified for entity: ", szName});
        return OE_F_INVALID_ENTITY_TEMPLATE_NAME;
    }
    m_pEntity->setFlags(flags);
    return 0;
}

oeResult CXMLSceneLoader::readComponent(oeConstStr szName, oeUInt count, const KEY_VALUE_PAIR* pAttributes)
{
    // Components belong to the entity that readEntity opened last.
    if (!m_pEntity)
        return OE_F_FAIL;
    IEntityComponentState* pComponent = nullptr;
    oeResult result = m_pEntity->createEntityComponentState(szName, nullptr, &pComponent);
    if (OE_FAILED(result))
        return result;
    // Room for exactly the element's properties, as a copied state has: a
    // pooled state keeps its storage after the load, and the usual first
    // growth to eight places would keep the unused ones for every component.
    if (CEntityState::fromInterface(m_pEntity) && pComponent->getNumProperties() == 0)
    {
        // Must leave out the same keys as the loop below, which stores the rest as properties:
        // "_type", "_priority", "mass" and "radius" reserve 2 places.
        oeUInt numProperties = 0;
        for (oeUInt i = 0; i < count; ++i)
            if (!Is(pAttributes[i].szKey, "_type") && !Is(pAttributes[i].szKey, "_priority"))
                ++numProperties;
        // The cast rests on the fromInterface check above: an entity state of another kind could
        // hand out component states of another class.
        static_cast<CEntityComponentState*>(pComponent)->reserveProperties(numProperties);
    }
    for (oeUInt i = 0; i < count; ++i)
    {
        const KEY_VALUE_PAIR& attribute = pAttributes[i];
        if (Is(attribute.szKey, "_type"))
            result = pComponent->setType(attribute.szValue);
        else if (Is(attribute.szKey, "_priority"))
            pComponent->setPriority(static_cast<int8_t>(TextToInt32(attribute.szValue)));
        else
            result = pComponent->setProperty(attribute.szKey, attribute.szValue, nullptr);
        if (OE_FAILED(result))
            return result;
    }
    // Comes last, so no flag raised by the calls above outlasts the load.
    pComponent->setFlags(0);
    return 0;
}
}

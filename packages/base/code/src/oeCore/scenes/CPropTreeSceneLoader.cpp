/*
 * Turns a property tree text into entity states, with the loader itself as the parser's handler.
 * load runs the same stream through the parser twice: the first pass takes the root's values and
 * the primary entities, the second the other entities, so primary entities reach the scene state
 * first wherever the text puts them. The start and end handlers follow the nesting with a state
 * and a count of skipped levels. Each entity is put together in one scratch state and then added
 * to the target. Loaders come from a shared pool, which must exist before take is called.
 */
#include "oeCore/scenes/CPropTreeSceneLoader.h"

#include "oeCore/Utils/CObjectPool.h"
#include "oeCore/Utils/TextCompare.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/entities/GuardedCall.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oePropTreeParser.h"
#include "oeCore/oeTrace.h"
#include "oeCore/system/Components.h"

#include <cstring>

namespace OE
{
namespace
{
typedef CObjectPool<CPropTreeSceneLoader, 2> PROPTREE_LOADER_POOL;
PROPTREE_LOADER_POOL* s_pCPropTreeSceneLoaderPool = nullptr;

constexpr oeUInt COMPONENT_NAME_SIZE = 64;
constexpr oeUInt COMPONENT_TYPE_SIZE = 256;
constexpr oeUInt PROPERTY_NAME_SIZE = 64;

bool Is(oeConstStr szName, oeConstStr szWanted)
{
    return StrICmp(szName, szWanted) == 0;
}

// At most size - 1 characters of [begin, end), and the NUL.
void CopyPart(char* szTo, oeUInt size, const char* pBegin, const char* pEnd)
{
    size_t length = static_cast<size_t>(pEnd - pBegin);
    // size must be at least 1, as size - 1 would wrap round for 0.
    if (length > size - 1)
        length = size - 1;
    std::memcpy(szTo, pBegin, length);
    szTo[length] = 0;
}
}

void CPropTreeSceneLoader::createPool()
{
    if (!s_pCPropTreeSceneLoaderPool)
        s_pCPropTreeSceneLoaderPool = new PROPTREE_LOADER_POOL();
}

void CPropTreeSceneLoader::deletePool()
{
    // The pointer is cleared before the delete, so a loader given back while the pool is going
    // down finds no pool and is left alone.
    PROPTREE_LOADER_POOL* const pPool = s_pCPropTreeSceneLoaderPool;
    s_pCPropTreeSceneLoaderPool = nullptr;
    delete pPool;
}

CPropTreeSceneLoader* CPropTreeSceneLoader::take()
{
    if (!OE_VERIFY_TEXT(s_pCPropTreeSceneLoaderPool, "s_pCPropTreeSceneLoaderPool"))
        return nullptr;
    return GuardedCall(static_cast<CPropTreeSceneLoader*>(nullptr),
                       [] { return s_pCPropTreeSceneLoaderPool->allocate(); });
}

void CPropTreeSceneLoader::give(CPropTreeSceneLoader* pLoader)
{
    if (pLoader && s_pCPropTreeSceneLoaderPool)
        s_pCPropTreeSceneLoaderPool->free(pLoader);
}

CPropTreeSceneLoader::~CPropTreeSceneLoader()
{
    if (m_pScratch)
        m_pScratch->release();
}

oeResult CPropTreeSceneLoader::load(ISceneState* pState, oeUInt loaderFlags, ITextStream* pStream)
{
    CTraceScope trace("OE::CPropTreeSceneLoader::load");
    // Made on the first load and kept for later ones until the destructor releases it; readEntity
    // clears it before each use.
    if (!m_pScratch)
    {
        m_pScratch = CreateEntityState();
        if (!m_pScratch)
            return OE_F_FAIL;
    }
    IPropTreeParser* pParser = nullptr;
    oeResult result = CreateComponentAs("SimplePropTreeParser", OE_IID_PROPTREE_PARSER, &pParser);
    if (OE_FAILED(result))
        return result;
    m_pState = pState;
    m_Flags = loaderFlags;
    pParser->setHandler(this);
    for (int pass = 0; pass < 2; ++pass)
    {
        // A parse that stopped halfway can leave the state deep in the tree, so each pass starts
        // from the outside again.
        m_bFirstPass = pass == 0;
        m_State = OUTSIDE;
        m_PassedOver = 0;
        if (pass == 1)
        {
            // The first pass has read the stream forward, so it must be able to go back. If it
            // cannot, the load fails with the root's values and the primary entities already in
            // pState.
            result = pStream->setPos(0, FILE_POS_START);
            if (OE_FAILED(result))
                break;
        }
        oeConstStr szError = nullptr;
        result = pParser->parse(pStream, &szError);
        if (OE_FAILED(result))
        {
            LogTexts(result, 1, __FILE__, __LINE__, {szError});
            break;
        }
    }
    // Taken off before the release, so that the parser keeps no pointer to a loader that may go
    // back to the pool.
    pParser->setHandler(nullptr);
    pParser->release();
    m_pState = nullptr;
    return result;
}

oeResult CPropTreeSceneLoader::startElement(oeConstStr szName, oeUInt, oeUInt count, const KEY_VALUE_PAIR* pPairs)
{
    // Inside a skipped element each start adds a level and each end takes one away. A skipped
    // element with one child counts 1, 2, 1, 0, and the state applies again once its own end has
    // passed.
    if (m_PassedOver)
    {
        ++m_PassedOver;
        return 0;
    }
    GuardedCall([&] {
        switch (m_State)
        {
        case OUTSIDE:
            // An element of another name is not counted as skipped, so the state stays OUTSIDE and
            // "Entities" is also found further down.
            if (Is(szName, "Entities"))
            {
                m_State = IN_ROOT;
                if (m_bFirstPass)
                    readRoot(count, pPairs);
            }
            break;
        case IN_ROOT:
            if (Is(szName, "Runtime"))
                m_State = IN_RUNTIME;
            else if (Is(szName, "StudioOnly"))
                m_State = IN_STUDIO;
            else
                ++m_PassedOver;
            break;
        case IN_RUNTIME:
        case IN_STUDIO:
        {
            const bool bStudio = m_State == IN_STUDIO;
            if (Is(szName, "PrimaryEntities"))
                m_State = bStudio ? IN_STUDIO_PRIMARY : IN_RUNTIME_PRIMARY;
            else if (Is(szName, "Entities"))
                m_State = bStudio ? IN_STUDIO_ENTITIES : IN_RUNTIME_ENTITIES;
            else
                ++m_PassedOver;
            break;
        }
        case IN_RUNTIME_PRIMARY:
        case IN_STUDIO_PRIMARY:
            // Relies on the state of a single entity coming right after that of its list;
            // endElement steps back by the same 1. The move does not depend on the pass, so both
            // passes follow the nesting alike and differ only in which entities they read.
            m_State = static_cast<uint8_t>(m_State + 1);
            if (m_bFirstPass)
                readEntity(szName, count, pPairs);
            break;
        case IN_RUNTIME_ENTITIES:
        case IN_STUDIO_ENTITIES:
            m_State = static_cast<uint8_t>(m_State + 1);
            if (!m_bFirstPass)
                readEntity(szName, count, pPairs);
            break;
        default:
            // Inside an entity: nothing is read.
            ++m_PassedOver;
            break;
        }
    });
    return 0;
}

oeResult CPropTreeSceneLoader::endElement(oeConstStr, oeUInt)
{
    if (m_PassedOver)
    {
        --m_PassedOver;
        return 0;
    }
    switch (m_State)
    {
    case IN_ROOT:
        m_State = OUTSIDE;
        break;
    case IN_RUNTIME:
    case IN_STUDIO:
        m_State = IN_ROOT;
        break;
    case IN_RUNTIME_PRIMARY:
    case IN_RUNTIME_ENTITIES:
        m_State = IN_RUNTIME;
        break;
    case IN_STUDIO_PRIMARY:
    case IN_STUDIO_ENTITIES:
        m_State = IN_STUDIO;
        break;
    case IN_RUNTIME_PRIMARY_ENTITY:
    case IN_RUNTIME_ENTITY:
    case IN_STUDIO_PRIMARY_ENTITY:
    case IN_STUDIO_ENTITY:
        m_State = static_cast<uint8_t>(m_State - 1);
        break;
    // The end of an element met while OUTSIDE, which changed no state when it started.
    default:
        break;
    }
    return 0;
}

void CPropTreeSceneLoader::readRoot(oeUInt count, const KEY_VALUE_PAIR* pPairs)
{
    for (oeUInt i = 0; i < count; ++i)
    {
        if (Is(pPairs[i].szKey, "_nextTempNameID"))
            m_pState->setNextDefaultNameID(TextToUInt32(pPairs[i].szValue));
        else if (Is(pPairs[i].szKey, "_referenceID"))
            m_pState->setReferenceID(pPairs[i].szValue);
    }
}

// A failure leaves the entity out, or without what failed; the parse goes on.
void CPropTreeSceneLoader::readEntity(oeConstStr szName, oeUInt count, const KEY_VALUE_PAIR* pPairs)
{
    m_pScratch->clear();
    if (OE_FAILED(m_pScratch->setName(szName)))
        return;
    // The entity's own keys first, so that "_components" gives the types
    // whatever the order of the keys.
    for (oeUInt i = 0; i < count; ++i)
    {
        const KEY_VALUE_PAIR& pair = pPairs[i];
        if (Is(pair.szKey, "_template"))
            m_pScratch->setTemplate(pair.szValue);
        else if (Is(pair.szKey, "_priority"))
            m_pScratch->setPriority(static_cast<int16_t>(TextToInt32(pair.szValue)));
        else if (Is(pair.szKey, "_components"))
            readComponents(pair.szValue);
    }
    // The listed components exist with their types by now, so readProperty has to create one only
    // for a key whose component is not there yet.
    for (oeUInt i = 0; i < count; ++i)
    {
        const KEY_VALUE_PAIR& pair = pPairs[i];
        if (!Is(pair.szKey, "_template") && !Is(pair.szKey, "_priority") && !Is(pair.szKey, "_components"))
            readProperty(pair.szKey, pair.szValue);
    }
    m_pState->addEntityState(m_pScratch, nullptr);
}

void CPropTreeSceneLoader::readComponents(oeConstStr szComponents)
{
    // Room for the longest parts that are kept: 63 characters of name, the colon, 255 of type and
    // the NUL take 320 of the 321 bytes.
    char szItem[COMPONENT_NAME_SIZE + COMPONENT_TYPE_SIZE + 1];
    oeConstStr p = szComponents;
    while (GetToken(sizeof szItem, p, szItem, ",", "\t\n ", &p))
    {
        // The first colon parts name from type, so "Body:Rigid" gives "Body" and "Rigid". An item
        // without a colon is passed over, while "Body:" still creates the component, with a null
        // type.
        const char* const pColon = std::strchr(szItem, ':');
        if (!pColon)
            continue;
        char szName[COMPONENT_NAME_SIZE];
        char szType[COMPONENT_TYPE_SIZE];
        CopyPart(szName, sizeof szName, szItem, pColon);
        CopyPart(szType, sizeof szType, pColon + 1, pColon + 1 + std::strlen(pColon + 1));
        m_pScratch->createEntityComponentState(szName, szType[0] ? szType : nullptr, nullptr);
    }
}

void CPropTreeSceneLoader::readProperty(oeConstStr szKey, oeConstStr szValue)
{
    // Only the first dot separates, so "Body.offset.x" sets the property "offset.x" of the
    // component "Body".
    const char* const pDot = szKey ? std::strchr(szKey, '.') : nullptr;
    // A key without a component is no property.
    if (!pDot)
        return;
    char szComponent[COMPONENT_NAME_SIZE];
    char szProperty[PROPERTY_NAME_SIZE];
    CopyPart(szComponent, sizeof szComponent, szKey, pDot);
    CopyPart(szProperty, sizeof szProperty, pDot + 1, pDot + 1 + std::strlen(pDot + 1));
    // Several keys may name the same component: the first creates it if need be and later ones
    // find it. One created here has no type given.
    IEntityComponentState* pComponent = m_pScratch->getEntityComponentState(szComponent);
    if (!pComponent && OE_FAILED(m_pScratch->createEntityComponentState(szComponent, nullptr, &pComponent)))
        return;
    pComponent->setProperty(szProperty, szValue, nullptr);
}
}

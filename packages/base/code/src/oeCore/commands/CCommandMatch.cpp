/*
 * Turns the start of a console-style path such as "Lamp.Light.co" into a sorted list of the names
 * that could complete it. MatchCommand takes a list from a shared pool and has it split the text
 * at the dots; the number of parts decides whether top-level names, the members below one name, or
 * the members of one entity component are collected. Each hit becomes a record in the list, and a
 * final sort builds the order that getMatch reads by index. A list stays with its caller until
 * release hands it back to the pool.
 */
#include "oeCore/commands/CCommandMatch.h"

#include "oeCore/Utils/CObjectPool.h"
#include "oeCore/Utils/TextCompare.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/oeTrace.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace OE
{
namespace
{
typedef CObjectPool<CCommandMatchList, 4> MATCH_LIST_POOL;
// Null until a list is first acquired or the pool is created outright, and null again after
// FreeCommandMatchListPool.
MATCH_LIST_POOL* g_pMatchListPool = nullptr;

// A null name never matches. An empty prefix compares no characters, so it accepts every other
// name; that is how a trailing dot lists everything below a name.
bool StartsWith(oeConstStr szName, oeConstStr szPrefix, size_t prefixLength)
{
    return szName && StrNICmp(szName, szPrefix, prefixLength) == 0;
}

// Appends within the name's bound; answers the new end.
size_t AppendName(char (&szName)[COMMAND_MATCH_NAME_LEN + 1], size_t length, oeConstStr szText)
{
    if (!szText)
        return length;
    // Text beyond the bound is dropped silently, so a very long path yields a shortened name
    // rather than a failure.
    while (length < COMMAND_MATCH_NAME_LEN && *szText)
        szName[length++] = *szText++;
    szName[length] = 0;
    return length;
}

// Names that differ only in case count as equal here, which leaves their order to the stable sort.
bool ByName(const COMMAND_MATCH* a, const COMMAND_MATCH* b)
{
    return StrICmp(a->name, b->name) < 0;
}
}

// The index follows the sorted order, not the order found. Past the end the answer is null and the
// outputs stay untouched. The texts belong to the record, so they must not be used after the
// list's next match or its release.
oeConstStr CCommandMatchList::getMatch(oeUInt index, oeUInt* pKind, oeConstStr* pszDescription,
                                       oeConstStr* pszValue) const
{
    if (index >= m_Sorted.size())
        return nullptr;
    const COMMAND_MATCH& match = *m_Sorted[static_cast<oeInt>(index)];
    if (pKind)
        *pKind = match.kind;
    if (pszDescription)
        *pszDescription = match.description.c_str();
    if (pszValue)
        *pszValue = match.value.c_str();
    return match.name;
}

void CCommandMatchList::release()
{
    if (g_pMatchListPool)
        g_pMatchListPool->free(this);
}

COMMAND_MATCH& CCommandMatchList::add(oeUInt kind, oeConstStr szFirst, oeConstStr szSecond, oeConstStr szThird)
{
    // Records are kept between matches and reused from the front; the array grows only when all of
    // them are in use. The reference returned is meant to be filled in before the next add, which
    // may grow the array.
    if (m_NumUsed == m_Records.size())
        m_Records.pushBack(COMMAND_MATCH{});
    COMMAND_MATCH& match = m_Records[static_cast<oeInt>(m_NumUsed++)];
    match.kind = kind;
    size_t length = 0;
    match.name[0] = 0;
    if (m_bStudio)
        length = AppendName(match.name, length, "/");
    length = AppendName(match.name, length, szFirst);
    if (szSecond)
    {
        length = AppendName(match.name, length, ".");
        length = AppendName(match.name, length, szSecond);
    }
    if (szThird)
    {
        length = AppendName(match.name, length, ".");
        AppendName(match.name, length, szThird);
    }
    // A reused record still carries the texts of an earlier match, so both are emptied even when
    // the caller sets them next.
    match.description = "";
    match.value = "";
    return match;
}

// A null szSecond gives two-part names ("Lamp.color"), otherwise three-part ones
// ("Lamp.Light.color"). The two kinds let the caller tell an instance's members from a
// component's.
void CCommandMatchList::addMembers(IScriptable* pScriptable, oeConstStr szFirst, oeConstStr szSecond,
                                   oeConstStr szPrefix, oeUInt propertyKind, oeUInt commandKind)
{
    const SCRIPTING_INFO* const pInfo = pScriptable->getScriptingInfo();
    if (!pInfo)
        return;
    const size_t prefixLength = std::strlen(szPrefix);
    for (uint16_t i = 0; pInfo->properties && i < pInfo->numProperties; ++i)
    {
        const PROPERTY_INFO& info = pInfo->properties[i];
        if (!StartsWith(info.szName, szPrefix, prefixLength))
            continue;
        COMMAND_MATCH& match = szSecond ? add(propertyKind, szFirst, szSecond, info.szName)
                                        : add(propertyKind, szFirst, info.szName);
        match.description = info.szDescription ? info.szDescription : "";
        PROPERTY_VALUE value;
        std::memset(&value, 0, sizeof value);
        value.index = i;
        // A property that cannot be read keeps an empty value.
        if (OE_SUCCEEDED(pScriptable->getProperty(&value)))
        {
            const oeConstStr szValue = PropertyValueToString(&value);
            // Copied into the record before the property value is reset below, so the text need
            // not outlive that value.
            match.value = szValue ? szValue : "";
        }
        ResetPropertyValue(&value);
    }
    for (uint16_t i = 0; pInfo->commands && i < pInfo->numCommands; ++i)
    {
        const COMMAND_INFO& info = pInfo->commands[i];
        if (!StartsWith(info.szName, szPrefix, prefixLength))
            continue;
        COMMAND_MATCH& match = szSecond ? add(commandKind, szFirst, szSecond, info.szName)
                                        : add(commandKind, szFirst, info.szName);
        match.description = info.szDescription ? info.szDescription : "";
    }
}

void CCommandMatchList::matchFirst(IScene& scene, oeConstStr szPrefix, oeUInt* pNumEntities)
{
    const size_t prefixLength = std::strlen(szPrefix);
    const oeUInt numInstances = GetNumComponentInstances();
    // The index is passed as 16 bits: without the second bound, 65536 would wrap to 0 and list the
    // first instances again.
    for (oeUInt i = 0; i < numInstances && i <= 0xFFFF; ++i)
    {
        const COMPONENT_INSTANCE* const pEntry = GetComponentInstanceName(static_cast<uint16_t>(i));
        if (pEntry && StartsWith(pEntry->szName, szPrefix, prefixLength))
            add(COMMAND_MATCH_COMPONENT_INSTANCE, pEntry->szName);
    }
    ENTITY_LIST list = {0, nullptr, nullptr};
    if (OE_SUCCEEDED(scene.matchEntities(szPrefix, &list, 0, ENTITY_FILTER_ALL)))
    {
        for (oeUInt i = 0; i < list.count; ++i)
            if (list.entities[i])
                add(COMMAND_MATCH_ENTITY, list.entities[i]->getName());
        if (pNumEntities)
            *pNumEntities = list.count;
    }
    // Runs after a failed match too; the list was zeroed at the start, so it never holds stray
    // pointers.
    scene.releaseEntityList(&list);
}

// An instance and an entity may share the name: the members of the first and the components of the
// second then land in the same list.
void CCommandMatchList::matchSecond(IScene& scene, oeConstStr szFirst, oeConstStr szPrefix)
{
    void* pInterface = nullptr;
    if (OE_SUCCEEDED(GetComponentInstance(szFirst, OE_IID_SCRIPTABLE, &pInterface)) && pInterface)
        addMembers(static_cast<IScriptable*>(pInterface), szFirst, nullptr, szPrefix, COMMAND_MATCH_INSTANCE_PROPERTY,
                   COMMAND_MATCH_INSTANCE_COMMAND);

    IEntity* pEntity = nullptr;
    if (OE_FAILED(scene.acquireEntity(szFirst, &pEntity, false)) || !pEntity)
        return;
    const size_t prefixLength = std::strlen(szPrefix);
    const uint16_t numComponents = pEntity->getNumEntityComponents();
    for (uint16_t i = 0; i < numComponents; ++i)
    {
        IEntityComponent* pComponent = nullptr;
        if (OE_FAILED(pEntity->acquireEntityComponentFromIndex(i, &pComponent)) || !pComponent)
            continue;
        if (StartsWith(pComponent->getName(), szPrefix, prefixLength))
        {
            COMMAND_MATCH& match = add(COMMAND_MATCH_ENTITY_COMPONENT, szFirst, pComponent->getName());
            const oeConstStr szType = pComponent->getType();
            const oeConstStr szDescription = pComponent->getDescription();
            m_Work = "Type=";
            m_Work += szType ? szType : "";
            m_Work += ". ";
            m_Work += szDescription ? szDescription : "";
            match.description = m_Work;
        }
        // Every component acquired in the loop is released here, whether or not its name matched.
        pComponent->release();
    }
    pEntity->release();
}

void CCommandMatchList::matchThird(IScene& scene, oeConstStr szFirst, oeConstStr szSecond, oeConstStr szPrefix)
{
    IEntity* pEntity = nullptr;
    if (OE_FAILED(scene.acquireEntity(szFirst, &pEntity, false)) || !pEntity)
        return;
    IEntityComponent* pComponent = nullptr;
    if (OE_SUCCEEDED(pEntity->acquireEntityComponent(szSecond, &pComponent, false)) && pComponent)
    {
        void* pInterface = nullptr;
        if (OE_SUCCEEDED(pComponent->getInterface(OE_IID_SCRIPTABLE, &pInterface)) && pInterface)
            addMembers(static_cast<IScriptable*>(pInterface), szFirst, szSecond, szPrefix,
                       COMMAND_MATCH_COMPONENT_PROPERTY, COMMAND_MATCH_COMPONENT_COMMAND);
        pComponent->release();
    }
    pEntity->release();
}

void CCommandMatchList::sort()
{
    // Pointers are taken only now that all records exist, because growing the record array could
    // have moved them.
    m_Sorted.clear();
    m_Sorted.reserve(m_NumUsed);
    for (oeUInt i = 0; i < m_NumUsed; ++i)
        m_Sorted.pushBack(&m_Records[static_cast<oeInt>(i)]);
    // Instances and entities each arrive in name order: one stable sort
    // gives the order of inserting each at its sorted place, equal names
    // in the order found.
    std::stable_sort(m_Sorted.begin(), m_Sorted.end(), ByName);
}

void CCommandMatchList::match(oeConstStr szText, oeUInt* pNumEntities)
{
    // Resetting first means that every early return below leaves an empty list, not the previous
    // result.
    m_NumUsed = 0;
    m_Sorted.clear();
    m_bStudio = false;
    if (pNumEntities)
        *pNumEntities = 0;
    if (!szText)
        return;

    const char* p = szText;
    while (*p == ' ' || *p == '\t' || *p == '\r')
        ++p;
    // The slash is remembered and add puts it back before each name, so "/La" offers "/Lamp"
    // rather than "Lamp".
    if (*p == '/')
    {
        m_bStudio = true;
        ++p;
    }
    if (!*p)
        return;

    // Up to three parts, each cut to its bound; a '.' at the very end starts
    // an empty last part.
    char szParts[3][COMMAND_MATCH_PART_LEN + 1] = {};
    // The level counts the parts stored so far. "Lamp" ends at one part, "Lamp." at two with the
    // second empty, and "Lamp.Light.co" at three.
    oeUInt level = COMMAND_MATCH_LEVEL_NONE;
    while (true)
    {
        const char* const pEnd = std::strchr(p, '.');
        const size_t length = pEnd ? static_cast<size_t>(pEnd - p) : std::strlen(p);
        // Tested before the copy: a fourth part, even an empty one as in "a.b.c.", has no place in
        // szParts and gives no matches.
        if (level == COMMAND_MATCH_LEVEL_THIRD)
            return;
        const size_t kept = std::min(length, COMMAND_MATCH_PART_LEN);
        std::memcpy(szParts[level], p, kept);
        szParts[level][kept] = 0;
        ++level;
        if (!pEnd)
            break;
        p = pEnd + 1;
    }

    // Without an active scene nothing is matched, component instances included.
    IScene* const pScene = GetActiveScene();
    if (!pScene)
        return;
    if (level == COMMAND_MATCH_LEVEL_FIRST)
        matchFirst(*pScene, szParts[0], pNumEntities);
    else if (level == COMMAND_MATCH_LEVEL_SECOND)
        matchSecond(*pScene, szParts[0], szParts[1]);
    else
        matchThird(*pScene, szParts[0], szParts[1], szParts[2]);
    sort();
}

void CreateCommandMatchListPool()
{
    if (!g_pMatchListPool)
        g_pMatchListPool = new (std::nothrow) MATCH_LIST_POOL();
}

void FreeCommandMatchListPool()
{
    delete g_pMatchListPool;
    g_pMatchListPool = nullptr;
}

// Makes the pool on demand, so no earlier set-up call is needed; null when either the pool or a
// list cannot be allocated.
CCommandMatchList* AcquireCommandMatchList()
{
    CreateCommandMatchListPool();
    if (!g_pMatchListPool)
        return nullptr;
    try
    {
        return g_pMatchListPool->allocate();
    }
    catch (...)
    {
        return nullptr;
    }
}
}

using namespace OE;

// The unnamed flag has no effect. Null means null text or a failure; text that merely matches
// nothing gives an empty list, which the caller must still release.
OE::ICommandMatchList* MatchCommand(oeConstStr szText, bool, oeUInt* pNumEntities)
{
    CTraceScope trace("MatchCommand");
    if (pNumEntities)
        *pNumEntities = 0;
    if (!szText)
        return nullptr;
    CCommandMatchList* const pList = AcquireCommandMatchList();
    if (!pList)
        return nullptr;
    try
    {
        pList->match(szText, pNumEntities);
    }
    catch (...)
    {
        // Out of memory part-way: what was found stays unsorted, so hand back none.
        pList->release();
        return nullptr;
    }
    return pList;
}

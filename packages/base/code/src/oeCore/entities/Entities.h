// Name rules of the entity framework and the splitting of full names made of
// an entity, a component and a property name joined by points.
#pragma once

#include "oeCore/oeAssert.h"
#include "oeCore/oeEntityNames.h"
#include "oePlatform/Text.h"

#include <cstring>

// A template name: a letter, '_' or '/', then letters, digits, '_' or '/', at
// most 255 characters. The length goes to pLength (when given) on success;
// otherwise OE_F_INVALID_ENTITY_TEMPLATE_NAME.
oeResult CheckEntityTemplateName(oeConstStr szName, oeUInt* pLength);

namespace OE
{
// Item and property names of SplitItemPropertyName are buffers of this size.
constexpr oeUInt ITEM_PROPERTY_NAME_SIZE = 256;

// "_", the longest run of letters, digits and '_' that ends szBase (its last
// 243 characters at most), "_" and the number: at most 255 characters, so it
// always fits an entity name buffer. A null base gives "_" and the number.
void MakeDefaultEntityName(oeConstStr szBase, char (&szName)[ENTITY_NAME_SIZE], oeUInt number);

namespace EntityNames
{
// length characters of szFrom, cut to what a buffer of `size` holds, terminated.
inline void CopyPart(char* szTo, oeUInt size, const char* szFrom, size_t length)
{
    if (length > size - 1)
        length = size - 1;
    std::memcpy(szTo, szFrom, length);
    szTo[length] = 0;
}

inline void Clear(char* sz)
{
    if (sz)
        *sz = 0;
}
}

// "entity.component": the entity is the text before the first point (cut to
// 255 characters), the component everything after it (cut to 63). Without a
// point the whole text is the entity and the component is empty.
// szComponent holds ENTITY_COMPONENT_NAME_SIZE characters, szEntity ENTITY_NAME_SIZE.
inline void SplitEntityComponentName(oeConstStr szName, char* szComponent, char* szEntity)
{
    const bool bName = OE_VERIFY_TEXT(szName, "szName");
    const bool bEntity = OE_VERIFY_TEXT(szEntity, "szEntity");
    const bool bComponent = OE_VERIFY_TEXT(szComponent, "szComponent");
    if (!(bName && bEntity && bComponent))
    {
        EntityNames::Clear(szEntity);
        EntityNames::Clear(szComponent);
        return;
    }
    const char* const pPoint = std::strchr(szName, '.');
    if (!pPoint)
    {
        EntityNames::CopyPart(szEntity, ENTITY_NAME_SIZE, szName, std::strlen(szName));
        *szComponent = 0;
        return;
    }
    EntityNames::CopyPart(szEntity, ENTITY_NAME_SIZE, szName, static_cast<size_t>(pPoint - szName));
    EntityNames::CopyPart(szComponent, ENTITY_COMPONENT_NAME_SIZE, pPoint + 1, std::strlen(pPoint + 1));
}

// "entity.component.property": the entity up to the first point (cut to 255),
// the component up to the next (cut to 63), the property the rest (cut to 63).
// Missing parts are empty. szProperty holds ENTITY_COMPONENT_NAME_SIZE characters.
inline void SplitEntityComponentPropertyName(oeConstStr szName, char* szComponent, char* szEntity, char* szProperty)
{
    const bool bName = OE_VERIFY_TEXT(szName, "szName");
    const bool bEntity = OE_VERIFY_TEXT(szEntity, "szEntity");
    const bool bComponent = OE_VERIFY_TEXT(szComponent, "szComponent");
    const bool bProperty = OE_VERIFY_TEXT(szProperty, "szProperty");
    if (!(bName && bEntity && bComponent && bProperty))
    {
        EntityNames::Clear(szEntity);
        EntityNames::Clear(szComponent);
        EntityNames::Clear(szProperty);
        return;
    }
    const char* const pFirst = std::strchr(szName, '.');
    const char* const pSecond = pFirst ? std::strchr(pFirst + 1, '.') : nullptr;
    const char* const pEntityEnd = pFirst ? pFirst : szName + std::strlen(szName);
    EntityNames::CopyPart(szEntity, ENTITY_NAME_SIZE, szName, static_cast<size_t>(pEntityEnd - szName));
    *szComponent = 0;
    *szProperty = 0;
    if (!pFirst)
        return;
    const char* const pComponent = pFirst + 1;
    const char* const pComponentEnd = pSecond ? pSecond : pComponent + std::strlen(pComponent);
    EntityNames::CopyPart(szComponent, ENTITY_COMPONENT_NAME_SIZE, pComponent,
                          static_cast<size_t>(pComponentEnd - pComponent));
    if (pSecond)
        EntityNames::CopyPart(szProperty, ENTITY_COMPONENT_NAME_SIZE, pSecond + 1, std::strlen(pSecond + 1));
}

// "item.property" or "entity.component.property": the property is what
// follows the last point taken (the first, or the second when there are two
// or more), the item what comes before it; without a point the item is empty
// and the property is the whole text. Both buffers hold ITEM_PROPERTY_NAME_SIZE characters.
inline void SplitItemPropertyName(oeConstStr szName, char* szItem, char* szProperty)
{
    const bool bName = OE_VERIFY_TEXT(szName, "szName");
    const bool bItem = OE_VERIFY_TEXT(szItem, "szItem");
    const bool bProperty = OE_VERIFY_TEXT(szProperty, "szProperty");
    if (!(bName && bItem && bProperty))
    {
        EntityNames::Clear(szItem);
        EntityNames::Clear(szProperty);
        return;
    }
    const char* pSplit = std::strchr(szName, '.');
    if (pSplit)
    {
        const char* const pSecond = std::strchr(pSplit + 1, '.');
        if (pSecond)
            pSplit = pSecond;
    }
    if (!pSplit)
    {
        *szItem = 0;
        EntityNames::CopyPart(szProperty, ITEM_PROPERTY_NAME_SIZE, szName, std::strlen(szName));
        return;
    }
    EntityNames::CopyPart(szItem, ITEM_PROPERTY_NAME_SIZE, szName, static_cast<size_t>(pSplit - szName));
    EntityNames::CopyPart(szProperty, ITEM_PROPERTY_NAME_SIZE, pSplit + 1, std::strlen(pSplit + 1));
}
}

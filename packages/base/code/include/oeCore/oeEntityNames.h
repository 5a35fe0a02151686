// Records that name things of the entity framework. Names in them are handles
// from the entity name manager: stable text pointers owned by the framework.
#pragma once

#include "oeCore/Utils/TextCompare.h"
#include "oeCore/oeTypes.h"

namespace OE
{
// The entity name that, in a template or a component reference, stands for
// the entity it is read for. Compared ignoring case wherever it is read.
inline constexpr char THIS_ENTITY_NAME[] = "@this";

inline bool IsThisEntityName(oeConstStr szName)
{
    return szName && StrICmp(szName, THIS_ENTITY_NAME) == 0;
}

// Entity names are at most 255 characters, component names 63.
constexpr oeUInt ENTITY_NAME_SIZE = 256;
constexpr oeUInt ENTITY_COMPONENT_NAME_SIZE = 64;

// One node of a tag list. An entity's list is in case-insensitive name order,
// an entity state's in the order the tags were added. Walk it; never change it.
struct ENTITY_TAG
{
    oeConstStr name;
    ENTITY_TAG* next;
};

// Names a component by its entity and its own name; as text "entity.component".
// It holds a pointer, so it is never sent or saved as bytes.
struct ENTITY_COMPONENT_NAME
{
    char entityName[ENTITY_NAME_SIZE];
    oeConstStr componentName;
};
}

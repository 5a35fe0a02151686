/*
 * Checks template names and builds default entity names. Both work on the same character tests,
 * which follow the current C locale, except that template names may also hold '/'.
 */
#include "oeCore/entities/Entities.h"

#include "oeCore/oeResult.h"

#include <cctype>
#include <cstdio>

namespace
{
// The C classes take unsigned values; a negative char is undefined behaviour.
bool IsLetter(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

bool IsNameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

const oeUInt MAX_TEMPLATE_NAME_LENGTH = 255;
// Room for "_", "_" and ten digits within an entity name of 255 characters.
const size_t MAX_DEFAULT_NAME_TAIL = 243;
}

oeResult CheckEntityTemplateName(oeConstStr szName, oeUInt* pLength)
{
    if (!szName || !(IsLetter(*szName) || *szName == '_' || *szName == '/'))
        return OE_F_INVALID_ENTITY_TEMPLATE_NAME;
    oeUInt length = 1;
    for (; szName[length]; ++length)
    {
        const char c = szName[length];
        // Index 255 would be the 256th character, so a name of 255 passes and a longer one fails.
        // An empty name has already failed the first-character test.
        if (!(IsNameCharacter(c) || c == '/') || length >= MAX_TEMPLATE_NAME_LENGTH)
            return OE_F_INVALID_ENTITY_TEMPLATE_NAME;
    }
    if (pLength)
        *pLength = length;
    return 0;
}

namespace OE
{
void MakeDefaultEntityName(oeConstStr szBase, char (&szName)[ENTITY_NAME_SIZE], oeUInt number)
{
    if (!szBase)
    {
        std::snprintf(szName, sizeof szName, "_%u", number);
        return;
    }
    const char* const pEnd = szBase + std::strlen(szBase);
    const char* pTail = pEnd;
    // Walks back from the end to the first character no name may hold: "props/door" with number 7
    // gives "_door_7", and "door-" leaves an empty tail and gives "__7".
    while (pTail > szBase && IsNameCharacter(pTail[-1]) && static_cast<size_t>(pEnd - pTail) < MAX_DEFAULT_NAME_TAIL)
        --pTail;
    std::snprintf(szName, sizeof szName, "_%.*s_%u", static_cast<int>(pEnd - pTail), pTail, number);
}
}

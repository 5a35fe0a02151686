// The keys of a template's own values in template files ("_name",
// "_parents", ...), shared by the property-tree and XML loaders; the XML
// loader reads the six that its format has.
#pragma once

#include "oeCore/Utils/TextCompare.h"
#include "oeCore/oeTypes.h"

#include <cstring>

namespace OE
{
struct TEMPLATE_FILE_KEYS
{
    oeConstStr szName = nullptr;
    oeConstStr szDescription = nullptr;
    oeConstStr szComponents = nullptr;
    oeConstStr szParents = nullptr;
    oeConstStr szPriority = nullptr;
    oeConstStr szCompleteEntity = nullptr;
    oeConstStr szLayer = nullptr;
    oeConstStr szTags = nullptr;

    // The place of the key's value, null for a key that is not one of them.
    // Told apart by the letter after the "_": a file gives many keys, and
    // each would otherwise be compared with every name.
    oeConstStr* find(oeConstStr szKey)
    {
        if (szKey[0] != '_')
            return nullptr;
        // Files mostly spell the keys as documented: the exact compare settles those.
        const auto is = [szKey](oeConstStr szKnown) {
            return std::strcmp(szKey, szKnown) == 0 || StrICmp(szKey, szKnown) == 0;
        };
        switch (FoldToLower(static_cast<unsigned char>(szKey[1])))
        {
        case 'n':
            return is("_name") ? &szName : nullptr;
        case 'd':
            return is("_description") ? &szDescription : nullptr;
        case 'c':
            // "_compo..." or "_compl...": the sixth letter tells which to compare.
            if (szKey[2] && szKey[3] && szKey[4] && FoldToLower(static_cast<unsigned char>(szKey[5])) == 'l')
                return is("_completeEntity") ? &szCompleteEntity : nullptr;
            return is("_components") ? &szComponents : nullptr;
        case 'p':
            if (FoldToLower(static_cast<unsigned char>(szKey[2])) == 'r')
                return is("_priority") ? &szPriority : nullptr;
            return is("_parents") ? &szParents : nullptr;
        case 'l':
            return is("_layer") ? &szLayer : nullptr;
        case 't':
            return is("_tags") ? &szTags : nullptr;
        default:
            return nullptr;
        }
    }
    // A key given twice keeps its first value. False for another key.
    bool take(oeConstStr szKey, oeConstStr szValue)
    {
        oeConstStr* const pszValue = find(szKey);
        if (!pszValue)
            return false;
        if (!*pszValue)
            *pszValue = szValue;
        return true;
    }
};
}

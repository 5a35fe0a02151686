#include "oeCore/Utils/ScriptableTable.h"

#include "oeCore/oeModule.h"

namespace OE
{
namespace Scripting
{
// A plug-in asks the registry each time: it cannot see when the core deletes
// its types, so a kept pointer could outlive them. The lookup is a bisection
// over a dozen names.
IScriptValueType* GetKindType(PROPERTY_KIND kind)
{
    if (static_cast<unsigned>(kind) >= sizeof PROPERTY_KIND_NAMES / sizeof PROPERTY_KIND_NAMES[0])
        return nullptr;
    return GetScriptValueType(PROPERTY_KIND_NAMES[kind]);
}
}
}

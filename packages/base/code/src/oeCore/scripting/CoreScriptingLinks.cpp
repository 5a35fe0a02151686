#include "oeCore/scripting/CoreScriptingLinks.h"

#include "oeCore/oeResult.h"

namespace OE
{
oeResult CoreLink_ExecuteCommandFile(oeConstStr)
{
    return OE_F_NOT_IMPLEMENTED;
}

oeResult CoreLink_ParseProperty(oeConstStr, CORE_PROPERTY_PATH*)
{
    return OE_F_NOT_IMPLEMENTED;
}

IUndoManager* CoreLink_GetActiveStudioUndoManager()
{
    return nullptr;
}

bool CoreLink_DestroyStudioScene(oeConstStr)
{
    return false;
}
}

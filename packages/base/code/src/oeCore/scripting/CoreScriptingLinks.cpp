#include "oeCore/scripting/CoreScriptingLinks.h"


namespace OE
{
IUndoManager* CoreLink_GetActiveStudioUndoManager()
{
    return nullptr;
}

bool CoreLink_DestroyStudioScene(oeConstStr)
{
    return false;
}
}

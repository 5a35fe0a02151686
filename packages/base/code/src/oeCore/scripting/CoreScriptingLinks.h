// What the core scripting component asks of services that join the core
// later: the command language's command files and property paths, and the
// studio scenes. Each answers as "not there" until its service fills it in.
#pragma once

#include "oeCore/oeEntityNames.h"
#include "oeCore/oeTypes.h"

#include <cstdint>

namespace OE
{
class IScene;
class IScriptable;
class IUndoManager;

// The command language's ExecuteCommandFile.
oeResult CoreLink_ExecuteCommandFile(oeConstStr szFile);

// The command language's property path ("[scene:][entity.]component.property")
// resolved to its owner: the scene when the path reaches an entity (null
// otherwise), the scriptable face, the property index and the three names.
struct CORE_PROPERTY_PATH
{
    IScene* pScene;
    IScriptable* pScriptable;
    uint16_t index;
    char szEntity[ENTITY_NAME_SIZE];
    char szComponent[ENTITY_COMPONENT_NAME_SIZE];
    char szProperty[ENTITY_COMPONENT_NAME_SIZE];
};
oeResult CoreLink_ParseProperty(oeConstStr szPath, CORE_PROPERTY_PATH* pPath);

// The studio scenes: the active studio scene's undo manager, or null.
IUndoManager* CoreLink_GetActiveStudioUndoManager();
// Destroys the studio scene of that name; false when there is none.
bool CoreLink_DestroyStudioScene(oeConstStr szName);
}

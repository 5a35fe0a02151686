// The userdata that stand for engine objects in a Lua state: entities and
// entity components, each holding one reference, and component instances,
// which hold their name. Each object has one userdata per state, kept in the
// weak caches of the library's environment table (one per scene, keyed by the
// scene; one for the instances, keyed by the "Lua" component). Entity
// components and instances get a metatable per name ("oe_<name>_ECMT",
// "oe_<name>_SCMT") whose functions read and write the properties ("getX",
// "setX") and run the commands of the object's scripting description.
#pragma once

#include "oeCore/oeObject.h"
#include "oeCore/oeTypes.h"

struct lua_State;

namespace OE
{
class IEntity;
class IEntityComponent;

namespace Lua
{
// Each takes over the caller's reference (given back at once when the object
// has its userdata already) and leaves the cache, then the userdata, on top.
// Called from the library's functions: the environment is theirs.
void PushEntity(lua_State* pState, IEntity* pEntity);
void PushEntityComponent(lua_State* pState, IEntityComponent* pComponent);
// The instance as the registry names it; no reference is taken.
void PushComponentInstance(lua_State* pState, oeConstStr szName, IObject* pInstance);

// The entity of an entity userdata at the index: null for anything else, for
// one whose entity was let go, and once the entity pools it came from ended.
IEntity* ToEntity(lua_State* pState, int index);

// Drops the cache of a scene that is gone, from outside the library's
// functions; allocates nothing.
void ForgetSceneCache(lua_State* pState, void* pScene);

// Into the open state, with the library's environment current: the
// metatable "oe_Entity", the functions its __index hands out and the
// protected steps of the pushes.
void OpenEntityMetatable(lua_State* pState);
}
}

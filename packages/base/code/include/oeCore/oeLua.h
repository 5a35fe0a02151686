// The Lua host as plug-ins see it: the "Lua" component (OE_IID_LUA) with its
// named Lua 5.1 states, and the face of the "LuaSceneState" entity component
// (OE_IID_LUA_SCENE_STATE) that gives a scene a state of its own.
#pragma once

#include "oeCore/oeObject.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeTypes.h"

#include <cstdint>

// Lua's own state; only code that drives Lua itself needs its header.
struct lua_State;

namespace OE
{
struct PROPERTY_VALUE;

namespace Lua
{
// One named Lua state, owned by the "Lua" component.
class ILuaState
{
public:
    // "" for none.
    virtual oeConstStr getName() const = 0;
    virtual const lua_State* getLuaState() const = 0;
    virtual lua_State* getLuaState() = 0;
    // Both answer OE_F_NOT_IMPLEMENTED.
    virtual oeResult loadScript(oeConstStr szFile) = 0;
    virtual oeResult execute() = 0;
    // Streams the file through the "ResourceManager" and runs it. A load or
    // run error is logged with OE_F_LUA_EXECUTE_ERROR and answered; the
    // results of a run stay on the state's stack until its next run.
    virtual oeResult executeScript(oeConstStr szFile) = 0;
    // 0; collects nothing.
    virtual oeResult collectGarbage() = 0;

protected:
    // Destroyed through the component's destroyState.
    virtual ~ILuaState() = default;
};

// The "Lua" component, made on first request through its factory.
class ILua : public IObject
{
public:
    // OE_F_INVALID_ARG for a null name, OE_F_LUA_STATE_NAME_ALREADY_EXISTS
    // for a name in use (ignoring case); ppState may be null.
    virtual oeResult createState(oeConstStr szName, ILuaState** ppState) = 0;
    // "_Default", or null once it is destroyed.
    virtual ILuaState* getDefaultState() = 0;
    virtual oeUInt getNumStates() = 0;
    // In name order; null past the end.
    virtual ILuaState* getState(uint16_t index) = 0;
    virtual oeResult executeScriptInState(ILuaState* pState, oeConstStr szFile) = 0;
    // OE_F_FAIL for a state that is not this component's.
    virtual oeResult destroyState(ILuaState* pState) = 0;
    // In the default state; OE_F_LUA_NO_DEFAULT_STATE without one.
    virtual oeResult executeScript(oeConstStr szFile) = 0;
    // Every state's, in name order.
    virtual void collectGarbage() = 0;
    // The component has no properties: both answer OE_F_INVALID_PROPERTY.
    virtual oeResult loadProperty_NoSet(PROPERTY_VALUE* pValue) = 0;
    virtual oeResult saveProperty_NoGet(PROPERTY_VALUE* pValue) = 0;

protected:
    virtual ~ILua() = default;
};

// The Lua state of a scene, named after it, which its "LuaSceneState"
// component holds from its pre-load to its shut-down. Without a state every
// operation answers OE_F_FAIL, getName "" and getLuaState null.
class ILuaSceneState
{
public:
    virtual oeConstStr getName() const = 0;
    virtual const lua_State* getLuaState() const = 0;
    virtual lua_State* getLuaState() = 0;
    virtual oeResult loadScript(oeConstStr szFile) = 0;
    virtual oeResult execute() = 0;
    // A relative name that does not begin with ".." loses its leading
    // characters up to the first letter and goes under the package folder;
    // separators are normalised. A name too long for a path is refused.
    virtual oeResult executeScript(oeConstStr szFile) = 0;
    virtual oeResult collectGarbage() = 0;

protected:
    ~ILuaSceneState() = default;
};
}
}

// "LuaSceneState": the entity component that gives its scene a Lua state of
// its own, named after the scene. The state is made when the component is
// pre-loaded (when the "Lua" component exists) and destroyed when it shuts
// down; script files run in it by command or through OE_IID_LUA_SCENE_STATE.
#pragma once

#include "oeCore/Utils/CEntityComponentImplBase.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/oeLua.h"

namespace OE
{
namespace Lua
{
class CLuaSceneState final : public CScriptableEntityComponentImpl<CLuaSceneState>, public ILuaSceneState
{
public:
    typedef CPooledFactory<CLuaSceneState, 1> FACTORY;

    // The core module adopts the factory and deletes it with deleteFactory.
    static FACTORY* getFactory();
    static void deleteFactory(void* pFactory);
    static const CScriptingTable<CLuaSceneState>& scriptingTable();

    CLuaSceneState(FACTORY& factory, IEntityComponent* pOwner);

    // OE_IID_LUA_SCENE_STATE gives the scene state face; other ids as the base.
    oeResult getInterface(oeUInt id, void** ppInterface) override;
    void release() override;
    const ENTITY_COMPONENT_INFO* getEntityComponentInfo() override;
    // The state named after the entity's scene, when "Lua" exists; a failure
    // to make it is answered and the component is not loaded.
    oeResult preLoadEntityComponent() override;
    void shutdownEntityComponent() override;

    oeConstStr getName() const override;
    const lua_State* getLuaState() const override;
    lua_State* getLuaState() override;
    oeResult loadScript(oeConstStr szFile) override;
    oeResult execute() override;
    oeResult executeScript(oeConstStr szFile) override;
    oeResult collectGarbage() override;

private:
    // The commands, each answering 0.
    oeResult cmdCollectGarbage(oeUInt numArgs, const SCRIPT_VALUE* args, SCRIPT_VALUE* pResult);
    oeResult cmdExecute(oeUInt numArgs, const SCRIPT_VALUE* args, SCRIPT_VALUE* pResult);
    oeResult cmdExecuteScript(oeUInt numArgs, const SCRIPT_VALUE* args, SCRIPT_VALUE* pResult);
    oeResult cmdLoadScript(oeUInt numArgs, const SCRIPT_VALUE* args, SCRIPT_VALUE* pResult);

    // The state while the "Lua" component still holds it: it may have gone
    // with that component, or been destroyed through it, and another state
    // may have been made at its address since.
    ILuaState* liveState() const;

    FACTORY& m_Factory;
    // Made by the pre-load, null before it, after the shut-down and without
    // "Lua": a pooled object never reaches a state of another scene.
    ILuaState* m_pState = nullptr;
    // Its CLuaState::getSerial.
    uint64_t m_StateSerial = 0;

    static FACTORY* s_pFactory;
};
}
}

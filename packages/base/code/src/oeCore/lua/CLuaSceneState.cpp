/*
 * Ties one Lua state to a scene: the state is created under the scene's name when the component is
 * preloaded and destroyed when it shuts down. The "Lua" component owns the state and may close it
 * earlier, so this class keeps an address and a serial instead of relying on the pointer. Each use
 * goes through liveState, which answers null once that state is gone, and the calls then fail or
 * return an empty answer. The script commands wrap the same public methods.
 */
#include "oeCore/lua/CLuaSceneState.h"

#include "oeCore/files/FilePaths.h"
#include "oeCore/lua/CLua.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeScene.h"
#include "oeCore/system/Components.h"

namespace OE
{
namespace Lua
{
namespace
{
const COMMAND_ARG_INFO ARGS_FILE[] = {{"file", "STRING"}};

const ENTITY_COMPONENT_INFO& LuaSceneStateInfo()
{
    // Built on first use and kept for the rest of the process, so the reference handed to the
    // factory stays valid.
    static const ENTITY_COMPONENT_INFO s_Info = {"LuaSceneState", "Lua Scene State", __FILE__,
                                                 CLuaSceneState::scriptingTable().getInfo(), 0, 0};
    return s_Info;
}

// Asks the component registry, so the answer may be an ILua other than the core's own CLua, or
// null when none is registered.
ILua* FindLua()
{
    void* pInterface = nullptr;
    return OE_SUCCEEDED(GetComponentInstance("Lua", OE_IID_LUA, &pInterface)) ? static_cast<ILua*>(pInterface)
                                                                                : nullptr;
}
}

CLuaSceneState::FACTORY* CLuaSceneState::s_pFactory = nullptr;

CLuaSceneState::FACTORY* CLuaSceneState::getFactory()
{
    return FactoryOnFirstUse(s_pFactory, [] { return new FACTORY(LuaSceneStateInfo()); });
}

void CLuaSceneState::deleteFactory(void* pFactory)
{
    DeleteAdoptedFactory(s_pFactory, pFactory);
}

const CScriptingTable<CLuaSceneState>& CLuaSceneState::scriptingTable()
{
    typedef CLuaSceneState C;
    static const CScriptingTable<C> s_Table(
        "OE::Lua::CLuaSceneState",
        {ReadOnlyProperty<&C::getName>("name", "The name of the lua state for this scene.")},
        {Command<&C::cmdCollectGarbage>("collectGarbage", "Runs the incremental garbage collector for the current state."),
         Command<&C::cmdExecute>("execute", "Executes the current state."),
         Command<&C::cmdExecuteScript>("executeScript", "Executes the specified lua file in this state.", ARGS_FILE),
         Command<&C::cmdLoadScript>("loadScript", "Loads the specified lua file in this state.", ARGS_FILE)});
    return s_Table;
}

CLuaSceneState::CLuaSceneState(FACTORY& factory, IEntityComponent* pOwner)
    : CScriptableEntityComponentImpl(pOwner), m_Factory(factory)
{
    EntityComponentImpls::RefreshLoadPropertiesFailed();
}

oeResult CLuaSceneState::getInterface(oeUInt id, void** ppInterface)
{
    if (id != OE_IID_LUA_SCENE_STATE)
        return CScriptableEntityComponentImpl::getInterface(id, ppInterface);
    if (!OE_VERIFY_TEXT(ppInterface, "ppInterface"))
        return OE_F_INVALID_ARG;
    *ppInterface = static_cast<ILuaSceneState*>(this);
    return 0;
}

void CLuaSceneState::release()
{
    m_Factory.releaseObject(this);
}

const ENTITY_COMPONENT_INFO* CLuaSceneState::getEntityComponentInfo()
{
    return m_Factory.getInfo();
}

oeResult CLuaSceneState::preLoadEntityComponent()
{
    CTraceScope trace("OE::Lua::CLuaSceneState::preLoadEntityComponent");
    // Forgets a state from an earlier load, so that each early or failed return below leaves the
    // component without one.
    m_pState = nullptr;
    ILua* const pLua = FindLua();
    // Lua is optional: without it the load goes on and the component simply has no state.
    if (!pLua)
        return 0;
    const IEntityComponent* const pOwner = getOwner();
    const IScene* const pScene = pOwner ? pOwner->getScene() : nullptr;
    ILuaState* pState = nullptr;
    // A scene name that is already taken, ignoring case, makes CLua refuse. A second component in
    // the same scene therefore fails here with m_pState null, and its shutdown cannot destroy the
    // first one's state.
    const oeResult result = pLua->createState(pScene ? pScene->getName() : nullptr, &pState);
    // Only the core's own "Lua" makes states that carry a serial.
    CLua* const pInstance = CLua::getInstance();
    // The cast to CLuaState below is valid only for a state that CLua made, hence the comparison
    // of the two interfaces.
    if (OE_SUCCEEDED(result) && pState && pInstance && static_cast<ILua*>(pInstance) == pLua)
    {
        m_pState = pState;
        m_StateSerial = static_cast<CLuaState*>(pState)->getSerial();
    }
    return result;
}

ILuaState* CLuaSceneState::liveState() const
{
    const CLua* const pLua = CLua::getInstance();
    // The stored pointer is only compared until the component has found it in its list with the
    // same serial. A state destroyed by someone else, or a new one at the same address, gives null
    // here.
    return m_pState && pLua ? pLua->findState(m_pState, m_StateSerial) : nullptr;
}

void CLuaSceneState::shutdownEntityComponent()
{
    CTraceScope trace("OE::Lua::CLuaSceneState::shutdownEntityComponent");
    ILuaState* const pState = liveState();
    // Cleared before the state is destroyed, so that a finaliser coming back to this component
    // finds no state, and a second shutdown does nothing.
    m_pState = nullptr;
    if (!pState)
        return;
    if (ILua* const pLua = FindLua())
        pLua->destroyState(pState);
}

oeConstStr CLuaSceneState::getName() const
{
    ILuaState* const pState = liveState();
    return pState ? pState->getName() : "";
}

const lua_State* CLuaSceneState::getLuaState() const
{
    const ILuaState* const pState = liveState();
    return pState ? pState->getLuaState() : nullptr;
}

lua_State* CLuaSceneState::getLuaState()
{
    // The result is good only while the state lives, so callers should ask again and not keep it.
    ILuaState* const pState = liveState();
    return pState ? pState->getLuaState() : nullptr;
}

oeResult CLuaSceneState::loadScript(oeConstStr szFile)
{
    ILuaState* const pState = liveState();
    return pState ? pState->loadScript(szFile) : OE_F_FAIL;
}

oeResult CLuaSceneState::execute()
{
    ILuaState* const pState = liveState();
    return pState ? pState->execute() : OE_F_FAIL;
}

oeResult CLuaSceneState::executeScript(oeConstStr szFile)
{
    ILuaState* const pState = liveState();
    if (!pState)
        return OE_F_FAIL;
    // The state gets the resolved path, held on this stack frame for the length of the run. A name
    // that cannot be resolved runs nothing.
    char szPath[PATH_BUFFER_SIZE];
    if (!ResolveFilePath(szFile, szPath))
        return OE_F_FAIL;
    return pState->executeScript(szPath);
}

oeResult CLuaSceneState::collectGarbage()
{
    ILuaState* const pState = liveState();
    return pState ? pState->collectGarbage() : OE_F_FAIL;
}

oeResult CLuaSceneState::cmdCollectGarbage(oeUInt, const SCRIPT_VALUE*, SCRIPT_VALUE*)
{
    // The result is dropped, so a script calling this command gets 0 even when the scene has no
    // live state; the other commands below do the same.
    collectGarbage();
    return 0;
}

oeResult CLuaSceneState::cmdExecute(oeUInt, const SCRIPT_VALUE*, SCRIPT_VALUE*)
{
    execute();
    return 0;
}

oeResult CLuaSceneState::cmdExecuteScript(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    // Takes for granted that the caller supplies the one argument ARGS_FILE declares, as
    // cmdLoadScript does.
    executeScript(args[0].data.szText);
    return 0;
}

oeResult CLuaSceneState::cmdLoadScript(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    loadScript(args[0].data.szText);
    return 0;
}
}
}

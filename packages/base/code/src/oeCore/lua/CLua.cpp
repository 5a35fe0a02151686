/*
 * Hosts the engine's Lua states: it creates them under unique names, finds them by name, index or
 * address, runs script files in them and closes them. Script commands and the ILua calls end in
 * the same methods, which hand the work to a CLuaState. A state brackets each run with beginRun
 * and endRun, and the count kept there decides when destruction may happen. While scripts run,
 * destroying a running state or releasing the component is only noted, and endRun carries it out
 * once the C stack no longer needs the object.
 */
#include "oeCore/lua/CLua.h"

#include "oeCore/foundation/LogTexts.h"
#include "oeCore/lua/LuaObjects.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeProfile.h"
#include "oeCore/system/Components.h"

namespace OE
{
namespace Lua
{
namespace
{
CLua::FACTORY* s_pFactory = nullptr;

const COMMAND_ARG_INFO ARGS_FILE[] = {{"file", "STRING"}};
// The order is the order of the args array: cmdExecuteScriptInState reads the file from args[0]
// and the state's name from args[1].
const COMMAND_ARG_INFO ARGS_FILE_STATE[] = {{"file", "STRING"}, {"state", "STRING"}};
}

const CScriptingTable<CLua>& CLua::scriptingTable()
{
    static const CScriptingTable<CLua> s_Table(
        "OE::Lua::CLua", {},
        {Command<&CLua::cmdCollectGarbage>("collectGarbage", "Runs the incremental garbage collector for all lua states."),
         Command<&CLua::cmdExecuteScript>("executeScript", "Executes the specified lua file in the default state.",
                                          ARGS_FILE),
         Command<&CLua::cmdExecuteScriptInState>("executeScriptInState",
                                                 "Executes the specified lua file in the specified lua state.",
                                                 ARGS_FILE_STATE)});
    return s_Table;
}

CLua::FACTORY* CLua::getFactory()
{
    return FactoryOnFirstUse(s_pFactory,
                             [] { return new FACTORY(COMPONENT_FACTORY_INFO{"Lua", "Lua.", __FILE__, scriptingTable().getInfo()}); });
}

void CLua::deleteFactory(void* pFactory)
{
    DeleteAdoptedFactory(s_pFactory, pFactory);
}

CLua* CLua::s_pInstance = nullptr;

CLua::CLua(FACTORY& factory) : m_pFactory(&factory) {}

CLua::~CLua()
{
    // Only our own registration: a failed one must not take another "Lua" away.
    if (m_bRegistered)
        RemoveComponentInstance("Lua");
    // Done before the states go, because the handler walks m_States.
    if (m_bWatchingScenes)
        UnregisterForEvent(EVENT_TYPE_SCENE_DESTROYED, &m_SceneWatch);
    // Cleared before the states close, so that a finaliser calling executeScript gets
    // OE_F_LUA_NO_DEFAULT_STATE and not a state that is being torn down.
    m_pDefaultState = nullptr;
    // Closing a state may run its scripts' finalisers, which still find the component.
    m_States.clear();
    m_Converters.clear();
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

// The instance pointer comes first, so that getInstance already answers while "_Default" is being
// made. The component is registered last, when its default state is ready for whoever looks it up.
// A failure on the way undoes nothing here: the two flags tell the destructor which registrations
// exist.
oeResult CLua::setUp()
{
    CTraceScope trace("OE::Lua::CLua::setUp");
    s_pInstance = this;
    ILuaState* pDefault = nullptr;
    oeResult result = createState(DEFAULT_STATE_NAME, &pDefault);
    if (OE_FAILED(result))
        return result;
    m_pDefaultState = static_cast<CLuaState*>(pDefault);
    // First of all, so that no handler consumes the event before. Without an
    // event manager the caches stay as they were.
    m_bWatchingScenes = OE_SUCCEEDED(RegisterForEvent(EVENT_TYPE_SCENE_DESTROYED, &m_SceneWatch, INT16_MAX));
    result = AddComponentInstance("Lua", static_cast<ILua*>(this));
    m_bRegistered = OE_SUCCEEDED(result);
    return result;
}

oeResult CLua::CSceneWatch::handleEvent(oeUInt, const void* pData, const IEvent*)
{
    const SCENE_EVENT_DATA* const pScene = static_cast<const SCENE_EVENT_DATA*>(pData);
    if (!pScene || !pScene->pScene)
        return 0;
    for (CLuaState* pState : m_Owner.m_States)
        ForgetSceneCache(pState->getLuaState(), pScene->pScene);
    return 0;
}

oeResult CLua::getInterface(oeUInt id, void** ppInterface)
{
    if (!ppInterface)
        return OE_F_INVALID_ARG;
    if (id == OE_IID_SCRIPTABLE)
        *ppInterface = static_cast<IScriptable*>(this);
    else if (id == OE_IID_OBJECT || id == OE_IID_LUA)
        *ppInterface = static_cast<ILua*>(this);
    else
        return OE_F_NO_INTERFACE;
    return 0;
}

void CLua::release()
{
    // Deleting the component now would pull the states from under a script still on the C stack;
    // endRun makes up for the releases counted here.
    if (m_Runs != 0)
    {
        ++m_PendingReleases;
        return;
    }
    m_pFactory->releaseInstance(this);
}

oeResult CLua::createState(oeConstStr szName, ILuaState** ppState)
{
    CTraceScope trace("OE::Lua::CLua::createState");
    if (!szName)
        return OE_F_INVALID_ARG;
    bool bFound = false;
    // The position is used again after init, to keep the set in name order without a second
    // search, so init must not add or remove states.
    const oeInt index = m_States.findInsertPos(szName, bFound);
    if (bFound)
        return OE_F_LUA_STATE_NAME_ALREADY_EXISTS;
    CLuaState* const pState = m_States.newObject(*this);
    const oeResult result = pState->init(szName);
    if (OE_FAILED(result))
    {
        // The state was never listed, so no lookup can have found it.
        m_States.deleteObject(pState);
        return result;
    }
    m_States.insertPointerAt(index, pState);
    if (ppState)
        *ppState = pState;
    return result;
}

ILuaState* CLua::getState(uint16_t index)
{
    return index < m_States.size() ? m_States[index] : nullptr;
}

oeResult CLua::executeScriptInState(ILuaState* pState, oeConstStr szFile)
{
    if (!pState)
        return OE_F_INVALID_ARG;
    return pState->executeScript(szFile);
}

oeInt CLua::indexOfState(const ILuaState* pState) const
{
    // By address alone: a pointer that is not ours is never called.
    for (oeUInt i = 0; i < m_States.size(); ++i)
        if (static_cast<const ILuaState*>(m_States[static_cast<oeInt>(i)]) == pState)
            return static_cast<oeInt>(i);
    return -1;
}

CLuaState* CLua::findState(const ILuaState* pState, uint64_t serial) const
{
    const oeInt index = indexOfState(pState);
    // The address is matched first, so getSerial is called only on a listed state. If the state
    // with serial 5 is gone and serial 9 now lives at its address, asking for 5 answers null.
    return index >= 0 && m_States[index]->getSerial() == serial ? m_States[index] : nullptr;
}

oeResult CLua::destroyState(ILuaState* pState)
{
    CTraceScope trace("OE::Lua::CLua::destroyState");
    const oeInt index = indexOfState(pState);
    if (index < 0)
        return OE_F_FAIL;
    CLuaState* const pFound = m_States[index];
    // From here on getDefaultState answers null and executeScript fails, even if the state itself
    // lives on until its run ends.
    if (pFound == m_pDefaultState)
        m_pDefaultState = nullptr;
    if (pFound->isRunning())
    {
        // Its script is on the C stack: the state goes when the run ends.
        m_States.erasePointerAt(index);
        pFound->setDestroyPending();
        return 0;
    }
    m_States.eraseAt(index);
    return 0;
}

bool CLua::beginRun(oeConstStr szFile)
{
    // With a limit of 32, the run that would be the 33rd on the stack is refused. The count is
    // left alone then, so a refused run must not call endRun.
    if (m_Runs >= MAX_SCRIPT_NESTING)
    {
        LogTexts(OE_F_LUA_EXECUTE_ERROR, 1, __FILE__, __LINE__, {"Scripts nested too deeply, not run: ", szFile});
        return false;
    }
    ++m_Runs;
    return true;
}

// The state must already have ended its own run when it calls this, or a pending destroy is
// missed. Neither the state nor the component may be used by the caller afterwards without knowing
// that it survived, since both can be deleted here.
void CLua::endRun(CLuaState& state)
{
    --m_Runs;
    if (!state.isRunning() && state.isDestroyPending())
        m_States.deleteObject(&state);
    while (m_Runs == 0 && m_PendingReleases != 0)
    {
        --m_PendingReleases;
        // Asked before the release, because the last one may delete this object and the loop
        // condition reads members. With two references and two pending releases, the first pass
        // sees a count of 2 and goes on; the second sees 1, releases and returns without touching
        // a member.
        const bool bLast = m_pFactory->getRefCount() == 1;
        m_pFactory->releaseInstance(this);
        if (bLast)
            return;
    }
}

oeResult CLua::executeScript(oeConstStr szFile)
{
    if (!m_pDefaultState)
        return OE_F_LUA_NO_DEFAULT_STATE;
    return m_pDefaultState->executeScript(szFile);
}

void CLua::collectGarbage()
{
    CProfileScope profile("LUACollectGarbage");
    for (CLuaState* pState : m_States)
        pState->collectGarbage();
}

oeResult CLua::loadProperty_NoSet(PROPERTY_VALUE* pValue)
{
    return scriptingTable().loadPropertyNoSet(*this, pValue);
}

oeResult CLua::saveProperty_NoGet(PROPERTY_VALUE* pValue)
{
    return scriptingTable().savePropertyNoGet(*this, pValue);
}

oeResult CLua::saveProperties(uint16_t*, PROPERTY_VALUE*)
{
    return OE_F_NOT_IMPLEMENTED;
}

IScriptValueLua* CLua::findConverter(oeConstStr szTypeName) const
{
    const oeInt index = m_Converters.search(szTypeName);
    return index < 0 ? nullptr : m_Converters[index];
}

void CLua::addConverter(IScriptValueLua* pConverter)
{
    // The list is sorted by type name, so a converter without one has no place in it and is
    // ignored.
    if (pConverter && pConverter->getTypeName())
        m_Converters.insertUnique(pConverter);
}

oeResult CLua::cmdCollectGarbage(oeUInt, const SCRIPT_VALUE*, SCRIPT_VALUE*)
{
    collectGarbage();
    return 0;
}

oeResult CLua::cmdExecuteScript(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    // Reads args[0] without looking at the count, so the caller must pass what ARGS_FILE declares.
    // The run's result is dropped.
    executeScript(args[0].data.szText);
    return 0;
}

// Runs the file in the state of that name; an unknown name runs nothing.
oeResult CLua::cmdExecuteScriptInState(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    if (CLuaState* const pState = findState(args[1].data.szText))
        executeScriptInState(pState, args[0].data.szText);
    return 0;
}
}
}

// The "Lua" component: the system's Lua 5.1 host. It owns the named Lua
// states ("_Default" from its creation, one per scene with a "LuaSceneState"
// component), the chunk readers that stream script files to them and the
// list of the value types' Lua converters. One exists at a time.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CFreeList.h"
#include "oeCore/Utils/CObjectPool.h"
#include "oeCore/Utils/CObjectSet.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/Utils/ScriptableTable.h"
#include "oeCore/lua/CLuaState.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeLua.h"
#include "oeCore/oeScriptValue.h"

namespace OE
{
namespace Lua
{
class CLua final : public ILua, public CScriptable<CLua>
{
public:
    typedef CSingletonComponentFactory<CLua> FACTORY;
    static constexpr oeConstStr DEFAULT_STATE_NAME = "_Default";
    // Scripts that run scripts, over all states: each level holds the C
    // stack of a run and the engine calls that started the next.
    static constexpr oeUInt MAX_SCRIPT_NESTING = 32;

    explicit CLua(FACTORY& factory);
    ~CLua() override;
    CLua(const CLua&) = delete;
    CLua& operator=(const CLua&) = delete;

    // The factory's set-up step: the global pointer, "_Default", then the
    // instance "Lua".
    oeResult setUp();

    // The one live component, or null.
    static CLua* getInstance() { return s_pInstance; }
    static const CScriptingTable<CLua>& scriptingTable();
    // Made on first use; the core module adopts it with deleteFactory.
    static FACTORY* getFactory();
    static void deleteFactory(void* pFactory);

    oeResult getInterface(oeUInt id, void** ppInterface) override;
    // While a script runs, the release waits for the outermost run to end.
    void release() override;
    oeResult createState(oeConstStr szName, ILuaState** ppState) override;
    ILuaState* getDefaultState() override { return m_pDefaultState; }
    oeUInt getNumStates() override { return m_States.size(); }
    ILuaState* getState(uint16_t index) override;
    oeResult executeScriptInState(ILuaState* pState, oeConstStr szFile) override;
    // A state whose script is running leaves the list at once and is closed
    // when its outermost run ends.
    oeResult destroyState(ILuaState* pState) override;
    oeResult executeScript(oeConstStr szFile) override;
    void collectGarbage() override;
    oeResult loadProperty_NoSet(PROPERTY_VALUE* pValue) override;
    oeResult saveProperty_NoGet(PROPERTY_VALUE* pValue) override;

    oeResult saveProperties(uint16_t* pNumProperties, PROPERTY_VALUE* values) override;

    // The state of that name (ignoring case), or null.
    CLuaState* findState(oeConstStr szName) const { return m_States.find(szName); }
    // The state at that address while it is the one made with that serial
    // (CLuaState::getSerial), else null: a state made later at a freed
    // state's address, by this component or a later one, has another.
    CLuaState* findState(const ILuaState* pState, uint64_t serial) const;

    // For the states: chunk readers with a cleared stream and result.
    LUA_CHUNK_READER* takeChunkReader() { return m_ChunkReaders.allocate(); }
    void giveBackChunkReader(LUA_CHUNK_READER* pReader) { m_ChunkReaders.free(pReader); }
    // The converter of the type of that name, or null; adding keeps the
    // first of a name.
    IScriptValueLua* findConverter(oeConstStr szTypeName) const;
    void addConverter(IScriptValueLua* pConverter);
    oeUInt getNumConverters() const { return m_Converters.size(); }
    // Around every run of a state's script; false (nothing to end) when
    // scripts are nested too deeply to start another.
    bool beginRun(oeConstStr szFile);
    void endRun(CLuaState& state);

    // For the script library: argument lists of command calls and text
    // buffers, handed out in their last state. One a library call keeps
    // when Lua unwinds past it goes with the component.
    CArray<SCRIPT_VALUE>* takeArgumentList() { return m_ArgumentLists.allocate(); }
    void giveBackArgumentList(CArray<SCRIPT_VALUE>* pList) { m_ArgumentLists.free(pList); }
    CString* takeText() { return m_Texts.allocate(); }
    void giveBackText(CString* pText) { m_Texts.free(pText); }

private:
    static oeConstStr StateName(CLuaState* pState) { return pState->getName(); }
    static oeConstStr ConverterName(IScriptValueLua* pConverter) { return pConverter->getTypeName(); }
    typedef OrderByNameICase<CLuaState*, &CLua::StateName> ORDER_STATES;
    typedef OrderByNameICase<IScriptValueLua*, &CLua::ConverterName> ORDER_CONVERTERS;

    oeInt indexOfState(const ILuaState* pState) const;

    // The commands, each answering 0.
    oeResult cmdCollectGarbage(oeUInt numArgs, const SCRIPT_VALUE* args, SCRIPT_VALUE* pResult);
    oeResult cmdExecuteScript(oeUInt numArgs, const SCRIPT_VALUE* args, SCRIPT_VALUE* pResult);
    oeResult cmdExecuteScriptInState(oeUInt numArgs, const SCRIPT_VALUE* args, SCRIPT_VALUE* pResult);

    // Hears of every destroyed scene: each state drops that scene's cache.
    class CSceneWatch final : public IEventHandler
    {
    public:
        explicit CSceneWatch(CLua& owner) : m_Owner(owner) {}
        oeResult handleEvent(oeUInt eventTypeId, const void* pData, const IEvent* pEvent) override;

    private:
        CLua& m_Owner;
    };

    CObjectSet<CLuaState, ORDER_STATES, 256> m_States;
    CFreeList<LUA_CHUNK_READER> m_ChunkReaders;
    CSortedArray<IScriptValueLua*, ORDER_CONVERTERS> m_Converters;
    CObjectPool<CArray<SCRIPT_VALUE>, 1> m_ArgumentLists;
    CObjectPool<CString, 8> m_Texts;
    CLuaState* m_pDefaultState = nullptr;
    FACTORY* m_pFactory;
    // Script runs on the C stack, over all states.
    oeUInt m_Runs = 0;
    // Releases that came while a script ran.
    oeUInt m_PendingReleases = 0;
    bool m_bRegistered = false;
    CSceneWatch m_SceneWatch{*this};
    bool m_bWatchingScenes = false;

    static CLua* s_pInstance;
};
}
}

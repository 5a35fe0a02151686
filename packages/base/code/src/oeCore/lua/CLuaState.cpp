#include "oeCore/lua/CLuaState.h"

#include "oeCore/foundation/LogTexts.h"
#include "oeCore/lua/CLua.h"
#include "oeCore/lua/LuaLibrary.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeResourceManager.h"
#include "oeCore/Utils/CModule.h"

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace OE
{
namespace Lua
{
namespace
{
// A piece of a script handed to Lua: the buffer less its terminator's place.
constexpr oeUInt CHUNK_PIECE_SIZE = sizeof(LUA_CHUNK_READER::buffer) - 1;

// Lua 5.1's allocator contract: a failed growth answers null and keeps the
// block, a failed shrink answers the block it kept.
void* Allocate(void*, void* pBlock, size_t oldSize, size_t newSize)
{
    if (newSize == 0)
    {
        std::free(pBlock);
        return nullptr;
    }
    void* const pNew = std::realloc(pBlock, newSize);
    if (!pNew && pBlock && newSize <= oldSize)
        return pBlock;
    return pNew;
}

// Lua then ends the process, as it does after any panic.
int Panic(lua_State* pState)
{
    try
    {
        CString text;
        CLuaState::ErrorText(pState, -1, text);
        LogTexts(OE_F_FAIL, 0, __FILE__, __LINE__, {"Unprotected error in call to Lua API: ", text.c_str()});
    }
    catch (...)
    {
        LogTexts(OE_F_FAIL, 0, __FILE__, __LINE__, {"Unprotected error in call to Lua API: ", "?"});
    }
    return 0;
}

const char* ReadChunk(lua_State*, void* pData, size_t* pSize)
{
    LUA_CHUNK_READER* const pReader = static_cast<LUA_CHUNK_READER*>(pData);
    *pSize = 0;
    if (pReader->bBinary)
        return nullptr;
    oeUInt count = 0;
    pReader->lastResult = pReader->pStream->read(pReader->buffer, CHUNK_PIECE_SIZE, &count);
    if (OE_FAILED(pReader->lastResult) || count == 0)
        return nullptr;
    if (count > CHUNK_PIECE_SIZE)
        count = CHUNK_PIECE_SIZE;
    // Lua 5.1 runs precompiled chunks unchecked, and a forged one reaches
    // past its own memory: a file that starts as one is refused.
    if (pReader->buffer[0] == LUA_SIGNATURE[0] && !pReader->bStarted)
    {
        pReader->bBinary = true;
        return nullptr;
    }
    pReader->bStarted = true;
    *pSize = count;
    return pReader->buffer;
}

// Runs inside the new state: the standard libraries, the environment table
// of the library functions pushed from here on (it keeps their caches), the
// script library, and the converters of every registered value type that
// has a Lua part.
int OpenState(lua_State* pState)
{
    luaL_openlibs(pState);
    lua_newtable(pState);
    lua_pushvalue(pState, -1);
    lua_setmetatable(pState, -2);
    lua_replace(pState, LUA_ENVIRONINDEX);
    OpenScriptLibrary(pState);

    CLua* const pLua = CLua::getInstance();
    bool bOutOfMemory = false;
    try
    {
        const uint16_t numModules = GetNumModules();
        for (uint16_t i = 0; pLua && i < numModules; ++i)
        {
            CModule* const pModule = GetModule(GetModuleNameFromIndex(i));
            const MODULE_INFO* const pInfo = pModule ? pModule->getInfo() : nullptr;
            const oeUInt numTypes = pInfo ? pInfo->numScriptValueTypes : 0;
            for (oeUInt t = 0; t < numTypes; ++t)
            {
                IScriptValueType* const pType = pModule->getScriptValueType(t);
                void* pInterface = nullptr;
                if (!pType || OE_FAILED(pType->getInterface(OE_IID_SCRIPT_VALUE_LUA, &pInterface)) || !pInterface)
                    continue;
                IScriptValueLua* const pConverter = static_cast<IScriptValueLua*>(pInterface);
                pLua->addConverter(pConverter);
                // Asked once per state; what it answers is the type's business.
                pConverter->getLuaUserDataId();
            }
        }
    }
    catch (...)
    {
        bOutOfMemory = true;
    }
    // Raised outside the handler: Lua unwinds with longjmp.
    if (bOutOfMemory)
        return luaL_error(pState, "not enough memory for the value converters");
    return 0;
}
}

CLuaState::~CLuaState()
{
    close();
}

void CLuaState::close()
{
    if (m_pState)
        lua_close(m_pState);
    m_pState = nullptr;
}

namespace
{
// The states are used from the thread that runs scripts alone.
uint64_t s_LastSerial = 0;
}

oeResult CLuaState::init(oeConstStr szName)
{
    m_Serial = ++s_LastSerial;
    m_Name = szName ? szName : "";
    close();
    m_pState = lua_newstate(&Allocate, nullptr);
    if (!m_pState)
        return OE_F_OUT_OF_MEMORY;
    lua_atpanic(m_pState, &Panic);
    if (lua_cpcall(m_pState, &OpenState, nullptr) != 0)
    {
        ReportScriptError(m_pState);
        close();
        return OE_F_LUA_EXECUTE_ERROR;
    }
    return 0;
}

oeConstStr CLuaState::getName() const
{
    return m_Name.c_str();
}

oeResult CLuaState::loadScript(oeConstStr)
{
    return OE_F_NOT_IMPLEMENTED;
}

oeResult CLuaState::execute()
{
    return OE_F_NOT_IMPLEMENTED;
}

oeResult CLuaState::collectGarbage()
{
    return 0;
}

oeResult CLuaState::executeScript(oeConstStr szFile)
{
    if (!m_pState)
        return OE_F_FAIL;
    LUA_CHUNK_READER* const pReader = m_Owner.takeChunkReader();
    void* pInterface = nullptr;
    oeResult result = GetComponentInstance("ResourceManager", OE_IID_RESOURCE_MANAGER, &pInterface);
    if (OE_SUCCEEDED(result))
        result = static_cast<IResourceManager*>(pInterface)->openFile(szFile, FILE_OPEN_READ | FILE_OPEN_EXISTING,
                                                                      &pReader->pStream);
    if (OE_FAILED(result) || !pReader->pStream)
    {
        m_Owner.giveBackChunkReader(pReader);
        return OE_FAILED(result) ? result : OE_F_FAIL;
    }

    // The outermost run starts from an empty stack, so that nothing piles up
    // in a state run every frame; a nested run keeps its caller's slots.
    const int base = m_RunDepth == 0 ? 0 : lua_gettop(m_pState);
    lua_settop(m_pState, base);
    // "@" marks the chunk as a file's: Lua's messages then name the file's end.
    CString chunkName("@");
    chunkName += szFile ? szFile : "";
    const int loaded = lua_load(m_pState, &ReadChunk, pReader, chunkName.c_str());
    pReader->pStream->close();
    result = pReader->lastResult;
    const bool bBinary = pReader->bBinary;
    m_Owner.giveBackChunkReader(pReader);

    if (loaded != 0)
    {
        ReportScriptError(m_pState);
        lua_settop(m_pState, base);
        return OE_F_LUA_EXECUTE_ERROR;
    }
    if (bBinary)
    {
        lua_settop(m_pState, base);
        LogTexts(OE_F_LUA_EXECUTE_ERROR, 1, __FILE__, __LINE__, {"Precompiled chunks are not run: ", szFile});
        return OE_F_LUA_EXECUTE_ERROR;
    }
    // A read that failed part-way leaves a cut script: it is not run.
    if (OE_FAILED(result))
    {
        lua_settop(m_pState, base);
        return result;
    }

    if (!m_Owner.beginRun(szFile))
    {
        lua_settop(m_pState, base);
        return OE_F_LUA_EXECUTE_ERROR;
    }
    ++m_RunDepth;
    if (lua_pcall(m_pState, 0, LUA_MULTRET, 0) != 0)
    {
        ReportScriptError(m_pState);
        lua_settop(m_pState, base);
        result = OE_F_LUA_EXECUTE_ERROR;
    }
    --m_RunDepth;
    // May destroy this state, and the component: nothing is touched after.
    m_Owner.endRun(*this);
    return result;
}

void CLuaState::ErrorText(lua_State* pState, int index, CString& text)
{
    switch (lua_type(pState, index))
    {
    case LUA_TSTRING:
    {
        size_t length = 0;
        const char* const szText = lua_tolstring(pState, index, &length);
        text = "";
        text.insert(text.end(), szText, szText + length);
        return;
    }
    case LUA_TNUMBER:
    {
        char szNumber[64];
        std::snprintf(szNumber, sizeof szNumber, LUA_NUMBER_FMT, static_cast<double>(lua_tonumber(pState, index)));
        text = szNumber;
        return;
    }
    default:
        text = "(error object is a ";
        text += lua_typename(pState, lua_type(pState, index));
        text += " value)";
        return;
    }
}

void CLuaState::ReportScriptError(lua_State* pState)
{
    try
    {
        CString text;
        ErrorText(pState, -1, text);
        LogTexts(OE_F_LUA_EXECUTE_ERROR, 1, __FILE__, __LINE__, {text.c_str()});
    }
    catch (...)
    {
        LogTexts(OE_F_LUA_EXECUTE_ERROR, 1, __FILE__, __LINE__, {"(no memory for the error text)"});
    }
}
}
}

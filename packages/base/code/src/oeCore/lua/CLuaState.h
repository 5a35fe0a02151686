// One named Lua state of the "Lua" component: made with the core's allocator
// and panic handler, opened with the standard libraries, the environment of
// the library functions and the value types' converters, and fed script files
// from the "ResourceManager" in pieces of at most 1023 bytes.
#pragma once

#include "oeCore/Utils/CString.h"
#include "oeCore/oeFile.h"
#include "oeCore/oeLua.h"

namespace OE
{
// The read state of one script being loaded, taken from the component's free list.
struct LUA_CHUNK_READER
{
    oeResult lastResult;
    char buffer[1024];
    IFile* pStream;
    // A piece was handed out; the file began as a precompiled chunk, which
    // is never run.
    bool bStarted;
    bool bBinary;
};

namespace Lua
{
class CLua;

class CLuaState final : public ILuaState
{
public:
    explicit CLuaState(CLua& owner) : m_Owner(owner) {}
    ~CLuaState() override;
    CLuaState(const CLuaState&) = delete;
    CLuaState& operator=(const CLuaState&) = delete;

    // Names the object and opens a new Lua state in it, closing any it had.
    // A state whose opening failed is closed again and the failure answered.
    oeResult init(oeConstStr szName);

    oeConstStr getName() const override;
    const lua_State* getLuaState() const override { return m_pState; }
    lua_State* getLuaState() override { return m_pState; }
    oeResult loadScript(oeConstStr szFile) override;
    oeResult execute() override;
    oeResult executeScript(oeConstStr szFile) override;
    oeResult collectGarbage() override;

    // Unique in the process, given by init: tells this state from one made
    // later at the same address.
    uint64_t getSerial() const { return m_Serial; }

    // A script of this state is running (scripts may run scripts).
    bool isRunning() const { return m_RunDepth != 0; }
    // Destroyed by the component when its outermost run ends.
    void setDestroyPending() { m_bDestroyPending = true; }
    bool isDestroyPending() const { return m_bDestroyPending; }

    // The Lua error value at the index as a text: a string as it is, a number
    // formatted, anything else named by its type. Allocates nothing in Lua.
    static void ErrorText(lua_State* pState, int index, CString& text);
    // The value on top of the stack, logged with OE_F_LUA_EXECUTE_ERROR;
    // the value stays.
    static void ReportScriptError(lua_State* pState);

private:
    void close();

    CLua& m_Owner;
    CString m_Name;
    lua_State* m_pState = nullptr;
    uint64_t m_Serial = 0;
    // Runs of this state on the C stack, the outermost included.
    oeUInt m_RunDepth = 0;
    bool m_bDestroyPending = false;
};
}
}

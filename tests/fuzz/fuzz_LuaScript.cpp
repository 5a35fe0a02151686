// Script files as a package or a peer may hand them over, run in the default
// state through executeScript: every input ends in a run or a logged script
// error, never in a panic or a fault, and leaves the state's stack as the run
// left it. The active scene holds entities whose components "oe" reaches
// (a gadget with properties and commands of every kind, a scene updater, a
// network property set), and "Lua" is an instance. The state is kept from
// turning on the process that runs it: no os, io, package or debug library,
// no precompiled chunk loaded from inside, and memory, instructions and
// runs (nested ones too) within a budget.
#include "oeCore/oeComponents.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeLua.h"
#include "oeCore/oeScene.h"
#include "oeCore/system/Config.h"
#include "oeCore_Win32/CMemoryStream_Win32.h"

#include "FuzzCheck.h"
#include "ResourceManagerStub.h"
#include "SceneSystem.h"
#include "lua/LuaGadget.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>

namespace
{
constexpr int64_t MEMORY_BUDGET = 16 << 20;
constexpr int INSTRUCTION_BUDGET = 2000000;
constexpr int HOOK_STEP = 1000;
// Each run of a script, nested ones too, spends this much of the
// instructions: loading and logging cost what the hook does not count, and a
// script that runs itself twice at each level would nest 2^32 runs.
constexpr int RUN_COST = 20000;

struct BUDGET
{
    lua_Alloc allocate;
    void* pData;
    // Blocks made before the budget was set lower it when they are freed.
    int64_t used;
    int instructions;
};
BUDGET g_Budget;

// Every name opens the input.
class CInputFile final : public OETest::CResourceManagerStub
{
public:
    CInputFile(const uint8_t* data, size_t size) : m_pData(data), m_Size(size) {}
    oeResult openFile(oeConstStr, oeUInt, OE::IFile** ppFile) override
    {
        if (g_Budget.instructions > INSTRUCTION_BUDGET - RUN_COST)
            return OE_F_FAIL;
        g_Budget.instructions += RUN_COST;
        OE::CMemoryStream_Win32* const pFile = OE::CMemoryStream_Win32::create();
        if (!pFile)
            return OE_F_OUT_OF_MEMORY;
        if (m_Size)
            pFile->write(m_pData, static_cast<oeUInt>(m_Size));
        pFile->setPos(0, OE::FILE_POS_START);
        *ppFile = pFile;
        return 0;
    }
    oeResult openTextFile(oeConstStr, oeUInt, OE::ITextStream**) override { return OE_F_NOT_IMPLEMENTED; }

private:
    const uint8_t* m_pData;
    size_t m_Size;
};

// The entities "Keeper" (gadget and updater) and "Link" (gadget under the
// updater's name, and a network property set).
void MakeEntities()
{
    OE::CEntityTemplate* pTemplate = OETest::MakeTemplate("Thing", {"gadget"}, "Gadget");
    OE::IEntityTemplateComponent* pComponent = nullptr;
    pTemplate->createComponent("updater", &pComponent);
    pComponent->setType("SceneUpdater");
    pTemplate = OETest::MakeTemplate("Other", {"updater"}, "Gadget");
    pTemplate->createComponent("sync", &pComponent);
    pComponent->setType("NetworkPropertySet");
    OE::IScene* const pScene = GetActiveScene();
    pScene->createEntity("Keeper", "Thing", OE::NULL_ENTITY_PRIORITY, 0, true, 0, false, nullptr);
    pScene->createEntity("Link", "Other", OE::NULL_ENTITY_PRIORITY, 0, true, 0, false, nullptr);
}

// The core's allocator, refusing growth past the budget as a full heap would.
void* AllocateWithinBudget(void* pData, void* pBlock, size_t oldSize, size_t newSize)
{
    BUDGET& budget = *static_cast<BUDGET*>(pData);
    const int64_t had = pBlock ? static_cast<int64_t>(oldSize) : 0;
    const int64_t growth = static_cast<int64_t>(newSize) - had;
    if (growth > 0 && budget.used + growth > MEMORY_BUDGET)
        return nullptr;
    void* const pNew = budget.allocate(budget.pData, pBlock, oldSize, newSize);
    if (pNew || newSize == 0)
        budget.used += growth;
    return pNew;
}

// Once spent, every further instruction of the thread raises again, so that
// no loop of protected calls outlives it.
void CountInstructions(lua_State* L, lua_Debug*)
{
    if (g_Budget.instructions <= INSTRUCTION_BUDGET)
        g_Budget.instructions += HOOK_STEP;
    if (g_Budget.instructions <= INSTRUCTION_BUDGET)
        return;
    lua_sethook(L, &CountInstructions, LUA_MASKCOUNT, 1);
    luaL_error(L, "instruction budget spent");
}

// loadstring of text only.
int LoadText(lua_State* L)
{
    size_t length = 0;
    const char* const szText = luaL_checklstring(L, 1, &length);
    if (length && szText[0] == LUA_SIGNATURE[0])
        return luaL_error(L, "precompiled chunks are not loaded here");
    const int status = luaL_loadbuffer(L, szText, length, luaL_optstring(L, 2, szText));
    if (status == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

void Confine(lua_State* L)
{
    for (const char* szName : {"os", "io", "package", "debug", "require", "module", "dofile", "loadfile", "load",
                               "print"})
    {
        lua_pushnil(L);
        lua_setglobal(L, szName);
    }
    lua_register(L, "loadstring", &LoadText);
    g_Budget = BUDGET{nullptr, nullptr, 0, 0};
    g_Budget.allocate = lua_getallocf(L, &g_Budget.pData);
    lua_setallocf(L, &AllocateWithinBudget, &g_Budget);
    lua_sethook(L, &CountInstructions, LUA_MASKCOUNT, HOOK_STEP);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static OETest::CGadgetModule s_Module(0x4B3, "FuzzLuaScript");
    OETest::StartSceneSystem(&s_Module);
    MakeEntities();
    CInputFile files(data, size);
    AddComponentInstance("ResourceManager", &files);
    void* pInterface = nullptr;
    FUZZ_CHECK(CreateComponent("Lua", OE_IID_LUA, &pInterface) == 0);
    OE::Lua::ILua* const pLua = static_cast<OE::Lua::ILua*>(pInterface);
    OE::Lua::ILuaState* const pState = pLua->getDefaultState();
    lua_State* const L = pState->getLuaState();
    Confine(L);

    const oeResult result = pState->executeScript("scripts\\fuzz.lua");
    // The memory stream answers 0 at its end.
    FUZZ_CHECK(result == 0 || result == OE_F_LUA_EXECUTE_ERROR);
    // An error leaves nothing on the stack.
    FUZZ_CHECK(result == 0 || lua_gettop(L) == 0);
    // The stack is emptied for the next run, whatever this one left. The
    // hook stays, so finalisers run by the close are bounded too.
    g_Budget.instructions = 0;
    lua_sethook(L, &CountInstructions, LUA_MASKCOUNT, HOOK_STEP);
    static const uint8_t nothing[] = "x = 1";
    CInputFile again(nothing, sizeof nothing - 1);
    RemoveComponentInstance("ResourceManager");
    AddComponentInstance("ResourceManager", &again);
    FUZZ_CHECK(pState->executeScript("scripts\\again.lua") == 0);
    FUZZ_CHECK(lua_gettop(L) == 0);

    pLua->release();
    RemoveComponentInstance("ResourceManager");
    OETest::StopSceneSystem();
    // What scripts set goes with the input.
    OE::FreeSystemConfig();
    return 0;
}

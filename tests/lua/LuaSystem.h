// A whole system in a root folder of its own with the "Lua" component made,
// for the Lua tests: scripts are files of the package folder, read by the
// real resource manager; a recording stand-in can take its place to show the
// names opened and the pieces read.
#pragma once

#include "LogCapture.h"
#include "ResourceManagerStub.h"
#include "SystemRoot.h"

#include "oeCore/oeComponents.h"
#include "oeCore/oeLua.h"
#include "oeCore/oeSystem.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace OETest
{
// The real resource manager's files, with the names opened and the sizes of
// the reads asked for and handed out.
class CRecordingResources final : public CResourceManagerStub
{
public:
    explicit CRecordingResources(OE::IResourceManager& real) : m_Real(real) {}

    oeResult openFile(oeConstStr szName, oeUInt mode, OE::IFile** ppFile) override
    {
        opened.push_back(szName ? szName : "(null)");
        OE::IFile* pFile = nullptr;
        const oeResult result = m_Real.openFile(szName, mode, &pFile);
        if (OE_FAILED(result))
            return result;
        *ppFile = new CRecordingFile(*pFile, *this);
        return result;
    }

    oeResult openTextFile(oeConstStr szName, oeUInt mode, OE::ITextStream** ppStream) override
    {
        return m_Real.openTextFile(szName, mode, ppStream);
    }

    std::vector<std::string> opened;
    std::vector<oeUInt> asked;
    std::vector<oeUInt> handed;
    // Fails the read with this index (0 first), when set.
    int failRead = -1;

private:
    class CRecordingFile final : public OE::IFile
    {
    public:
        CRecordingFile(OE::IFile& file, CRecordingResources& owner) : m_File(file), m_Owner(owner) {}
        oeResult setPos(oeInt offset, oeUInt origin) override { return m_File.setPos(offset, origin); }
        oeResult getPos(oeUInt* pPos) override { return m_File.getPos(pPos); }
        oeResult getSize(oeUInt* pSize) override { return m_File.getSize(pSize); }
        void close() override
        {
            m_File.close();
            delete this;
        }
        oeResult read(void* pDestination, oeUInt size, oeUInt* pRead) override
        {
            m_Owner.asked.push_back(size);
            if (static_cast<int>(m_Owner.asked.size()) - 1 == m_Owner.failRead)
            {
                *pRead = 0;
                return OE_F_FAIL;
            }
            const oeResult result = m_File.read(pDestination, size, pRead);
            m_Owner.handed.push_back(*pRead);
            return result;
        }
        oeResult write(const void* pSource, oeUInt size) override { return m_File.write(pSource, size); }

    private:
        OE::IFile& m_File;
        CRecordingResources& m_Owner;
    };

    OE::IResourceManager& m_Real;
};

class LuaSystem : public ::testing::Test, protected CSystemRoot
{
protected:
    void SetUp() override
    {
        enterRoot("oeLua_", {"log", "packages"});
        pointSystemAtRoot();
        ASSERT_EQ(CreateSystem(false), 0);
        void* pLua = nullptr;
        ASSERT_EQ(CreateComponent("Lua", OE_IID_LUA, &pLua), 0);
        m_pLua = static_cast<OE::Lua::ILua*>(pLua);
    }
    void TearDown() override
    {
        if (m_bSystemUp)
            useRealResources();
        if (m_pLua)
            m_pLua->release();
        m_pLua = nullptr;
        if (m_bSystemUp)
            shutDownSystem();
        leaveRoot();
    }

    // What DestroySystem leaves behind is the test's to look at.
    void shutDownSystem()
    {
        m_bSystemUp = false;
        PreDestroySystem();
        DestroySystem();
    }

    // A file of the package folder ("scripts/a.lua").
    void writeFile(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = m_Root / "packages" / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

    // The text as the package's file "t.lua", run in the state.
    oeResult run(OE::Lua::ILuaState* pState, const std::string& text)
    {
        writeFile("t.lua", text);
        return pState->executeScript("t.lua");
    }

    // The value of a global of the state as Lua's tostring gives it, "nil" for none.
    static std::string global(OE::Lua::ILuaState* pState, const char* szName)
    {
        lua_State* const L = pState->getLuaState();
        const int top = lua_gettop(L);
        lua_getglobal(L, "tostring");
        lua_getglobal(L, szName);
        lua_call(L, 1, 1);
        const std::string text = lua_tostring(L, -1);
        lua_settop(L, top);
        return text;
    }

    // The recording stand-in in place of the real "ResourceManager".
    CRecordingResources& recordResources()
    {
        if (!m_pRecording)
        {
            void* pReal = nullptr;
            EXPECT_EQ(GetComponentInstance("ResourceManager", OE_IID_RESOURCE_MANAGER, &pReal), 0);
            m_pReal = static_cast<OE::IResourceManager*>(pReal);
            m_pRecording.reset(new CRecordingResources(*m_pReal));
            RemoveComponentInstance("ResourceManager");
            AddComponentInstance("ResourceManager", m_pRecording.get());
        }
        return *m_pRecording;
    }
    void useRealResources()
    {
        if (!m_pRecording)
            return;
        RemoveComponentInstance("ResourceManager");
        AddComponentInstance("ResourceManager", m_pReal);
        m_pRecording.reset();
    }

    OE::Lua::ILua* m_pLua = nullptr;
    bool m_bSystemUp = true;
    OE::IResourceManager* m_pReal = nullptr;
    std::unique_ptr<CRecordingResources> m_pRecording;
};
}

/*
 * Keeps one record for the test program and its plug-ins: an event string that grows in call
 * order, and named numbers and texts by which a test steers a plug-in. It also holds two function
 * pointers, through which a plug-in's load and unload requests are passed on.
 */
#include "PluginRecorder.h"

#include <map>
#include <string>

namespace
{
// Built on first use, so a global object that records while its library loads does not depend on
// the order in which globals are built.
std::string& Events()
{
    static std::string s_Events;
    return s_Events;
}

std::map<std::string, int>& Values()
{
    static std::map<std::string, int> s_Values;
    return s_Values;
}

std::map<std::string, std::string>& Texts()
{
    static std::map<std::string, std::string> s_Texts;
    return s_Texts;
}

TEST_RECORDER_DLL_CALL g_pLoad = nullptr;
TEST_RECORDER_DLL_CALL g_pUnload = nullptr;
}

OE_TEST_RECORDER_API void TestRecorder_Add(const char* szEvent)
{
    if (!Events().empty())
        Events() += ' ';
    Events() += szEvent;
}

OE_TEST_RECORDER_API const char* TestRecorder_Events()
{
    // Points into the live string, so the next added event or reset may invalidate it.
    return Events().c_str();
}

OE_TEST_RECORDER_API void TestRecorder_Reset()
{
    Events().clear();
    Values().clear();
    Texts().clear();
}

OE_TEST_RECORDER_API void TestRecorder_SetValue(const char* szName, int value)
{
    Values()[szName] = value;
}

OE_TEST_RECORDER_API int TestRecorder_GetValue(const char* szName)
{
    const auto found = Values().find(szName);
    return found == Values().end() ? 0 : found->second;
}

OE_TEST_RECORDER_API void TestRecorder_SetText(const char* szName, const char* szText)
{
    Texts()[szName] = szText;
}

OE_TEST_RECORDER_API const char* TestRecorder_GetText(const char* szName)
{
    // Looks up without inserting, so a name never set stays apart from one set to an empty text.
    const auto found = Texts().find(szName);
    return found == Texts().end() ? nullptr : found->second.c_str();
}

OE_TEST_RECORDER_API void TestRecorder_SetDLLCalls(TEST_RECORDER_DLL_CALL pLoad, TEST_RECORDER_DLL_CALL pUnload)
{
    g_pLoad = pLoad;
    g_pUnload = pUnload;
}

OE_TEST_RECORDER_API int TestRecorder_LoadDLL(const char* szFileName)
{
    return g_pLoad ? g_pLoad(szFileName) : -1;
}

OE_TEST_RECORDER_API int TestRecorder_UnloadDLL(const char* szFileName)
{
    return g_pUnload ? g_pUnload(szFileName) : -1;
}

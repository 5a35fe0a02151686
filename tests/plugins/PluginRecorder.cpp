#include "PluginRecorder.h"

#include <map>
#include <string>

namespace
{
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
}

OE_TEST_RECORDER_API void TestRecorder_Add(const char* szEvent)
{
    if (!Events().empty())
        Events() += ' ';
    Events() += szEvent;
}

OE_TEST_RECORDER_API const char* TestRecorder_Events()
{
    return Events().c_str();
}

OE_TEST_RECORDER_API void TestRecorder_Reset()
{
    Events().clear();
    Values().clear();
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

#include "LogListener.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A critical error or a missing graphics library ends the program: the
// Kitehawk tests show those. Other errors are kept and the program goes on.
TEST(LauncherLogListener, KeepsTheLastErrorThatDoesNotEndTheProgram)
{
    OE::CLauncherLogListener listener;
    listener.logString("_info", "ignored");
    EXPECT_STREQ(listener.lastFatalChannel(), "");

    listener.logString("_error", "first error");
    EXPECT_STREQ(listener.lastFatalText(), "first error");
    // Channels are compared exactly.
    listener.logString("_Error", "Windows error loading [oeGraphicsD3D9.dll]");
    listener.logString("_warning", "Windows error loading [oeGraphicsD3D11.dll]");
    listener.logString("_error", "later error");
    EXPECT_STREQ(listener.lastFatalChannel(), "_error");
    EXPECT_STREQ(listener.lastFatalText(), "later error");

    listener.logString(nullptr, "no channel");
    listener.logString("_error", nullptr);
    EXPECT_STREQ(listener.lastFatalText(), "");

    const std::string longText(5000, 'x');
    listener.logString("_error", longText.c_str());
    EXPECT_EQ(std::string(listener.lastFatalText()), longText.substr(0, 1023));
}
}

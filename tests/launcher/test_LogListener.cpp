#include "LogListener.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(LauncherLogListener, KeepsTheLastFatalMessageAndPrefersCriticalErrors)
{
    OE::CLauncherLogListener listener;
    listener.logString("_info", "ignored");
    EXPECT_STREQ(listener.lastFatalChannel(), "");

    listener.logString("_error", "first error");
    EXPECT_STREQ(listener.lastFatalText(), "first error");
    listener.logString("_criticalError", "assertion");
    listener.logString("_error", "later error");
    listener.logString("_warning", "warning");
    EXPECT_STREQ(listener.lastFatalChannel(), "_criticalError");
    EXPECT_STREQ(listener.lastFatalText(), "assertion");

    listener.logString(nullptr, "no channel");
    listener.logString("_criticalError", nullptr);
    EXPECT_STREQ(listener.lastFatalText(), "");

    const std::string longText(5000, 'x');
    listener.logString("_criticalError", longText.c_str());
    EXPECT_EQ(std::string(listener.lastFatalText()), longText.substr(0, 1023));
}
}

/*
 * Checks that the four window globals start at zero and that each getter returns the value set
 * last. Setting every global twice with different values shows that a later call overwrites an
 * earlier one.
 */
#include "oeCore/oeWindow.h"

#include <gtest/gtest.h>

namespace
{
TEST(WindowGlobals, ZeroUntilSetThenTheLastValue)
{
    EXPECT_EQ(nullptr, Win32_GetHInst());
    EXPECT_EQ(nullptr, Win32_GetHWnd());
    EXPECT_EQ(0, Win32_GetWinMode());
    EXPECT_EQ(0u, Win32_GetWinStyle());

    int instance = 0;
    int window = 0;
    Win32_SetHInst(&window);
    Win32_SetHInst(&instance);
    Win32_SetHWnd(&instance);
    Win32_SetHWnd(&window);
    Win32_SetWinMode(3);
    Win32_SetWinMode(-1);
    Win32_SetWinStyle(1);
    Win32_SetWinStyle(0x80CF0000u);
    EXPECT_EQ(&instance, Win32_GetHInst());
    EXPECT_EQ(&window, Win32_GetHWnd());
    EXPECT_EQ(-1, Win32_GetWinMode());
    EXPECT_EQ(0x80CF0000u, Win32_GetWinStyle());

    // The globals still hold addresses of this test's locals, so they are reset before those go
    // out of scope.
    Win32_SetHInst(nullptr);
    Win32_SetHWnd(nullptr);
    Win32_SetWinMode(0);
    Win32_SetWinStyle(0);
}
}

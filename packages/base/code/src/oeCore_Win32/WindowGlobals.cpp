#include "oeCore/oeWindow.h"

namespace
{
// Set once at start-up, or by the plug-in that owns the window; no lock.
void* g_hInstance = nullptr;
void* g_hWnd = nullptr;
oeInt g_WinMode = 0;
oeUInt g_WinStyle = 0;
}

OE_C_API void* Win32_GetHInst()
{
    return g_hInstance;
}

OE_C_API void Win32_SetHInst(void* hInstance)
{
    g_hInstance = hInstance;
}

OE_C_API void* Win32_GetHWnd()
{
    return g_hWnd;
}

OE_C_API void Win32_SetHWnd(void* hWnd)
{
    g_hWnd = hWnd;
}

OE_C_API oeInt Win32_GetWinMode()
{
    return g_WinMode;
}

OE_C_API void Win32_SetWinMode(oeInt mode)
{
    g_WinMode = mode;
}

OE_C_API oeUInt Win32_GetWinStyle()
{
    return g_WinStyle;
}

OE_C_API void Win32_SetWinStyle(oeUInt style)
{
    g_WinStyle = style;
}

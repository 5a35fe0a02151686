// The program's window as the host and the plug-ins share it. The core only
// keeps these values; each is 0 until its setter runs.
#pragma once

#include "oeCore/oeTypes.h"

// The program's instance handle, set by the launcher first thing.
OE_C_API void* Win32_GetHInst();
OE_C_API void Win32_SetHInst(void* hInstance);
// The main window, set by the plug-in that makes it.
OE_C_API void* Win32_GetHWnd();
OE_C_API void Win32_SetHWnd(void* hWnd);
// The show mode the program was started with.
OE_C_API oeInt Win32_GetWinMode();
OE_C_API void Win32_SetWinMode(oeInt mode);
// The window style the window's plug-in chose.
OE_C_API oeUInt Win32_GetWinStyle();
OE_C_API void Win32_SetWinStyle(oeUInt style);

#include "oePlatform/Window.h"

#include <windows.h>

namespace OE
{
namespace Platform
{
void HideWindow(void* hWnd)
{
    if (hWnd)
        ::ShowWindow(static_cast<HWND>(hWnd), SW_HIDE);
}

void ShowCursor()
{
    // The display count goes up by one a call; shown from 0 on.
    for (int i = 0; i < 1000 && ::ShowCursor(TRUE) < 0; ++i)
    {
    }
}
}
}

// The program's window and the mouse cursor, as a program that ends on an
// error leaves them.
#pragma once

namespace OE
{
namespace Platform
{
// Hides the window; nothing for null or where there are no windows.
void HideWindow(void* hWnd);
// Makes the cursor visible, however often it was hidden.
void ShowCursor();
}
}

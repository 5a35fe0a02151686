#include "oePlatform/Window.h"

namespace OE
{
namespace Platform
{
// The window handle is the window plug-in's own value: nothing to hide here.
void HideWindow(void*)
{
}

void ShowCursor()
{
}
}
}

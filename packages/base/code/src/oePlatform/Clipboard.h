// The clipboard.
#pragma once

namespace OE
{
namespace Platform
{
// Puts the text on the clipboard as plain text, for the window hOwner (may be
// null). Where there is no clipboard, the text goes to standard error.
bool SetClipboardText(void* hOwner, const char* szText);
}
}

/*
 * Replaces the contents of the Windows clipboard with one text, where a null text counts as an
 * empty one.
 */
#include "oePlatform/Clipboard.h"

#include <windows.h>

#include <cstring>

namespace OE
{
namespace Platform
{
bool SetClipboardText(void* hOwner, const char* szText)
{
    const char* szShown = szText ? szText : "";
    if (!::OpenClipboard(static_cast<HWND>(hOwner)))
        return false;
    ::EmptyClipboard();
    // The clipboard takes movable memory and owns it once it is set.
    const size_t size = std::strlen(szShown) + 1;
    // Stays false when the allocation, the lock or the set fails. The block then still belongs to
    // this function and is freed below.
    bool bSet = false;
    if (HGLOBAL hMemory = ::GlobalAlloc(GMEM_MOVEABLE, size))
    {
        if (void* pMemory = ::GlobalLock(hMemory))
        {
            std::memcpy(pMemory, szShown, size);
            ::GlobalUnlock(hMemory);
            bSet = ::SetClipboardData(CF_TEXT, hMemory) != nullptr;
        }
        if (!bSet)
            ::GlobalFree(hMemory);
    }
    ::CloseClipboard();
    return bSet;
}
}
}

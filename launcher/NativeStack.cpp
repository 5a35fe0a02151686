/*
 * Walks the stack through one symbol session and appends each described frame to the caller's
 * buffer.
 */
#include "NativeStack.h"

#include "CrashTexts.h"

#include "oePlatform/StackWalk.h"

namespace OE
{
bool FormatNativeStack(char* szBuffer, size_t size, const Platform::FAULT_RECORD* pFault)
{
    if (!szBuffer || size == 0)
        return false;
    // Must precede the session check, whose early return would otherwise leave the buffer unset.
    szBuffer[0] = 0;
    Platform::CSymbolSession symbols;
    if (!symbols.isOpen())
        return false;
    uintptr_t frames[MAX_STACK_TEXT_FRAMES];
    const size_t count = symbols.walk(frames, MAX_STACK_TEXT_FRAMES, pFault);
    Platform::FRAME_DESCRIPTION description;
    for (size_t i = 0; i < count; ++i)
    {
        symbols.describe(frames, i, pFault, description);
        AppendStackTextFrame(szBuffer, size,
                             {description.szName, description.szFile, description.line, frames[i],
                              description.szModule});
    }
    // Also true when the walk gave no frames; the text is then empty.
    return true;
}
}

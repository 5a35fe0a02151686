// The native stack text of crash reports.
#pragma once

#include "oePlatform/CrashGuard.h"

#include <cstddef>

namespace OE
{
// Writes the frames of the calling thread (pFault null) or of the fault, at
// most 30, one line each, into szBuffer (size characters), cut at its end.
// False, with an empty text, when the system's debugging library does not
// start: there is no native stack then.
bool FormatNativeStack(char* szBuffer, size_t size, const Platform::FAULT_RECORD* pFault);
}

// Debugging aids for plug-ins: a registry of named live pointers, and tests of
// whether memory may be read, written, run or read as a text. The registry
// has no lock: it is meant for one thread.
#pragma once

#include "oeCore/oeTypes.h"

#include <cstddef>

namespace OE
{
// Names are kept to this many characters.
constexpr oeUInt MAX_DEBUG_POINTER_NAME_LEN = 127;

struct DEBUG_POINTER
{
    const void* pPointer;
    char szName[MAX_DEBUG_POINTER_NAME_LEN + 1];
};
}

// Records the pointer under the name, after any records of the same pointer;
// the index of the new record.
OE_C_API oeInt DebugRegisterPointer(const void* pPointer, oeConstStr szName);
// Removes one record of the pointer. A message box tells of a pointer that was
// never registered, and another one whenever the registry is left empty.
OE_C_API void DebugUnregisterPointer(const void* pPointer);
// Shows every record in one message box (caption "DebugListPointers()" for
// null). A record named "E..." shows the text its object's first word points
// to, one named "C..." its second word's; others show nothing. The objects
// must still be alive.
OE_C_API void DebugListPointers(oeConstStr szCaption);

// True when the system reports the memory as good for the access.
OE_C_API bool IsValidReadPtr(const void* pMemory, size_t size);
OE_C_API bool IsValidWritePtr(void* pMemory, size_t size);
OE_C_API bool IsValidCodePtr(const void* pCode);
OE_C_API bool IsValidStringPtr8(const char* szText, size_t maxChars);
OE_C_API bool IsValidStringPtr16(const char16_t* szText, size_t maxChars);

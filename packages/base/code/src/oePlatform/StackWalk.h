// The native call stack: walking it, and the names, source lines and modules
// of its addresses, as the system's debugging library knows them.
#pragma once

#include "oePlatform/CrashGuard.h"

#include <cstddef>
#include <cstdint>

namespace OE
{
namespace Platform
{
// Longest symbol name kept, terminator included.
constexpr size_t MAX_SYMBOL_NAME = 1024;

// One address described; an empty text is not known.
struct FRAME_DESCRIPTION
{
    char szName[MAX_SYMBOL_NAME];
    char szFile[512];
    int line;
    char szModule[256];
};

// The debugging library for the life of the object: started with undecorated
// names and line numbers over every loaded module, cleaned up at the end.
class CSymbolSession
{
public:
    CSymbolSession();
    ~CSymbolSession();

    CSymbolSession(const CSymbolSession&) = delete;
    CSymbolSession& operator=(const CSymbolSession&) = delete;

    // False when the library could not be started: nothing can be walked.
    bool isOpen() const { return m_pState != nullptr; }

    // Walks the calling thread from its caller, or the fault's thread from the
    // faulting instruction, into pFrames (innermost first), at most max. Stops
    // where the walk fails or a frame returns to address 0.
    size_t walk(uintptr_t* pFrames, size_t max, const FAULT_RECORD* pFault);

    // Describes frames[index] of a walk: all frames but a fault's first hold
    // return addresses, described by the call before them.
    void describe(const uintptr_t* pFrames, size_t index, const FAULT_RECORD* pFault, FRAME_DESCRIPTION& description);

private:
    void* m_pState;
};
}
}

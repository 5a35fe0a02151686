// The modules loaded in this process, taken from the kernel's list of its
// mappings as a signal handler may take them: no memory allocated, no lock of
// the loader's (a fault inside dlopen, or while another thread walks the
// loader's list, would wait on it for ever), nothing but open, read and close,
// and the kernel's copy of the process's own memory.
#pragma once

#include "oePlatform/CrashGuard.h"

#include <cstddef>
#include <cstdint>

namespace OE
{
namespace Platform
{
// Reads the text of /proc/self/maps, in pieces of any size, into the record's
// modules, in the list's (address) order. A module is a file mapped readable
// from its start, bearing ELF's mark, and mapped executable too: a file mapped
// only to be read is not loaded code. Its base is where the loader placed it
// (the address less its first segment's), the program's name is "" as the
// loader gives it, and a name is cut where the record's room ends.
class CLoadedModulesReader
{
public:
    constexpr CLoadedModulesReader() = default;

    // programHeaders: an address in the program's first mapping (its program
    // headers).
    void begin(FAULT_RECORD& fault, uintptr_t programHeaders);
    void take(const char* pText, size_t size);
    // Takes a last line the text did not end.
    void finish();
    // The record holds as many modules or names as it has room for: the
    // rest of the text need not be read.
    bool full() const;

    // Longer lines are cut: a path has at most this many characters less the
    // line's other fields.
    static constexpr size_t LINE_SIZE = 4096 + 128;

private:
    struct MAPPING
    {
        uintptr_t start;
        uintptr_t end;
        bool bReadable;
        bool bExecutable;
        uint64_t offset;
        uint64_t device;
        uint64_t inode;
        const char* pPath;
        size_t pathLength;
    };
    static bool parse(const char* pLine, size_t length, MAPPING& mapping);
    void takeLine();
    void keepCandidate(const MAPPING& mapping);
    void addCandidate();

    FAULT_RECORD* m_pFault = nullptr;
    uintptr_t m_ProgramHeaders = 0;
    size_t m_NamesUsed = 0;
    char m_Line[LINE_SIZE] = {};
    size_t m_LineLength = 0;
    // A file's first mapping, not yet seen executable; its name is written
    // where the next name goes, taken only once the module is.
    bool m_bCandidate = false;
    uintptr_t m_CandidateStart = 0;
    uintptr_t m_CandidateEnd = 0;
    uint64_t m_CandidateDevice = 0;
    uint64_t m_CandidateInode = 0;
    size_t m_CandidateNameLength = 0;
};

// Fills the record's modules from /proc/self/maps through the reader given;
// false when the list cannot be opened.
bool TakeLoadedModules(CLoadedModulesReader& reader, FAULT_RECORD& fault, uintptr_t programHeaders);
}
}

/*
 * Writes a fault record as a text file, one item to a line, with the address left out when the
 * fault has none. It uses buffered stdio, which a signal handler may not call, so it must run
 * after the handler has been left.
 */
#include "oePlatform/CrashDump.h"

#include "oePlatform/File.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace OE
{
namespace Platform
{
namespace
{
// A module holds only an offset into the record's shared name buffer. An offset outside it counts
// as no name, and the length is bounded by the buffer's end, so a name without a NUL still prints.
void WriteModule(std::FILE* pFile, const FAULT_RECORD& fault, const FAULT_MODULE& module)
{
    const char* szName = "";
    size_t length = 0;
    if (module.nameOffset < FAULT_MODULE_NAMES_SIZE)
    {
        szName = fault.moduleNames + module.nameOffset;
        length = strnlen(szName, FAULT_MODULE_NAMES_SIZE - module.nameOffset);
    }
    // The program itself comes without a name.
    if (length == 0)
    {
        szName = "(program)";
        length = std::strlen(szName);
    }
    std::fprintf(pFile, "module 0x%016" PRIxPTR " %.*s\n", module.base, int(length), szName);
}
}

// The record was taken whole in the signal handler.
void TakeCrashDump(const FAULT_RECORD&) {}

bool WriteCrashDump(const char* szPath, const FAULT_RECORD& fault)
{
    std::FILE* pFile = OpenFile(szPath, "w");
    if (!pFile)
        return false;
    std::fprintf(pFile, "Oriel crash dump 1\n");
    std::fprintf(pFile, "signal %u code %d\n", fault.code, fault.subCode);
    if (fault.bHasAddress)
        std::fprintf(pFile, "address 0x%016" PRIxPTR "\n", fault.address);
    std::fprintf(pFile, "thread %u\n", fault.threadId);
    for (size_t i = 0; i < fault.numRegisters && i < MAX_FAULT_REGISTERS; ++i)
        std::fprintf(pFile, "register %s 0x%016" PRIxPTR "\n", fault.registers[i].szName, fault.registers[i].value);
    for (size_t i = 0; i < fault.numFrames && i < MAX_FAULT_FRAMES; ++i)
        std::fprintf(pFile, "frame %zu 0x%016" PRIxPTR "\n", i, fault.frames[i]);
    for (size_t i = 0; i < fault.numModules && i < MAX_FAULT_MODULES; ++i)
        WriteModule(pFile, fault, fault.modules[i]);
    // Read before closing, as pFile is gone afterwards. fclose writes out what is still buffered,
    // so a full disk may show only there.
    const bool bWritten = std::ferror(pFile) == 0;
    return std::fclose(pFile) == 0 && bWritten;
}
}
}

#include "oePlatform/CrashDump.h"

#include "oePlatform/File.h"

#include <link.h>

#include <cinttypes>
#include <cstdio>

namespace OE
{
namespace Platform
{
namespace
{
int WriteModule(dl_phdr_info* pInfo, size_t, void* pFile)
{
    // The program itself comes without a name.
    const char* szName = pInfo->dlpi_name && *pInfo->dlpi_name ? pInfo->dlpi_name : "(program)";
    std::fprintf(static_cast<std::FILE*>(pFile), "module 0x%016" PRIxPTR " %s\n", uintptr_t(pInfo->dlpi_addr), szName);
    return 0;
}
}

bool WriteCrashDump(const char* szPath, const FAULT_RECORD& fault)
{
    std::FILE* pFile = OpenFile(szPath, "w");
    if (!pFile)
        return false;
    std::fprintf(pFile, "Oriel crash dump 1\n");
    std::fprintf(pFile, "signal %u code %d\n", fault.code, fault.subCode);
    std::fprintf(pFile, "address 0x%016" PRIxPTR "\n", fault.address);
    std::fprintf(pFile, "thread %u\n", fault.threadId);
    for (size_t i = 0; i < fault.numRegisters && i < MAX_FAULT_REGISTERS; ++i)
        std::fprintf(pFile, "register %s 0x%016" PRIxPTR "\n", fault.registers[i].szName, fault.registers[i].value);
    for (size_t i = 0; i < fault.numFrames && i < MAX_FAULT_FRAMES; ++i)
        std::fprintf(pFile, "frame %zu 0x%016" PRIxPTR "\n", i, fault.frames[i]);
    dl_iterate_phdr(WriteModule, pFile);
    const bool bWritten = std::ferror(pFile) == 0;
    return std::fclose(pFile) == 0 && bWritten;
}
}
}

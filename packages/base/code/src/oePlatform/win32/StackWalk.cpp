/*
 * Records the call stack of the current thread, or of a fault, and turns its addresses into names
 * through DbgHelp. The constructor opens the symbol handler for this process and the destructor
 * closes it; m_pState stays null if opening failed, and then walk finds no frames and describe
 * leaves its texts empty. Walk first collects bare addresses, and describe later looks up one at a
 * time, so both must be given the same fault record for the first address to be read correctly.
 */
#include "oePlatform/StackWalk.h"

#include <windows.h>
// dbghelp.h needs windows.h first.
#include <dbghelp.h>

#include <cstring>

namespace OE
{
namespace Platform
{
namespace
{
// Undecorated names (0x02) and line numbers (0x10).
constexpr DWORD SYMBOL_OPTIONS = SYMOPT_UNDNAME | SYMOPT_LOAD_LINES;

void CopyText(char* szBuffer, size_t size, const char* szText)
{
    // The size must be at least 1. Longer text is cut to leave room for the zero: "kernel32" in 8
    // bytes becomes "kernel3".
    size_t length = std::strlen(szText);
    if (length >= size)
        length = size - 1;
    std::memcpy(szBuffer, szText, length);
    szBuffer[length] = 0;
}

// Where the walk starts: the registers of the fault, or of the caller here.
__attribute__((noinline)) void StartingContext(const FAULT_RECORD* pFault, CONTEXT& context)
{
    // Without a fault, or when it carries no context record, the registers are captured here
    // instead.
    const EXCEPTION_POINTERS* pPointers = pFault ? static_cast<const EXCEPTION_POINTERS*>(pFault->pSystemInfo) : nullptr;
    if (pPointers && pPointers->ContextRecord)
        context = *pPointers->ContextRecord;
    else
        RtlCaptureContext(&context);
}
}

CSymbolSession::CSymbolSession() : m_pState(nullptr)
{
    // A pseudo handle, which needs no closing.
    HANDLE hProcess = GetCurrentProcess();
    // Adds to the options already set, since they are shared by the whole process.
    SymSetOptions(SymGetOptions() | SYMBOL_OPTIONS);
    // TRUE also enumerates the modules loaded now, so that their symbols can be found.
    if (SymInitialize(hProcess, nullptr, TRUE))
        m_pState = hProcess;
}

CSymbolSession::~CSymbolSession()
{
    if (m_pState)
        SymCleanup(static_cast<HANDLE>(m_pState));
}

size_t CSymbolSession::walk(uintptr_t* pFrames, size_t max, const FAULT_RECORD* pFault)
{
    if (!m_pState || !pFrames)
        return 0;
    // A copy of the registers, because StackWalk64 changes the context as it unwinds.
    CONTEXT context;
    std::memset(&context, 0, sizeof context);
    StartingContext(pFault, context);
    STACKFRAME64 frame;
    std::memset(&frame, 0, sizeof frame);
#if defined(_M_IX86) || defined(__i386__)
    const DWORD machine = IMAGE_FILE_MACHINE_I386;
    frame.AddrPC.Offset = context.Eip;
    frame.AddrFrame.Offset = context.Ebp;
    frame.AddrStack.Offset = context.Esp;
#else
    const DWORD machine = IMAGE_FILE_MACHINE_AMD64;
    frame.AddrPC.Offset = context.Rip;
    frame.AddrFrame.Offset = context.Rbp;
    frame.AddrStack.Offset = context.Rsp;
#endif
    // The offsets above are plain linear addresses, without segments.
    frame.AddrPC.Mode = frame.AddrFrame.Mode = frame.AddrStack.Mode = AddrModeFlat;
    // A walk of the calling thread starts in StartingContext and here.
    size_t skip = pFault ? 0 : 2;
    size_t count = 0;
    while (count < max && StackWalk64(machine, static_cast<HANDLE>(m_pState), GetCurrentThread(), &frame, &context,
                                      nullptr, SymFunctionTableAccess64, SymGetModuleBase64, nullptr))
    {
        if (skip > 0)
        {
            --skip;
            continue;
        }
        pFrames[count++] = static_cast<uintptr_t>(frame.AddrPC.Offset);
        // A zero return address marks the outermost frame; it has been stored already, so the walk
        // ends after it.
        if (frame.AddrReturn.Offset == 0)
            break;
    }
    return count;
}

void CSymbolSession::describe(const uintptr_t* pFrames, size_t index, const FAULT_RECORD* pFault,
                              FRAME_DESCRIPTION& description)
{
    // Cleared first, so that each lookup below can fail alone and leave its own text empty.
    description.szName[0] = description.szFile[0] = description.szModule[0] = 0;
    description.line = 0;
    if (!m_pState || !pFrames || pFrames[index] == 0)
        return;
    HANDLE hProcess = static_cast<HANDLE>(m_pState);
    // A return address is described by the call before it.
    const DWORD64 address = pFrames[index] - (pFault && index == 0 ? 0 : 1);

    // DbgHelp writes the name past the end of the structure, so the space for it follows in the
    // same aligned buffer.
    alignas(SYMBOL_INFO) char symbolSpace[sizeof(SYMBOL_INFO) + MAX_SYMBOL_NAME];
    SYMBOL_INFO* pSymbol = reinterpret_cast<SYMBOL_INFO*>(symbolSpace);
    std::memset(pSymbol, 0, sizeof(SYMBOL_INFO));
    pSymbol->SizeOfStruct = sizeof(SYMBOL_INFO);
    pSymbol->MaxNameLen = MAX_SYMBOL_NAME - 1;
    DWORD64 displacement = 0;
    if (SymFromAddr(hProcess, address, &displacement, pSymbol))
        CopyText(description.szName, sizeof description.szName, pSymbol->Name);

    IMAGEHLP_LINE64 line;
    std::memset(&line, 0, sizeof line);
    line.SizeOfStruct = sizeof line;
    DWORD lineDisplacement = 0;
    if (SymGetLineFromAddr64(hProcess, address, &lineDisplacement, &line) && line.FileName)
    {
        CopyText(description.szFile, sizeof description.szFile, line.FileName);
        description.line = static_cast<int>(line.LineNumber);
    }

    IMAGEHLP_MODULE64 module;
    std::memset(&module, 0, sizeof module);
    module.SizeOfStruct = sizeof module;
    if (SymGetModuleInfo64(hProcess, address, &module))
        CopyText(description.szModule, sizeof description.szModule, module.ModuleName);
}
}
}

/*
 * Collects the addresses of a call stack and turns them into module, function and source line with
 * libdwfl from elfutils. A session records the modules loaded when it is built; walk then fills an
 * array of addresses, from the live stack or from a fault record, and describe looks up one entry
 * at a time. Both must be given the same fault record, since it changes how the first address is
 * read. If the modules cannot be read, the session stays empty: walk returns 0 and describe leaves
 * its fields blank.
 */
#include "oePlatform/StackWalk.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace OE
{
namespace Platform
{
namespace
{
// Debugging information of the files themselves or of the machine's own
// build-id folders; never searched for over the network.
const Dwfl_Callbacks SYMBOL_CALLBACKS = {dwfl_linux_proc_find_elf, dwfl_build_id_find_debuginfo, nullptr, nullptr};

// Cuts the text to fit and ends it with a zero: 10 characters into a buffer of 8 keep the first 7.
// The size must be at least 1, or size - 1 would wrap round.
void CopyText(char* szBuffer, size_t size, const char* szText, size_t length)
{
    if (length >= size)
        length = size - 1;
    std::memcpy(szBuffer, szText, length);
    szBuffer[length] = 0;
}

// The demangled name as Windows undecorates it: without the parameter list and
// what follows it. Names of operators are kept whole rather than misread.
size_t UndecoratedLength(const char* szName)
{
    if (std::strstr(szName, "operator"))
        return std::strlen(szName);
    static const char ANONYMOUS[] = "(anonymous namespace)";
    // Round brackets within template arguments, braces or square brackets do not start the
    // parameter list: A::f<void (int)>(char) is cut before (char), not before (int).
    int depth = 0;
    for (const char* p = szName; *p; ++p)
    {
        if (*p == '(' && depth == 0)
        {
            if (std::strncmp(p, ANONYMOUS, sizeof ANONYMOUS - 1) == 0)
            {
                // Stops on the closing bracket, and the loop's own step then moves past it.
                p += sizeof ANONYMOUS - 2;
                continue;
            }
            // A name that starts with a bracket has nothing in front to keep, so it stays whole.
            return p > szName ? size_t(p - szName) : std::strlen(szName);
        }
        if (*p == '<' || *p == '{' || *p == '[')
            ++depth;
        else if ((*p == '>' || *p == '}' || *p == ']') && depth > 0)
            --depth;
    }
    return std::strlen(szName);
}

void CopyName(char* szBuffer, size_t size, const char* szSymbol)
{
    // A C name may carry its symbol version ("name@@GLIBC_2.34").
    if (const char* szVersion = std::strchr(szSymbol, '@'))
    {
        CopyText(szBuffer, size, szSymbol, size_t(szVersion - szSymbol));
        return;
    }
    int status = -1;
    // The demangler allocates its result with malloc, hence the free below, which also accepts
    // null. A name it refuses is copied as it stands.
    char* szDemangled = abi::__cxa_demangle(szSymbol, nullptr, nullptr, &status);
    if (status == 0 && szDemangled)
        CopyText(szBuffer, size, szDemangled, UndecoratedLength(szDemangled));
    else
        CopyText(szBuffer, size, szSymbol, std::strlen(szSymbol));
    std::free(szDemangled);
}

const char* FileNameOf(const char* szPath)
{
    const char* szSlash = std::strrchr(szPath, '/');
    return szSlash ? szSlash + 1 : szPath;
}
}

CSymbolSession::CSymbolSession() : m_pState(nullptr)
{
    Dwfl* pDwfl = dwfl_begin(&SYMBOL_CALLBACKS);
    if (!pDwfl)
        return;
    dwfl_report_begin(pDwfl);
    // Reads the modules mapped into this very process. On failure m_pState stays null, which the
    // other methods test; libraries loaded later are not known to this session.
    if (dwfl_linux_proc_report(pDwfl, ::getpid()) != 0 || dwfl_report_end(pDwfl, nullptr, nullptr) != 0)
    {
        dwfl_end(pDwfl);
        return;
    }
    m_pState = pDwfl;
}

CSymbolSession::~CSymbolSession()
{
    if (m_pState)
        dwfl_end(static_cast<Dwfl*>(m_pState));
}

// Must not be inlined: the return address taken below has to be the place in the caller.
__attribute__((noinline)) size_t CSymbolSession::walk(uintptr_t* pFrames, size_t max, const FAULT_RECORD* pFault)
{
    if (!m_pState || !pFrames)
        return 0;
    size_t count = 0;
    if (pFault)
    {
        // A signal's stack cannot be walked once its handler has gone: the
        // guard took the frames there.
        for (; count < max && count < pFault->numFrames; ++count)
            pFrames[count] = pFault->frames[count];
    }
    else
    {
        // The walk starts here, or deeper where backtrace is wrapped: the
        // caller's frame is the one this function returns to.
        void* raw[MAX_FAULT_FRAMES + 4];
        const int numRaw = ::backtrace(raw, MAX_FAULT_FRAMES + 4);
        const void* pReturn = __builtin_return_address(0);
        int first = 0;
        while (first < numRaw && raw[first] != pReturn)
            ++first;
        // With no match, only the innermost entry is dropped, normally this function's own. If
        // backtrace gave nothing, the loop below does not run and the count stays 0.
        if (first == numRaw)
            first = 1;
        for (int i = first; i < numRaw && count < max; ++i)
            pFrames[count++] = uintptr_t(raw[i]);
    }
    // A zero address ends the stack and is itself counted: 5, 0, 7 gives 2.
    for (size_t i = 0; i < count; ++i)
    {
        if (pFrames[i] == 0)
            return i + 1;
    }
    return count;
}

void CSymbolSession::describe(const uintptr_t* pFrames, size_t index, const FAULT_RECORD* pFault,
                              FRAME_DESCRIPTION& description)
{
    // Blanked first because each part below is found on its own: a frame may have a module but no
    // name, or a name but no line.
    description.szName[0] = description.szFile[0] = description.szModule[0] = 0;
    description.line = 0;
    Dwfl* pDwfl = static_cast<Dwfl*>(m_pState);
    if (!pDwfl || !pFrames || pFrames[index] == 0)
        return;
    // A return address points behind its call, perhaps already into the next line or function, so
    // 0x1005 is looked up as 0x1004, inside the call. The first address of a fault is the faulting
    // instruction itself and is used unchanged.
    const bool bExact = pFault && index == 0;
    const Dwarf_Addr address = pFrames[index] - (bExact ? 0 : 1);
    Dwfl_Module* pModule = dwfl_addrmodule(pDwfl, address);
    if (!pModule)
        return;

    if (const char* szModule = dwfl_module_info(pModule, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
        CopyText(description.szModule, sizeof description.szModule, FileNameOf(szModule),
                 std::strlen(FileNameOf(szModule)));

    GElf_Off offset = 0;
    GElf_Sym symbol;
    if (const char* szSymbol = dwfl_module_addrinfo(pModule, address, &offset, &symbol, nullptr, nullptr, nullptr))
        CopyName(description.szName, sizeof description.szName, szSymbol);

    if (Dwfl_Line* pLine = dwfl_module_getsrc(pModule, address))
    {
        int line = 0;
        const char* szFile = dwfl_lineinfo(pLine, nullptr, &line, nullptr, nullptr, nullptr);
        if (szFile && line > 0)
        {
            CopyText(description.szFile, sizeof description.szFile, szFile, std::strlen(szFile));
            description.line = line;
        }
    }
}
}
}

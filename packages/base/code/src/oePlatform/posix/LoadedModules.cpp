#include "oePlatform/posix/LoadedModules.h"

#include <fcntl.h>
#include <link.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace OE
{
namespace Platform
{
namespace
{
// Read from the list while a signal handler runs: one guard at a time.
char g_MapsChunk[4096];

constexpr unsigned char ELFCLASS_NATIVE = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

bool ParseHex(const char*& p, const char* pEnd, uint64_t& value)
{
    value = 0;
    const char* const pFirst = p;
    for (; p != pEnd; ++p)
    {
        const char c = *p;
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else
            break;
        value = value * 16 + digit;
    }
    return p != pFirst;
}

bool ParseDecimal(const char*& p, const char* pEnd, uint64_t& value)
{
    value = 0;
    const char* const pFirst = p;
    for (; p != pEnd && *p >= '0' && *p <= '9'; ++p)
        value = value * 10 + uint64_t(*p - '0');
    return p != pFirst;
}

// A mapping listed may be gone by now (another thread closed the library) or
// fault when read (its file cut short while mapped); the kernel reads it for
// us, answering EFAULT instead of a second fault, which would end the dump.
bool ReadMemory(uintptr_t address, void* pTo, size_t size)
{
    iovec local = {pTo, size};
    iovec remote = {reinterpret_cast<void*>(address), size};
    return ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) == ssize_t(size);
}

bool Skip(const char*& p, const char* pEnd, char c)
{
    if (p == pEnd || *p != c)
        return false;
    ++p;
    return true;
}
}

void CLoadedModulesReader::begin(FAULT_RECORD& fault, uintptr_t programHeaders)
{
    m_pFault = &fault;
    m_ProgramHeaders = programHeaders;
    m_NamesUsed = 0;
    m_LineLength = 0;
    m_bCandidate = false;
    fault.numModules = 0;
}

void CLoadedModulesReader::take(const char* pText, size_t size)
{
    for (size_t i = 0; i < size && !full(); ++i)
    {
        if (pText[i] == '\n')
        {
            takeLine();
            m_LineLength = 0;
        }
        else if (m_LineLength < LINE_SIZE)
            m_Line[m_LineLength++] = pText[i];
    }
}

bool CLoadedModulesReader::full() const
{
    return m_pFault->numModules == MAX_FAULT_MODULES || m_NamesUsed == FAULT_MODULE_NAMES_SIZE;
}

void CLoadedModulesReader::finish()
{
    if (m_LineLength != 0 && !full())
        takeLine();
    m_LineLength = 0;
    m_bCandidate = false;
}

// "start-end perms offset major:minor inode   path", the path optional.
bool CLoadedModulesReader::parse(const char* pLine, size_t length, MAPPING& mapping)
{
    const char* p = pLine;
    const char* const pEnd = pLine + length;
    uint64_t start = 0;
    uint64_t end = 0;
    uint64_t major = 0;
    uint64_t minor = 0;
    if (!ParseHex(p, pEnd, start) || !Skip(p, pEnd, '-') || !ParseHex(p, pEnd, end) || !Skip(p, pEnd, ' '))
        return false;
    if (pEnd - p < 4)
        return false;
    mapping.bReadable = p[0] == 'r';
    mapping.bExecutable = p[2] == 'x';
    p += 4;
    if (!Skip(p, pEnd, ' ') || !ParseHex(p, pEnd, mapping.offset) || !Skip(p, pEnd, ' ') ||
        !ParseHex(p, pEnd, major) || !Skip(p, pEnd, ':') || !ParseHex(p, pEnd, minor) || !Skip(p, pEnd, ' ') ||
        !ParseDecimal(p, pEnd, mapping.inode))
        return false;
    while (p != pEnd && *p == ' ')
        ++p;
    mapping.start = uintptr_t(start);
    mapping.end = uintptr_t(end);
    mapping.device = (major << 32) | minor;
    mapping.pPath = p;
    mapping.pathLength = size_t(pEnd - p);
    return mapping.start < mapping.end;
}

void CLoadedModulesReader::takeLine()
{
    MAPPING mapping;
    if (!parse(m_Line, m_LineLength, mapping))
        return;
    if (mapping.offset == 0 && mapping.bReadable && mapping.pathLength != 0)
    {
        keepCandidate(mapping);
        if (mapping.bExecutable)
            addCandidate();
    }
    // A later mapping of the same file: anonymous ones (inode 0) are no file's.
    else if (m_bCandidate && mapping.bExecutable && mapping.inode != 0 && mapping.inode == m_CandidateInode &&
             mapping.device == m_CandidateDevice)
        addCandidate();
}

void CLoadedModulesReader::keepCandidate(const MAPPING& mapping)
{
    m_bCandidate = true;
    m_CandidateStart = mapping.start;
    m_CandidateEnd = mapping.end;
    m_CandidateDevice = mapping.device;
    m_CandidateInode = mapping.inode;
    char* const szName = m_pFault->moduleNames + m_NamesUsed;
    const size_t room = FAULT_MODULE_NAMES_SIZE - m_NamesUsed;
    size_t length = 0;
    // The program goes by no name.
    if (m_ProgramHeaders < mapping.start || m_ProgramHeaders >= mapping.end)
    {
        length = mapping.pathLength < room - 1 ? mapping.pathLength : room - 1;
        std::memcpy(szName, mapping.pPath, length);
    }
    szName[length] = 0;
    m_CandidateNameLength = length;
}

// The first mapping is the loaded file's start, its headers included, and
// readable. A file whose headers cannot be read is left out: it may be no
// ELF file, or no longer loaded.
void CLoadedModulesReader::addCandidate()
{
    m_bCandidate = false;
    const uintptr_t size = m_CandidateEnd - m_CandidateStart;
    if (size < sizeof(ElfW(Ehdr)))
        return;
    ElfW(Ehdr) header;
    if (!ReadMemory(m_CandidateStart, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS_NATIVE)
        return;
    // Where the headers do not lie in the mapping, its start is taken, as it
    // is for a library whose first segment is at 0.
    uintptr_t base = m_CandidateStart;
    if (header.e_phentsize == sizeof(ElfW(Phdr)) && header.e_phoff < size &&
        header.e_phnum <= (size - header.e_phoff) / sizeof(ElfW(Phdr)))
    {
        for (size_t i = 0; i < header.e_phnum; ++i)
        {
            ElfW(Phdr) segment;
            if (!ReadMemory(m_CandidateStart + header.e_phoff + i * sizeof(ElfW(Phdr)), &segment, sizeof segment))
                return;
            if (segment.p_type == PT_LOAD)
            {
                base = m_CandidateStart - uintptr_t(segment.p_vaddr - segment.p_offset);
                break;
            }
        }
    }
    FAULT_RECORD& fault = *m_pFault;
    fault.modules[fault.numModules++] = {base, uint32_t(m_NamesUsed)};
    m_NamesUsed += m_CandidateNameLength + 1;
}

bool TakeLoadedModules(CLoadedModulesReader& reader, FAULT_RECORD& fault, uintptr_t programHeaders)
{
    reader.begin(fault, programHeaders);
    const int file = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    for (;;)
    {
        const ssize_t numRead = ::read(file, g_MapsChunk, sizeof g_MapsChunk);
        if (numRead < 0 && errno == EINTR)
            continue;
        if (numRead <= 0)
            break;
        reader.take(g_MapsChunk, size_t(numRead));
        if (reader.full())
            break;
    }
    reader.finish();
    ::close(file);
    return true;
}
}
}

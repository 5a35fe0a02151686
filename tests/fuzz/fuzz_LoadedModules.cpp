// The reader of the kernel's list of mappings over arbitrary text. Byte 0
// picks the sizes of the pieces the text is handed out in (a size each, taken
// in turn from the bytes after the text's end marker when bit 3 is set, else
// one size from a table) and whether the program lies in the harness's own
// images; the text follows. The images sit at a fixed address, so seeds can
// name them: an ELF file's start, one whose segments' headers lie outside it,
// a page that is not ELF and one that cannot be read; any other address named
// is read through the kernel too. The record must keep within its bounds, and
// must be the one the whole text read at once gives.
#if defined(_WIN32)
#  include <cstddef>
#  include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t)
{
    return 0;
}
#else
#  include "oePlatform/posix/LoadedModules.h"

#  include "FuzzCheck.h"

#  include <link.h>
#  include <sys/mman.h>

#  include <cstring>
#  include <memory>

namespace
{
using OE::Platform::FAULT_MODULE_NAMES_SIZE;
using OE::Platform::FAULT_RECORD;
using OE::Platform::MAX_FAULT_MODULES;

constexpr uintptr_t IMAGES = 0x10000000;
constexpr size_t PAGE = 4096;

void WriteImage(unsigned char* pPage, uint64_t phoff, uintptr_t vaddr)
{
    ElfW(Ehdr) header = {};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    header.e_phoff = phoff;
    header.e_phentsize = sizeof(ElfW(Phdr));
    header.e_phnum = 2;
    ElfW(Phdr) segments[2] = {};
    segments[0].p_type = PT_PHDR;
    segments[1].p_type = PT_LOAD;
    segments[1].p_vaddr = vaddr;
    std::memcpy(pPage, &header, sizeof header);
    std::memcpy(pPage + sizeof header, segments, sizeof segments);
}

// 0x10000000: ELF, first loaded at 0x400000; 0x10001000: ELF, its segments'
// headers past its end; 0x10002000: not ELF; 0x10003000: unreadable.
bool MapImages()
{
    void* const pImages = ::mmap(reinterpret_cast<void*>(IMAGES), 4 * PAGE, PROT_READ | PROT_WRITE,
                                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (pImages != reinterpret_cast<void*>(IMAGES))
        return false;
    unsigned char* const pBytes = static_cast<unsigned char*>(pImages);
    WriteImage(pBytes, sizeof(ElfW(Ehdr)), 0x400000);
    WriteImage(pBytes + PAGE, 1u << 20, 0);
    std::memcpy(pBytes + 2 * PAGE, "\x7f" "ELG", 4);
    return ::mprotect(pBytes, 3 * PAGE, PROT_READ) == 0 && ::mprotect(pBytes + 3 * PAGE, PAGE, PROT_NONE) == 0;
}

void CheckBounds(const FAULT_RECORD& fault)
{
    FUZZ_CHECK(fault.numModules <= MAX_FAULT_MODULES);
    size_t next = 0;
    for (size_t i = 0; i < fault.numModules; ++i)
    {
        // In the order taken, each after the last (the kernel writes no NUL
        // in a path; a text that does ends a name early), ended within the
        // room.
        const size_t offset = fault.modules[i].nameOffset;
        FUZZ_CHECK(offset >= next && offset < FAULT_MODULE_NAMES_SIZE);
        const size_t length = strnlen(fault.moduleNames + offset, FAULT_MODULE_NAMES_SIZE - offset);
        FUZZ_CHECK(length < FAULT_MODULE_NAMES_SIZE - offset);
        FUZZ_CHECK(length < OE::Platform::CLoadedModulesReader::LINE_SIZE);
        FUZZ_CHECK(!std::memchr(fault.moduleNames + offset, '\n', length));
        next = offset + length + 1;
    }
}

bool SameModules(const FAULT_RECORD& a, const FAULT_RECORD& b)
{
    if (a.numModules != b.numModules)
        return false;
    for (size_t i = 0; i < a.numModules; ++i)
        if (a.modules[i].base != b.modules[i].base || a.modules[i].nameOffset != b.modules[i].nameOffset ||
            std::strcmp(a.moduleNames + a.modules[i].nameOffset, b.moduleNames + b.modules[i].nameOffset) != 0)
            return false;
    return true;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bImages = MapImages();
    static OE::Platform::CLoadedModulesReader s_Reader;
    static const auto s_pPieces = std::make_unique<FAULT_RECORD>();
    static const auto s_pWhole = std::make_unique<FAULT_RECORD>();
    if (size < 1)
        return 0;
    static const size_t PIECES[8] = {1, 2, 3, 7, 64, 4095, 4096, 1 << 20};
    const size_t piece = PIECES[data[0] & 0x07];
    const bool bPieceSizesGiven = (data[0] & 0x08) != 0;
    const uintptr_t program = s_bImages && (data[0] & 0x10) ? IMAGES + sizeof(ElfW(Ehdr)) : 0;
    const char* const pText = reinterpret_cast<const char*>(data + 1);
    size_t textSize = size - 1;
    // With sizes given, the text ends at its first NUL; a size 0 is 256.
    const uint8_t* pSizes = nullptr;
    size_t numSizes = 0;
    if (bPieceSizesGiven)
    {
        if (const void* const pEnd = std::memchr(pText, 0, textSize))
        {
            pSizes = reinterpret_cast<const uint8_t*>(pEnd) + 1;
            numSizes = size_t(data + size - pSizes);
            textSize = size_t(static_cast<const char*>(pEnd) - pText);
        }
    }

    s_Reader.begin(*s_pPieces, program);
    for (size_t at = 0, i = 0; at < textSize; ++i)
    {
        size_t step = piece;
        if (numSizes)
            step = pSizes[i % numSizes] ? pSizes[i % numSizes] : 256;
        step = step < textSize - at ? step : textSize - at;
        s_Reader.take(pText + at, step);
        at += step;
    }
    s_Reader.finish();
    CheckBounds(*s_pPieces);

    s_Reader.begin(*s_pWhole, program);
    s_Reader.take(pText, textSize);
    s_Reader.finish();
    FUZZ_CHECK(SameModules(*s_pPieces, *s_pWhole));
    return 0;
}
#endif

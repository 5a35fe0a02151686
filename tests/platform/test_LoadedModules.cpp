#if !defined(_WIN32)
#  include "oePlatform/posix/LoadedModules.h"

#  include <gtest/gtest.h>

#  include <link.h>
#  include <sys/mman.h>

#  include <algorithm>
#  include <cinttypes>
#  include <cstdio>
#  include <cstring>
#  include <memory>
#  include <ostream>
#  include <string>
#  include <vector>

namespace
{
// The start of an image as the loader leaves it: the ELF header and the
// segments' headers, the first loaded segment at vaddr behind another kind.
struct IMAGE
{
    alignas(4096) unsigned char bytes[4096];

    explicit IMAGE(uintptr_t vaddr)
    {
        std::memset(bytes, 0, sizeof bytes);
        ElfW(Ehdr) header = {};
        std::memcpy(header.e_ident, ELFMAG, SELFMAG);
        header.e_ident[EI_CLASS] = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
        header.e_phoff = sizeof header;
        header.e_phentsize = sizeof(ElfW(Phdr));
        header.e_phnum = 2;
        ElfW(Phdr) segments[2] = {};
        segments[0].p_type = PT_PHDR;
        segments[0].p_vaddr = vaddr + sizeof header;
        segments[1].p_type = PT_LOAD;
        segments[1].p_vaddr = vaddr;
        std::memcpy(bytes, &header, sizeof header);
        std::memcpy(bytes + sizeof header, segments, sizeof segments);
    }
    uintptr_t start() const { return uintptr_t(bytes); }
};

std::string Line(uintptr_t start, const char* szPerms, uint64_t offset, uint64_t inode, const std::string& path)
{
    char szHead[128];
    std::snprintf(szHead, sizeof szHead, "%" PRIxPTR "-%" PRIxPTR " %s %08" PRIx64 " 08:01 %" PRIu64, start,
                  start + 4096, szPerms, offset, inode);
    return std::string(szHead) + (path.empty() ? "" : "                          " + path) + "\n";
}

struct TAKEN
{
    uintptr_t base;
    std::string name;
    bool operator==(const TAKEN& other) const { return base == other.base && name == other.name; }
};

void PrintTo(const TAKEN& taken, std::ostream* pOut)
{
    *pOut << std::hex << taken.base << " \"" << taken.name << "\"";
}

OE::Platform::CLoadedModulesReader g_Reader;

std::vector<TAKEN> Read(OE::Platform::FAULT_RECORD& fault, const std::string& maps, size_t piece, uintptr_t program)
{
    g_Reader.begin(fault, program);
    for (size_t at = 0; at < maps.size(); at += piece)
        g_Reader.take(maps.data() + at, std::min(piece, maps.size() - at));
    g_Reader.finish();
    std::vector<TAKEN> taken;
    for (size_t i = 0; i < fault.numModules; ++i)
        taken.push_back({fault.modules[i].base, fault.moduleNames + fault.modules[i].nameOffset});
    return taken;
}

TEST(PlatformLoadedModules, TakesEachLoadedFileOnceWithTheLoadersBase)
{
    static const IMAGE PROGRAM(0x400000), LIBRARY(0), DATA(0), OLD_STYLE(0), SHARED_PAGE(0);
    static const unsigned char NOT_ELF[4096] = {1, 2, 3};
    // Listed, then gone before it is read (a library closed meanwhile): a
    // fault here would end the dump.
    void* const pGone = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pGone, MAP_FAILED);
    ASSERT_EQ(::munmap(pGone, 4096), 0);
    const std::string spaced = "/opt/game/bin/my game.so (deleted)";
    const std::string maps =
        // The program, not PIE: its base is 0, and it goes by no name.
        Line(PROGRAM.start(), "r--p", 0, 10, "/opt/game/Kitehawk") +
        Line(PROGRAM.start() + 4096, "r-xp", 0x1000, 10, "/opt/game/Kitehawk") +
        // A library, its code after a gap and an anonymous mapping.
        Line(LIBRARY.start(), "r--p", 0, 11, spaced) + Line(LIBRARY.start() + 4096, "---p", 0x1000, 11, spaced) +
        Line(LIBRARY.start() + 8192, "rw-p", 0, 0, "") + Line(LIBRARY.start() + 12288, "r-xp", 0x2000, 11, spaced) +
        // A file mapped to be read, then code not of it: not loaded.
        Line(DATA.start(), "r--p", 0, 12, "/opt/game/data.so") +
        Line(DATA.start() + 4096, "rw-p", 0x1000, 12, "/opt/game/data.so") +
        Line(DATA.start() + 8192, "r-xp", 0x1000, 13, "/x") +
        // Its first mapping holds its code.
        Line(OLD_STYLE.start(), "r-xp", 0, 14, "/usr/lib/old.so") +
        // Executable, but not ELF.
        Line(uintptr_t(NOT_ELF), "r-xp", 0, 15, "/opt/game/blob") +
        Line(uintptr_t(pGone), "r-xp", 0, 16, "/opt/game/closed.so") +
        // Anonymous: the heap and code made at run time are no file's.
        Line(0x10000, "rw-p", 0, 0, "[heap]") + Line(0x20000, "rwxp", 0, 0, "") +
        // The kernel's page of code, a file of no inode.
        Line(SHARED_PAGE.start(), "r-xp", 0, 0, "[vdso]") +
        // Not readable: not read.
        Line(0x1000, "--xp", 0, 0, "[vsyscall]");
    const std::vector<TAKEN> expected = {{PROGRAM.start() - 0x400000, ""},
                                         {LIBRARY.start(), spaced},
                                         {OLD_STYLE.start(), "/usr/lib/old.so"},
                                         {SHARED_PAGE.start(), "[vdso]"}};
    auto fault = std::make_unique<OE::Platform::FAULT_RECORD>();
    // In any pieces; the last line need not end.
    for (const std::string& text : {maps, maps.substr(0, maps.size() - 1)})
        for (size_t piece : {size_t(1), size_t(7), text.size()})
            EXPECT_EQ(Read(*fault, text, piece, PROGRAM.start() + sizeof(ElfW(Ehdr))), expected) << piece;
}

TEST(PlatformLoadedModules, StopsWhereTheRecordsRoomEnds)
{
    static const IMAGE LIBRARY(0);
    auto fault = std::make_unique<OE::Platform::FAULT_RECORD>();
    // Names longer than a line are cut with it.
    const std::string longName = "/" + std::string(5000, 'n');
    std::string maps;
    for (int i = 0; i < 10; ++i)
        maps += Line(LIBRARY.start(), "r-xp", 0, 1, longName);
    // Full once the names' room is spent, not before.
    std::vector<TAKEN> taken = Read(*fault, maps.substr(0, maps.size() * 7 / 10), maps.size(), 0);
    EXPECT_EQ(taken.size(), 7u);
    EXPECT_FALSE(g_Reader.full());
    taken = Read(*fault, maps, maps.size(), 0);
    EXPECT_TRUE(g_Reader.full());
    // Seven whole names and the eighth, cut, fill the room.
    ASSERT_EQ(taken.size(), 8u);
    const size_t fields = Line(LIBRARY.start(), "r-xp", 0, 1, "/").size() - 2;
    const size_t pathRoom = OE::Platform::CLoadedModulesReader::LINE_SIZE - fields;
    EXPECT_EQ(taken[0].name, longName.substr(0, pathRoom));
    EXPECT_EQ(taken[7].name.size(), OE::Platform::FAULT_MODULE_NAMES_SIZE - 7 * (pathRoom + 1) - 1);
    EXPECT_EQ(taken[7].name, longName.substr(0, taken[7].name.size()));

    maps.clear();
    for (size_t i = 0; i < OE::Platform::MAX_FAULT_MODULES + 5; ++i)
        maps += Line(LIBRARY.start(), "r-xp", 0, 1, "/a.so");
    taken = Read(*fault, maps, 4096, 0);
    EXPECT_EQ(taken.size(), OE::Platform::MAX_FAULT_MODULES);
    EXPECT_TRUE(g_Reader.full());
    const size_t lineSize = Line(LIBRARY.start(), "r-xp", 0, 1, "/a.so").size();
    Read(*fault, maps.substr(0, (OE::Platform::MAX_FAULT_MODULES - 1) * lineSize), 4096, 0);
    EXPECT_FALSE(g_Reader.full());
}
}
#endif

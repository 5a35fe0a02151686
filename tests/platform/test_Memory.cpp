/*
 * Checks the memory queries: the size of an allocation, the system's totals, and whether an
 * address may be read, written or executed. The access checks run on memory whose state the tests
 * control, above all a file view that is mapped read-only and then unmapped, so the same address
 * must give different answers before and after.
 */
#include "oePlatform/FileMapping.h"
#include "oePlatform/Memory.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

using namespace OE::Platform;

TEST(PlatformMemory, AllocationSizeCoversTheRequest)
{
    const size_t sizes[] = {1, 100, 4096, 100000};
    for (size_t size : sizes)
    {
        void* const p = std::malloc(size);
        ASSERT_NE(p, nullptr);
        // The allocator may round a request up, so the reported size can be larger but not
        // smaller.
        EXPECT_GE(GetAllocationSize(p), size);
        std::free(p);
    }
    EXPECT_EQ(GetAllocationSize(nullptr), 0u);
}

TEST(PlatformMemory, StatusTellsTotalsAndWhatIsAvailable)
{
    MEMORY_STATUS status;
    ASSERT_TRUE(GetMemoryStatus(&status));
    EXPECT_GT(status.totalPhysical, 16u * 1024 * 1024);
    EXPECT_LE(status.availablePhysical, status.totalPhysical);
    EXPECT_GE(status.totalPageFile, status.availablePageFile);
    EXPECT_GT(status.totalPageFile, 0u);
    EXPECT_FALSE(GetMemoryStatus(nullptr));
}

class PlatformPointers : public ScratchFolder
{
};

// A read-only view reads but does not write; once unmapped it does neither.
TEST_F(PlatformPointers, TestsFollowTheMapping)
{
    const std::string text = "mapped text";
    {
        std::ofstream out(native("view.bin"), std::ios::binary);
        // The terminator is written too, which makes 12 bytes for the 11 letters, so the text ends
        // inside the view.
        out.write(text.c_str(), static_cast<std::streamsize>(text.size() + 1));
    }
    CFileMapping mapping;
    ASSERT_EQ(mapping.map(path("view.bin").c_str(), false), FILE_MAPPING_OK);
    char* const pView = static_cast<char*>(mapping.getData());
    EXPECT_TRUE(IsReadableMemory(pView, text.size() + 1));
    EXPECT_FALSE(IsWritableMemory(pView, 1));
    // The limit lies far beyond the view, yet the text counts as readable because the terminator
    // in its twelfth byte ends the check. With a limit of 3, below, the check is satisfied before
    // any terminator.
    EXPECT_TRUE(IsReadableText(pView, 100000));
    EXPECT_TRUE(IsReadableText(pView, 3));
    mapping.unmap();
    // The pointer no longer leads anywhere; it is passed only as an address to ask about and must
    // not be read here.
    EXPECT_FALSE(IsReadableMemory(pView, 1));
    EXPECT_FALSE(IsReadableText(pView, 4));
}

TEST(PlatformPointerChecks, OrdinaryMemory)
{
    char buffer[32] = "abc";
    EXPECT_TRUE(IsReadableMemory(buffer, sizeof buffer));
    EXPECT_TRUE(IsWritableMemory(buffer, sizeof buffer));
    // No bytes are asked for, so even null passes; one byte at null does not.
    EXPECT_TRUE(IsReadableMemory(nullptr, 0));
    EXPECT_FALSE(IsReadableMemory(nullptr, 1));
    // An address that is not null but lies in the unmapped lowest page must be refused as well.
    EXPECT_FALSE(IsReadableMemory(reinterpret_cast<void*>(16), 4));
    EXPECT_TRUE(IsExecutableMemory(reinterpret_cast<const void*>(&GetMemoryStatus)));
    EXPECT_FALSE(IsExecutableMemory(nullptr));
    const char16_t wide[] = u"wide";
    EXPECT_TRUE(IsReadableText16(wide, 100));
    EXPECT_FALSE(IsReadableText16(nullptr, 1));
}

/*
 * Checks CFileMapping on files written to the scratch folder. One mapping object is taken through
 * map, the reads of its data and size, and unmap, then mapped again, so that both an explicit
 * unmap and a failed map must leave it empty. The status code is compared as well as the success,
 * since it names the step that failed.
 */
#include "oePlatform/FileError.h"
#include "oePlatform/FileMapping.h"

#include "ScratchFolder.h"

#include <cstring>
#include <string>

using namespace OE::Platform;

namespace
{
using PlatformFileMapping = ScratchFolder;
}

TEST_F(PlatformFileMapping, MapsTheWholeFileReadOnly)
{
    writeFile("Scene.bin", "scene bytes");
    CFileMapping mapping;
    // The file was written as Scene.bin; the name in another case must still find it.
    ASSERT_EQ(mapping.map(path("SCENE.bin").c_str(), false), FILE_MAPPING_OK) << GetLastFileError();
    ASSERT_TRUE(mapping.isMapped());
    ASSERT_EQ(mapping.getSize(), 11u);
    EXPECT_EQ(std::string(static_cast<const char*>(mapping.getData()), mapping.getSize()), "scene bytes");

    mapping.unmap();
    EXPECT_FALSE(mapping.isMapped());
    EXPECT_EQ(mapping.getData(), nullptr);
    EXPECT_EQ(mapping.getSize(), 0u);
    // Unmapped, the file is free again.
    EXPECT_TRUE(std::filesystem::remove(native("Scene.bin")));
}

TEST_F(PlatformFileMapping, WritesThroughAWritableMapping)
{
    writeFile("data.bin", "abcdef");
    {
        CFileMapping mapping;
        ASSERT_EQ(mapping.map(path("data.bin").c_str(), true), FILE_MAPPING_OK) << GetLastFileError();
        // Offset 2 is the "c", so "abcdef" becomes "abXYef". The inner block ends before the file
        // is read back: the mapping's destructor has then let go of the file.
        std::memcpy(static_cast<char*>(mapping.getData()) + 2, "XY", 2);
    }
    EXPECT_EQ(readFile("data.bin"), "abXYef");
}

// Each failing step is told apart, so that the caller can word it.
TEST_F(PlatformFileMapping, FailsAtTheStepThatFails)
{
    writeFile("empty.bin", "");
    CFileMapping mapping;
    // An empty file can be opened but has no bytes to map, so the create step fails and not the
    // open.
    EXPECT_EQ(mapping.map(path("empty.bin").c_str(), false), FILE_MAPPING_CREATE_FAILED);
    EXPECT_FALSE(GetLastFileError().empty());
    EXPECT_FALSE(mapping.isMapped());

    EXPECT_EQ(mapping.map(path("missing.bin").c_str(), false), FILE_MAPPING_OPEN_FAILED);
    EXPECT_EQ(mapping.map(nullptr, false), FILE_MAPPING_OPEN_FAILED);

    // A failed map drops the mapping that was there.
    writeFile("one.bin", "1");
    // This mapping must succeed first, or the failed one below would have nothing to drop.
    ASSERT_EQ(mapping.map(path("one.bin").c_str(), false), FILE_MAPPING_OK);
    EXPECT_EQ(mapping.map(path("missing.bin").c_str(), false), FILE_MAPPING_OPEN_FAILED);
    EXPECT_EQ(mapping.getData(), nullptr);
    EXPECT_EQ(mapping.getSize(), 0u);
}

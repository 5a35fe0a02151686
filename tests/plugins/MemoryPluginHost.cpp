// A host of the public tree alone: the core loads the memory plug-in, whose
// allocations and tracker show through the exports.
#include "oeCore/oeMemory.h"
#include "oeCore/oePlugins.h"
#include "oeCore/oeStringHandles.h"

#include <gtest/gtest.h>

TEST(MemoryPlugin, AllocatesThroughTheCoresManager)
{
    InitializeStringHandles();
    ASSERT_TRUE(CreateMemoryManager(false));
    ASSERT_EQ(Win32_LoadDLL("oeTestMemoryPlugin.dll"), 0);
    ASSERT_EQ(GetNumMemoryTrackers(), 1u);
    const OE::MEMORY_TRACKER_INFO* const pTracker = GetMemoryTrackerInfo(GetStringHandle("oeTestMemoryPlugin"));
    ASSERT_NE(pTracker, nullptr);
    EXPECT_EQ(pTracker->curAllocs, 10);
    EXPECT_EQ(pTracker->curMemory, 10 * 16 + 4500);
    ASSERT_EQ(GetNumBufferMemoryInfo(), 1u);
    const OE::BUFFER_MEMORY_INFO* const pInfo = GetBufferMemoryInfo(0);
    ASSERT_NE(pInfo, nullptr);
    ASSERT_EQ(pInfo->numBlocks, 1u);
    EXPECT_GT(pInfo->ppBlocks[0]->used, 4660u);

    ASSERT_EQ(Win32_UnloadDLL("oeTestMemoryPlugin.dll"), 0);
    EXPECT_EQ(pTracker->curAllocs, 0);
    EXPECT_EQ(pTracker->curMemory, 0);
    EXPECT_EQ(pTracker->totalFrees, 10);
    EXPECT_EQ(pInfo->ppBlocks[0]->used, 0u);
    // Everything was given back: no leak report ends the program here.
    DestroyDefaultMemory();
    EXPECT_EQ(GetNumMemoryTrackers(), 0u);
}

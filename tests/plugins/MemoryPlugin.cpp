// A plug-in that takes its memory from the core's manager and counts it on a
// tracker of its own; built against the public headers and Oriel alone.
#include "oeCore/oeApplication.h"
#include "oeCore/oeMemory.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeStringHandles.h"
#include "oeCore/oeSystem.h"

#include <cstring>

namespace
{
constexpr int BLOCKS = 10;
void* g_pBlocks[BLOCKS] = {};

size_t BlockSize(int index)
{
    return 16 + static_cast<size_t>(index) * 100;
}
}

OE_PLUGIN_EXPORT const char* OrielDLL_GetOrielBuildType()
{
    return GetOrielBuildType();
}

OE_PLUGIN_EXPORT int OrielDLL_GetOrielVersion()
{
    return GetOrielVersion();
}

OE_PLUGIN_EXPORT oeResult OrielDLL_Init()
{
    const oeUInt hTracker = GetStringHandle("oeTestMemoryPlugin");
    for (int i = 0; i < BLOCKS; ++i)
    {
        g_pBlocks[i] = AllocMemory(BlockSize(i));
        if (!g_pBlocks[i])
            return OE_F_OUT_OF_MEMORY;
        std::memset(g_pBlocks[i], i, BlockSize(i));
        TrackMemory(hTracker, static_cast<oeInt>(BlockSize(i)));
    }
    return ValidateAllMemoryBounds() ? 0 : OE_F_FAIL;
}

OE_PLUGIN_EXPORT void OrielDLL_Shutdown()
{
    const oeUInt hTracker = GetStringHandle("oeTestMemoryPlugin");
    for (int i = 0; i < BLOCKS; ++i)
    {
        FreeMemory(g_pBlocks[i]);
        UnTrackMemory(hTracker, static_cast<oeInt>(BlockSize(i)));
        g_pBlocks[i] = nullptr;
    }
}

// "oeZLib.dll": the archive library the file manager finds loaded and opens
// bundles through.
#include "oeCore/oeApplication.h"
#include "oeCore/oeFileManager.h"
#include "oeCore/oeSystem.h"

#include "ZipArchive.h"

#include <type_traits>

// Exports the plug-in's entry points: build type and version passed on from the core, start and
// stop hooks that do nothing, and OpenArchive, which hands out CZipArchive objects.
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
    return 0;
}

OE_PLUGIN_EXPORT void OrielDLL_Shutdown() {}

OE_PLUGIN_EXPORT oeResult OpenArchive(oeConstStr szFileName, oeUInt bLoadIntoMemory, OE::IArchive** ppArchive)
{
    // Past this check *ppArchive is always written, null on failure. The caller ends the archive
    // with close().
    if (!ppArchive)
        return OE_F_INVALID_ARG;
    *ppArchive = szFileName ? ZipFormat::CZipArchive::open(szFileName, bLoadIntoMemory != 0) : nullptr;
    return *ppArchive ? 0 : OE_F_FAIL;
}

static_assert(std::is_same<decltype(&OpenArchive), OE::OPEN_ARCHIVE_FUNCTION>::value, "the core's view of OpenArchive");

/*
 * Opens the archives that the environment lists as bundles, and later closes whatever archives the
 * resource manager still holds. Both ways begin by fetching the shared manager and return the
 * result of that fetch when it gives none; after that they answer 0, whatever becomes of a single
 * archive. On opening, the access value is checked and copied once, before the loop, and then
 * handed to each archive that opened.
 */
#include "oeCore/resources/EnvironmentBundles.h"

#include "oeCore/oeComponents.h"
#include "oeCore/oeDirectories.h"
#include "oeCore/oeEnvironment.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeResourceManager.h"
#include "oeCore/oeSystem.h"
#include "oeCore/system/Config.h"
#include "oePlatform/Process.h"

#include <cstring>

namespace OE
{
namespace
{
static_assert(sizeof "oriel.bundles.access.7f3a91c2d4e8b605a9c1e" == ARCHIVE_ACCESS_VALUE_LENGTH + 1,
              "the default has the length of every access value");

IResourceManager* FetchResourceManager(oeResult& result)
{
    void* pInterface = nullptr;
    result = GetComponentInstance("ResourceManager", OE_IID_RESOURCE_MANAGER, &pInterface);
    return OE_SUCCEEDED(result) ? static_cast<IResourceManager*>(pInterface) : nullptr;
}

// The setting's value, or null (with a warning that never shows the value)
// when it does not have the length the archives expect.
oeConstStr AccessValue()
{
    oeConstStr szValue = GetSystemConfigString(ARCHIVE_ACCESS_VALUE_KEY, DEFAULT_ARCHIVE_ACCESS_VALUE);
    if (szValue && std::strlen(szValue) == ARCHIVE_ACCESS_VALUE_LENGTH)
        return szValue;
    LogString(LOG_CHANNEL_WARNING,
              "Core.ArchiveAccessValue is not 42 characters long: the bundles are opened without an access value.");
    return nullptr;
}
}

oeResult OpenEnvironmentBundles()
{
    oeResult result = 0;
    IResourceManager* const pManager = FetchResourceManager(result);
    if (!pManager)
        return result;
    // Done before the bundles are counted, so the current folder changes even when there are none.
    Platform::SetCurrentDirectory(GetPackageDir());
    IEnvironment* const pEnvironment = GetEnvironment();
    const oeUInt numBundles = pEnvironment ? pEnvironment->getNumBundles() : 0;
    if (!numBundles)
        return 0;
    // A copy: the configuration text may change while the archives open.
    char szValue[ARCHIVE_ACCESS_VALUE_LENGTH + 1] = "";
    // The copy takes 43 bytes, the 42 characters and the NUL, which the length check in
    // AccessValue guarantees are there. Without a value szValue stays empty and the loop skips
    // setAccessValue.
    if (oeConstStr szSetting = AccessValue())
        std::memcpy(szValue, szSetting, sizeof szValue);
    for (oeUInt i = 0; i < numBundles; ++i)
    {
        IArchive* const pArchive = pManager->openArchive(pEnvironment->getBundleFile(i),
                                                         pEnvironment->getBundleMemory(i) ? 1 : 0,
                                                         pEnvironment->getBundlePath(i));
        if (pArchive && szValue[0])
            pArchive->setAccessValue(szValue);
    }
    return 0;
}

oeResult CloseEnvironmentBundles()
{
    oeResult result = 0;
    IResourceManager* const pManager = FetchResourceManager(result);
    if (!pManager)
        return result;
    while (pManager->getNumArchives())
    {
        // Works from the last index down, with the count read anew on each turn. A null archive or
        // a failed close ends the loop, since the count might then never reach zero.
        IArchive* const pArchive = pManager->getArchive(pManager->getNumArchives() - 1);
        if (!pArchive || OE_FAILED(pManager->closeArchive(pArchive)))
            break;
    }
    return 0;
}
}

#include "oeCore/resources/BootstrapFileSystem.h"

#include "oeCore/files/FileSystemLock.h"
#include "oeCore/foundation/MemoryManager.h"
#include "oeCore/foundation/StringBufferPool.h"
#include "oeCore_Win32/CFileManager_Win32.h"

#include <new>

namespace OE
{
namespace
{
CFileManager_Win32* g_pBootstrapFileManager = nullptr;
// A pool that was there before belongs to whoever made it, and may hold
// strings that are still lent.
bool g_bBootstrapMadeStringPool = false;
}

oeResult CreateBootstrapFileSystem()
{
    if (g_pBootstrapFileManager)
        return OE_F_FAIL;
    CreateMemoryLock();
    g_bBootstrapMadeStringPool = !g_pStringBufferPool;
    CreateStringBufferPool();
    GetFileSystemLock();
    g_pBootstrapFileManager = new (std::nothrow) CFileManager_Win32();
    if (!g_pBootstrapFileManager)
    {
        if (g_bBootstrapMadeStringPool)
            DeleteStringBufferPool();
        g_bBootstrapMadeStringPool = false;
        DeleteMemoryLock();
        return OE_F_OUT_OF_MEMORY;
    }
    return 0;
}

void DestroyBootstrapFileSystem()
{
    CFileManager_Win32* const pManager = g_pBootstrapFileManager;
    if (!pManager)
        return;
    g_pBootstrapFileManager = nullptr;
    pManager->release();
    if (g_bBootstrapMadeStringPool)
        DeleteStringBufferPool();
    g_bBootstrapMadeStringPool = false;
    // The lock only: a memory manager that the host made before start-up
    // stays, and start-up makes the lock again.
    DeleteMemoryLock();
}

IFileManager* GetBootstrapFileSystem()
{
    return g_pBootstrapFileManager;
}
}

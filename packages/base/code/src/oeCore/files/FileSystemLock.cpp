/*
 * Hands every caller one heap-allocated lock, which no exit-time destructor touches.
 */
#include "oeCore/files/FileSystemLock.h"

namespace OE
{
CCriticalSection& GetFileSystemLock()
{
    static CCriticalSection* s_pLock = new CCriticalSection(10);
    return *s_pLock;
}
}

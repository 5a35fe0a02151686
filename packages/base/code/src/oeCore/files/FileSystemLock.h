// The one lock of the file system: the file manager's lists of file objects
// and every operation of those objects. Re-entrant, so that an open may run
// file operations while it holds it.
#pragma once

#include "oePlatform/CCriticalSection.h"

namespace OE
{
// Made on first use with a spin count of 10 and never destroyed: memory
// streams and text streams may outlive the manager that made them.
CCriticalSection& GetFileSystemLock();
}

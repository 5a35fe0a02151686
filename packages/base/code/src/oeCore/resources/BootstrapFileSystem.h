// The private file manager that exists only while start-up reads the
// environment file, before any component can be made.
#pragma once

#include "oeCore/oeFileManager.h"

namespace OE
{
// OE_F_FAIL while one exists. Makes the memory manager's lock and the
// string-buffer pool when they are absent, the file-system lock, and a file
// manager outside every factory.
oeResult CreateBootstrapFileSystem();
// Nothing without one. Deletes its file manager, the string-buffer pool when
// the creation made it, and the memory manager's lock; a memory manager that
// a host made stays.
void DestroyBootstrapFileSystem();
// Null outside the two calls above.
IFileManager* GetBootstrapFileSystem();
}

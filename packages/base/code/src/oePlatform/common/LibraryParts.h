// What the shared part of the libraries and each system's part give each other.
#pragma once

#include <cstddef>
#include <string>

namespace OE
{
namespace Platform
{
// Kept per thread for GetLastLibraryError.
void SetLastLibraryError(const std::string& text);

// Each system's GetLibraryFileName, given a library and a buffer of at least
// one character; on false the shared part clears the buffer.
bool ReadLibraryFileName(void* hLibrary, char* szBuffer, size_t size);
}
}

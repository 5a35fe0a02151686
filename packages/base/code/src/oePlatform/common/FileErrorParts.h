// What the shared part of the file services and each system's part give each other.
#pragma once

#include <string>

namespace OE
{
namespace Platform
{
// Kept per thread for GetLastFileError.
void SetLastFileError(const std::string& text);

// Each system's part: keeps the text of the system's last error (errno or
// GetLastError) for GetLastFileError; always returns false, so a failing
// service can end with `return FailWithSystemError();`.
bool FailWithSystemError();
}
}

#include "oePlatform/MessageBox.h"

#include <windows.h>

#include <string>

namespace OE
{
namespace Platform
{
// A program without a console still has the standard error its starter gave it.
void WriteMessageBox(const char* szCaption, const char* szText)
{
    const std::string line = std::string("[") + szCaption + "] " + szText + "\n";
    HANDLE hError = GetStdHandle(STD_ERROR_HANDLE);
    if (hError == nullptr || hError == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(hError, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}
}
}

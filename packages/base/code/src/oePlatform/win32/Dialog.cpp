/*
 * Looks up a numbered resource in a module without loading it, where a null instance means the
 * program's own executable.
 */
#include "oePlatform/Dialog.h"

#include <windows.h>

namespace OE
{
namespace Platform
{
bool HasDialogTemplate(void* hInstance, int templateId)
{
    HMODULE hModule = hInstance ? static_cast<HMODULE>(hInstance) : ::GetModuleHandleA(nullptr);
    return ::FindResourceA(hModule, MAKEINTRESOURCEA(templateId), MAKEINTRESOURCEA(5)) != nullptr;
}
}
}

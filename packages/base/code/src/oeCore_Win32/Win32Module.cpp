#include "oeCore/system/ModuleRegistry.h"

namespace OE
{
namespace
{
CWin32Module* g_pWin32Module = nullptr;
}

CWin32Module::CWin32Module() : COwningModule(1, "oeCore_Win32", "Core Win32 module.") {}

CWin32Module* GetWin32Module() { return g_pWin32Module; }

void ConstructWin32Module()
{
    if (g_pWin32Module)
        return;
    g_pWin32Module = new CWin32Module();
    FillWin32ComponentFactories(*g_pWin32Module);
}

oeResult RegisterWin32Module() { return g_pWin32Module ? RegisterModule(g_pWin32Module) : OE_F_FAIL; }

void FreeWin32Module()
{
    CWin32Module* const pModule = g_pWin32Module;
    g_pWin32Module = nullptr;
    if (!pModule)
        return;
    // As for the core module: nothing may keep pointing at it.
    UnregisterModule(pModule);
    delete pModule;
}

// "FileManager_Win32" joins here with the file manager, adopted by the module.
void FillWin32ComponentFactories(CWin32Module&) {}
}

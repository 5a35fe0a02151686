/*
 * Owns the single Win32 module object: constructed with its file manager factory, then registered,
 * and at the end unregistered and deleted.
 */
#include "oeCore/system/ModuleRegistry.h"
#include "oeCore_Win32/CFileManager_Win32.h"

#include <new>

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
    // Cleared first, so GetWin32Module() gives null during the teardown and a second call finds
    // nothing to free.
    g_pWin32Module = nullptr;
    if (!pModule)
        return;
    // As for the core module: nothing may keep pointing at it.
    UnregisterModule(pModule);
    delete pModule;
}

void FillWin32ComponentFactories(CWin32Module& module)
{
    CFileManager_Win32::FACTORY* const pFactory =
        new (std::nothrow) CFileManager_Win32::FACTORY(CFileManager_Win32::FACTORY_INFO);
    // Without memory the module stays, but with no factory in it.
    if (!pFactory)
        return;
    module.addComponentFactory(pFactory);
    // The deleter gets a void pointer, so the cast restores the type whose destructor must run.
    module.adopt(pFactory, [](void* pObject) { delete static_cast<CFileManager_Win32::FACTORY*>(pObject); });
}
}

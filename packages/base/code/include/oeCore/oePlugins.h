// The plug-in libraries the core has loaded, named as they were given to it
// and compared ignoring case (no path normalisation).
#pragma once

#include "oeCore/oeTypes.h"

#include <cstdint>

// Loads, links and initialises a plug-in library (its OrielDLL_Init) and keeps
// it; OE_F_FAIL when it cannot be loaded, lacks an entry point or refuses.
OE_C_API oeResult Win32_LoadDLL(oeConstStr szFileName);
// Shuts down and frees the first library of that name; OE_F_FAIL when none.
OE_C_API oeResult Win32_UnloadDLL(oeConstStr szFileName);
// Loads every library of the folder, each kept under its bare file name;
// failures are passed over. Always 0.
OE_C_API oeResult Win32_ScanAndLoadDLLs(oeConstStr szFolder);
OE_C_API oeUInt Win32_GetNumLoadedDLLs();
// The module handle of the first library of that name, or null.
OE_C_API void* Win32_GetDLLHModule(oeConstStr szFileName);

namespace OE
{
// What the "Input" component answers for OE_IID_INPUT: the core hands it each
// typed character and relies on nothing it does with it.
class IInput
{
public:
    // The two parameters of the character message, unchanged.
    virtual void handleCharMessage(uintptr_t wParam, intptr_t lParam) = 0;

protected:
    ~IInput() = default;
};
}

// Passes a character message to the "Input" component while the system is
// active; nothing without one.
OE_C_API void Win32_HandleWM_CHAR(uintptr_t wParam, intptr_t lParam);

#include "GameDiagnostics.h"

#include "oeCore/oeComponents.h"
#include "oeCore/oeDiagnostics.h"

namespace Game
{
void UpdateDiagnostics()
{
    void* pInterface = nullptr;
    if (OE_SUCCEEDED(GetComponentInstance("Diagnostics", OE_IID_DIAGNOSTICS, &pInterface)))
        static_cast<OE::IDiagnostics*>(pInterface)->update();
}
}

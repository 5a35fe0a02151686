// The remote-control module "oeRemoteControl" (id 30): the components of the
// link between a studio and a running game, and the link's result names.
#pragma once

#include "oeCore/system/ModuleRegistry.h"

namespace OE
{
// The file name the module gives: this header, which declares it.
constexpr oeConstStr REMOTE_CONTROL_MODULE_HEADER = __FILE__;

class CRemoteControlModule final : public COwningModule
{
public:
    CRemoteControlModule();
};

// Null before RegisterRemoteControlModule and after UnregisterRemoteControlModule.
CRemoteControlModule* GetRemoteControlModule();
// Start-up, after the plug-in libraries: nothing when the module exists,
// otherwise it is made and RegisterModule's result answered.
oeResult RegisterRemoteControlModule();
// Shut-down: unregistered, deleted with its factories, forgotten.
void UnregisterRemoteControlModule();
}

// The entity component implementations' load-warning flag for code built on
// the kit: a plug-in cannot see the core's flag, so the setting is read when a
// load fails, which is rare.
#include "oeCore/Utils/CEntityComponentImplBase.h"

namespace OE
{
namespace Kit
{
bool GetConfigBool(oeConstStr szName, bool bDefault);
}

namespace EntityComponentImpls
{
void RefreshLoadPropertiesFailed() {}

bool LoadPropertiesFailed()
{
    return Kit::GetConfigBool("Core.LoadPropertiesFailed", true);
}
}
}

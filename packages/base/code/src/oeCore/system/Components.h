// The component registries inside the core: created with the module
// registries at start-up step 6 and freed with them.
#pragma once

#include "oeCore/oeComponents.h"

namespace OE
{
// The instance and type-map registries, each when absent, and the route of
// "Instance.property" configuration keys to live instances.
void CreateComponentRegistries();
// Takes the route out first, so no configuration read reaches a freed registry.
void FreeComponentRegistries();
}

// The part of the scene system's start and end that entity templates need:
// the entity name manager and the template manager with its pools.
#pragma once

#include "oeCore/oeResult.h"

namespace OE
{
// Each made when missing.
oeResult InitializeEntityTemplates();
// The template manager and its pools, then the name manager.
void ShutdownEntityTemplates();
}

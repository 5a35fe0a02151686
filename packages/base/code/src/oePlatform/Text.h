// Text services the core takes from the C run-time of its first platform.
#pragma once

#include "oeCore/Utils/TextCompare.h"

#include <cstddef>

namespace OE
{
namespace Platform
{
// The public tree's compares: one definition for the core, the platform layer
// and the plug-ins.
using OE::StrICmp;
using OE::StrNICmp;
}
}

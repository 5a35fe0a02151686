// A property written from its text form, as the configuration, the scene and
// the command paths give values.
#pragma once

#include "oeCore/oeScriptable.h"

namespace OE
{
// Reads szText as szType and hands it to the object's property at index; the
// value is freed afterwards (the object copies what it keeps). The first
// failure is the answer.
oeResult SetPropertyFromText(IScriptable* pScriptable, uint16_t index, oeConstStr szType, oeConstStr szText);
}

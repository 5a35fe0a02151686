// The pools the scene list starts beside the name and template managers:
// entities and entity components, and the states of scenes, entities and
// entity components.
#pragma once

#include "oeCore/oeTypes.h"

namespace OE
{
// Each when missing; OE_F_OUT_OF_MEMORY when one cannot be had.
oeResult StartEntityPools();
// The states first, then the entities and components. The value types must
// still exist.
void EndEntityPools();
// How many times the pools have ended: a record still referenced goes with
// its pool, so whoever keeps one across a scene system's end compares the
// count it saw with this one before it touches the record.
oeUInt GetEntityPoolsEnds();
}

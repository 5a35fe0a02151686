// The registry of every timer, as the life cycle sees it.
#pragma once

namespace OE
{
// The empty registry, when there is none (CreateSystem).
void InitTimers();
// Releases every timer, the last in name order first, then the registry
// (DestroySystem).
void DestroyTimers();
}

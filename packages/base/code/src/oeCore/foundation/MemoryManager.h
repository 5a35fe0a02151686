// The memory manager inside the core: its lock, the manager instance behind
// the exports, and the process-wide tracing switch.
#pragma once

#include "oeCore/oeMemory.h"

namespace OE
{
class CMemory;
class CCriticalSection;

// The memory lock (spin count 10), made when absent by whichever of its
// creators comes first: start-up, CreateDefaultMemoryBlock, the bootstrap file
// system. Deleted by DestroyDefaultMemory and by the bootstrap's shut-down.
void CreateMemoryLock();
void DeleteMemoryLock();
// Null while there is none.
CCriticalSection* GetMemoryLock();

// The manager, null unless CreateMemoryManager made it.
CMemory* GetMemoryManager();

// Gives back the free blocks added on demand; the caller holds the memory lock
// and has checked that the manager exists (the scene's clear and load do).
void ReleaseFreeBlocksUnlocked();

// Logging of every allocation and release, with a banner per frame; false at
// load ("Diagnostics.logFrameMemoryTransactions").
void SetLogFrameMemoryTransactions(bool bOn);
bool GetLogFrameMemoryTransactions();
}

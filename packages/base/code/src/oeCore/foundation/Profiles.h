// The profiles inside the core: their life-cycle steps, the frame step, the
// log dump and what they ask of the "Diagnostics" component.
#pragma once

#include "oeCore/oeProfile.h"

namespace OE
{
// How the profiles reach "Diagnostics": the instance (null while there is
// none), whether it lists a name and whether it shows profiles. By default
// the component instance "Diagnostics" (OE_IID_DIAGNOSTICS), its
// isProfileListed and its showProfiles switch; tests put their own. A missing
// member answers no, so every handle is -1. Only a non-null instance is kept.
// Returns the previous access; setting one forgets the kept instance.
struct PROFILE_DIAGNOSTICS_ACCESS
{
    void* (*pFetchDiagnostics)();
    bool (*pIsProfileListed)(void* pDiagnostics, oeConstStr szName);
    bool (*pShowProfiles)(void* pDiagnostics);
};
PROFILE_DIAGNOSTICS_ACCESS SetProfileDiagnosticsAccess(const PROFILE_DIAGNOSTICS_ACCESS& access);
// "Diagnostics" is being released: the kept instance is forgotten.
void ForgetProfileDiagnostics();

// The length of an interval in seconds, 1.0 at load ("Diagnostics.profileInterval").
void SetProfileInterval(float seconds);
float GetProfileInterval();

// CreateSystem, after the clock: the tables, the waiting list, a reset for the
// first frame and the first interval's start.
void InitProfiles();
// The frame step, last in NewFrame: tables for the threads that asked, then a
// requested reset or the roll-over of a finished interval.
void UpdateProfiles();
// Every thread's table and its profiles on "_info".
void LogProfiles();
// DestroySystem: LogProfiles, then everything is freed.
void ShutdownProfiles();

// UpdateSystem's own profile, "UpdateSystem", around the application's update.
void BeginUpdateSystemProfile();
void EndUpdateSystemProfile();
}

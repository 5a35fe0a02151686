// The life cycle of the core and the system-wide values beside it: the host
// creates the system once, updates it once a frame and destroys it in two
// halves; plug-ins read the application objects, packages and user values.
#pragma once

#include "oeCore/oeTypes.h"

#include <cstdint>

namespace OE
{
class IRuntimeApplication;
class IStudioApplication;
class INetworkApplication;
class IEnvironment;
}

// Start-up; with bLoadApplication the application library and its objects are
// loaded last. A failure leaves what was made in place: the host exits.
OE_C_API oeResult CreateSystem(bool bLoadApplication);
// One frame: 70 (OE_S_EXIT_SYSTEM) once "exit" has run, else the result of the
// runtime application's update (0 without one).
OE_C_API oeResult UpdateSystem();
// Marks the system as being destroyed, destroys the scenes and raises the
// DestroySystem event; that event's result.
OE_C_API oeResult PreDestroySystem();
// Takes down whatever exists, in order; 0. Called from inside a scene's or a
// studio scene's call, or an entity's or a component's raise or send (from a
// handler, a component or an updater), it does nothing, logs an "_error" line
// naming that call and answers OE_F_FAIL.
OE_C_API oeResult DestroySystem();

constexpr oeResult OE_S_EXIT_SYSTEM = 70;

// Set by PreDestroySystem and never cleared.
OE_C_API bool QueryDestroySystem();
OE_C_API bool IsSystemActive();
// Each changes the flag only when it differs and then tells the studio and the
// runtime application objects, in that order. Always 0.
OE_C_API oeResult ActivateSystem();
OE_C_API oeResult DeactivateSystem();

// The application objects are borrowed: no reference is taken.
OE_C_API OE::IRuntimeApplication* GetRuntimeApp();
OE_C_API oeResult SetRuntimeApp(OE::IRuntimeApplication* pApp);
OE_C_API OE::IStudioApplication* GetStudioApp();
OE_C_API OE::INetworkApplication* GetNetworkApplication();
OE_C_API oeResult SetNetworkApplication(OE::INetworkApplication* pApp);
// The environment object, null before CreateSystem.
OE_C_API OE::IEnvironment* GetEnvironment();

// Free text that crash dumps carry; at most 255 characters are kept.
OE_C_API oeConstStr GetDebugComment();
OE_C_API void SetDebugComment(oeConstStr szComment);

// The paths of the environment's packages, in its order.
OE_C_API oeUInt GetNumActivePackages();
// Null when there are none or the index is not below the count.
OE_C_API oeConstStr GetActivePackage(oeUInt index);

// Named integers any plug-in may keep in the core, names compared ignoring
// case. A null name is reported and stands for "".
OE_C_API oeResult SetUserVal(oeConstStr szName, oeInt value);
// OE_F_FAIL for an unknown name, leaving *pValue untouched.
OE_C_API oeResult GetUserVal(oeConstStr szName, oeInt* pValue);
// -1 for an unknown name.
OE_C_API oeResult DestroyUserVal(oeConstStr szName);

// Five words: platform, compiler with its version, configuration, word size
// and character width, e.g. "Linux GCC12.2 Debug 64bit Char8".
OE_C_API oeConstStr GetOrielBuildType();
OE_C_API uint16_t GetOrielVersion();

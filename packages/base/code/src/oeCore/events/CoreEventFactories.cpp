// The core module's event factories, one per core event type, deleted with the module.
#include "oeCore/Utils/CPooledEventFactory.h"
#include "oeCore/events/CEvent_DestroySystem.h"
#include "oeCore/events/CEvent_EntityComponentAdded.h"
#include "oeCore/events/CEvent_EntityComponentRemoved.h"
#include "oeCore/events/CEvent_EntityCreated.h"
#include "oeCore/events/CEvent_EntityDestroyed.h"
#include "oeCore/events/CEvent_EntityLayerCreated.h"
#include "oeCore/events/CEvent_EntityLayerDestroyed.h"
#include "oeCore/events/CEvent_EntitySync.h"
#include "oeCore/events/CEvent_SceneActivation.h"
#include "oeCore/events/CEvent_SceneCleared.h"
#include "oeCore/events/CEvent_SceneDestroyed.h"
#include "oeCore/events/CEvent_SceneLoaded.h"
#include "oeCore/events/CEvent_SceneLoading.h"
#include "oeCore/events/CEvent_ScenePreLoad.h"
#include "oeCore/events/CEvent_SceneSaving.h"
#include "oeCore/events/CEvent_SceneStudioEditActivation.h"
#include "oeCore/events/CEvent_SceneThreadSynch.h"
#include "oeCore/events/CEvent_SceneUnloading.h"
#include "oeCore/system/ModuleRegistry.h"

namespace OE
{
namespace
{
// Two events a block, four for the sync events.
template<class T, oeUInt K = 2>
void AddFactory(CCoreModule& module)
{
    typedef CPooledEventFactory<T, K> FACTORY;
    // Each call makes a separate pool for T, so events of different types never share blocks.
    FACTORY* const pFactory = new FACTORY();
    // The deleter receives a void*, so it casts back to FACTORY first; deleting through void*
    // would be undefined and run no destructor. The module is given ownership before the factory
    // is listed.
    module.adopt(pFactory, [](void* p) { delete static_cast<FACTORY*>(p); });
    // Lists the same pointer without a second owner: the deleter handed to adopt is the one that
    // frees it.
    module.addEventFactory(pFactory);
}
}

// Meant to run once per module: each call allocates eighteen new factories and does not look for
// ones added earlier.
void FillCoreEventFactories(CCoreModule& module)
{
    AddFactory<CEvent_SceneActivation>(module);
    AddFactory<CEvent_SceneStudioEditActivation>(module);
    AddFactory<CEvent_SceneDestroyed>(module);
    AddFactory<CEvent_SceneCleared>(module);
    AddFactory<CEvent_EntityCreated>(module);
    AddFactory<CEvent_EntityDestroyed>(module);
    // The explicit 4 replaces the default K: five live sync events need two blocks, where blocks
    // of two would need three.
    AddFactory<CEvent_EntitySync, 4>(module);
    AddFactory<CEvent_SceneLoading>(module);
    AddFactory<CEvent_SceneLoaded>(module);
    AddFactory<CEvent_SceneSaving>(module);
    AddFactory<CEvent_EntityComponentAdded>(module);
    AddFactory<CEvent_EntityComponentRemoved>(module);
    AddFactory<CEvent_EntityLayerCreated>(module);
    AddFactory<CEvent_EntityLayerDestroyed>(module);
    AddFactory<CEvent_SceneUnloading>(module);
    AddFactory<CEvent_DestroySystem>(module);
    AddFactory<CEvent_ScenePreLoad>(module);
    // A new core event type needs a line in this list; with no factory registered for its id,
    // receiveNetworkEvent refuses a non-system message with OE_F_UNKNOWN_EVENT_TYPE.
    AddFactory<CEvent_SceneThreadSynch>(module);
}
}

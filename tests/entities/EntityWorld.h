// Entities made as the scene makes them, for the tests of components and
// entities: the entity framework of EntityFixture.h, the entity and component
// pools, the event manager, a module with real implementations, and a small
// stand-in scene behind the entity-to-scene seam.
//
// Implementation types (module "EntityWorld"):
//   "Probe"   CProbe, a property table; default priority 5.
//   "Cached"  CProbe made while pre-caching too; default priority 0.
//   "Plain"   CPlain, no scripting description; default priority -3.
//   "NoInfo"  CPlain whose implementation gives no type record.
//   "Broken"  CPlain whose description has a default text its type cannot read.
//   "Odd"     CPlain with a property of a type nobody registered, no default.
// Every CProbe and CPlain writes its calls to g_Calls as "<component>.<call>",
// and answers a failure for a call listed in g_Failures under the same key.
#pragma once

#include "EntityFixture.h"

#include "oeCore/Utils/CEntityComponentImplBase.h"
#include "oeCore/Utils/CModule.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/Utils/ScriptableTable.h"
#include "oeCore/entities/CEntity.h"
#include "oeCore/entities/CEntityComponent.h"
#include "oeCore/entities/EntitySceneSeam.h"
#include "oeCore/entities/EntityTags.h"
#include "oeCore/events/CEventManager.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OETest
{
// Shared by all implementations in the process, in call order. EntityWorld::SetUp empties it
// together with g_Failures, so one test doesn't see another's calls.
inline std::vector<std::string> g_Calls;
// The key must match the noted text exactly, arguments included: "body.warmUp" fails the warm-up
// of component "body", while a cache call needs its mode and value in the key too.
inline std::map<std::string, oeResult> g_Failures;
// Run inside every noted call with its owner and the call: what an
// implementation may do from its own call.
inline std::function<void(OE::IEntityComponent*, const std::string&)> g_OnCall;

// A null owner and a null name both give "?", so Note can build a key in either case.
inline std::string OwnerName(OE::IEntityComponent* pOwner)
{
    const oeConstStr szName = pOwner ? pOwner->getName() : nullptr;
    return szName ? szName : "?";
}

// Notes the call; the failure listed for it, else 0.
inline oeResult Note(OE::IEntityComponent* pOwner, const char* szCall)
{
    // The key is built before the hook runs, and the owner isn't touched afterwards, so the hook
    // may end the owner. The call is recorded first, so calls made from inside the hook follow it
    // in g_Calls.
    const std::string key = OwnerName(pOwner) + "." + szCall;
    g_Calls.push_back(key);
    if (g_OnCall)
        g_OnCall(pOwner, szCall);
    // Looked up after the hook, so a failure the hook adds or removes for this very call still
    // counts.
    const auto it = g_Failures.find(key);
    return it == g_Failures.end() ? 0 : it->second;
}

// Gives the component names, in call order, for one kind of call. Pass the dot too: ".activate"
// turns "body.activate" into "body", but "activate" would also match "body.deactivate" and give
// "body.de".
inline std::vector<std::string> CallsOf(const std::string& suffix)
{
    std::vector<std::string> calls;
    // The strict size test keeps the start position from wrapping below zero and skips a call with
    // nothing in front of the suffix.
    for (const std::string& call : g_Calls)
        if (call.size() > suffix.size() && call.compare(call.size() - suffix.size(), suffix.size(), suffix) == 0)
            calls.push_back(call.substr(0, call.size() - suffix.size()));
    return calls;
}

// One class serves both "Probe" and "Cached"; which of them an object is depends only on the
// factory that made it.
class CProbe final : public OE::CScriptableEntityComponentImpl<CProbe>
{
public:
    typedef OE::CPooledFactory<CProbe, 16> FACTORY;

    CProbe(FACTORY& factory, OE::IEntityComponent* pOwner) : CScriptableEntityComponentImpl(pOwner), m_Factory(factory)
    {
        // Counts objects across both factories. The fixture expects zero after the scene is torn
        // down, which catches an implementation that was never released.
        ++s_Live;
    }
    ~CProbe() override { --s_Live; }

    static const OE::CScriptingTable<CProbe>& scriptingTable()
    {
        // Built on the first call and then shared, so both factories point at the same description
        // for the rest of the process.
        static const OE::CScriptingTable<CProbe> s_Table(
            "OETest::CProbe",
            {OE::Property<&CProbe::m_Speed>("speed", "2", OE::PROPERTY_FLAGS_PERSISTENT, "Loaded with its default."),
             OE::Property<&CProbe::m_Label>("label", "plain", OE::PROPERTY_FLAGS_PERSISTENT, "A text."),
             // Its default does not apply: no PROPERTY_FLAG_DEFAULT.
             OE::Property<&CProbe::m_Count>("count", "7", 0x8F, "A number."),
             OE::Property<&CProbe::m_Target>("target", "", OE::PROPERTY_FLAGS_PERSISTENT, "An entity."),
             // Never loaded: no PROPERTY_FLAG_LOAD.
             OE::Property<&CProbe::m_Hidden>("hidden", "3", 0xC5, "Not loaded."),
             // Loaded, but its setter refuses and it has no set flag: loadProperty_NoSet.
             OE::Property<&CProbe::getLevel, &CProbe::setLevel>("level", "1", 0xC7, "Through NoSet.")},
            {OE::Command<&CProbe::rewind>("rewind", "Counts from zero; answers how many it had.", "INT")});
        return s_Table;
    }

    void release() override
    {
        // Noted first, because releaseObject ends this object; no member may be used after it.
        Note(getOwner(), "release");
        m_Factory.releaseObject(this);
    }
    // The record comes from the factory, so the reported type is the one the object was made
    // under.
    const OE::ENTITY_COMPONENT_INFO* getEntityComponentInfo() override { return m_Factory.getInfo(); }
    oeResult preLoadEntityComponent() override { return Note(getOwner(), "preLoad"); }
    oeResult postLoadEntityComponent() override { return Note(getOwner(), "postLoad"); }
    oeResult warmUpEntityComponent() override { return Note(getOwner(), "warmUp"); }
    // Noted with whether the entity is pre-caching meanwhile.
    oeResult cache(uint8_t mode, float value) override
    {
        // For component "body", mode 1 and value 0.5 this notes "body.cache 1 0.500000", or
        // "body.precache 1 0.500000" while the entity is pre-caching. std::to_string writes six
        // decimals, and a key in g_Failures must do the same.
        return Note(getOwner(), (std::string(getOwner()->isPreCaching() ? "precache " : "cache ") +
                                 std::to_string(mode) + " " + std::to_string(value))
                                    .c_str());
    }
    oeResult activateScene() override { return Note(getOwner(), "activate"); }
    oeResult deactivateScene() override { return Note(getOwner(), "deactivate"); }
    // There is no result to return, so a failure listed for this call or for preDestroy has no
    // effect.
    void shutdownEntityComponent() override { Note(getOwner(), "shutdown"); }
    void preDestroyEntityComponent() override { Note(getOwner(), "preDestroy"); }
    oeResult loadProperties(uint16_t count, OE::PROPERTY_VALUE* values) override
    {
        // The values are loaded before the call is noted, so the members already hold them when
        // the hook runs, and also when a listed failure is returned. A listed failure takes
        // precedence over the base class's own result.
        const oeResult result = CScriptableEntityComponentImpl::loadProperties(count, values);
        // Last: what the call runs may end the implementation.
        const oeResult failure = Note(getOwner(), "load");
        return failure ? failure : result;
    }
    // Stores the value directly because setLevel refuses. It reads intValue without looking at the
    // type, which fits as "level" is an integer. A failure listed for "noSet" is ignored.
    oeResult loadProperty_NoSet(OE::PROPERTY_VALUE* pValue) override
    {
        Note(getOwner(), "noSet");
        m_Level = pValue->value.data.intValue;
        return 0;
    }
    oeResult handleEvent(oeUInt eventTypeId, const void*, const OE::IEvent*) override
    {
        // The type ID becomes part of the key: event 12 on "body" is noted as "body.event12". The
        // answer is 0 whatever g_Failures lists.
        Note(getOwner(), ("event" + std::to_string(eventTypeId)).c_str());
        return 0;
    }

    // Starts at 0 while the table's default is "2", so a test can tell a default that was applied
    // from a member nobody wrote. The same holds for m_Count, m_Hidden and m_Level.
    float m_Speed = 0.0f;
    OE::CString m_Label;
    oeInt m_Count = 0;
    OE::ENTITY_VALUE m_Target = {};
    oeInt m_Hidden = 0;
    oeInt m_Level = 0;

    // Static, so it outlasts the objects and can be read after the last one is gone.
    static inline int s_Live = 0;

private:
    // Answers the old count and then resets it: with m_Count at 7 the result is INT 7 and m_Count
    // becomes 0. pResult is written without a check, so the caller must supply one.
    oeResult rewind(oeUInt numArgs, const OE::SCRIPT_VALUE*, OE::SCRIPT_VALUE* pResult)
    {
        pResult->pType = ::GetScriptValueType("INT");
        pResult->data.intValue = m_Count;
        m_Count = 0;
        // Last: what the call runs may end the implementation.
        Note(getOwner(), ("rewind " + std::to_string(numArgs)).c_str());
        return 0;
    }
    oeInt getLevel() const { return m_Level; }
    // Refuses each value, so a write through the property never reaches m_Level;
    // loadProperty_NoSet is the way in.
    oeResult setLevel(oeInt) { return OE_F_PROPERTY_SET_NOT_SUPPORTED; }

    // The object goes back to this factory on release, so the factory must outlive each
    // implementation it made.
    FACTORY& m_Factory;
};

// Notes only release, warmUp and shutdown; the other calls go to the base class and leave no trace
// in g_Calls.
class CPlain final : public OE::CEntityComponentImplBase
{
public:
    typedef OE::CPooledFactory<CPlain, 16> FACTORY;

    CPlain(FACTORY& factory, OE::IEntityComponent* pOwner) : CEntityComponentImplBase(pOwner), m_Factory(factory) {}

    void release() override
    {
        // The owner is needed for the key, so the note has to come before the object goes back to
        // its pool.
        Note(getOwner(), "release");
        m_Factory.releaseObject(this);
    }
    // "NoInfo" answers none.
    const OE::ENTITY_COMPONENT_INFO* getEntityComponentInfo() override
    {
        const OE::ENTITY_COMPONENT_INFO* const pInfo = m_Factory.getInfo();
        // Compares the text and not the pointer. The factory itself still has its record, so the
        // type can be registered and found; only the implementation denies having one.
        return std::string(pInfo->szType) == "NoInfo" ? nullptr : pInfo;
    }
    oeResult warmUpEntityComponent() override { return Note(getOwner(), "warmUp"); }
    void shutdownEntityComponent() override { Note(getOwner(), "shutdown"); }
    // The factory's description, which loads nothing.
    const OE::SCRIPTING_INFO* getScriptingInfo() override { return m_Factory.getInfo()->pScriptingInfo; }

private:
    FACTORY& m_Factory;
};

// VECTOR3 is not a registered type, so the text "0 0 0" has nothing that could read it.
inline const OE::PROPERTY_INFO BROKEN_PROPERTIES[] = {{"where", "", "VECTOR3", "0 0 0", "", 0xCF}};
inline const OE::SCRIPTING_INFO BROKEN_SCRIPTING = {1, BROKEN_PROPERTIES, 0, nullptr};
// The same unregistered type as above, but with a null default there is no text to read, which
// sets this case apart from the broken one.
inline const OE::PROPERTY_INFO ODD_PROPERTIES[] = {{"where", "", "VECTOR3", nullptr, "", 0xCF}};
inline const OE::SCRIPTING_INFO ODD_SCRIPTING = {1, ODD_PROPERTIES, 0, nullptr};

// The factories are public members, so a test can reach one directly through m_World as well as by
// type name.
class CWorldModule final : public OE::CModule
{
public:
    CWorldModule()
    {
        // Differs from CFakeModule's 60, as an EntityWorld test has both modules registered at
        // once.
        m_Info.id = 61;
        m_Info.szName = "EntityWorld";
        addEntityComponentImplFactory(&probe);
        addEntityComponentImplFactory(&cached);
        addEntityComponentImplFactory(&plain);
        addEntityComponentImplFactory(&noInfo);
        addEntityComponentImplFactory(&broken);
        addEntityComponentImplFactory(&odd);
    }

    // The last two values of each record are the default priority and the flags, here 5 and none.
    CProbe::FACTORY probe{{"Probe", "Records its calls.", __FILE__, CProbe::scriptingTable().getInfo(), 5, 0}};
    // Has the class and the property table of "Probe"; apart from its texts it differs only in
    // priority and the pre-cache flag, so differing behaviour comes from those.
    CProbe::FACTORY cached{{"Cached", "Made while pre-caching.", __FILE__, CProbe::scriptingTable().getInfo(), 0,
                            OE::ENTITY_COMPONENT_INFO_PRECACHE}};
    CPlain::FACTORY plain{{"Plain", "No properties.", __FILE__, nullptr, -3, 0}};
    CPlain::FACTORY noInfo{{"NoInfo", "No type record.", __FILE__, nullptr, 0, 0}};
    CPlain::FACTORY broken{{"Broken", "A default of no type.", __FILE__, &BROKEN_SCRIPTING, 0, 0}};
    CPlain::FACTORY odd{{"Odd", "A property of no type.", __FILE__, &ODD_SCRIPTING, 0, 0}};
};

// The stand-in scene: plain lists doing what the scene does for its entities.
struct FAKE_LAYER
{
    std::string name;
    // Each entry holds one reference on its entity, taken by addEntityToLayer and given back by
    // removeEntityFromLayer.
    std::vector<OE::CEntity*> entities;
};

struct FAKE_REFERENCE_SCENE
{
    std::string name;
    // Holds one reference for each entity added, as a layer does.
    std::vector<OE::CEntity*> entities;
    // While set, removeEntityFromReferenceScene does nothing, so the list stays unchanged for code
    // that is walking it.
    bool bBinding = false;
};

struct FAKE_SCENE
{
    // A new scene already has the layer "Default", so getLayer finds that name without any
    // preparation.
    FAKE_SCENE()
    {
        layers.push_back(std::make_unique<FAKE_LAYER>());
        layers.back()->name = "Default";
    }

    // Holds no references: addEntity doesn't acquire and removeEntity doesn't release.
    std::vector<OE::CEntity*> entities;
    // Records kept for reuse, also without a reference. They leave the list through
    // removePreCachedEntity, update or tearDownScene.
    std::vector<OE::CEntity*> preCached;
    // Held by pointer, because the layers' addresses are handed out as ISceneLayer pointers and
    // must not move when the vector grows. The same goes for reference scenes and tags.
    std::vector<std::unique_ptr<FAKE_LAYER>> layers;
    std::vector<std::unique_ptr<FAKE_REFERENCE_SCENE>> referenceScenes;
    std::vector<std::unique_ptr<OE::SCENE_TAG>> tags;
    std::vector<OE::CEntityComponent*> componentDestroyList;
    std::vector<OE::CEntity*> network;
    std::vector<std::string> removedReferenceScenes;
    // "<updater> <component>" for each component taken out of an updater.
    std::vector<std::string> updaterRemovals;
    oeInt networkMode = 0;
    // The next ID to hand out, counting up from 0 and not reusing an ID after an entity leaves the
    // network.
    oeUInt nextNetworkID = 0;
    // Set to a failure, it makes addEntity refuse, so a test can follow an entity whose init fails
    // at that step.
    oeResult addEntityResult = 0;
    // What sync and the component states lent for adding components saw.
    std::vector<OE::CEntity*> synced;
    oeResult syncResult = 0;
    int componentStatesLent = 0;

    // The result is only a handle. FAKE_SCENE doesn't derive from IScene, so calling a virtual
    // method through the pointer would be undefined; SceneOf turns it back into the real type.
    OE::IScene* scene() { return reinterpret_cast<OE::IScene*>(this); }
    FAKE_LAYER* addLayer(const std::string& name)
    {
        layers.push_back(std::make_unique<FAKE_LAYER>());
        layers.back()->name = name;
        return layers.back().get();
    }
    FAKE_REFERENCE_SCENE* addReferenceScene(const std::string& name)
    {
        referenceScenes.push_back(std::make_unique<FAKE_REFERENCE_SCENE>());
        referenceScenes.back()->name = name;
        return referenceScenes.back().get();
    }
    // The scene's entity lookup, as CEntityComponentRef::resolve calls it.
    oeResult acquireEntity(oeConstStr szName, OE::IEntity** ppEntity, bool)
    {
        *ppEntity = nullptr;
        // The first match wins and the comparison ignores case. The entity is acquired for the
        // caller, who must release it.
        for (OE::CEntity* pEntity : entities)
            if (OE::StrICmp(pEntity->getNameText(), szName) == 0)
            {
                pEntity->acquire();
                *ppEntity = pEntity;
                return 0;
            }
        // The output pointer is already null here, so a caller sees no stale entity on a miss.
        return OE_F_UNKNOWN_ENTITY_NAME;
    }
};

// The reverse of FAKE_SCENE::scene(). It is valid only for pointers made there, as the cast checks
// nothing.
inline FAKE_SCENE& SceneOf(OE::IScene* p)
{
    return *reinterpret_cast<FAKE_SCENE*>(p);
}

template<class T>
void Erase(std::vector<T*>& list, T* p)
{
    // Removes each occurrence, and does nothing when the pointer isn't listed. References are left
    // alone, so callers release where their list holds one.
    list.erase(std::remove(list.begin(), list.end(), p), list.end());
}

// Stands between entities and the scene for as long as the object lives: the constructor installs
// it, the destructor puts the former seam back. Copying is deleted because a copy would restore
// the seam a second time.
class CFakeScenes final : public OE::IEntitySceneSeam
{
public:
    CFakeScenes() { m_pPrevious = OE::SetEntitySceneSeam(this); }
    ~CFakeScenes() override { OE::SetEntitySceneSeam(m_pPrevious); }
    CFakeScenes(const CFakeScenes&) = delete;
    CFakeScenes& operator=(const CFakeScenes&) = delete;

    oeResult addEntity(OE::IScene* pScene, OE::CEntity* pEntity) override
    {
        FAKE_SCENE& scene = SceneOf(pScene);
        // On a refusal the entity isn't listed, so EntityWorld::create can destroy it without
        // taking it out of the scene first.
        if (OE_FAILED(scene.addEntityResult))
            return scene.addEntityResult;
        scene.entities.push_back(pEntity);
        return 0;
    }
    oeResult addEntityToNetwork(OE::IScene* pScene, OE::CEntity* pEntity) override
    {
        FAKE_SCENE& scene = SceneOf(pScene);
        // Only the two server modes let an entity join the network; in other modes neither its ID
        // nor its reference count changes.
        if (scene.networkMode != OE::NETWORK_MODE_LISTEN_SERVER && scene.networkMode != OE::NETWORK_MODE_DEDICATED_SERVER)
            return OE_F_NOT_SUPPORTED_BY_NETWORK_MODE;
        // 0xFFFFFFFF means that no ID has been given. An entity that already has one keeps it;
        // otherwise the first gets 0, the next 1, and so on.
        if (pEntity->getNetworkIDValue() == 0xFFFFFFFFu)
            pEntity->setNetworkIDValue(scene.nextNetworkID++);
        scene.network.push_back(pEntity);
        pEntity->acquire();
        return 0;
    }
    OE::ISceneLayer* getLayer(OE::IScene* pScene, oeConstStr szName) override
    {
        for (auto& pLayer : SceneOf(pScene).layers)
            if (OE::StrICmp(pLayer->name.c_str(), szName) == 0)
                return reinterpret_cast<OE::ISceneLayer*>(pLayer.get());
        return nullptr;
    }
    void addEntityToLayer(OE::ISceneLayer* pLayer, OE::CEntity* pEntity) override
    {
        FAKE_LAYER& layer = *reinterpret_cast<FAKE_LAYER*>(pLayer);
        // Adding an entity twice has no effect, which keeps it at one entry and one reference for
        // each layer.
        if (std::find(layer.entities.begin(), layer.entities.end(), pEntity) != layer.entities.end())
            return;
        layer.entities.push_back(pEntity);
        pEntity->setLayer(pLayer);
        pEntity->acquire();
    }
    void removeEntityFromLayer(OE::ISceneLayer* pLayer, OE::CEntity* pEntity) override
    {
        FAKE_LAYER& layer = *reinterpret_cast<FAKE_LAYER*>(pLayer);
        // Cleared even when the entity isn't in this layer's list; only the reference depends on
        // the entry being found.
        pEntity->setLayer(nullptr);
        if (std::find(layer.entities.begin(), layer.entities.end(), pEntity) == layer.entities.end())
            return;
        Erase(layer.entities, pEntity);
        // Released last, since this may be the final reference; the entity isn't used after it.
        pEntity->release();
    }
    OE::IReferenceScene* getReferenceScene(OE::IScene* pScene, oeConstStr szName) override
    {
        for (auto& pReference : SceneOf(pScene).referenceScenes)
            if (OE::StrICmp(pReference->name.c_str(), szName) == 0)
                return reinterpret_cast<OE::IReferenceScene*>(pReference.get());
        return nullptr;
    }
    void addEntityToReferenceScene(OE::IReferenceScene* pReferenceScene, OE::CEntity* pEntity) override
    {
        FAKE_REFERENCE_SCENE& reference = *reinterpret_cast<FAKE_REFERENCE_SCENE*>(pReferenceScene);
        reference.entities.push_back(pEntity);
        pEntity->setReferenceScene(pReferenceScene);
        pEntity->acquire();
    }
    void removeEntityFromReferenceScene(OE::IReferenceScene* pReferenceScene, OE::CEntity* pEntity) override
    {
        FAKE_REFERENCE_SCENE& reference = *reinterpret_cast<FAKE_REFERENCE_SCENE*>(pReferenceScene);
        // The entity keeps its reference scene pointer, its entry and its reference in this case.
        if (reference.bBinding)
            return;
        pEntity->setReferenceScene(nullptr);
        Erase(reference.entities, pEntity);
        pEntity->release();
    }
    oeResult deferEntityComponentDestroy(OE::IScene* pScene, OE::CEntityComponent* pComponent) override
    {
        // Only queues the component. EntityWorld::update finishes it with destroyDeferred, or
        // tearDownScene drops it with abandonDeferred.
        SceneOf(pScene).componentDestroyList.push_back(pComponent);
        return 0;
    }
    void removeFromSceneUpdater(OE::IScene* pScene, oeConstStr szUpdater, OE::IEntityComponent* pComponent) override
    {
        SceneOf(pScene).updaterRemovals.push_back(std::string(szUpdater) + " " + OwnerName(pComponent));
    }
    OE::SCENE_TAG* findEntityTag(OE::IScene* pScene, oeConstStr szTag) override
    {
        for (auto& pTag : SceneOf(pScene).tags)
            if (OE::StrICmp(pTag->name, szTag) == 0)
                return pTag.get();
        return nullptr;
    }
    oeResult createEntityTag(OE::IScene* pScene, oeConstStr szTag, OE::SCENE_TAG** ppTag) override
    {
        *ppTag = nullptr;
        oeConstStr szHandle = nullptr;
        // The tag is built from the handle the name manager returns, not from the caller's text.
        // On failure no tag is added and the output stays null. Existing tags of that name aren't
        // looked for here; findEntityTag does that.
        const oeResult result = OE::g_pEntityNameManager->createEntityTagName(szTag, &szHandle);
        if (OE_FAILED(result))
            return result;
        SceneOf(pScene).tags.push_back(std::make_unique<OE::SCENE_TAG>(szHandle));
        *ppTag = SceneOf(pScene).tags.back().get();
        return 0;
    }
    void dropEntityTag(OE::IScene* pScene, OE::SCENE_TAG* pTag) override
    {
        auto& tags = SceneOf(pScene).tags;
        // Erasing the entry deletes the tag, so pTag must not be used afterwards.
        tags.erase(std::remove_if(tags.begin(), tags.end(), [pTag](const auto& p) { return p.get() == pTag; }),
                   tags.end());
    }
    void removeReferenceScene(OE::IScene* pScene, oeConstStr szName) override
    {
        // Only the request is recorded; the scene's own list of reference scenes stays as it is.
        SceneOf(pScene).removedReferenceScenes.push_back(szName ? szName : "");
    }
    void removeEntityFromNetwork(OE::IScene* pScene, OE::CEntity* pEntity) override
    {
        auto& network = SceneOf(pScene).network;
        if (std::find(network.begin(), network.end(), pEntity) != network.end())
        {
            Erase(network, pEntity);
            pEntity->release();
        }
        // Clears just the networked bit and leaves the others. This and the ID reset also happen
        // for an entity that wasn't listed. With its ID gone, an entity that held 0 and joins
        // again gets a new one, such as 1.
        pEntity->setFlagsByte(static_cast<uint8_t>(pEntity->getFlagsByte() & ~OE::ENTITY_FLAG_NETWORKED));
        pEntity->setNetworkIDValue(0xFFFFFFFFu);
    }
    void removeEntity(OE::IScene* pScene, OE::CEntity* pEntity) override { Erase(SceneOf(pScene).entities, pEntity); }
    oeResult addPreCachedEntity(OE::IScene* pScene, OE::CEntity* pEntity) override
    {
        SceneOf(pScene).preCached.push_back(pEntity);
        return 0;
    }
    void removePreCachedEntity(OE::IScene* pScene, OE::CEntity* pEntity) override
    {
        Erase(SceneOf(pScene).preCached, pEntity);
    }
    oeInt getNetworkMode(OE::IScene* pScene) override { return SceneOf(pScene).networkMode; }
    // The scene's priority order is its entity list here, kept by ascending priority.
    void setEntityPriority(OE::IScene* pScene, OE::CEntity* pEntity, int16_t priority) override
    {
        // The new value has to be stored before the sort reads it. The sort is stable, so equal
        // priorities keep their order: with A 0, B 0 and C 5, setting C to 0 leaves A, B, C, while
        // -1 gives C, A, B.
        pEntity->setPriorityValue(priority);
        auto& entities = SceneOf(pScene).entities;
        std::stable_sort(entities.begin(), entities.end(), [](OE::CEntity* a, OE::CEntity* b) {
            return a->getPriorityValue() < b->getPriorityValue();
        });
    }
    oeResult syncEntity(OE::IScene* pScene, OE::CEntity* pEntity) override
    {
        // The entity is noted even when syncResult is a failure, so a test can see that the
        // attempt was made.
        SceneOf(pScene).synced.push_back(pEntity);
        return SceneOf(pScene).syncResult;
    }
    OE::IEntityComponentState* createEntityComponentState(OE::IScene* pScene) override
    {
        // Counts the request, then leaves the making of the state to the seam's own
        // implementation.
        ++SceneOf(pScene).componentStatesLent;
        return IEntitySceneSeam::createEntityComponentState(pScene);
    }

private:
    OE::IEntitySceneSeam* m_pPrevious;
};

class EntityWorld : public EntityFramework
{
protected:
    void SetUp() override
    {
        // The base comes first, since registering the second module needs the registries it
        // starts.
        EntityFramework::SetUp();
        ASSERT_EQ(RegisterModule(&m_World), 0);
        ASSERT_EQ(OE::CEventManager::create(), 0);
        g_Calls.clear();
        g_Failures.clear();
    }
    void TearDown() override
    {
        // The scene goes first, while the pools, the event manager and the factories that its
        // entities give things back to still exist. Only m_Scene is handled, so a test with a
        // FAKE_SCENE of its own must pass that to tearDownScene itself.
        tearDownScene(m_Scene);
        EXPECT_EQ(CProbe::s_Live, 0);
        OE::CEventManager::destroy();
        EntityFramework::TearDown();
    }

    // A template of the name with components of (name, type).
    OE::CEntityTemplate* makeTemplateWith(oeConstStr szName,
                                          const std::vector<std::pair<oeConstStr, oeConstStr>>& components)
    {
        OE::CEntityTemplate* const pTemplate = makeTemplate(szName);
        // Components are created in the order listed; a null type leaves a component without one.
        for (const auto& component : components)
            makeComponent(pTemplate, component.first, component.second);
        return pTemplate;
    }

    // As the scene creates an entity: a new record, init, and on failure
    // pre-destroy and destroy. Null on failure; the result goes to *pResult.
    OE::CEntity* create(oeConstStr szName, oeConstStr szTemplate, const OE::IEntityState* pState = nullptr,
                        oeResult* pResult = nullptr, FAKE_SCENE* pScene = nullptr)
    {
        FAKE_SCENE& scene = pScene ? *pScene : m_Scene;
        // A null template name makes an entity without a template. Templates are compiled for the
        // default play mode without networking, whatever the scene's networkMode says.
        OE::CCompiledEntityTemplate* const pTemplate = szTemplate ? compile(szTemplate) : nullptr;
        OE::CEntity* const pEntity = OE::CEntity::createInstance();
        const oeResult result = pEntity->init(scene.scene(), szName, pTemplate, pState);
        // Stored before the failure branch, so the caller learns the reason even though the entity
        // is gone.
        if (pResult)
            *pResult = result;
        if (OE_FAILED(result))
        {
            destroy(pEntity);
            return nullptr;
        }
        return pEntity;
    }

    static void preDestroy(OE::CEntity* pEntity)
    {
        // Components without an implementation are skipped, as there is nothing to tell.
        for (OE::CEntityComponent* pComponent : pEntity->getComponents())
            if (pComponent->getImpl())
                pComponent->getImpl()->preDestroyEntityComponent();
    }

    static void destroy(OE::CEntity* pEntity)
    {
        // All implementations hear of the end while each component is still in place; only then
        // does the entity take them down.
        preDestroy(pEntity);
        pEntity->destroy(false);
    }

    // What the scene's update does for entities: kept records that nothing
    // references any more go back to the pools, then the deferred components end.
    static void update(FAKE_SCENE& scene)
    {
        // A copy is walked because the loop erases from the scene's own list. A record needs both
        // conditions to go; one that is destroyed but still referenced stays for a later update.
        const std::vector<OE::CEntity*> kept = scene.preCached;
        for (OE::CEntity* pEntity : kept)
            if ((pEntity->getStateByte() & OE::CEntity::STATE_DESTROYED) && pEntity->getRefCount() == 0)
            {
                // Taken off the list before it is freed, so the list never holds a record already
                // back in its pool.
                Erase(scene.preCached, pEntity);
                pEntity->freeToPool();
            }
        // The list is copied and emptied before anything is destroyed, so components deferred
        // meanwhile land in the fresh list and wait for the next update.
        const std::vector<OE::CEntityComponent*> deferred = scene.componentDestroyList;
        scene.componentDestroyList.clear();
        for (OE::CEntityComponent* pComponent : deferred)
            pComponent->destroyDeferred();
    }

    // The scene's tear-down: every entity destroyed, kept records given up,
    // deferred components dropped.
    static void tearDownScene(FAKE_SCENE& scene)
    {
        // The list is read anew each round because destroying an entity can remove others from it.
        // Entities go from the back, and each is popped first, so a removeEntity call for it finds
        // nothing left to erase.
        while (!scene.entities.empty())
        {
            OE::CEntity* const pEntity = scene.entities.back();
            scene.entities.pop_back();
            preDestroy(pEntity);
            pEntity->destroy(true);
        }
        // Unlike update, this frees the remaining records whatever their state or reference count,
        // which is why it follows the destruction of the listed entities.
        for (OE::CEntity* pEntity : scene.preCached)
            pEntity->freeToPool();
        scene.preCached.clear();
        for (OE::CEntityComponent* pComponent : scene.componentDestroyList)
            pComponent->abandonDeferred();
        scene.componentDestroyList.clear();
        // Last, so that tag pointers handed out earlier stay valid while entities are being
        // destroyed.
        scene.tags.clear();
    }

    // The names come in the entity's own component order, so a test can check that order as well
    // as the set.
    static std::vector<std::string> componentNames(const OE::CEntity& entity)
    {
        std::vector<std::string> names;
        for (OE::CEntityComponent* pComponent : entity.getComponents())
            names.push_back(pComponent->getNameHandle());
        return names;
    }

    // The cast isn't checked, so name only a component of type "Probe" or "Cached" that has its
    // implementation.
    static CProbe& probe(OE::CEntity* pEntity, oeConstStr szComponent)
    {
        OE::CEntityComponent* const pComponent = pEntity->findEntityComponent(szComponent);
        EXPECT_NE(pComponent, nullptr) << szComponent;
        return *static_cast<CProbe*>(pComponent->getImpl());
    }

    // Members are destroyed in reverse order: the scene, then the seam, which restores the former
    // one, and the module with its factories last. TearDown has emptied m_Scene before that.
    CWorldModule m_World;
    CFakeScenes m_Scenes;
    FAKE_SCENE m_Scene;
};
}

/*
 * Writes a scene as XML through the file writer it derives from. DumpSceneToFile gets the
 * implementation behind the interface and gives a dumper of its own to each call; dump keeps the
 * scene in m_pScene while the file is written, and the section methods read it from there. The
 * layers and reference scenes list their entities by name, and the entities follow with their
 * attributes, components and readable property values. Reading those values runs component code,
 * so the entities are held while they are walked.
 */
#include "oeCore/scenes/CSceneDumper.h"

#include "oeCore/entities/CEntity.h"
#include "oeCore/entities/CEntityComponent.h"
#include "oeCore/entities/GuardedCall.h"
#include "oeCore/oeEntityComponentFactory.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/oeTrace.h"
#include "oeCore/scenes/CReferenceScene.h"
#include "oeCore/scenes/CScene.h"
#include "oeCore/scenes/CSceneLayer.h"
#include "oeCore/scenes/CSceneLoader.h"

namespace OE
{
oeResult CSceneDumper::dump(CScene& scene, oeConstStr szFileName)
{
    // The section methods use m_pScene without a test, so it must be set before writeFile runs the
    // callback. It is cleared afterwards so that no pointer to the scene outlives the call.
    m_pScene = &scene;
    const oeResult result = writeFile(szFileName, "Unable to open scene dump file: ", [this] {
        dumpScene();
        return 0;
    });
    m_pScene = nullptr;
    return result;
}

void CSceneDumper::dumpScene()
{
    CScene& scene = *m_pScene;
    sceneStart("SceneDump", scene);
    activeLayerAttribute(scene);
    line(">");
    dumpLayers();
    dumpReferenceScenes();
    open("<Entities>");
    // Held: reading the components' values may reach code that changes the scene.
    const CScene::CHeldEntities held(scene, false, true);
    for (const CEntity* pEntity : held)
    {
        // The held list may outlast its entities: one destroyed by code that an earlier read
        // reached is still in it and is passed over here.
        if (pEntity->isExisting())
            dumpEntity(*pEntity);
        flushIfLarge();
    }
    close("</Entities>");
    m_Indent.pop();
    lastLine("</SceneDump>");
}

void CSceneDumper::dumpLayers()
{
    open("<Layers>");
    for (oeUInt i = 0; i < m_pScene->getNumLayers(); ++i)
    {
        // Layers are reached by index through their names, and a name that finds no layer is
        // skipped.
        const CSceneLayer* const pLayer = m_pScene->findLayer(m_pScene->getLayerNameFromIndex(i));
        if (!pLayer)
            continue;
        layerStart(*pLayer);
        open(">");
        m_Indent.pop();
        open("<Entities>");
        pLayer->forEachEntity([this](CEntity* pEntity) { textLine(pEntity->getNameText()); });
        close("</Entities>");
        endTag("Layer");
    }
    close("</Layers>");
}

void CSceneDumper::dumpReferenceScenes()
{
    open("<ReferenceScenes>");
    for (oeUInt i = 0; i < m_pScene->getNumReferenceScenes(); ++i)
    {
        const CReferenceScene* const pReferenceScene =
            m_pScene->findReferenceScene(m_pScene->getReferenceSceneNameFromIndex(i));
        if (!pReferenceScene)
            continue;
        const uint8_t flags = pReferenceScene->getFlags();
        startTag("ReferenceScene");
        attribute("_location", pReferenceScene->getLocation());
        attribute("_entity", pReferenceScene->getEntityName());
        flagAttribute("_useReferenceLayer", flags, REFERENCE_USE_REFERENCE_LAYER);
        flagAttribute("_prefixLayers", flags, REFERENCE_PREFIX_LAYERS);
        flagAttribute("_prefixEntities", flags, REFERENCE_PREFIX_ENTITIES);
        open(">");
        m_Indent.pop();
        open("<Entities>");
        pReferenceScene->forEachEntity([this](CEntity* pEntity) { textLine(pEntity->getNameText()); });
        close("</Entities>");
        endTag("ReferenceScene");
    }
    close("</ReferenceScenes>");
}

void CSceneDumper::dumpEntity(const CEntity& entity)
{
    const uint8_t flags = entity.getFlagsByte();
    startTag(entity.getNameText());
    if (entity.getEntityTemplate())
        attribute("_template", entity.getTemplateName());
    if (flags & ENTITY_FLAG_NOT_SAVED)
        attribute("_noSave", "1");
    attribute("_priority", static_cast<oeInt>(entity.getPriorityValue()));
    flagAttribute("_noExport", flags, ENTITY_FLAG_NOT_EXPORTED);
    flagAttribute("_refSceneController", flags, ENTITY_FLAG_REFERENCE);
    const ISceneLayer* const pLayer = entity.getLayerLink();
    // An entity without a layer still gets the attribute, with an empty value, whereas _template
    // is left out when there is no template.
    attribute("_layer", pLayer ? pLayer->getName() : "");
    tagsAttribute(entity.getTags());
    line(">");
    for (const CEntityComponent* pComponent : entity.getComponents())
        if (pComponent->isExisting())
            dumpComponent(*pComponent);
    endTag(entity.getNameText());
}

// Writes one element without children: the component's name and type, then an attribute for each
// property that can be read. A component without a scripting description gets no property
// attributes.
void CSceneDumper::dumpComponent(const CEntityComponent& component)
{
    startTag(component.getNameHandle());
    const ENTITY_COMPONENT_INFO* const pInfo = component.getInfo();
    attribute("_type", pInfo ? pInfo->szType : nullptr);
    IScriptable* const pScriptable = CScene::scriptableOf(&component);
    const SCRIPTING_INFO* const pScripting = pScriptable ? pScriptable->getScriptingInfo() : nullptr;
    for (uint16_t i = 0; pScripting && pScripting->properties && i < pScripting->numProperties; ++i)
    {
        // A property without the get flag is not asked for, so it does not appear in the dump at
        // all.
        if (!(pScripting->properties[i].flags & PROPERTY_FLAG_GET))
            continue;
        PROPERTY_VALUE value{};
        value.index = i;
        if (OE_SUCCEEDED(pScriptable->getProperty(&value)))
        {
            const oeConstStr szText = PropertyValueToString(&value);
            attribute(pScripting->properties[i].szName, szText);
        }
        // Done after a failed read too, as the getter may have filled the value before it failed,
        // and after the text was written, as that text is made from the value.
        ResetPropertyValue(&value);
    }
    close("/>");
}
}

oeResult DumpSceneToFile(OE::IScene* pScene, oeConstStr szFileName)
{
    OE::CTraceScope trace("OE::DumpSceneToFile");
    if (!pScene || !szFileName || !*szFileName)
        return OE_F_INVALID_ARG;
    // A studio scene is dumped through the scene it wraps.
    void* pInterface = nullptr;
    const oeResult result = pScene->getInterface(OE_IID_SCENE_IMPL, &pInterface);
    if (OE_FAILED(result))
        return result;
    // The void pointer must go back to the interface type first; fromInterface then finds the
    // implementation from there.
    OE::CScene* const pImpl = OE::CScene::fromInterface(static_cast<OE::IScene*>(pInterface));
    return OE::GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        OE::CSceneDumper dumper;
        return dumper.dump(*pImpl, szFileName);
    });
}

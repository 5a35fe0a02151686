/*
 * Writes a scene as nested text elements: the scene's own attributes, then its layers, its
 * reference scenes, and its entities with their components. The save starts by setting the scene,
 * the compile switch and the progress counts that the later steps read, so those steps rely on it
 * having run first. Output gathers in one text buffer, which is swapped for a second one while an
 * entity's components are written. Component properties arrive by callback: the scene decides
 * which ones to keep and hands each to the saver, which opens the component's tag on demand.
 * Progress events go out between entities.
 */
#include "oeCore/scenes/CSceneSaver.h"

#include "oeCore/Utils/TextCompare.h"
#include "oeCore/entities/CCompiledEntityTemplate.h"
#include "oeCore/entities/CEntity.h"
#include "oeCore/entities/CEntityComponent.h"
#include "oeCore/entities/CEntityTemplateManager.h"
#include "oeCore/events/CEvent_SceneSaving.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/oeEntityComponentFactory.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeScriptValue.h"
#include "oeCore/oeTrace.h"
#include "oeCore/scenes/CReferenceScene.h"
#include "oeCore/scenes/CSceneLayer.h"
#include "oeCore/scenes/CSceneLoader.h"

#include <utility>

namespace OE
{
namespace
{
constexpr uint8_t COMPONENT_FLAG_HIDDEN = 0x02;

// Gives null for a component without info.
oeConstStr TypeOf(const CEntityComponent& component)
{
    const ENTITY_COMPONENT_INFO* const pInfo = component.getInfo();
    return pInfo ? pInfo->szType : nullptr;
}
}

oeResult CSceneSaver::saveToFile(oeConstStr szFileName, CSceneSaver& saver, CScene& scene, uint8_t flags)
{
    const oeResult result = saver.writeFile(szFileName, "Unable to open entities file: ",
                                            [&] { return saver.save(scene, flags); });
    if (OE_SUCCEEDED(result))
    {
        // Raised only once the whole write has succeeded. While entities are being written,
        // progress stops at 99, so a handler can take 100 as the sign of a finished file.
        const CEvent_SceneSaving done(&scene, 100);
        scene.raiseEvent(&done, EVENT_RAISE_LOCAL, nullptr);
    }
    return result;
}

oeResult CSceneSaver::save(CScene& scene, uint8_t flags)
{
    CTraceScope trace("OE::CSceneSaver::save");
    m_pScene = &scene;
    // Any nonzero flag turns the save into a compile; the single bits are not told apart here.
    m_bCompile = flags != 0;
    m_Done = 0;
    m_LastProgress = 0;
    m_Total = sceneStart("Scene", scene);
    // A scene already marked compiled keeps the mark in a plain save too.
    attribute("_compiled", m_bCompile || scene.getCompiled() ? "1" : "0");
    activeLayerAttribute(scene);
    line(">");

    oeResult result = saveLayers();
    if (OE_SUCCEEDED(result))
    {
        open("<ReferenceScenes>");
        for (oeUInt i = 0; i < scene.getNumReferenceScenes() && OE_SUCCEEDED(result); ++i)
        {
            // The index gives only a name, and the name then finds the record; either step may
            // come back empty, which the next lines allow for.
            const CReferenceScene* const pReferenceScene =
                scene.findReferenceScene(scene.getReferenceSceneNameFromIndex(i));
            const CEntity* const pEntity = pReferenceScene ? pReferenceScene->getEntityRecord() : nullptr;
            // One that binds on compile is dissolved into a compiled file; a
            // nested one comes back with the file that holds it.
            if (!pEntity || (m_bCompile && (pReferenceScene->getFlags() & REFERENCE_BIND_ON_COMPILE)) ||
                pEntity->getReferenceSceneLink())
                continue;
            // Writes only the record of the reference. Its entity is written with the others by
            // saveEntities, and saveEntity repeats the two tests above, so change both places
            // together or a file may hold one without the other.
            result = saveReferenceScene(*pReferenceScene);
        }
        close("</ReferenceScenes>");
    }
    if (OE_SUCCEEDED(result))
        result = saveEntities();
    if (OE_FAILED(result))
        return result;
    m_Indent.pop();
    lastLine("</Scene>");
    return 0;
}

oeResult CSceneSaver::saveLayers()
{
    CTraceScope trace("OE::CSceneSaver::saveLayers");
    open("<Layers>");
    for (oeUInt i = 0; i < m_pScene->getNumLayers(); ++i)
    {
        const CSceneLayer* const pLayer = m_pScene->findLayer(m_pScene->getLayerNameFromIndex(i));
        if (!pLayer)
            continue;
        layerStart(*pLayer);
        close("/>");
    }
    close("</Layers>");
    return 0;
}

oeResult CSceneSaver::saveReferenceScene(const CReferenceScene& referenceScene)
{
    CTraceScope trace("OE::CSceneSaver::saveReferenceScene");
    const uint8_t flags = referenceScene.getFlags();
    startTag("ReferenceScene");
    attribute("_location", referenceScene.getLocation());
    attribute("_entity", referenceScene.getEntityName());
    // Its id, which the file names nowhere else, comes back with it.
    if (referenceScene.getName())
        attribute("_id", referenceScene.getName());
    flagAttribute("_useReferenceLayer", flags, REFERENCE_USE_REFERENCE_LAYER);
    flagAttribute("_prefixLayers", flags, REFERENCE_PREFIX_LAYERS);
    flagAttribute("_prefixEntities", flags, REFERENCE_PREFIX_ENTITIES);
    flagAttribute("_bindOnCompile", flags, REFERENCE_BIND_ON_COMPILE);
    close("/>");
    return 0;
}

oeResult CSceneSaver::saveEntities()
{
    CTraceScope trace("OE::CSceneSaver::saveEntities");
    open("<Entities>");
    // A snapshot, held: the progress events call out between the entities.
    const CScene::CHeldEntities held(*m_pScene, false, true);
    oeResult result = 0;
    for (CEntity* pEntity : held)
    {
        // Entities done counts every one, written or not.
        ++m_Done;
        // A handler of an earlier progress event may have destroyed this entity. The hold keeps
        // the pointer usable, and the entity is passed over though already counted.
        if (pEntity->isExisting())
            result = saveEntity(*pEntity);
        if (OE_FAILED(result))
            break;
        // Done between entities, when m_Out is the file's text again and not the text of an
        // entity's components.
        flushIfLarge();
        raiseProgress();
    }
    if (OE_SUCCEEDED(result))
        close("</Entities>");
    return result;
}

void CSceneSaver::raiseProgress()
{
    // With 300 entities the first two give 0 and raise nothing, the third gives 3 * 100 / 300 = 1
    // and raises the first event, and the last gives 100, cut to 99. A total of zero would divide
    // by zero, so a fixed 25 stands in.
    oeUInt progress = m_Total ? m_Done * 100 / m_Total : 25;
    // 100 is the end's alone.
    if (progress > 99)
        progress = 99;
    // Handlers see rising values only: entities that fall on the same percentage raise no further
    // event.
    if (progress <= m_LastProgress)
        return;
    m_LastProgress = static_cast<uint8_t>(progress);
    const CEvent_SceneSaving event(m_pScene, static_cast<oeInt>(progress));
    m_pScene->raiseEvent(&event, EVENT_RAISE_LOCAL, nullptr);
}

// Returning 0 without writing means the entity is left out on purpose; the caller takes it as
// success and goes on.
oeResult CSceneSaver::saveEntity(const CEntity& entity)
{
    CTraceScope trace("OE::CSceneSaver::saveEntity");
    const uint8_t flags = entity.getFlagsByte();
    if (m_bCompile && (flags & ENTITY_FLAG_COMPILE))
        return 0;
    const CReferenceScene* const pIn = static_cast<const CReferenceScene*>(entity.getReferenceSceneLink());
    if (flags & ENTITY_FLAG_REFERENCE)
    {
        // Reference scenes are found by the name of their reference entity, so the entity's own
        // name leads to its record.
        const CReferenceScene* const pOwn = m_pScene->findReferenceScene(entity.getNameText());
        if (pIn || (m_bCompile && pOwn && (pOwn->getFlags() & REFERENCE_BIND_ON_COMPILE)))
            return 0;
    }
    if (flags & ENTITY_FLAG_NOT_SAVED)
        return 0;
    // One of a reference scene comes back with the file it came from, unless
    // a compile dissolves that scene into this file.
    if (pIn && !(m_bCompile && (pIn->getFlags() & REFERENCE_BIND_ON_COMPILE)))
        return 0;

    // Entity names are identifiers: every creation checks them.
    const oeConstStr szName = entity.getNameText();
    const oeConstStr szTemplate = entity.getTemplateName();
    // Stays null without a template name or a manager. There is then nothing to compare with, so
    // the priority, any layer and the type of each written component go into the file.
    const CCompiledEntityTemplate* const pCompiled =
        szTemplate && g_pEntityTemplateManager
            ? g_pEntityTemplateManager->getCompiledEntityTemplate(szTemplate, m_pScene->getSceneMode(),
                                                                  m_pScene->getNetworkMode())
            : nullptr;
    startTag(szName);
    if (entity.getEntityTemplate())
        attribute("_template", szTemplate);
    // With a template priority of 50, an entity at 50 writes nothing and one at 60 writes 60.
    if (!pCompiled || entity.getPriorityValue() != pCompiled->getPriority())
        attribute("_priority", static_cast<oeInt>(entity.getPriorityValue()));
    if (flags & ENTITY_FLAG_NOT_EXPORTED)
        attribute("_noExport", "1");
    // The reader puts an entity without "_layer" into "Default", whatever
    // its template names, and refuses an empty name: a layer of the template
    // other than "Default" is written too, and no layer is not written.
    if (const ISceneLayer* const pLayer = entity.getLayerLink())
    {
        const oeConstStr szLayer = pLayer->getName();
        const oeConstStr szTemplateLayer =
            pCompiled && pCompiled->getLayer() ? pCompiled->getLayer() : DEFAULT_LAYER_NAME;
        // With a compiled template the attribute is left out only if both names are "Default". An
        // entity in "Default" whose template names "Props" fails the first comparison, and one in
        // "Props" with a template in "Props" fails the second, so both are written.
        if (!pCompiled || StrICmp(szLayer, szTemplateLayer) != 0 || StrICmp(szLayer, DEFAULT_LAYER_NAME) != 0)
            attribute("_layer", szLayer);
    }
    tagsAttribute(entity.getTags());

    // The components go to a text of their own first: whether any is written
    // decides how the entity's tag ends.
    m_Components.resize(0);
    // Until the swap back, m_Components holds the file's text and the tag helpers fill the
    // components' text. The entity's start tag is still unfinished there, so nothing in between
    // may return early or flush.
    std::swap(m_Out, m_Components);
    oeResult result = 0;
    for (CEntityComponent* pComponent : entity.getComponents())
    {
        if (!pComponent->isExisting() || (pComponent->IEntityComponent::getFlags() & COMPONENT_FLAG_HIDDEN))
            continue;
        // Matched by name; a component the template lacks passes null and is written with its
        // type.
        result = saveEntityComponent(*pComponent,
                                     pCompiled ? pCompiled->findComponent(pComponent->getNameHandle()) : nullptr);
        if (OE_FAILED(result))
            break;
    }
    // Comes before the failure test, so that a failed component also leaves m_Out as the file's
    // text.
    std::swap(m_Out, m_Components);
    if (OE_FAILED(result))
        return result;
    if (m_Components.empty())
    {
        line("/>");
        m_Indent.pop();
        return 0;
    }
    line(">");
    m_Out.append(m_Components.c_str(), m_Components.length());
    endTag(szName);
    return 0;
}

// The properties come back through keepProperty during the call below, which reads m_pComponent
// and m_bComponentOpen; both must be set before it. A component of the template for which no
// property is kept leaves no tag at all, and an entity with only such components ends in "/>".
oeResult CSceneSaver::saveEntityComponent(const CEntityComponent& component,
                                          ICompiledEntityTemplateComponent* pTemplate)
{
    CTraceScope trace("OE::CSceneSaver::saveEntityComponent");
    // Component names are identifiers: every road interns them as such.
    const oeConstStr szName = component.getNameHandle();
    m_pComponent = &component;
    m_bComponentOpen = false;
    // One the template does not have opens at once, with its type.
    if (!pTemplate)
    {
        startTag(szName);
        attribute("_type", TypeOf(component));
        m_bComponentOpen = true;
    }
    const oeResult result =
        CScene::keepComponentProperties(&component, m_pScene, SCENE_SAVE_CHANGES_ONLY, pTemplate, *this);
    // Tests the flag again because keepProperty may have opened the tag meanwhile.
    if (m_bComponentOpen)
        close("/>");
    m_pComponent = nullptr;
    return result;
}

// Called for each property to be written. The first opens the component's tag if it is not open
// yet, and later ones only add attributes: two kept properties make one tag with two attributes.
oeResult CSceneSaver::keepProperty(oeConstStr szName, PROPERTY_VALUE& value)
{
    oeConstStr szText = nullptr;
    // Converted before the tag is opened, so a value that cannot become text does not open a tag
    // for nothing; the failure goes back to the caller.
    const oeResult result = value.value.pType->toString(&szText, &value.value);
    if (OE_FAILED(result))
        return result;
    if (!m_bComponentOpen)
    {
        startTag(m_pComponent->getNameHandle());
        m_bComponentOpen = true;
    }
    attribute(szName, szText);
    return 0;
}
}

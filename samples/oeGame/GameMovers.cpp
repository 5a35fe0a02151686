/*
 * Builds a template with a single "SceneUpdater" component at run time and creates the entity
 * "Movers" from it. Each step needs the one before, so the first failure skips the rest and its
 * code is returned.
 */
#include "GameMovers.h"

#include "oeCore/oeEntityStates.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/oeScene.h"

#include <string>

namespace Game
{
oeResult CreateMoversUpdater(OE::IScene& scene, const char* szUpdater, int priority)
{
    OE::IEntityTemplate* pTemplate = nullptr;
    oeResult result = CreateEntityTemplate("game/Movers", &pTemplate);
    OE::IEntityTemplateComponent* pComponent = nullptr;
    if (OE_SUCCEEDED(result))
        result = pTemplate->createComponent(szUpdater, &pComponent);
    if (OE_SUCCEEDED(result))
        result = pComponent->setType("SceneUpdater");
    // Loaded before the component registers, so the scene runs it at this priority.
    if (OE_SUCCEEDED(result))
        result = pComponent->setProperty("priority", std::to_string(priority).c_str());
    // No entity pointer is asked for: the movers find the updater through the scene, by the name
    // in szUpdater.
    if (OE_SUCCEEDED(result))
        result = scene.createEntity("Movers", "game/Movers", OE::NULL_ENTITY_PRIORITY, 0, true, 0, false, nullptr);
    return result;
}
}

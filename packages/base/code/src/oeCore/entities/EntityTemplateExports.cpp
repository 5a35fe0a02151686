// The exported functions of templates and component states. Before the scene
// system starts (and after it shuts down) they find nothing and make nothing.
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeEntityTemplates.h"

#include "oeCore/entities/CEntityComponentState.h"
#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/entities/CEntityTemplateManager.h"
#include "oeCore/entities/CTemplatesInFileResult.h"
#include "oeCore/entities/GuardedCall.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeTrace.h"

using namespace OE;

// Exposes the template manager, the name manager and the component factories as free functions for
// callers outside the framework. Most functions test a global manager pointer and pass the call
// on. Without a manager, lookups answer 0 or null, while calls that create, load or destroy
// templates answer OE_F_FAIL, so callers can tell "none" from "not started". Loading and name
// creation also run inside GuardedCall, which turns exceptions into a failure value.
oeUInt GetNumEntityTemplates()
{
    CTraceScope trace("OE::GetNumEntityTemplates");
    return g_pEntityTemplateManager ? g_pEntityTemplateManager->getNumTemplates() : 0;
}

IEntityTemplate* GetEntityTemplateFromIndex(oeUInt index)
{
    return g_pEntityTemplateManager ? g_pEntityTemplateManager->getTemplateFromIndex(index) : nullptr;
}

IEntityTemplate* GetEntityTemplate(oeConstStr szName)
{
    return g_pEntityTemplateManager ? g_pEntityTemplateManager->findTemplate(szName) : nullptr;
}

ITemplatesInFileResult* GetEntityTemplatesInFile(oeConstStr szFile)
{
    CTraceScope trace("OE::GetEntityTemplatesInFile");
    return g_pEntityTemplateManager ? g_pEntityTemplateManager->getTemplatesInFile(szFile) : nullptr;
}

oeResult CreateEntityTemplate(oeConstStr szName, IEntityTemplate** ppTemplate)
{
    CTraceScope trace("OE::CreateEntityTemplate");
    if (!g_pEntityTemplateManager)
        return OE_F_FAIL;
    // A local pointer receives the template, so the caller's variable is written only on success
    // and keeps its old value on failure; ppTemplate may be null when only the creation matters.
    CEntityTemplate* pTemplate = nullptr;
    const oeResult result = g_pEntityTemplateManager->createTemplate(szName, nullptr, 0, &pTemplate);
    if (OE_SUCCEEDED(result) && ppTemplate)
        *ppTemplate = pTemplate;
    return result;
}

oeResult DestroyEntityTemplate(oeConstStr szName)
{
    CTraceScope trace("OE::DestroyEntityTemplate");
    return g_pEntityTemplateManager ? g_pEntityTemplateManager->destroyTemplate(szName) : OE_F_FAIL;
}

oeResult DestroyEntityTemplates()
{
    CTraceScope trace("OE::DestroyEntityTemplates");
    return g_pEntityTemplateManager ? g_pEntityTemplateManager->destroyTemplates() : OE_F_FAIL;
}

oeResult LoadEntityTemplatesFile(oeConstStr szFile, oeConstStr szSymbols)
{
    CTraceScope trace("OE::LoadEntityTemplatesFile");
    if (!g_pEntityTemplateManager)
        return OE_F_FAIL;
    // Any exception during the load, not just a failed allocation, is reported as
    // OE_F_OUT_OF_MEMORY.
    return GuardedCall(OE_F_OUT_OF_MEMORY,
                       [&] { return g_pEntityTemplateManager->loadTemplateFile(szFile, szSymbols); });
}

oeResult LoadEntityTemplates(oeConstStr szLocation, oeConstStr szSymbols)
{
    CTraceScope trace("OE::LoadEntityTemplates");
    if (!g_pEntityTemplateManager)
        return OE_F_FAIL;
    return GuardedCall(OE_F_OUT_OF_MEMORY,
                       [&] { return g_pEntityTemplateManager->loadTemplates(szLocation, szSymbols); });
}

oeConstStr GetEntityTemplateNameReference(oeConstStr szName)
{
    if (!g_pEntityNameManager)
        return nullptr;
    // The cast makes the failure value an oeConstStr; a bare nullptr would make GuardedCall's
    // return type nullptr_t, and the handle could not be returned.
    return GuardedCall(static_cast<oeConstStr>(nullptr), [&] {
        oeConstStr szHandle = nullptr;
        // Goes through the manager's create call rather than a lookup, and a failure result
        // becomes null, so the caller learns nothing of the reason.
        return OE_SUCCEEDED(g_pEntityNameManager->createEntityTemplateName(szName, &szHandle)) ? szHandle : nullptr;
    });
}

const ENTITY_COMPONENT_INFO* GetEntityComponentInfo(oeConstStr szType)
{
    // Depends on neither manager, only on a factory being found for the type.
    IEntityComponentImplFactory* const pFactory = GetEntityComponentImplFactory(szType);
    return pFactory ? pFactory->getInfo() : nullptr;
}

IEntityComponentState* CreateEntityComponentState()
{
    return CEntityComponentState::createInstance();
}

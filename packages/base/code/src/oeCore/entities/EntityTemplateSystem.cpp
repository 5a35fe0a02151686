/*
 * Starts and ends the two managers behind entity templates, names first on the way up and last on
 * the way down.
 */
#include "oeCore/entities/EntityTemplateSystem.h"

#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/entities/CEntityTemplateManager.h"
#include "oeCore/entities/GuardedCall.h"

namespace OE
{
oeResult InitializeEntityTemplates()
{
    if (!g_pEntityNameManager)
    {
        const oeResult result = GuardedCall(OE_F_OUT_OF_MEMORY, [] {
            g_pEntityNameManager = new CEntityNameManager();
            return 0;
        });
        if (OE_FAILED(result))
            return result;
    }
    // A failure here leaves the name manager in place, and a later call reuses it.
    return CEntityTemplateManager::create();
}

void ShutdownEntityTemplates()
{
    CEntityTemplateManager::destroy();
    CEntityNameManager* const pNames = g_pEntityNameManager;
    // Cleared before the delete, so the global never points to a manager being destroyed.
    g_pEntityNameManager = nullptr;
    delete pNames;
}
}

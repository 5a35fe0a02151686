// The property-tree scene file as read:
//
//     Entities
//     {
//         _nextTempNameID = 4
//         Runtime    { PrimaryEntities { ... } Entities { ... } }
//         StudioOnly { PrimaryEntities { ... } Entities { ... } }
//     }
//
// each entity a node named after it, with _template, _priority, _components
// ("name:type, ...") and "component.property" keys. Read in two passes, so
// that every primary entity is in the state before the others. Pooled in
// "s_pCPropTreeSceneLoaderPool".
#pragma once

#include "oeCore/oeEntityStates.h"
#include "oeCore/oeFile.h"
#include "oeCore/oeXMLParser.h"

#include <cstdint>

namespace OE
{
class CPropTreeSceneLoader final : public IXMLHandler
{
public:
    static void createPool();
    static void deletePool();
    // From the pool, or null (reported) without one.
    static CPropTreeSceneLoader* take();
    static void give(CPropTreeSceneLoader* pLoader);

    CPropTreeSceneLoader() = default;
    // Gives the scratch state back.
    ~CPropTreeSceneLoader() override;
    CPropTreeSceneLoader(const CPropTreeSceneLoader&) = delete;
    CPropTreeSceneLoader& operator=(const CPropTreeSceneLoader&) = delete;

    // Both passes; a failed pass is logged with the parser's error text and
    // ends the load.
    oeResult load(ISceneState* pState, oeUInt loaderFlags, ITextStream* pStream);

    oeResult startElement(oeConstStr szName, oeUInt line, oeUInt count, const KEY_VALUE_PAIR* pPairs) override;
    oeResult endElement(oeConstStr szName, oeUInt line) override;
    oeResult characters(oeConstStr) override { return 0; }
    oeResult whitespace(oeConstStr) override { return 0; }

private:
    enum STATE : uint8_t
    {
        OUTSIDE = 0,
        IN_ROOT = 1,
        IN_RUNTIME = 2,
        IN_RUNTIME_PRIMARY = 3,
        IN_RUNTIME_PRIMARY_ENTITY = 4,
        IN_RUNTIME_ENTITIES = 5,
        IN_RUNTIME_ENTITY = 6,
        IN_STUDIO = 7,
        IN_STUDIO_PRIMARY = 8,
        IN_STUDIO_PRIMARY_ENTITY = 9,
        IN_STUDIO_ENTITIES = 10,
        IN_STUDIO_ENTITY = 11,
    };

    void readRoot(oeUInt count, const KEY_VALUE_PAIR* pPairs);
    void readEntity(oeConstStr szName, oeUInt count, const KEY_VALUE_PAIR* pPairs);
    void readComponents(oeConstStr szComponents);
    void readProperty(oeConstStr szKey, oeConstStr szValue);

    uint8_t m_State = OUTSIDE;
    bool m_bFirstPass = false;
    // Nodes open inside a state that passes them over.
    oeUInt m_PassedOver = 0;
    ISceneState* m_pState = nullptr;
    oeUInt m_Flags = 0;
    // The current entity: made on first use and kept.
    IEntityState* m_pScratch = nullptr;
};
}

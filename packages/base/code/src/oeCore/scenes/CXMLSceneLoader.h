// The XML scene file as read: "Scene" with its attributes, then "Layers",
// "ReferenceScenes", "PrimaryEntities" and "Entities", each entity element
// named after its entity and holding one element per component. Pooled in
// "s_pCXMLSceneLoaderPool".
#pragma once

#include "oeCore/oeEntityStates.h"
#include "oeCore/oeFile.h"
#include "oeCore/oeXMLParser.h"

#include <cstdint>

namespace OE
{
class CXMLSceneLoader final : public IXMLHandler
{
public:
    static void createPool();
    static void deletePool();
    // From the pool, or null (reported) without one.
    static CXMLSceneLoader* take();
    static void give(CXMLSceneLoader* pLoader);

    CXMLSceneLoader() = default;
    ~CXMLSceneLoader() override = default;
    CXMLSceneLoader(const CXMLSceneLoader&) = delete;
    CXMLSceneLoader& operator=(const CXMLSceneLoader&) = delete;

    // Fills the state from the stream; a parse failure is logged with the
    // parser's error text.
    oeResult load(ISceneState* pState, oeUInt loaderFlags, ITextStream* pStream);

    oeResult startElement(oeConstStr szName, oeUInt line, oeUInt count, const KEY_VALUE_PAIR* pAttributes) override;
    oeResult endElement(oeConstStr szName, oeUInt line) override;
    oeResult characters(oeConstStr) override { return 0; }
    oeResult whitespace(oeConstStr) override { return 0; }

private:
    enum STATE : uint8_t
    {
        OUTSIDE = 0,
        IN_SCENE = 1,
        IN_LAYERS = 2,
        IN_LAYER = 3,
        IN_REFERENCE_SCENES = 4,
        IN_REFERENCE_SCENE = 5,
        IN_PRIMARY_ENTITIES = 6,
        IN_PRIMARY_ENTITY = 7,
        IN_ENTITIES = 8,
        IN_ENTITY = 9,
        IN_COMPONENT = 10,
        IN_PRIMARY_COMPONENT = 11,
    };

    oeResult readScene(oeUInt count, const KEY_VALUE_PAIR* pAttributes);
    oeResult readLayer(oeUInt count, const KEY_VALUE_PAIR* pAttributes);
    oeResult readReferenceScene(oeUInt count, const KEY_VALUE_PAIR* pAttributes);
    oeResult readEntity(oeConstStr szName, oeUInt count, const KEY_VALUE_PAIR* pAttributes);
    oeResult readComponent(oeConstStr szName, oeUInt count, const KEY_VALUE_PAIR* pAttributes);
    void endEntity();

    uint8_t m_State = OUTSIDE;
    // Elements open inside a state that passes them over: the state's own
    // end is the one that comes when none is open.
    oeUInt m_PassedOver = 0;
    ISceneState* m_pState = nullptr;
    oeUInt m_Flags = 0;
    IEntityState* m_pEntity = nullptr;
};
}

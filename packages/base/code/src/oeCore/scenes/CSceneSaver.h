// The scene saver: a scene as an XML scene file, holding only what its
// entities' templates cannot give back. One per scene.
#pragma once

#include "oeCore/scenes/CScene.h"
#include "oeCore/scenes/CSceneFileWriter.h"

#include <cstdint>

namespace OE
{
class CEntity;
class CEntityComponent;
class CReferenceScene;
class ICompiledEntityTemplateComponent;

class CSceneSaver final : public CSceneFileWriter, private CScene::IPropertySink
{
public:
    CSceneSaver() = default;

    // Writes the scene to the file through the "ResourceManager"; the file
    // it replaces stays as it was unless the whole document was written.
    static oeResult saveToFile(oeConstStr szFileName, CSceneSaver& saver, CScene& scene, uint8_t flags);

private:
    // The document into the file begun; any non-zero flags compile.
    oeResult save(CScene& scene, uint8_t flags);
    oeResult saveLayers();
    oeResult saveReferenceScene(const CReferenceScene& referenceScene);
    oeResult saveEntities();
    oeResult saveEntity(const CEntity& entity);
    oeResult saveEntityComponent(const CEntityComponent& component, ICompiledEntityTemplateComponent* pTemplate);
    // A value the save keeps: the component's element opens at the first.
    oeResult keepProperty(oeConstStr szName, PROPERTY_VALUE& value) override;
    // SceneSaving with the share of the entities done, as it grows.
    void raiseProgress();

    CScene* m_pScene = nullptr;
    oeUInt m_Total = 0;
    oeUInt m_Done = 0;
    bool m_bCompile = false;
    uint8_t m_LastProgress = 0;
    // The component being written, and whether its element is open.
    const CEntityComponent* m_pComponent = nullptr;
    bool m_bComponentOpen = false;
    // An entity's component elements, written once the entity's tag is.
    CString m_Components;
};
}

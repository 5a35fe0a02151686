// The scene dump: everything a scene holds, with no comparison against the
// templates, as an XML document whose root is "SceneDump". A diagnostic
// record; nothing reads it back.
#pragma once

#include "oeCore/scenes/CSceneFileWriter.h"

namespace OE
{
class CEntity;
class CEntityComponent;
class CScene;

class CSceneDumper final : public CSceneFileWriter
{
public:
    // The file name as given.
    oeResult dump(CScene& scene, oeConstStr szFileName);

private:
    void dumpScene();
    void dumpLayers();
    void dumpReferenceScenes();
    void dumpEntity(const CEntity& entity);
    void dumpComponent(const CEntityComponent& component);

    CScene* m_pScene = nullptr;
};
}

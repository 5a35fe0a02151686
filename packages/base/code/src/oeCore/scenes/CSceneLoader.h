// Reading scene files into scene states: the choice of syntax, the reference
// context of one load (the stack of reference scenes whose files are being
// read, and the prefixes it gives), and the merge of a referenced file's
// content into the state of the file that references it.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/entities/CSceneState.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeFile.h"
#include "oeCore/oeScene.h"

#include <cstdint>

namespace OE
{
// Loader flags: the load flags of IScene::load, and what the load adds: not
// in the studio's edit mode; inside a referenced file.
constexpr oeUInt SCENE_LOADER_NOT_EDITING = 0x20;
constexpr oeUInt SCENE_LOADER_REFERENCED = 0x40;

// Flags of a reference scene record.
constexpr uint8_t REFERENCE_USE_REFERENCE_LAYER = 0x01;
constexpr uint8_t REFERENCE_PREFIX_LAYERS = 0x02;
constexpr uint8_t REFERENCE_PREFIX_ENTITIES = 0x04;
constexpr uint8_t REFERENCE_BIND_ON_COMPILE = 0x08;

constexpr oeUInt SCENE_LAYER_PREFIX_SIZE = 128;
constexpr oeUInt SCENE_ENTITY_PREFIX_SIZE = 256;

// The reference context of one load from a file.
struct SCENE_LOAD_CONTEXT
{
    // Outermost first; each a copy of the record of the scene state that
    // declares the reference.
    CArray<REFERENCE_SCENE_STATE> stack;
    char szLayerPrefix[SCENE_LAYER_PREFIX_SIZE] = {};
    char szEntityPrefix[SCENE_ENTITY_PREFIX_SIZE] = {};
    char szReferenceName[SCENE_ENTITY_PREFIX_SIZE] = {};
    oeConstStr szReferenceLayer = nullptr;
};

// What the merge of one referenced state receives.
struct REFERENCE_MODIFY_INFO
{
    const ISceneState* pState;
    oeConstStr szReferenceName;
    oeConstStr szLayerPrefix;
    oeConstStr szEntityPrefix;
    oeConstStr szReferenceLayer;
    oeUInt stackDepth;
    const REFERENCE_SCENE_STATE* pOutermost;
};

class CSceneLoader
{
public:
    // Opens the file through the resource manager and loads it.
    static oeResult loadFile(SCENE_LOAD_CONTEXT* pContext, oeConstStr szFileName, oeUInt loaderFlags,
                             ISceneState* pState);
    // Picks a parser by the first non-blank byte, parses, and with
    // SCENE_LOAD_REFERENCES loads and merges the files of the reference scenes.
    static oeResult loadState(SCENE_LOAD_CONTEXT* pContext, ITextStream* pStream, oeUInt loaderFlags,
                              ISceneState* pState);
    enum PARSER : uint8_t
    {
        PARSER_XML,
        PARSER_PROPTREE,
    };
    // OE_F_FAIL when the stream ends (or fails) before a non-blank byte.
    static oeResult chooseParser(ITextStream* pStream, PARSER* pParser);

    static void pushReference(SCENE_LOAD_CONTEXT* pContext, const REFERENCE_SCENE_STATE& reference);
    static void popReference(SCENE_LOAD_CONTEXT* pContext);
    // The prefixes, the reference name and the reference layer, from the stack alone.
    static void updatePrefixes(SCENE_LOAD_CONTEXT* pContext);
    static oeResult transformReferenceState(SCENE_LOAD_CONTEXT* pContext, const ISceneState* pReferenced,
                                            ISceneState* pTarget);
};

oeResult DefaultModifyRefScene(const REFERENCE_MODIFY_INFO* pInfo, ISceneState* pTarget);
// szScratch: a text of SCENE_ENTITY_PREFIX_SIZE characters the caller lends.
oeResult DefaultModifyRefEntity(const IEntityState* pSource, const REFERENCE_MODIFY_INFO* pInfo,
                                IEntityState* pTarget, char* szScratch);

// The two loader pools, made and deleted with the scene system.
void CreateSceneLoaderPools();
void DeleteSceneLoaderPools();

// Bounded helpers the loaders share: szTo holds size characters with the NUL.
void JoinNames(char* szTo, oeUInt size, oeConstStr szFirst, oeConstStr szSecond);
}

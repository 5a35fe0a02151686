/*
 * Reads a scene file, and the files it references, into one scene state. loadFile opens a stream
 * and loadState parses it, then calls loadFile again for each reference the file declares, with
 * the context's stack recording the chain. The outermost file is parsed straight into the caller's
 * state; a referenced one goes into a state of its own, which transformReferenceState merges with
 * prefixed names. The prefixes are derived from the stack, so pushes and pops must stay paired
 * around each nested load.
 */
#include "oeCore/scenes/CSceneLoader.h"

#include "oeCore/Utils/PathUtils.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/entities/CEntityState.h"
#include "oeCore/entities/GuardedCall.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeResourceManager.h"
#include "oeCore/oeTrace.h"
#include "oeCore/resources/ResourceTextFile.h"
#include "oeCore/scenes/CPropTreeSceneLoader.h"
#include "oeCore/scenes/CXMLSceneLoader.h"

#include <cstring>

namespace OE
{
namespace
{
// Deeper chains of reference files than this are refused, as a file that
// references itself, directly or through others, would never end.
constexpr oeUInt MAX_REFERENCE_DEPTH = 64;

// The stack holds references, not the outermost file, so a loop through that file is found one
// round later. If A references B and B references A, the stack grows to B, A, and the second B is
// refused.
bool IsOnStack(const SCENE_LOAD_CONTEXT& context, oeConstStr szLocation)
{
    for (const REFERENCE_SCENE_STATE& reference : context.stack)
        if (reference.location && szLocation && ComparePaths(reference.location, szLocation) == 0)
            return true;
    return false;
}

// One reference record of a state, read through the interface.
struct REFERENCE_RECORD
{
    // The name as the state gives it, before a prefix is joined to it.
    oeConstStr name;
    REFERENCE_SCENE_STATE state;
};

bool ReadReference(ISceneState* pState, oeUInt index, REFERENCE_RECORD* pRecord)
{
    IEntityState* pEntity = nullptr;
    pRecord->name = pState->getReferenceSceneFromIndex(index, &pRecord->state.id, &pRecord->state.location,
                                                       &pRecord->state.flags, &pEntity);
    pRecord->state.pEntityState = CEntityState::fromInterface(pEntity);
    // A record without a name or an entity state is turned down here, which is why updatePrefixes
    // can use pEntityState without a check.
    return pRecord->name && pRecord->state.pEntityState;
}
}

// Joins "town_" and "lamp" to "town_lamp"; a null part counts as empty and a result too long for
// the buffer is cut. The size must be at least 1, as size - 1 would wrap for 0.
void JoinNames(char* szTo, oeUInt size, oeConstStr szFirst, oeConstStr szSecond)
{
    CopyStringN(size - 1, szTo, szFirst ? szFirst : "");
    AppendString(szTo, size, szSecond ? szSecond : "");
}

// loadState takes its parsers from these pools, so they must exist before the first load and
// outlast the last one.
void CreateSceneLoaderPools()
{
    CXMLSceneLoader::createPool();
    CPropTreeSceneLoader::createPool();
}

void DeleteSceneLoaderPools()
{
    CXMLSceneLoader::deletePool();
    CPropTreeSceneLoader::deletePool();
}

oeResult CSceneLoader::loadFile(SCENE_LOAD_CONTEXT* pContext, oeConstStr szFileName, oeUInt loaderFlags,
                                ISceneState* pState)
{
    if (!pContext || !szFileName || !pState)
        return OE_F_INVALID_ARG;
    // An empty stack marks the outermost file.
    LogLine(LOG_CHANNEL_INFO, {pContext->stack.empty() ? "Loading scene: " : "Loading reference scene: ", szFileName});
    ITextStream* pStream = nullptr;
    bool bNoManager = false;
    oeResult result = OpenResourceTextFile(szFileName, &pStream, &bNoManager);
    // Without a manager the result is answered without the log line that other open failures get.
    if (bNoManager)
        return result;
    if (OE_FAILED(result))
    {
        LogTexts(result, 1, __FILE__, __LINE__, {"Unable to open entities file: ", szFileName});
        return result;
    }
    result = loadState(pContext, pStream, loaderFlags, pState);
    // A failure inside a nested file passes through here once per level, so the log names the
    // chain from the innermost file outwards.
    if (OE_FAILED(result))
        LogTexts(result, 1, __FILE__, __LINE__, {"Unable to load entities file: ", szFileName});
    pStream->close();
    return result;
}

// Picks the parser by content, not by file extension: the first byte that is not a tab, line feed,
// carriage return or blank decides, "<" for XML and anything else for the property tree. A file
// that is empty or all blanks fails.
oeResult CSceneLoader::chooseParser(ITextStream* pStream, PARSER* pParser)
{
    for (;;)
    {
        char szByte[2] = {};
        oeUInt count = 0;
        const oeResult result = pStream->read(szByte, 1, &count);
        if (OE_FAILED(result) || count == 0)
            return OE_F_FAIL;
        const char c = szByte[0];
        if (c == 0x09 || c == 0x0A || c == 0x0D || c == 0x20)
            continue;
        *pParser = c == '<' ? PARSER_XML : PARSER_PROPTREE;
        return 0;
    }
}

// Parses one file, loads the files it references, and merges its own content last if it was itself
// referenced. Nested files merge into pState, the outermost state, and not into the file that
// declares them, so names get their full prefix in a single step.
oeResult CSceneLoader::loadState(SCENE_LOAD_CONTEXT* pContext, ITextStream* pStream, oeUInt loaderFlags,
                                 ISceneState* pState)
{
    CTraceScope trace("OE::CSceneLoader::loadState");
    if (!pContext || !pStream || !pState)
        return OE_F_INVALID_ARG;
    PARSER parser = PARSER_XML;
    oeResult result = chooseParser(pStream, &parser);
    if (OE_FAILED(result))
        return result;
    // chooseParser has read past the byte that decided, and the parser needs the file from its
    // start.
    result = pStream->setPos(0, FILE_POS_START);
    if (OE_FAILED(result))
        return result;

    // A referenced file's own content is read apart, then merged.
    const bool bReferenced = !pContext->stack.empty();
    ISceneState* const pTarget = bReferenced ? CreateSceneState() : pState;
    if (!pTarget)
        return OE_F_FAIL;

    if (parser == PARSER_XML)
    {
        CXMLSceneLoader* const pLoader = CXMLSceneLoader::take();
        result = pLoader ? pLoader->load(pTarget, loaderFlags, pStream) : OE_F_FAIL;
        // The loader goes back to its pool before the nested files are loaded, so a chain of
        // references does not hold one loader per level.
        CXMLSceneLoader::give(pLoader);
    }
    else
    {
        CPropTreeSceneLoader* const pLoader = CPropTreeSceneLoader::take();
        result = pLoader ? pLoader->load(pTarget, loaderFlags, pStream) : OE_F_FAIL;
        CPropTreeSceneLoader::give(pLoader);
    }

    if (OE_SUCCEEDED(result) && (loaderFlags & SCENE_LOAD_REFERENCE_SCENES))
    {
        result = GuardedCall(OE_F_OUT_OF_MEMORY, [&]() -> oeResult {
            // The records the file itself declares: merges of nested files
            // add records to the outermost state while this runs.
            CArray<REFERENCE_SCENE_STATE> references;
            const oeUInt count = pTarget->getNumReferenceScenes();
            for (oeUInt i = 0; i < count; ++i)
            {
                REFERENCE_RECORD record;
                if (ReadReference(pTarget, i, &record))
                    references.pushBack(record.state);
            }
            for (const REFERENCE_SCENE_STATE& reference : references)
            {
                // Tested before the push, so the stack holds at most 64 references.
                if (pContext->stack.size() >= MAX_REFERENCE_DEPTH || IsOnStack(*pContext, reference.location))
                {
                    LogTexts(OE_F_FAIL, 1, __FILE__, __LINE__,
                             {"Unable to load entities file: ", reference.location,
                              " (it references itself)"});
                    return OE_F_FAIL;
                }
                pushReference(pContext, reference);
                // The target is pState even when this file has a state of its own. Merging into
                // pTarget instead would carry the nested names through a second prefixing when
                // pTarget is merged below.
                const oeResult loaded =
                    loadFile(pContext, reference.location, loaderFlags | SCENE_LOADER_REFERENCED, pState);
                // Popped before the result is looked at, so the context is back at this file's
                // level after a failure as well.
                popReference(pContext);
                if (OE_FAILED(loaded))
                    return loaded;
            }
            return 0;
        });
    }

    if (bReferenced)
    {
        // By now the nested references are popped, so the prefixes in the context are those of
        // this file again.
        if (OE_SUCCEEDED(result))
            result = transformReferenceState(pContext, pTarget, pState);
        pTarget->release();
    }
    return result;
}

void CSceneLoader::pushReference(SCENE_LOAD_CONTEXT* pContext, const REFERENCE_SCENE_STATE& reference)
{
    pContext->stack.pushBack(reference);
    updatePrefixes(pContext);
}

void CSceneLoader::popReference(SCENE_LOAD_CONTEXT* pContext)
{
    if (!pContext->stack.empty())
        pContext->stack.eraseAt(static_cast<oeInt>(pContext->stack.size()) - 1);
    updatePrefixes(pContext);
}

// Rebuilds the names from the whole stack, outermost first, so a pop needs no undoing. Two
// references whose entities are named a and b, both prefixing entities, give the entity prefix
// "a_b_" and the reference name "a_b". When none prefixes entities, the reference name is that of
// the outermost reference's entity.
void CSceneLoader::updatePrefixes(SCENE_LOAD_CONTEXT* pContext)
{
    SCENE_LOAD_CONTEXT& context = *pContext;
    context.szLayerPrefix[0] = 0;
    context.szEntityPrefix[0] = 0;
    context.szReferenceName[0] = 0;
    context.szReferenceLayer = nullptr;
    if (context.stack.empty())
        return;

    for (const REFERENCE_SCENE_STATE& reference : context.stack)
        if (reference.flags & REFERENCE_PREFIX_ENTITIES)
        {
            AppendString(context.szEntityPrefix, sizeof context.szEntityPrefix, reference.pEntityState->getName());
            AppendString(context.szEntityPrefix, sizeof context.szEntityPrefix, "_");
        }

    const size_t prefixLength = std::strlen(context.szEntityPrefix);
    // One character less drops the "_" that ends the prefix.
    if (prefixLength)
        CopyStringN(static_cast<oeUInt>(prefixLength - 1), context.szReferenceName, context.szEntityPrefix);
    else
        CopyString(context.szReferenceName, context.stack[0].pEntityState->getName());

    for (const REFERENCE_SCENE_STATE& reference : context.stack)
    {
        // The outermost reference that asks for its own layer decides for everything below it.
        // Prefixes gathered so far are dropped, since the single layer replaces the files' layer
        // names.
        if (reference.flags & REFERENCE_USE_REFERENCE_LAYER)
        {
            context.szReferenceLayer = reference.pEntityState->getLayer();
            context.szLayerPrefix[0] = 0;
            break;
        }
        if (reference.flags & REFERENCE_PREFIX_LAYERS)
        {
            // A declaring file without a reference id adds nothing.
            const ISceneState* const pDeclaring = reference.pEntityState->getSceneState();
            // The prefix comes from the file that declares the reference, not from the file it
            // points to: a declaring file with the ID north gives "north_".
            const oeConstStr szID = pDeclaring ? pDeclaring->getReferenceID() : nullptr;
            if (szID && *szID)
            {
                AppendString(context.szLayerPrefix, sizeof context.szLayerPrefix, szID);
                AppendString(context.szLayerPrefix, sizeof context.szLayerPrefix, "_");
            }
        }
    }
}

// Gathers the context's names into one record for DefaultModifyRefScene. The record points into
// the context, so the stack must not change until the call returns.
oeResult CSceneLoader::transformReferenceState(SCENE_LOAD_CONTEXT* pContext, const ISceneState* pReferenced,
                                               ISceneState* pTarget)
{
    REFERENCE_MODIFY_INFO info;
    info.pState = pReferenced;
    info.szReferenceName = pContext->szReferenceName;
    info.szLayerPrefix = pContext->szLayerPrefix;
    info.szEntityPrefix = pContext->szEntityPrefix;
    info.szReferenceLayer = pContext->szReferenceLayer;
    info.stackDepth = pContext->stack.size();
    info.pOutermost = pContext->stack.empty() ? nullptr : &pContext->stack[0];
    const oeResult result = DefaultModifyRefScene(&info, pTarget);
    if (OE_FAILED(result))
        LogTexts(result, 1, __FILE__, __LINE__,
                 {"Unable to transform reference scene state: ", pContext->szReferenceName});
    return result;
}

// Merges a referenced state into the target: layers first, then reference records, then entities.
// The first failure among records and entities ends it, and what was merged until then stays in
// the target.
oeResult DefaultModifyRefScene(const REFERENCE_MODIFY_INFO* pInfo, ISceneState* pTarget)
{
    CTraceScope trace("OE::DefaultModifyRefScene");
    if (!pInfo || !pInfo->pState || !pTarget)
        return OE_F_INVALID_ARG;
    // The interface reads records through non-const calls; nothing is changed.
    ISceneState* const pSource = const_cast<ISceneState*>(pInfo->pState);
    const oeConstStr szEntityPrefix = pInfo->szEntityPrefix ? pInfo->szEntityPrefix : "";
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&]() -> oeResult {
        char szName[SCENE_ENTITY_PREFIX_SIZE];
        char szScratch[SCENE_ENTITY_PREFIX_SIZE];

        // With a reference layer the entities all go there, so the source's own layers are not
        // created.
        if (!pInfo->szReferenceLayer)
        {
            const oeConstStr szLayerPrefix = pInfo->szLayerPrefix ? pInfo->szLayerPrefix : "";
            for (oeUInt i = 0; i < pSource->getNumLayers(); ++i)
            {
                uint8_t flags = 0;
                const oeConstStr szLayer = pSource->getLayerFromIndex(i, &flags);
                JoinNames(szName, sizeof szName, szLayerPrefix, szLayer);
                // A name the target holds already is passed over.
                pTarget->createLayer(szName, flags);
            }
        }

        for (oeUInt i = 0; i < pSource->getNumReferenceScenes(); ++i)
        {
            REFERENCE_RECORD record;
            if (!ReadReference(pSource, i, &record))
                continue;
            // The record's entity state belongs to the source, which must stay unchanged, so the
            // new name and layer go on a clone.
            IEntityState* const pClone = record.state.pEntityState->clone(nullptr);
            if (!pClone)
                return OE_F_FAIL;
            JoinNames(szName, sizeof szName, szEntityPrefix, record.name);
            oeResult result = pClone->setName(szName);
            if (OE_SUCCEEDED(result))
                result = DefaultModifyRefEntity(record.state.pEntityState, pInfo, pClone, szScratch);
            uint8_t flags = record.state.flags;
            // Whether a nested reference binds on compile is decided by the outermost one: if the
            // nested record has the bit and the outermost does not, it is cleared, and the other
            // way round it is set. The other flags stay as the record has them.
            if (pInfo->stackDepth && pInfo->pOutermost)
                flags = static_cast<uint8_t>((flags & ~REFERENCE_BIND_ON_COMPILE) |
                                             (pInfo->pOutermost->flags & REFERENCE_BIND_ON_COMPILE));
            if (OE_SUCCEEDED(result))
                result = pTarget->createReferenceSceneFromEntityState(record.state.id, record.state.location, flags,
                                                                      pClone, nullptr);
            // The clone is released before the result is tested, so a failure does not leak it.
            pClone->release();
            if (OE_FAILED(result))
                return result;
        }

        // Renamed before it is added, so that a name the target holds
        // unprefixed does not stop the merge.
        IEntityState* const pRenamed = CreateEntityState();
        if (!pRenamed)
            return OE_F_FAIL;
        oeResult result = 0;
        for (oeUInt i = 0; i < pSource->getNumEntityStates() && OE_SUCCEEDED(result); ++i)
        {
            const IEntityState* const pEntity = pSource->getEntityStateFromIndex(i);
            // The loop above has merged these with their reference records.
            if (pEntity->getFlags() & ENTITY_FLAG_REFERENCE)
                continue;
            if (!pEntity->clone(pRenamed))
            {
                result = OE_F_FAIL;
                break;
            }
            JoinNames(szName, sizeof szName, szEntityPrefix, pEntity->getName());
            result = pRenamed->setName(szName);
            IEntityState* pCopy = nullptr;
            if (OE_SUCCEEDED(result))
                result = pTarget->addEntityState(pRenamed, &pCopy);
            if (OE_SUCCEEDED(result))
                result = DefaultModifyRefEntity(pEntity, pInfo, pCopy, szScratch);
        }
        pRenamed->release();
        return result;
    });
}

// Gives a merged entity its layer, reference scene name and tags, reading them from the source, as
// the target may already be renamed. szScratch must have room for SCENE_ENTITY_PREFIX_SIZE
// characters, the size passed to JoinNames.
oeResult DefaultModifyRefEntity(const IEntityState* pSource, const REFERENCE_MODIFY_INFO* pInfo,
                                IEntityState* pTarget, char* szScratch)
{
    CTraceScope trace("OE::DefaultModifyRefEntity");
    if (!pSource || !pInfo || !pTarget || !szScratch)
        return OE_F_INVALID_ARG;
    oeConstStr szLayer = pSource->getLayer();
    // An entity with a template but no layer of its own counts as being on the default layer, so
    // that a layer prefix applies to it too. One with neither keeps no layer.
    if (!szLayer && pSource->getTemplate())
        szLayer = DEFAULT_LAYER_NAME;
    oeResult result = 0;
    // The reference layer comes first, then the prefix: "north_" and "trees" give "north_trees".
    // With neither, the source's layer is taken as it is.
    if (pInfo->szReferenceLayer)
    {
        result = pTarget->setLayer(pInfo->szReferenceLayer);
    }
    else if (pInfo->szLayerPrefix && *pInfo->szLayerPrefix && szLayer)
    {
        JoinNames(szScratch, SCENE_ENTITY_PREFIX_SIZE, pInfo->szLayerPrefix, szLayer);
        result = pTarget->setLayer(szScratch);
    }
    else
    {
        result = pTarget->setLayer(szLayer);
    }
    if (OE_FAILED(result))
        return result;
    pTarget->setReferenceScene(pInfo->szReferenceName);
    // A copy carries no tags; the merged entity keeps its own.
    for (const ENTITY_TAG* pTag = pSource->getTagList(); pTag; pTag = pTag->next)
    {
        result = pTarget->addTag(pTag->name);
        if (OE_FAILED(result))
            return result;
    }
    return 0;
}
}

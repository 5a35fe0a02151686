// The one store of the entity framework's names. Every name but an entity name
// is interned: one record per name ignoring case, spelled as first given, whose
// address is the handle and stays valid until the manager is deleted. Entity
// names get a buffer of their own per call, and file names are counted.
// Used from the thread that edits entities and scenes: it takes no lock.
#pragma once

#include "oeCore/Utils/CFixedAllocator.h"
#include "oeCore/Utils/CNameSet.h"
#include "oeCore/Utils/CObjectSet.h"
#include "oeCore/Utils/CString.h"

namespace OE
{
// A file name shared by the records that refer to it.
struct SHARED_FILE_NAME
{
    oeInt refCount;
    CString path;
};

// Shared file names in path order: two spellings of one file are one record.
struct OrderSharedFileNames
{
    static int compare(oeConstStr szPath, const SHARED_FILE_NAME* p);
    static int compare(const SHARED_FILE_NAME* a, const SHARED_FILE_NAME* b);
};

template<oeUInt N>
struct ENTITY_NAME_BUFFER
{
    char sz[N];
};

class CEntityNameManager
{
public:
    CEntityNameManager() = default;
    CEntityNameManager(const CEntityNameManager&) = delete;
    CEntityNameManager& operator=(const CEntityNameManager&) = delete;

    // Each gives the handle of the name, interning it when the rule of its set
    // accepts it; a name already held is given without a check. On failure the
    // handle is left as it was.

    // An identifier of at most 127 characters; a null name gives a null handle.
    oeResult createLayerName(oeConstStr szName, oeConstStr* pHandle);
    // Anything but ',' up to 127 characters, the empty text included.
    oeResult createEntityTagName(oeConstStr szName, oeConstStr* pHandle);
    // An identifier of at most 255 characters.
    oeResult createEntityComponentType(oeConstStr szName, oeConstStr* pHandle);
    // An identifier of at most 63 characters.
    oeResult createEntityComponentName(oeConstStr szName, oeConstStr* pHandle);
    // An identifier of at most 63 characters.
    oeResult createEntityPropertyName(oeConstStr szName, oeConstStr* pHandle);
    // The template name rule (CheckEntityTemplateName).
    oeResult createEntityTemplateName(oeConstStr szName, oeConstStr* pHandle);
    // Any text of at most 255 characters.
    oeResult createTemplateMetaPropertyName(oeConstStr szName, oeConstStr* pHandle);
    // An identifier of at most 31 characters.
    oeResult createReferenceSceneID(oeConstStr szName, oeConstStr* pHandle);

    // A new buffer holding a copy of the name (at most 255 characters; the
    // characters are not checked), from the size class its length needs.
    oeResult createEntityName(oeConstStr szName, oeStr* ppBuffer);
    // Back to the class its text's length selects, so nobody may write into a
    // name buffer; the holder is nulled. Nothing for a null holder.
    void freeEntityName(oeStr* ppBuffer);

    // Counts one more user of the path (a new record for a path not held) and
    // gives the record's text, "" for an empty path.
    oeResult acquireFileName(oeConstStr szPath, oeConstStr* pszPath);
    // One user less; the record goes at 0. Nothing for a path not held.
    void releaseFileName(oeConstStr szPath);

private:
    template<oeUInt N, class RULE>
    static oeResult intern(CNameSet<N>& names, oeConstStr szName, oeConstStr* pHandle, RULE isValid, oeResult failure,
                           oeConstStr szTraceLabel);

    CFixedAllocator<ENTITY_NAME_BUFFER<16>, 256> m_EntityNames16;
    CFixedAllocator<ENTITY_NAME_BUFFER<32>, 256> m_EntityNames32;
    CFixedAllocator<ENTITY_NAME_BUFFER<256>, 256> m_EntityNames256;
    CNameSet<32> m_ReferenceSceneIDs;
    CObjectSet<SHARED_FILE_NAME, OrderSharedFileNames, 32> m_FileNames;
    CNameSet<256> m_TemplateNames;
    CNameSet<64> m_ComponentNames;
    CNameSet<256> m_ComponentTypes;
    CNameSet<64> m_PropertyNames;
    CNameSet<128> m_TagNames;
    CNameSet<128> m_LayerNames;
    CNameSet<256> m_MetaPropertyNames;
};

// Null until the scene system starts, and again once it has shut down.
extern CEntityNameManager* g_pEntityNameManager;
}

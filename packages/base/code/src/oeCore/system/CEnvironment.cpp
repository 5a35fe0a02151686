/*
 * Holds environment settings in memory as single texts and lists, and hands them out through
 * getters. Set and add operations copy their text into fixed-size arrays, while the text getters
 * return pointers into those arrays, not copies. The helpers at the top carry the shared rules:
 * null text is stored as empty, an index is checked before it is used, and a failed append becomes
 * a result code. One object is shared through a file-level pointer, which stays null until
 * CreateSystemEnvironment runs and is null again after DeleteSystemEnvironment.
 */
#include "oeCore/system/CEnvironment.h"

#include "oeCore/Utils/TextCompare.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/oeDirectories.h"

#include <initializer_list>

namespace OE
{
namespace
{
CEnvironment* g_pEnvironment = nullptr;

// N is deduced from the array itself, so the length cannot disagree with the field; a plain char
// pointer does not compile here.
template <size_t N>
void SetText(char (&szText)[N], oeConstStr szValue)
{
    // Null is stored as empty text, so setName(nullptr) clears the name instead of failing.
    CopyString(szText, szValue ? szValue : "");
}

// Reports empty text as null, so a text that was never set and one set to "" look the same to the
// caller. The list getters do not use this: there an empty entry comes back as "".
oeConstStr TextIfAny(const char* szText)
{
    return *szText ? szText : nullptr;
}

// The index is unsigned, so one comparison is enough: with three entries 0 to 2 pass, while 3, or
// a -1 converted by the caller, fails.
template <class T>
bool IsIndex(const CArray<T>& list, oeUInt index)
{
    return index < list.size();
}

// Makes no check of its own, so IsIndex has to pass first. It returns a reference, which lets
// getters hand out text that lives in the list entry.
template <class T>
const T& At(const CArray<T>& list, oeUInt index)
{
    return list[static_cast<oeInt>(index)];
}

// A null pszName is allowed and turns the call into a plain index check. On failure the caller's
// pointer is left as it was.
oeResult GetName(const CArray<CEnvironment::NAME_TEXT>& list, oeUInt index, oeConstStr* pszName)
{
    if (!IsIndex(list, index))
        return OE_F_FAIL;
    if (pszName)
        *pszName = At(list, index).szName;
    return 0;
}

// Plug-ins add through the interface: no exception may reach them.
template <class T>
oeResult Add(CArray<T>& list, const T& entry)
{
    // Appending may have to allocate and can throw. Whatever is thrown ends here and is reported
    // as OE_F_OUT_OF_MEMORY.
    try
    {
        list.pushBack(entry);
        return 0;
    }
    catch (...)
    {
        return OE_F_OUT_OF_MEMORY;
    }
}

oeResult AddName(CArray<CEnvironment::NAME_TEXT>& list, oeConstStr szName)
{
    CEnvironment::NAME_TEXT entry;
    SetText(entry.szName, szName);
    return Add(list, entry);
}
}

CEnvironment::CEnvironment()
{
    // The text arrays have no initialisers, so this call is what makes the getters valid on a new
    // object.
    reset();
}

CEnvironment::~CEnvironment() = default;

// Brings the object back to its freshly constructed state. Pointers handed out earlier by the list
// getters must not be used after this.
void CEnvironment::reset()
{
    // Ending each text at its first character is enough, because TextIfAny looks at that character
    // alone. A new text field has to join this list, or it starts out with indeterminate content.
    for (char* szText : {m_szName, m_szExtraDLLPath, m_szApplicationFile, m_szDefaultLogFile, m_szSystemConfigFile,
                         m_szUserConfigFile, m_szDebugConfigFile})
        szText[0] = 0;
    m_MemoryBlocks.clear();
    m_BreakOnAllocIDs.clear();
    m_ComponentTypeMaps.clear();
    m_DLLs.clear();
    m_Packages.clear();
    m_Plugins.clear();
    m_Profiles.clear();
    m_Watches.clear();
    m_Bundles.clear();
}

oeConstStr CEnvironment::getName()
{
    return TextIfAny(m_szName);
}

oeResult CEnvironment::setName(oeConstStr szName)
{
    SetText(m_szName, szName);
    return 0;
}

oeUInt CEnvironment::getNumMemoryBlocks()
{
    return m_MemoryBlocks.size();
}

// Each output is optional and is written when its pointer is not null. A bad index fails before
// anything is written.
oeResult CEnvironment::getMemoryBlock(oeUInt index, oeUInt* pSize, oeUInt* pMinSize, oeUInt* pChunkSize)
{
    if (!IsIndex(m_MemoryBlocks, index))
        return OE_F_FAIL;
    const MEMORY_BLOCK& block = At(m_MemoryBlocks, index);
    if (pSize)
        *pSize = block.size;
    if (pMinSize)
        *pMinSize = block.minSize;
    if (pChunkSize)
        *pChunkSize = block.chunkSize;
    return 0;
}

oeResult CEnvironment::addMemoryBlock(oeUInt size, oeUInt minSize, oeUInt chunkSize)
{
    return Add(m_MemoryBlocks, MEMORY_BLOCK{size, minSize, chunkSize});
}

oeUInt CEnvironment::getNumBreakOnAllocIDs()
{
    return m_BreakOnAllocIDs.size();
}

oeInt CEnvironment::getBreakOnAllocID(oeUInt index)
{
    // An index past the end gives -1 in place of a result code, which is why the return type is
    // signed although the list holds unsigned values.
    return IsIndex(m_BreakOnAllocIDs, index) ? static_cast<oeInt>(At(m_BreakOnAllocIDs, index)) : -1;
}

oeResult CEnvironment::addBreakOnAllocID(oeUInt id)
{
    return Add(m_BreakOnAllocIDs, id);
}

oeUInt CEnvironment::getNumComponentTypeMaps()
{
    return m_ComponentTypeMaps.size();
}

oeResult CEnvironment::getComponentTypeMap(oeUInt index, oeConstStr* pszAlias, oeConstStr* pszType)
{
    if (!IsIndex(m_ComponentTypeMaps, index))
        return OE_F_FAIL;
    const TYPE_MAP& map = At(m_ComponentTypeMaps, index);
    if (pszAlias)
        *pszAlias = map.szAlias;
    if (pszType)
        *pszType = map.szType;
    return 0;
}

oeResult CEnvironment::addComponentTypeMap(oeConstStr szAlias, oeConstStr szType)
{
    TYPE_MAP map;
    SetText(map.szAlias, szAlias);
    SetText(map.szType, szType);
    return Add(m_ComponentTypeMaps, map);
}

oeResult CEnvironment::setExtraDLLPath(oeConstStr szPath)
{
    SetText(m_szExtraDLLPath, szPath);
    return 0;
}

oeConstStr CEnvironment::getExtraDLLPath()
{
    return TextIfAny(m_szExtraDLLPath);
}

oeUInt CEnvironment::getNumDLLs()
{
    return m_DLLs.size();
}

oeResult CEnvironment::getDLL(oeUInt index, oeConstStr* pszName)
{
    return GetName(m_DLLs, index, pszName);
}

oeResult CEnvironment::addDLL(oeConstStr szName)
{
    return AddName(m_DLLs, szName);
}

oeUInt CEnvironment::getNumPackages()
{
    return m_Packages.size();
}

oeResult CEnvironment::getPackage(oeUInt index, oeConstStr* pszName, oeConstStr* pszPath)
{
    if (!IsIndex(m_Packages, index))
        return OE_F_FAIL;
    const ENV_PACKAGE& package = At(m_Packages, index);
    if (pszName)
        *pszName = package.szName;
    if (pszPath)
        *pszPath = package.szPath;
    return 0;
}

oeResult CEnvironment::addPackage(oeConstStr szName, oeConstStr szPath)
{
    ENV_PACKAGE package;
    SetText(package.szName, szName);
    SetText(package.szPath, szPath);
    return Add(m_Packages, package);
}

oeConstStr CEnvironment::getApplicationFile()
{
    return TextIfAny(m_szApplicationFile);
}

oeResult CEnvironment::setApplicationFile(oeConstStr szFile)
{
    SetText(m_szApplicationFile, szFile);
    return 0;
}

oeConstStr CEnvironment::getDefaultLogFile()
{
    return TextIfAny(m_szDefaultLogFile);
}

oeResult CEnvironment::setDefaultLogFile(oeConstStr szFile)
{
    SetText(m_szDefaultLogFile, szFile);
    return 0;
}

oeConstStr CEnvironment::getSystemConfigFile()
{
    return TextIfAny(m_szSystemConfigFile);
}

oeResult CEnvironment::setSystemConfigFile(oeConstStr szFile)
{
    SetText(m_szSystemConfigFile, szFile);
    return 0;
}

oeConstStr CEnvironment::getUserConfigFile()
{
    return TextIfAny(m_szUserConfigFile);
}

oeResult CEnvironment::setUserConfigFile(oeConstStr szFile)
{
    SetText(m_szUserConfigFile, szFile);
    return 0;
}

oeConstStr CEnvironment::getDebugConfigFile()
{
    return TextIfAny(m_szDebugConfigFile);
}

oeResult CEnvironment::setDebugConfigFile(oeConstStr szFile)
{
    SetText(m_szDebugConfigFile, szFile);
    return 0;
}

oeUInt CEnvironment::getNumPlugins()
{
    return m_Plugins.size();
}

oeResult CEnvironment::getPlugin(oeUInt index, oeConstStr* pszName)
{
    return GetName(m_Plugins, index, pszName);
}

oeResult CEnvironment::addPlugin(oeConstStr szName)
{
    return AddName(m_Plugins, szName);
}

oeResult CEnvironment::addProfile(oeConstStr szName)
{
    PROFILE_NAME profile;
    SetText(profile.szName, szName);
    return Add(m_Profiles, profile);
}

oeUInt CEnvironment::getNumProfiles()
{
    return m_Profiles.size();
}

oeConstStr CEnvironment::getProfile(oeUInt index)
{
    // Null here means that the index is out of range; an entry added with a null name still gives
    // an empty string.
    return IsIndex(m_Profiles, index) ? At(m_Profiles, index).szName : nullptr;
}

oeResult CEnvironment::addWatch(oeConstStr szName)
{
    WATCH_NAME watch;
    SetText(watch.szName, szName);
    return Add(m_Watches, watch);
}

oeUInt CEnvironment::getNumWatches()
{
    return m_Watches.size();
}

oeConstStr CEnvironment::getWatch(oeUInt index)
{
    return IsIndex(m_Watches, index) ? At(m_Watches, index).szName : nullptr;
}

// Stores the file together with a folder chosen by szRoot. The folder is looked up and copied now,
// so the directories must be set up before bundles are added; a later change does not reach stored
// entries.
oeResult CEnvironment::addBundle(oeConstStr szFile, bool bLoadIntoMemory, oeConstStr szRoot)
{
    ENV_BUNDLE bundle;
    SetText(bundle.szFile, szFile);
    bundle.bLoadIntoMemory = bLoadIntoMemory;
    // Null or "pkg" selects the package directory and "env" the environment directory, ignoring
    // case, so "ENV" works too. Another root, say "data", keeps the empty folder and the bundle is
    // still added. The null test comes first so that StrICmp is not given null.
    oeConstStr szFolder = "";
    if (!szRoot || StrICmp(szRoot, "pkg") == 0)
        szFolder = GetPackageDir();
    else if (StrICmp(szRoot, "env") == 0)
        szFolder = GetEnvDir();
    SetText(bundle.szPath, szFolder);
    return Add(m_Bundles, bundle);
}

oeUInt CEnvironment::getNumBundles()
{
    return m_Bundles.size();
}

oeConstStr CEnvironment::getBundleFile(oeUInt index)
{
    return IsIndex(m_Bundles, index) ? At(m_Bundles, index).szFile : nullptr;
}

oeConstStr CEnvironment::getBundlePath(oeUInt index)
{
    return IsIndex(m_Bundles, index) ? At(m_Bundles, index).szPath : nullptr;
}

bool CEnvironment::getBundleMemory(oeUInt index)
{
    // An index out of range gives false, the same answer as for a bundle that is not to be loaded
    // into memory.
    return IsIndex(m_Bundles, index) && At(m_Bundles, index).bLoadIntoMemory;
}

oeResult CEnvironment::getPackagePath(oeUInt index, oeConstStr* pszPath)
{
    // Relies on getPackage skipping null outputs, so the index check is shared.
    return getPackage(index, nullptr, pszPath);
}

CEnvironment* GetSystemEnvironment()
{
    return g_pEnvironment;
}

// Calling this again returns the existing object with its contents kept; it does not reset it.
CEnvironment* CreateSystemEnvironment()
{
    if (!g_pEnvironment)
        g_pEnvironment = new CEnvironment();
    return g_pEnvironment;
}

void DeleteSystemEnvironment()
{
    CEnvironment* const pEnvironment = g_pEnvironment;
    // Cleared before the delete, so GetSystemEnvironment does not return an object that is being
    // destroyed. With no object, delete on null does nothing.
    g_pEnvironment = nullptr;
    delete pEnvironment;
}
}

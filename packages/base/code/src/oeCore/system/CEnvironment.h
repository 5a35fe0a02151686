// The environment object: fixed-size texts and lists in file order, filled by
// the environment file reader (CEnvironmentFileHandler).
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/oeEnvironment.h"

namespace OE
{
// Implements IEnvironment with its own storage: entries are plain structs held by value, so no
// text needs freeing on its own. The add operations append and the index getters read by position,
// so an index stays the same until reset(). Nothing looks for duplicates: adding the same name
// twice gives two entries.
class CEnvironment final : public IEnvironment
{
public:
    struct MEMORY_BLOCK
    {
        oeUInt size;
        oeUInt minSize;
        oeUInt chunkSize;
    };
    struct TYPE_MAP
    {
        // The extra character, here and in the other text arrays, leaves room for the terminating
        // zero: the length constant counts usable characters.
        char szAlias[ENV_TYPE_MAP_LENGTH + 1];
        char szType[ENV_TYPE_MAP_LENGTH + 1];
    };
    // Shared by the DLL and plug-in lists, so that GetName and AddName can serve both.
    struct NAME_TEXT
    {
        char szName[ENV_PATH_LENGTH + 1];
    };
    struct ENV_PACKAGE
    {
        char szName[ENV_PATH_LENGTH + 1];
        char szPath[ENV_PATH_LENGTH + 1];
    };
    struct PROFILE_NAME
    {
        char szName[ENV_PROFILE_LENGTH + 1];
    };
    struct WATCH_NAME
    {
        char szName[ENV_WATCH_LENGTH + 1];
    };
    struct ENV_BUNDLE
    {
        char szFile[ENV_BUNDLE_FILE_LENGTH + 1];
        // Holds the folder that addBundle worked out from its root argument, not the root text
        // itself.
        char szPath[ENV_PATH_LENGTH + 1];
        bool bLoadIntoMemory;
    };

    CEnvironment();
    ~CEnvironment() override;
    // With copying ruled out, the object is passed on by pointer or reference, and changes are
    // seen by everyone who holds it.
    CEnvironment(const CEnvironment&) = delete;
    CEnvironment& operator=(const CEnvironment&) = delete;

    // Run by the constructor as well, so it must not depend on earlier contents.
    void reset() override;
    oeConstStr getName() override;
    oeResult setName(oeConstStr szName) override;
    oeUInt getNumMemoryBlocks() override;
    // The outputs may be null when a value is not wanted; the same holds for the other getters
    // that return a result and fill pointers.
    oeResult getMemoryBlock(oeUInt index, oeUInt* pSize, oeUInt* pMinSize, oeUInt* pChunkSize) override;
    oeResult addMemoryBlock(oeUInt size, oeUInt minSize, oeUInt chunkSize) override;
    oeUInt getNumBreakOnAllocIDs() override;
    // Gives -1 when the index is out of range.
    oeInt getBreakOnAllocID(oeUInt index) override;
    oeResult addBreakOnAllocID(oeUInt id) override;
    oeUInt getNumComponentTypeMaps() override;
    oeResult getComponentTypeMap(oeUInt index, oeConstStr* pszAlias, oeConstStr* pszType) override;
    oeResult addComponentTypeMap(oeConstStr szAlias, oeConstStr szType) override;
    oeResult setExtraDLLPath(oeConstStr szPath) override;
    oeConstStr getExtraDLLPath() override;
    oeUInt getNumDLLs() override;
    oeResult getDLL(oeUInt index, oeConstStr* pszName) override;
    oeResult addDLL(oeConstStr szName) override;
    oeUInt getNumPackages() override;
    oeResult getPackage(oeUInt index, oeConstStr* pszName, oeConstStr* pszPath) override;
    oeResult addPackage(oeConstStr szName, oeConstStr szPath) override;
    oeConstStr getApplicationFile() override;
    oeResult setApplicationFile(oeConstStr szFile) override;
    oeConstStr getDefaultLogFile() override;
    oeResult setDefaultLogFile(oeConstStr szFile) override;
    oeConstStr getSystemConfigFile() override;
    oeResult setSystemConfigFile(oeConstStr szFile) override;
    oeConstStr getUserConfigFile() override;
    oeResult setUserConfigFile(oeConstStr szFile) override;
    oeConstStr getDebugConfigFile() override;
    oeResult setDebugConfigFile(oeConstStr szFile) override;
    oeUInt getNumPlugins() override;
    oeResult getPlugin(oeUInt index, oeConstStr* pszName) override;
    oeResult addPlugin(oeConstStr szName) override;
    oeResult addProfile(oeConstStr szName) override;
    oeUInt getNumProfiles() override;
    // Returns null past the last entry, as getWatch, getBundleFile and getBundlePath do.
    oeConstStr getProfile(oeUInt index) override;
    oeResult addWatch(oeConstStr szName) override;
    oeUInt getNumWatches() override;
    oeConstStr getWatch(oeUInt index) override;
    // A null szRoot counts as "pkg"; an unknown root is accepted and leaves the bundle's path
    // empty.
    oeResult addBundle(oeConstStr szFile, bool bLoadIntoMemory, oeConstStr szRoot) override;
    oeUInt getNumBundles() override;
    oeConstStr getBundleFile(oeUInt index) override;
    oeConstStr getBundlePath(oeUInt index) override;
    bool getBundleMemory(oeUInt index) override;
    oeResult getPackagePath(oeUInt index, oeConstStr* pszPath) override;

private:
    // None of the text arrays is initialised here; reset() gives them their first valid content.
    char m_szName[ENV_NAME_LENGTH + 1];
    CArray<MEMORY_BLOCK> m_MemoryBlocks;
    CArray<oeUInt> m_BreakOnAllocIDs;
    CArray<TYPE_MAP> m_ComponentTypeMaps;
    char m_szExtraDLLPath[ENV_PATH_LENGTH + 1];
    CArray<NAME_TEXT> m_DLLs;
    CArray<ENV_PACKAGE> m_Packages;
    char m_szApplicationFile[ENV_PATH_LENGTH + 1];
    char m_szDefaultLogFile[ENV_PATH_LENGTH + 1];
    char m_szSystemConfigFile[ENV_PATH_LENGTH + 1];
    char m_szUserConfigFile[ENV_PATH_LENGTH + 1];
    char m_szDebugConfigFile[ENV_PATH_LENGTH + 1];
    CArray<NAME_TEXT> m_Plugins;
    CArray<PROFILE_NAME> m_Profiles;
    CArray<WATCH_NAME> m_Watches;
    CArray<ENV_BUNDLE> m_Bundles;
};

// The system's environment: made by start-up step 5 when there is none,
// deleted by shut-down step 14 (null before and after).
CEnvironment* GetSystemEnvironment();
// Returns the object already there, if any, so that repeated calls give the same pointer.
CEnvironment* CreateSystemEnvironment();
// May be called when there is no object. Pointers obtained earlier are invalid afterwards.
void DeleteSystemEnvironment();
}

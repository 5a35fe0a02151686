// The environment: what the environment file tells one installation (plug-in
// libraries and where their code lies, bundles, packages, the application,
// log and configuration files, memory blocks, type aliases, profiles and
// watches). The core owns the one object; GetEnvironment (oeCore/oeSystem.h)
// hands it out.
#pragma once

#include "oeCore/oeResult.h"
#include "oeCore/oeTypes.h"

namespace OE
{
// Fixed sizes of the texts, in characters without the terminator. Longer
// texts are cut.
constexpr oeUInt ENV_NAME_LENGTH = 1023;
constexpr oeUInt ENV_TYPE_MAP_LENGTH = 255;
constexpr oeUInt ENV_PATH_LENGTH = 256;
constexpr oeUInt ENV_PROFILE_LENGTH = 31;
constexpr oeUInt ENV_WATCH_LENGTH = 63;
constexpr oeUInt ENV_BUNDLE_FILE_LENGTH = 63;

// Conventions: a single text is null while it is empty; an indexed getter
// with out pointers fills those that are not null and answers OE_F_FAIL from
// the count on; one that answers its text or flag directly answers null or
// false from the count on; every add and set answers 0, and a null text sets
// or adds an empty one.
class IEnvironment
{
public:
    // Empties every text and every list.
    virtual void reset() = 0;
    virtual oeConstStr getName() = 0;
    virtual oeResult setName(oeConstStr szName) = 0;
    virtual oeUInt getNumMemoryBlocks() = 0;
    virtual oeResult getMemoryBlock(oeUInt index, oeUInt* pSize, oeUInt* pMinSize, oeUInt* pChunkSize) = 0;
    virtual oeResult addMemoryBlock(oeUInt size, oeUInt minSize, oeUInt chunkSize) = 0;
    virtual oeUInt getNumBreakOnAllocIDs() = 0;
    // -1 from the count on.
    virtual oeInt getBreakOnAllocID(oeUInt index) = 0;
    virtual oeResult addBreakOnAllocID(oeUInt id) = 0;
    virtual oeUInt getNumComponentTypeMaps() = 0;
    virtual oeResult getComponentTypeMap(oeUInt index, oeConstStr* pszAlias, oeConstStr* pszType) = 0;
    virtual oeResult addComponentTypeMap(oeConstStr szAlias, oeConstStr szType) = 0;
    virtual oeResult setExtraDLLPath(oeConstStr szPath) = 0;
    virtual oeConstStr getExtraDLLPath() = 0;
    virtual oeUInt getNumDLLs() = 0;
    virtual oeResult getDLL(oeUInt index, oeConstStr* pszName) = 0;
    virtual oeResult addDLL(oeConstStr szName) = 0;
    virtual oeUInt getNumPackages() = 0;
    virtual oeResult getPackage(oeUInt index, oeConstStr* pszName, oeConstStr* pszPath) = 0;
    virtual oeResult addPackage(oeConstStr szName, oeConstStr szPath) = 0;
    virtual oeConstStr getApplicationFile() = 0;
    virtual oeResult setApplicationFile(oeConstStr szFile) = 0;
    virtual oeConstStr getDefaultLogFile() = 0;
    virtual oeResult setDefaultLogFile(oeConstStr szFile) = 0;
    virtual oeConstStr getSystemConfigFile() = 0;
    virtual oeResult setSystemConfigFile(oeConstStr szFile) = 0;
    virtual oeConstStr getUserConfigFile() = 0;
    virtual oeResult setUserConfigFile(oeConstStr szFile) = 0;
    virtual oeConstStr getDebugConfigFile() = 0;
    virtual oeResult setDebugConfigFile(oeConstStr szFile) = 0;
    virtual oeUInt getNumPlugins() = 0;
    virtual oeResult getPlugin(oeUInt index, oeConstStr* pszName) = 0;
    virtual oeResult addPlugin(oeConstStr szName) = 0;
    virtual oeResult addProfile(oeConstStr szName) = 0;
    virtual oeUInt getNumProfiles() = 0;
    virtual oeConstStr getProfile(oeUInt index) = 0;
    virtual oeResult addWatch(oeConstStr szName) = 0;
    virtual oeUInt getNumWatches() = 0;
    virtual oeConstStr getWatch(oeUInt index) = 0;
    // The folder comes from szRoot: "pkg" or null the package folder, "env"
    // the environment folder (either case), anything else none.
    virtual oeResult addBundle(oeConstStr szFile, bool bLoadIntoMemory, oeConstStr szRoot) = 0;
    virtual oeUInt getNumBundles() = 0;
    virtual oeConstStr getBundleFile(oeUInt index) = 0;
    virtual oeConstStr getBundlePath(oeUInt index) = 0;
    virtual bool getBundleMemory(oeUInt index) = 0;

protected:
    // The core deletes the object at shut-down.
    virtual ~IEnvironment() = default;

public:
    virtual oeResult getPackagePath(oeUInt index, oeConstStr* pszPath) = 0;
};
}

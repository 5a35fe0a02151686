// The environment file reader over arbitrary bytes: the parser with the
// reader as its handler, filling an environment whose every getter is then
// read past its count. The first byte picks the studio section.
#include "oeCore/files/CTextStream.h"
#include "oeCore/system/CEnvironment.h"
#include "oeCore/system/CEnvironmentFileHandler.h"
#include "oeCore/xml/CSimpleXMLParser.h"

#include "FuzzTextStream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
// Every text must be terminated within its bound.
void CheckText(oeConstStr szText, size_t bound)
{
    // Null passes as "no text". The bound excludes the terminator, so a text of exactly bound
    // characters is accepted.
    if (szText && std::strlen(szText) > bound)
        __builtin_trap();
}

// Reads back what the parse stored. The loops run to i == count, so the last pass asks for an
// index just past the end, and an empty list is still asked for index 0.
void Walk(OE::CEnvironment& e)
{
    CheckText(e.getName(), OE::ENV_NAME_LENGTH);
    for (oeConstStr szText : {e.getExtraDLLPath(), e.getApplicationFile(), e.getDefaultLogFile(),
                              e.getSystemConfigFile(), e.getUserConfigFile(), e.getDebugConfigFile()})
        CheckText(szText, OE::ENV_PATH_LENGTH);
    oeConstStr szA = nullptr;
    oeConstStr szB = nullptr;
    oeUInt a = 0, b = 0, c = 0;
    // Success is required exactly for the indices below the count: with 2 blocks, 0 and 1 must
    // answer 0 and index 2 must not.
    for (oeUInt i = 0; i <= e.getNumMemoryBlocks(); ++i)
        if ((e.getMemoryBlock(i, &a, &b, &c) == 0) != (i < e.getNumMemoryBlocks()))
            __builtin_trap();
    if (e.getBreakOnAllocID(e.getNumBreakOnAllocIDs()) != -1)
        __builtin_trap();
    // Here the texts are looked at only after a 0 result, since a failed call may leave szA and
    // szB as an earlier call set them.
    for (oeUInt i = 0; i <= e.getNumComponentTypeMaps(); ++i)
        if (e.getComponentTypeMap(i, &szA, &szB) == 0)
        {
            CheckText(szA, OE::ENV_TYPE_MAP_LENGTH);
            CheckText(szB, OE::ENV_TYPE_MAP_LENGTH);
        }
    for (oeUInt i = 0; i <= e.getNumDLLs(); ++i)
        if (e.getDLL(i, &szA) == 0)
            CheckText(szA, OE::ENV_PATH_LENGTH);
    for (oeUInt i = 0; i <= e.getNumPlugins(); ++i)
        if (e.getPlugin(i, &szA) == 0)
            CheckText(szA, OE::ENV_PATH_LENGTH);
    for (oeUInt i = 0; i <= e.getNumPackages(); ++i)
        if (e.getPackage(i, &szA, &szB) == 0)
        {
            CheckText(szA, OE::ENV_PATH_LENGTH);
            CheckText(szB, OE::ENV_PATH_LENGTH);
        }
    // This getter has no result code; a null for the index past the end is accepted by CheckText.
    for (oeUInt i = 0; i <= e.getNumProfiles(); ++i)
        CheckText(e.getProfile(i), OE::ENV_PROFILE_LENGTH);
    for (oeUInt i = 0; i <= e.getNumWatches(); ++i)
        CheckText(e.getWatch(i), OE::ENV_WATCH_LENGTH);
    for (oeUInt i = 0; i <= e.getNumBundles(); ++i)
    {
        CheckText(e.getBundleFile(i), OE::ENV_BUNDLE_FILE_LENGTH);
        CheckText(e.getBundlePath(i), OE::ENV_PATH_LENGTH);
        // The value is dropped: the call is made for the read itself, at the index past the end
        // too.
        e.getBundleMemory(i);
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    OE::CTextStream* const pStream = OEFuzz::OpenTextAfterFirstByte(data, size);
    if (!pStream)
        return 0;
    OE::CEnvironment environment;
    // Only the lowest bit counts: 0x02 gives false, 0x03 true.
    OE::CEnvironmentFileHandler handler(environment, (data[0] & 1) != 0);
    OE::CSimpleXMLParser* pParser = new OE::CSimpleXMLParser();
    pParser->setHandler(&handler);
    const oeResult result = pParser->parse(pStream, nullptr);
    // Malformed input may fail, but with OE_F_FAIL alone. The walk follows in both cases, so an
    // environment filled halfway must be readable as well.
    if (result != 0 && result != OE_F_FAIL)
        __builtin_trap();
    Walk(environment);
    pParser->release();
    pStream->close();
    return 0;
}

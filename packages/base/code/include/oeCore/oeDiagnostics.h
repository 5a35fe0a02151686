// The "Diagnostics" component (OE_IID_DIAGNOSTICS): the switches of the
// on-screen statistics pages, the names the profiles may measure, the watched
// properties, and the recording of frame times that ends in a benchmark table
// ("benchmark000001.csv" in the environment folder's "benchmarks"). Its
// properties and commands are reached by name as "Diagnostics.<name>".
//
// And what the pages need of a graphics plug-in: the "GraphicsDebug" component
// (OE_IID_GRAPHICS_DEBUG), which draws coloured text tables.
#pragma once

#include "oeCore/Utils/TextUtils.h"
#include "oeCore/oeObject.h"
#include "oeCore/oeScriptValue.h"
#include "oeCore/oeTypes.h"

namespace OE
{
class IDiagnostics : public IObject
{
public:
    // The page switches, each a pair of set and get.
    virtual oeResult setShowWatches(bool bShow) = 0;
    virtual bool getShowWatches() const = 0;
    // Switching it on also resets the profiles; while it is off no profile is made.
    virtual oeResult setShowProfiles(bool bShow) = 0;
    virtual bool getShowProfiles() const = 0;
    virtual oeResult setShowMemoryTrackers(bool bShow) = 0;
    virtual bool getShowMemoryTrackers() const = 0;
    virtual oeResult setShowMemoryInfo(bool bShow) = 0;
    virtual bool getShowMemoryInfo() const = 0;
    // The memory manager's logging of every allocation and release.
    virtual oeResult setLogFrameMemoryTransactions(bool bLog) = 0;
    virtual bool getLogFrameMemoryTransactions() const = 0;
    // Aged memory is not tracked: both setters fail with
    // OE_F_AGED_MEMORY_NOT_DEFINED; the getters read false and 10000.
    virtual oeResult setLogAgedMemory(bool bLog) = 0;
    virtual bool getLogAgedMemory() const = 0;
    virtual oeResult setAgedMemoryTimeThreshold(oeInt threshold) = 0;
    virtual oeInt getAgedMemoryTimeThreshold() const = 0;
    virtual oeResult setShowEntityStats(bool bShow) = 0;
    virtual bool getShowEntityStats() const = 0;
    virtual oeResult setShowEntityComponentStats(bool bShow) = 0;
    virtual bool getShowEntityComponentStats() const = 0;
    virtual oeResult setShowEntityComponentFactoryStats(bool bShow) = 0;
    virtual bool getShowEntityComponentFactoryStats() const = 0;
    // Switching it on starts a ring of "Diagnostics.numRecordFramesTimes"
    // frame times (262144 by default); switching it off writes them as the
    // next benchmark table.
    virtual oeResult setLogFrameTimes(bool bLog) = 0;
    virtual bool getLogFrameTimes() const = 0;

    // Watched property expressions, in the order added; duplicates allowed.
    virtual oeResult addWatch(oeConstStr szExpression) = 0;
    // The first one equal ignoring case; 0 also when none was.
    virtual oeResult removeWatch(oeConstStr szExpression) = 0;
    virtual void removeWatches() = 0;
    // Each name or expression followed by "\n"; valid until the same list is
    // asked for again.
    virtual oeConstStr listWatches() = 0;
    virtual oeConstStr listProfiles() = 0;
    // Null: the names that could be measured are not known.
    virtual oeConstStr listPotentialProfiles() = 0;
    // The names the profiles may measure: their first 31 characters, compared
    // ignoring case. OE_F_FAIL for a name listed already or not listed.
    virtual oeResult addProfile(oeConstStr szName) = 0;
    virtual oeResult removeProfile(oeConstStr szName) = 0;
    virtual bool isProfileListed(oeConstStr szName) = 0;
    virtual void removeProfiles() = 0;
    virtual void resetProfiles() = 0;
    // Once a frame, after NewFrame: records the frame time while recording and
    // draws the pages that are switched on.
    virtual oeResult update() = 0;
    virtual oeResult loadProperty_NoSet(PROPERTY_VALUE* pValue) = 0;
    virtual oeResult saveProperty_NoGet(PROPERTY_VALUE* pValue) = 0;

protected:
    virtual ~IDiagnostics() = default;
};

// Colours are 32-bit ARGB. Formats are printf's; what the texts look like on
// screen and how long they stay is the plug-in's to choose.
class IGraphicsDebug : public IObject
{
public:
    // One cell of a table row; the width counts column units.
    virtual void printColumn(oeUInt colour, oeUInt width, oeConstStr szFormat, ...) OE_PRINTF_FORMAT(4, 5) = 0;
    // Text that ends the current line ("\n" alone ends a row of cells).
    virtual void printLine(oeUInt colour, oeConstStr szFormat, ...) OE_PRINTF_FORMAT(3, 4) = 0;
    // A message shown for the given time.
    virtual void printMessage(float seconds, oeUInt colour, oeConstStr szFormat, ...) OE_PRINTF_FORMAT(4, 5) = 0;

protected:
    ~IGraphicsDebug() = default;
};
}

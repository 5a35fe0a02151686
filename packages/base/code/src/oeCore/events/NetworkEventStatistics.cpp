/*
 * Keeps message traffic figures in the event factory registry's own entries and writes them to the
 * log as a table. TrackNetworkEvent looks up the first entry for a type id and hands it to
 * CountNetworkEvent, which updates the figures that LogSystemNetworkStatistics later prints.
 */
#include "oeCore/events/NetworkEventStatistics.h"

#include "oeCore/Utils/CString.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeNetwork.h"
#include "oeCore/oeTrace.h"
#include "oeCore/system/ModuleRegistry.h"

#include <cstdio>

namespace OE
{
namespace
{
constexpr oeConstStr STATISTICS_RULE = "---- EventFactory Statistics ----";
}

void CountNetworkEvent(EVENT_FACTORY_ENTRY* pFirst, oeUInt messageSize, bool bSent)
{
    if (!pFirst)
        return;
    // No lock: the registry and its words belong to the thread that runs the frame.
    oeUInt count = 0;
    EVENT_FACTORY_ENTRY* const pEntries = GetEventFactoryEntries(&count);
    const oeUInt eventTypeId = pFirst->eventTypeId;
    // Entries sharing an id need not be adjacent, so the walk skips others and runs to the end.
    // pFirst must point into this same array, or the end is never met.
    for (EVENT_FACTORY_ENTRY* pEntry = pFirst; pEntry != pEntries + count; ++pEntry)
    {
        if (!pEntry->pTypeInfo || pEntry->eventTypeId != eventTypeId)
            continue;
        oeUInt* const stats = pEntry->stats;
        ++stats[bSent ? EVENT_STAT_NUM_SENT : EVENT_STAT_NUM_RECEIVED];
        // Works only if the slot starts high: from 0 no size would ever be smaller.
        if (messageSize < stats[EVENT_STAT_MIN_SIZE])
            stats[EVENT_STAT_MIN_SIZE] = messageSize;
        if (messageSize > stats[EVENT_STAT_MAX_SIZE])
            stats[EVENT_STAT_MAX_SIZE] = messageSize;
    }
}
}

using namespace OE;

void TrackNetworkEvent(oeUInt eventTypeId, oeUInt messageSize, bool bSent)
{
    CountNetworkEvent(FindEventFactoryEntry(eventTypeId), messageSize, bSent);
}

void LogSystemNetworkStatistics()
{
    CTraceScope trace("OE::LogSystemNetworkStatistics");
    LogString(LOG_CHANNEL_NO_CONSOLE, STATISTICS_RULE);
    LogString(LOG_CHANNEL_NO_CONSOLE, "Name | MinSizePacket | MaxSizePacket | NumSend | NumReceived");
    oeUInt count = 0;
    const EVENT_FACTORY_ENTRY* const pEntries = GetEventFactoryEntries(&count);
    for (oeUInt i = 0; i < count; ++i)
    {
        const EVENT_FACTORY_ENTRY& entry = pEntries[i];
        const EVENT_TYPE_INFO* const pInfo = entry.pTypeInfo;
        // Entries without type info are never counted but still get a row.
        const oeConstStr szName = pInfo && pInfo->szName ? pInfo->szName : "(null)";
        // Four 32-bit numbers of up to ten digits, each with its bar, need 44 characters plus the
        // NUL. The name stays out, as its length is unbounded.
        char szNumbers[64];
        std::snprintf(szNumbers, sizeof szNumbers, "|%u|%u|%u|%u", entry.stats[EVENT_STAT_MIN_SIZE],
                      entry.stats[EVENT_STAT_MAX_SIZE], entry.stats[EVENT_STAT_NUM_SENT],
                      entry.stats[EVENT_STAT_NUM_RECEIVED]);
        CString line(szName);
        line += szNumbers;
        LogString(LOG_CHANNEL_NO_CONSOLE, line.c_str());
    }
    LogString(LOG_CHANNEL_NO_CONSOLE, STATISTICS_RULE);
}

void LogSystemNetworkMessage()
{
}

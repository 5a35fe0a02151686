// The frame-time recording of "Diagnostics": a ring of the last frame deltas,
// written when the recording stops as the next benchmark table,
// "<environment folder>benchmarks\benchmark000001.csv" and on.
#include "oeCore/diagnostics/CDiagnostics.h"

#include "oeCore/Utils/TextUtils.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeDirectories.h"
#include "oeCore/oeFileManager.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeTime.h"
#include "oeCore/system/Config.h"

#include <new>

namespace OE
{
namespace
{
// The environment folder (at most 256 characters) and the table's name.
constexpr oeUInt BENCHMARK_NAME_BUFFER = 512;

void BenchmarkName(char (&szName)[BENCHMARK_NAME_BUFFER], oeConstStr szEnvDir, oeInt number)
{
    FormatString(szName, "%sbenchmarks\\benchmark%06d.%s", szEnvDir, number, "csv");
}
}

void CDiagnostics::startFrameTimes()
{
    const oeInt count = GetSystemConfigInt("Diagnostics.numRecordFramesTimes", DEFAULT_NUM_FRAME_TIMES);
    // A ring kept from a failed stop serves again when its size still fits.
    if (m_pFrameTimes && (count <= 0 || static_cast<oeUInt>(count) != m_NumFrameTimes))
        freeFrameTimes();
    if (count <= 0)
        return;
    if (!m_pFrameTimes)
    {
        m_pFrameTimes = new (std::nothrow) oeInt[static_cast<size_t>(count)];
        if (!m_pFrameTimes)
        {
            char szCount[16];
            FormatString(szCount, "%d", count);
            LogLine(LOG_CHANNEL_WARNING, {"Diagnostics: no memory to record ", szCount, " frame times."});
            return;
        }
        m_NumFrameTimes = static_cast<oeUInt>(count);
    }
    m_FrameTimePos = 0;
    m_UnwrittenFrameTimes = m_NumFrameTimes;
}

void CDiagnostics::recordFrameTime(IGraphicsDebug* pGraphics)
{
    if (m_pFrameTimes)
    {
        m_pFrameTimes[m_FrameTimePos] = GetLastFrameDelta();
        if (++m_FrameTimePos == m_NumFrameTimes)
            m_FrameTimePos = 0;
        if (m_UnwrittenFrameTimes)
            --m_UnwrittenFrameTimes;
    }
    if (!pGraphics)
        return;
    try
    {
        pGraphics->printLine(TEAL, "(logging frame times...)\n");
    }
    catch (...)
    {
        // The plug-in's exception stays here.
    }
}

void CDiagnostics::freeFrameTimes()
{
    delete[] m_pFrameTimes;
    m_pFrameTimes = nullptr;
    m_NumFrameTimes = 0;
    m_FrameTimePos = 0;
    m_UnwrittenFrameTimes = 0;
}

// The ring is freed only once the table is written: a failed stop keeps it
// for the next one.
oeResult CDiagnostics::writeFrameTimes()
{
    void* pInterface = nullptr;
    const oeResult fetched = GetComponentInstance("FileManager", OE_IID_FILE_MANAGER, &pInterface);
    if (OE_FAILED(fetched))
        return fetched;
    IFileManager* const pFiles = static_cast<IFileManager*>(pInterface);

    // Made where the table is opened, whatever folder the environment is in.
    oeConstStr const szEnvDir = GetEnvDir() ? GetEnvDir() : "";
    char szName[BENCHMARK_NAME_BUFFER];
    FormatString(szName, "%sbenchmarks", szEnvDir);
    pFiles->createDirectory(szName);

    // The last of the tables numbered from 1 without gaps.
    oeInt last = 0;
    for (oeInt low = 1, high = MAX_BENCHMARK_NUMBER; low <= high;)
    {
        const oeInt middle = (low + high) / 2;
        BenchmarkName(szName, szEnvDir, middle);
        if (pFiles->fileExists(szName))
        {
            last = middle;
            low = middle + 1;
        }
        else
        {
            high = middle - 1;
        }
    }
    // Where the numbers have gaps the next one may exist: it is not overwritten.
    oeInt number = last + 1;
    for (BenchmarkName(szName, szEnvDir, number); pFiles->fileExists(szName); BenchmarkName(szName, szEnvDir, number))
        ++number;

    ITextStream* pStream = nullptr;
    oeResult result = pFiles->openTextFile(szName, FILE_OPEN_WRITE, &pStream);
    if (OE_FAILED(result) || !pStream)
    {
        LogLine(LOG_CHANNEL_INFO, {"\tUnable to open file: ", szName});
        return OE_FAILED(result) ? result : OE_F_FAIL;
    }

    CString line("Scene, ");
    if (IScene* const pScene = GetActiveScene())
        line += pScene->getName() ? pScene->getName() : "";
    line += "\n";
    result = pStream->writeString(line.c_str());
    if (OE_SUCCEEDED(result))
        result = pStream->writeString("Frame, Time (ms)\n");
    // Oldest first: from slot 0 while the ring has not filled, else from the
    // slot the next frame would overwrite.
    const bool bFilled = m_UnwrittenFrameTimes == 0;
    const oeUInt numRows = bFilled ? m_NumFrameTimes : m_FrameTimePos;
    const oeUInt first = bFilled ? m_FrameTimePos : 0;
    char szRow[32];
    for (oeUInt row = 0; row < numRows && OE_SUCCEEDED(result); ++row)
    {
        const oeUInt slot = (first + row) % m_NumFrameTimes;
        FormatString(szRow, "%i, %i\n", static_cast<oeInt>(row + 1), m_pFrameTimes[slot]);
        result = pStream->writeString(szRow);
    }
    pStream->close();
    if (OE_FAILED(result))
        return result;

    if (IGraphicsDebug* const pGraphics = graphicsDebug())
    {
        try
        {
            pGraphics->printMessage(2.0f, TEAL, "(wrote frame times: %s)\n", szName);
        }
        catch (...)
        {
            // The table is written; the plug-in's exception stays here.
        }
    }
    freeFrameTimes();
    return 0;
}
}

/*
 * Writes log messages to a text file through one sink shared by the whole process. OpenLogFile()
 * registers the sink only once its file is open, and CloseLogFile() unregisters it before closing.
 * The clock that stamps the lines is an atomic function pointer, so it can be exchanged while
 * messages are being written.
 */
#include "oeCore/foundation/FileLog.h"

#include "oePlatform/File.h"

#include <atomic>

namespace OE
{
namespace
{
std::atomic<RUN_TIME_SECONDS_SOURCE> g_pRunTimeSource{nullptr};

// Never destroyed: messages may still come from other objects' destructors at exit.
CFileLog& LibraryFileLog()
{
    static CFileLog* s_pFileLog = new CFileLog;
    return *s_pFileLog;
}
}

RUN_TIME_SECONDS_SOURCE SetLogRunTimeSource(RUN_TIME_SECONDS_SOURCE pSource)
{
    return g_pRunTimeSource.exchange(pSource);
}

CFileLog::CFileLog() : m_pFile(nullptr), m_Lock(10) {}

CFileLog::~CFileLog()
{
    close();
}

bool CFileLog::open(oeConstStr szFileName)
{
    CScopedLock lock(m_Lock);
    // Takes m_Lock a second time, which works because the lock is re-entrant for its owner.
    close();
    // Text mode: the line end is the platform's own, CR LF on Windows.
    m_pFile = Platform::OpenFile(szFileName, "w");
    return m_pFile != nullptr;
}

void CFileLog::close()
{
    CScopedLock lock(m_Lock);
    if (m_pFile)
        std::fclose(m_pFile);
    m_pFile = nullptr;
}

oeResult CFileLog::logString(oeConstStr szChannel, oeConstStr szText)
{
    CScopedLock lock(m_Lock);
    if (!m_pFile)
        return 0;
    const RUN_TIME_SECONDS_SOURCE pSource = g_pRunTimeSource.load();
    // 12.5 seconds becomes "0012.500 "; anything longer is cut at 14 characters.
    char szTime[15];
    std::snprintf(szTime, sizeof szTime, "%08.3f ", pSource ? pSource() : 0.0);
    std::fprintf(m_pFile, "%s[%s] %s\n", szTime, szChannel ? szChannel : "", szText ? szText : "");
    std::fflush(m_pFile);
    return 0;
}

oeResult OpenLogFile(oeConstStr szFileName)
{
    // Unregisters first, so reopening cannot leave the sink in the list twice.
    CloseLogFile();
    CFileLog& fileLog = LibraryFileLog();
    if (!fileLog.open(szFileName))
        return OE_F_FAIL;
    RegisterLog(&fileLog);
    return 0;
}

void CloseLogFile()
{
    CFileLog& fileLog = LibraryFileLog();
    UnregisterLog(&fileLog);
    fileLog.close();
}
}

// The core's own sink: each message becomes one line of the log file.
#pragma once

#include "oeCore/oeLog.h"
#include "oePlatform/CCriticalSection.h"

#include <cstdio>

namespace OE
{
// Seconds since the run-time clock started.
typedef double (*RUN_TIME_SECONDS_SOURCE)();

// The run-time clock installs its reading here; without one the lines carry 0.
// Returns the previous source.
RUN_TIME_SECONDS_SOURCE SetLogRunTimeSource(RUN_TIME_SECONDS_SOURCE pSource);

class CFileLog : public ILogListener
{
public:
    CFileLog();

    // "<seconds, %08.3f> [<channel>] <text>" and a line end, flushed at once.
    // Nothing is written while no file is open.
    oeResult logString(oeConstStr szChannel, oeConstStr szText) override;
    virtual ~CFileLog();

    CFileLog(const CFileLog&) = delete;
    CFileLog& operator=(const CFileLog&) = delete;

    // Truncates the file; false when it cannot be opened. An open file is closed first.
    bool open(oeConstStr szFileName);
    void close();

private:
    std::FILE* m_pFile;
    CCriticalSection m_Lock;
};

// Opens the library's file log on the file and registers it; OE_F_FAIL, with
// nothing registered, when the file cannot be opened.
oeResult OpenLogFile(oeConstStr szFileName);
// Unregisters the library's file log and closes its file.
void CloseLogFile();
}

/*
 * Passes opens, seeks, reads and writes on to a platform file handle and turns the outcomes into
 * result codes and a remembered state. open first drops whatever was open, so one object can serve
 * many files in turn, and openText adds a text stream that close later detaches. A read that gets
 * no bytes marks the end, which holds until setPos succeeds or the file is closed. The methods
 * hold the file system lock while calling one another, so that lock must be re-entrant.
 */
#include "oeCore_Win32/CFile_Win32.h"

#include "oeCore/files/CTextStream.h"
#include "oeCore/files/FileMessages.h"
#include "oeCore/files/FilePaths.h"
#include "oeCore/files/FileSystemLock.h"
#include "oeCore/oeAssert.h"
#include "oePlatform/FileError.h"

#include <string>

namespace OE
{
namespace
{
// The caller passes its own line, since __LINE__ in here would name this helper. Call it straight
// after the failed operation, before another system call can replace the error.
void LogSystemError(oeConstStr szLabel, oeUInt line)
{
    const std::string error = Platform::GetLastFileError();
    LogFileFailure(__FILE__, line, {szLabel, error.c_str()});
}
}

oeResult CFile_Win32::open(oeConstStr szName, oeUInt mode, IFile** ppFile)
{
    CScopedLock lock(GetFileSystemLock());
    close();
    char szPath[PATH_BUFFER_SIZE];
    // FILE_OPEN_READ alone becomes FILE_HANDLE_READ plus FILE_HANDLE_EXISTING; only a mode with
    // FILE_OPEN_WRITE and without FILE_OPEN_EXISTING leaves the latter off.
    unsigned int handleMode = 0;
    if (mode & FILE_OPEN_READ)
        handleMode |= Platform::FILE_HANDLE_READ;
    if (mode & FILE_OPEN_WRITE)
        handleMode |= Platform::FILE_HANDLE_WRITE;
    if (mode & FILE_OPEN_APPEND)
        handleMode |= Platform::FILE_HANDLE_APPEND;
    // Reading a file never creates or empties it.
    if ((mode & FILE_OPEN_EXISTING) || !(mode & FILE_OPEN_WRITE))
        handleMode |= Platform::FILE_HANDLE_EXISTING;
    if (!ResolveFilePath(szName, szPath) || !m_File.open(szPath, handleMode))
    {
        m_State = STATE_FAILED;
        return OE_F_FAIL;
    }
    m_State = STATE_OPEN;
    if (mode & FILE_OPEN_APPEND)
        setPos(0, FILE_POS_END);
    if (ppFile)
        *ppFile = this;
    return 0;
}

oeResult CFile_Win32::openText(oeConstStr szName, oeUInt mode, ITextStream** ppStream)
{
    CScopedLock lock(GetFileSystemLock());
    const oeResult result = open(szName, mode, nullptr);
    if (OE_FAILED(result))
        return result;
    CTextStream* const pStream = CTextStream::create(this, (mode & FILE_OPEN_UNICODE) != 0);
    if (!pStream)
    {
        // The caller gets no stream to close the file through, so it must not stay open.
        close();
        return OE_F_OUT_OF_MEMORY;
    }
    m_pTextStream = pStream;
    if (ppStream)
        *ppStream = pStream;
    return 0;
}

oeResult CFile_Win32::setPos(oeInt offset, oeUInt origin)
{
    CScopedLock lock(GetFileSystemLock());
    if (!m_File.isOpen())
        return 0;
    // Tested before the cast, so an origin past FILE_POS_END never reaches the handle.
    const bool bKnownOrigin = origin <= FILE_POS_END;
    if (!bKnownOrigin || !m_File.seek(offset, static_cast<Platform::FILE_HANDLE_ORIGIN>(origin)))
    {
        m_State = STATE_FAILED;
        LogFileFailure(__FILE__, __LINE__, {"CFileManager_Win32::setPos", "Could not set file position"});
        return OE_F_FAIL;
    }
    // This also ends STATE_AT_END, so the next read asks the handle again.
    m_State = STATE_OPEN;
    return 0;
}

oeResult CFile_Win32::getPos(oeUInt* pPos)
{
    CScopedLock lock(GetFileSystemLock());
    if (!pPos)
        return OE_F_INVALID_ARG;
    *pPos = 0xFFFFFFFFu;
    // With no file open the caller gets success and 0xFFFFFFFF as the position.
    if (!m_File.isOpen())
        return 0;
    uint64_t position = 0;
    if (!m_File.tell(&position))
    {
        m_State = STATE_FAILED;
        LogFileFailure(__FILE__, __LINE__, {"CFileManager_Win32::getPos()", "Could not get file position"});
        return OE_F_FAIL;
    }
    *pPos = static_cast<oeUInt>(position);
    return 0;
}

oeResult CFile_Win32::getSize(oeUInt* pSize)
{
    CScopedLock lock(GetFileSystemLock());
    if (!pSize)
        return OE_F_INVALID_ARG;
    // Success here leaves *pSize as the caller had it, unlike getPos.
    if (!m_File.isOpen())
        return 0;
    uint64_t size = 0;
    if (!m_File.getSize(&size))
    {
        m_State = STATE_FAILED;
        *pSize = 0xFFFFFFFFu;
        LogFileFailure(__FILE__, __LINE__, {"CFileManager_Win32::getSize()", "Could not get file size"});
        return OE_F_FAIL;
    }
    *pSize = static_cast<oeUInt>(size);
    return 0;
}

void CFile_Win32::close()
{
    CScopedLock lock(GetFileSystemLock());
    CTextStream* const pStream = m_pTextStream;
    // Cleared before detachFile runs, so a close made from inside that call finds no stream to
    // detach again.
    m_pTextStream = nullptr;
    if (pStream)
        pStream->detachFile();
    m_File.close();
    m_State = STATE_CLOSED;
}

oeResult CFile_Win32::read(void* pDestination, oeUInt size, oeUInt* pRead)
{
    CScopedLock lock(GetFileSystemLock());
    // A read of zero bytes would bring back a count of 0 and be taken for the end of the file
    // below.
    OE_VERIFY_TEXT(size > 0, "readSize > 0");
    if (!pRead)
        return OE_F_INVALID_ARG;
    *pRead = 0;
    if (!m_File.isOpen())
    {
        LogFileFailure(__FILE__, __LINE__, {"CFileManager_Win32::read()", "File not open"});
        return OE_F_FAIL;
    }
    if (m_State == STATE_AT_END)
        return OE_S_EOS;
    size_t count = 0;
    if (!m_File.read(pDestination, size, &count))
    {
        m_State = STATE_FAILED;
        LogSystemError("CFileManager_Win32::read()", __LINE__);
        return OE_F_FAIL;
    }
    // With 30 bytes left, a read of 100 can succeed with *pRead at 30; the end is reported only by
    // the next call, which gets 0.
    if (count == 0)
    {
        m_State = STATE_AT_END;
        return OE_S_EOS;
    }
    *pRead = static_cast<oeUInt>(count);
    return 0;
}

// A write does not end STATE_AT_END: after it, read still answers OE_S_EOS until setPos succeeds.
oeResult CFile_Win32::write(const void* pSource, oeUInt size)
{
    CScopedLock lock(GetFileSystemLock());
    if (!m_File.isOpen())
    {
        LogFileFailure(__FILE__, __LINE__, {"CFileManager_Win32::write()", "File not open!"});
        return OE_F_FAIL;
    }
    // Every byte or a failure: a short write is one.
    if (!m_File.write(pSource, size))
    {
        m_State = STATE_FAILED;
        LogSystemError("CFileManager_Win32::write()", __LINE__);
        return OE_F_FAIL;
    }
    return 0;
}
}

/*
 * Copies, moves, deletes and queries files and folders by path, keeping to Windows behaviour where
 * Linux differs. Paths go through TranslatePath before a system call sees them. Operations that
 * fail store a text through FailWithSystemError, while PathExists and IsFolder just answer false.
 * MoveFileTo uses the same copy routine as CopyFileTo when the target lies on another volume.
 */
#include "oePlatform/FileSystem.h"

#include "oePlatform/File.h"
#include "oePlatform/common/FileErrorParts.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace OE
{
namespace Platform
{
namespace
{
bool Invalid()
{
    errno = EINVAL;
    return FailWithSystemError();
}

// Closes both descriptors with errno kept, and passes bResult through so that a caller can fail in
// one statement. A FailWithSystemError given as the argument runs before either close.
bool CloseBoth(int a, int b, bool bResult)
{
    const int error = errno;
    ::close(a);
    ::close(b);
    errno = error;
    return bResult;
}

// Expects translated paths. The order protects the source: it is checked before the target is
// created, and the target is compared with it before being emptied.
bool CopyTranslated(const std::string& existing, const std::string& target, bool bFailIfExists)
{
    const int in = ::open(existing.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return FailWithSystemError();
    struct stat source;
    const bool bStat = ::fstat(in, &source) == 0;
    if (!bStat || S_ISDIR(source.st_mode))
    {
        if (bStat)
            errno = EISDIR;
        FailWithSystemError();
        ::close(in);
        return false;
    }
    // Not truncated yet: the target may be the source under another name.
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (bFailIfExists ? O_EXCL : 0),
                           source.st_mode & 07777);
    // With O_EXCL an existing target fails here with EEXIST, tested and created in one step. The
    // source's mode, less the umask, applies only to a target created now; an existing one keeps
    // its own.
    if (out < 0)
    {
        FailWithSystemError();
        ::close(in);
        return false;
    }
    struct stat existingTarget;
    if (::fstat(out, &existingTarget) != 0)
        return CloseBoth(in, out, FailWithSystemError());
    // The same device and inode mean one and the same file, reached by a link or another spelling
    // of the path. Emptying it would destroy the source.
    if (existingTarget.st_dev == source.st_dev && existingTarget.st_ino == source.st_ino)
    {
        errno = EEXIST;
        return CloseBoth(in, out, FailWithSystemError());
    }
    if (::ftruncate(out, 0) != 0)
        return CloseBoth(in, out, FailWithSystemError());

    char buffer[64 * 1024];
    for (;;)
    {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return CloseBoth(in, out, FailWithSystemError());
        if (n == 0)
            break;
        // write may take only a part of the chunk: of 65536 bytes with 40000 written, the next
        // call offers the remaining 25536.
        for (ssize_t done = 0; done < n;)
        {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
            {
                if (w == 0)
                    errno = ENOSPC;
                FailWithSystemError();
                CloseBoth(in, out, false);
                // No half copy is left behind as if it were the file.
                ::unlink(target.c_str());
                return false;
            }
            done += w;
        }
    }
    // As on Windows, the copy keeps the source's last-write time.
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    ::futimens(out, times);
    ::close(in);
    // Some file systems, network ones among them, report a delayed write error only at close, so
    // its result counts too.
    if (::close(out) != 0)
        return FailWithSystemError();
    return true;
}

// Sets errno but stores no text, so a mere question leaves the last error alone; GetFileWriteTime
// adds the text itself. As stat follows links, one that leads nowhere counts as missing.
bool StatPath(const char* szPath, struct stat& info)
{
    if (!szPath || !*szPath)
    {
        errno = ENOENT;
        return false;
    }
    return ::stat(TranslatePath(szPath).c_str(), &info) == 0;
}
}

bool CopyFileTo(const char* szExisting, const char* szNew, bool bFailIfExists)
{
    if (!szExisting || !szNew)
        return Invalid();
    return CopyTranslated(TranslatePath(szExisting), TranslatePath(szNew), bFailIfExists);
}

// Tries up to three ways: a rename that refuses an existing target, a check with a plain rename,
// and a copy followed by a delete. A folder is not carried to another volume; that fails with
// EXDEV.
bool MoveFileTo(const char* szExisting, const char* szNew)
{
    if (!szExisting || !szNew)
        return Invalid();
    const std::string existing = TranslatePath(szExisting);
    const std::string target = TranslatePath(szNew);
    // rename would replace the target; Windows keeps it and fails.
    if (::renameat2(AT_FDCWD, existing.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL comes from a file system without the flag, ENOSYS from a kernel without the call.
    // EINVAL also means a folder moved into itself, for which the plain rename fails again. If
    // that rename sets EXDEV, the next block takes over.
    if (errno == EINVAL || errno == ENOSYS)
    {
        // A file system without the no-replace rename: check, then rename.
        struct stat info;
        // lstat also sees a link that leads nowhere, which rename would replace.
        if (::lstat(target.c_str(), &info) == 0)
        {
            errno = EEXIST;
            return FailWithSystemError();
        }
        if (::rename(existing.c_str(), target.c_str()) == 0)
            return true;
    }
    if (errno == EXDEV)
    {
        // Another volume: Windows copies a file there and deletes the source.
        struct stat info;
        if (::stat(existing.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
        {
            // A failed copy has stored its own text and leaves the source in place. If only the
            // unlink after it fails, both files remain and the move reports failure.
            if (!CopyTranslated(existing, target, true))
                return false;
            if (::unlink(existing.c_str()) == 0)
                return true;
        }
        else
            errno = EXDEV;
    }
    return FailWithSystemError();
}

bool RemoveFile(const char* szPath)
{
    if (!szPath)
        return Invalid();
    return ::unlink(TranslatePath(szPath).c_str()) == 0 || FailWithSystemError();
}

bool RemoveOwnCopy(const char* szPath)
{
    // Linux deletes a file whatever its mode.
    return RemoveFile(szPath);
}

MAKE_FOLDER_RESULT MakeFolder(const char* szPath)
{
    if (!szPath || !*szPath)
    {
        Invalid();
        return MAKE_FOLDER_FAILED;
    }
    if (::mkdir(TranslatePath(szPath).c_str(), 0777) == 0)
        return MAKE_FOLDER_OK;
    // Noted before FailWithSystemError, whose calls may change errno. For "a/b" without a folder
    // "a", mkdir gives ENOENT, as it makes one level only.
    const bool bParentMissing = errno == ENOENT;
    FailWithSystemError();
    return bParentMissing ? MAKE_FOLDER_PARENT_MISSING : MAKE_FOLDER_FAILED;
}

bool RemoveFolder(const char* szPath)
{
    if (!szPath)
        return Invalid();
    return ::rmdir(TranslatePath(szPath).c_str()) == 0 || FailWithSystemError();
}

bool PathExists(const char* szPath)
{
    struct stat info;
    return StatPath(szPath, info);
}

bool IsFolder(const char* szPath)
{
    struct stat info;
    return StatPath(szPath, info) && S_ISDIR(info.st_mode);
}

// The time is in nanoseconds since the start of 1970: 2 s and 5 ns give 2000000005.
bool GetFileWriteTime(const char* szPath, uint64_t* pTime)
{
    struct stat info;
    if (!pTime)
        return Invalid();
    if (!StatPath(szPath, info))
        return FailWithSystemError();
    *pTime = static_cast<uint64_t>(info.st_mtim.tv_sec) * 1000000000u + static_cast<uint64_t>(info.st_mtim.tv_nsec);
    return true;
}
}
}

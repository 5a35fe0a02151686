// The objects through which the core and its plug-ins read and write files:
// byte streams, line-oriented text streams over them, and read-only mapped
// files. The file manager hands them out (oeCore/oeFileManager.h).
#pragma once

#include "oeCore/oeResult.h"
#include "oeCore/oeTypes.h"

// The end of a stream: a read gave nothing.
constexpr oeResult OE_S_EOS = 40;
// A text stream's size counts bytes; the text it reads may be shorter.
constexpr oeResult OE_S_SIZE_MAY_BE_SMALLER = 41;

namespace OE
{
// Open modes, a bit set. Without FILE_OPEN_EXISTING and FILE_OPEN_APPEND a
// file opened for writing is created, or emptied when it exists;
// FILE_OPEN_EXISTING wins over FILE_OPEN_APPEND. A mode without
// FILE_OPEN_WRITE only ever opens a file that exists. Others may read a file
// while it is open.
constexpr oeUInt FILE_OPEN_READ = 0x01;
constexpr oeUInt FILE_OPEN_WRITE = 0x02;
constexpr oeUInt FILE_OPEN_EXISTING = 0x04;
// Opens the file or creates it, and places the position at its end.
constexpr oeUInt FILE_OPEN_APPEND = 0x08;
// The file holds 16-bit text; a text stream opened with it refuses to read.
constexpr oeUInt FILE_OPEN_UNICODE = 0x10;

// Origins of setPos.
constexpr oeUInt FILE_POS_START = 0;
constexpr oeUInt FILE_POS_CURRENT = 1;
constexpr oeUInt FILE_POS_END = 2;

// A byte stream over one open file, a memory buffer or an archive's entry.
// Positions and sizes are 32-bit.
class IFile
{
public:
    virtual oeResult setPos(oeInt offset, oeUInt origin) = 0;
    virtual oeResult getPos(oeUInt* pPos) = 0;
    virtual oeResult getSize(oeUInt* pSize) = 0;
    // Closes the file and gives the object back to its owner: not to be used after.
    virtual void close() = 0;
    // OE_S_EOS with a count of 0 at the end of a file.
    virtual oeResult read(void* pDestination, oeUInt size, oeUInt* pRead) = 0;
    // Writes every byte or fails.
    virtual oeResult write(const void* pSource, oeUInt size) = 0;

protected:
    // Objects go away through close().
    ~IFile() = default;
};

// Text read in blocks and handed out as it is or line by line; written with
// "\r\n" line ends.
class ITextStream
{
public:
    // Only FILE_POS_START; other origins answer OE_F_NOT_IMPLEMENTED.
    virtual oeResult setPos(oeInt offset, oeUInt origin) = 0;
    // The characters consumed so far, with OE_F_NOT_IMPLEMENTED: the position
    // in the text is not a position in the file.
    virtual oeResult getPos(oeUInt* pPos) = 0;
    // The file's size in bytes, with OE_S_SIZE_MAY_BE_SMALLER.
    virtual oeResult getSize(oeUInt* pSize) = 0;
    // Closes the file too, then the stream is gone.
    virtual void close() = 0;
    // Up to maxCount characters as they stand and a NUL: szDestination holds
    // maxCount + 1. OE_S_EOS, with an empty text, when nothing was left.
    virtual oeResult read(char* szDestination, oeUInt maxCount, oeUInt* pCount) = 0;
    // As read, up to the next "\n", which is consumed and not stored; every
    // "\r" is dropped. A longer line comes in parts of maxCount characters.
    virtual oeResult readLine(char* szDestination, oeUInt maxCount, oeUInt* pCount) = 0;
    // Writes "\r" before every "\n".
    virtual oeResult writeString(oeConstStr szText) = 0;

protected:
    ~ITextStream() = default;
};

// A whole file mapped read-only into memory.
class IMemoryFile
{
public:
    // The byte at the offset; the offset is not checked against getSize.
    virtual const void* getData(oeUInt offset) = 0;
    virtual oeUInt getSize() = 0;
    virtual void close() = 0;

protected:
    ~IMemoryFile() = default;
};
}

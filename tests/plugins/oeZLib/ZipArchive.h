// The test archive library's archive: zip files whose entries are stored; an
// entry compressed or encrypted is listed but does not open. Names are
// compared ignoring case, as the engine compares names. "oeZLib.dll" hands
// these out, and the archive harness reads them in process.
#pragma once

#include "oeCore/Utils/TextCompare.h"
#include "oeCore/oeFileManager.h"

#include "ZipFormat.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace ZipFormat
{
// The engine names files with backslashes; the C library here wants the system's separator.
inline std::FILE* OpenForReading(const char* szPath)
{
    std::string path = szPath;
#if !defined(_WIN32)
    for (char& c : path)
        if (c == '\\')
            c = '/';
#endif
    return std::fopen(path.c_str(), "rb");
}

// All or nothing: a short read counts as failure. The offset limit is there because fseek takes a
// long, which has 32 bits on Windows.
inline bool ReadAt(std::FILE* pFile, uint64_t offset, void* pDestination, size_t size)
{
    if (offset > 0x7FFFFFFFu || std::fseek(pFile, static_cast<long>(offset), SEEK_SET) != 0)
        return false;
    return std::fread(pDestination, 1, size, pFile) == size;
}

// One entry's bytes, owned by the file.
class CEntryFile final : public OE::IFile
{
public:
    // Takes the buffer over without copying it, so the file does not depend on its archive
    // afterwards.
    explicit CEntryFile(std::vector<uint8_t>&& bytes) : m_Bytes(std::move(bytes)) {}

    // Positions run from 0 to the size, the end included. With 10 bytes, -4 from the end gives 6
    // and +1 from the end fails. A refused move leaves the position as it was.
    oeResult setPos(oeInt offset, oeUInt origin) override
    {
        int64_t base = 0;
        if (origin == OE::FILE_POS_CURRENT)
            base = m_Pos;
        else if (origin == OE::FILE_POS_END)
            base = static_cast<int64_t>(m_Bytes.size());
        else if (origin != OE::FILE_POS_START)
            return OE_F_INVALID_ARG;
        const int64_t position = base + offset;
        if (position < 0 || position > static_cast<int64_t>(m_Bytes.size()))
            return OE_F_FAIL;
        m_Pos = static_cast<size_t>(position);
        return 0;
    }
    oeResult getPos(oeUInt* pPos) override
    {
        if (pPos)
            *pPos = static_cast<oeUInt>(m_Pos);
        return 0;
    }
    oeResult getSize(oeUInt* pSize) override
    {
        if (pSize)
            *pSize = static_cast<oeUInt>(m_Bytes.size());
        return 0;
    }
    // The destructor is private, so this is how a file ends; the pointer is invalid afterwards.
    void close() override { delete this; }
    oeResult read(void* pDestination, oeUInt size, oeUInt* pRead) override
    {
        // The count is required; a null destination passes only with a size of 0.
        if (!pRead || (!pDestination && size))
            return OE_F_INVALID_ARG;
        // Cannot wrap, since setPos and read keep m_Pos within the size. With 10 bytes and
        // position 8, a request for 5 gives 2 and succeeds; the next one gives 0 and OE_S_EOS.
        size_t count = m_Bytes.size() - m_Pos;
        if (count > size)
            count = size;
        *pRead = static_cast<oeUInt>(count);
        if (!count)
            return OE_S_EOS;
        std::memcpy(pDestination, m_Bytes.data() + m_Pos, count);
        m_Pos += count;
        return 0;
    }
    oeResult write(const void*, oeUInt) override { return OE_F_NOT_IMPLEMENTED; }

private:
    ~CEntryFile() = default;

    std::vector<uint8_t> m_Bytes;
    size_t m_Pos = 0;
};

// Reads the directory once, in open(), and an entry's bytes only when openFile asks for them. The
// bytes come from the open file or from a copy of it in memory, and readBytes hides which. An
// object exists for callers only if its directory could be read.
class CZipArchive final : public OE::IArchive
{
public:
    // Null when the file is not an archive this library reads.
    static CZipArchive* open(const char* szFileName, bool bLoadIntoMemory)
    {
        std::FILE* pFile = OpenForReading(szFileName);
        if (!pFile)
            return nullptr;
        CZipArchive* pArchive = new (std::nothrow) CZipArchive(szFileName, pFile);
        if (pArchive && !pArchive->readDirectory(bLoadIntoMemory))
        {
            // The destructor closes the file if readDirectory has not done so.
            delete pArchive;
            pArchive = nullptr;
        }
        return pArchive;
    }

    oeConstStr getArchiveName() override { return m_Name.c_str(); }
    oeUInt getNumFiles() override { return static_cast<oeUInt>(m_Entries.size()); }
    bool hasFile(oeConstStr szName) override { return find(szName) != nullptr; }
    // Also answers for entries that openFile refuses.
    oeResult getFileSize(oeConstStr szName, oeUInt* pSize) override
    {
        const ZipFormat::ENTRY* pEntry = find(szName);
        if (!pEntry || !pSize)
            return OE_F_FAIL;
        *pSize = pEntry->size;
        return 0;
    }
    // Appends without clearing the list; a name held twice is added twice.
    void getFileNames(OE::CArray<OE::CString>& names) override
    {
        for (const ZipFormat::ENTRY& entry : m_Entries)
            names.pushBack(OE::CString(entry.name.c_str()));
    }
    bool isLoadedIntoMemory() override { return !m_Memory.empty(); }
    bool needsAccessValue() override
    {
        for (const ZipFormat::ENTRY& entry : m_Entries)
            if (entry.flags & ZipFormat::FLAG_ENCRYPTED)
                return true;
        return false;
    }
    oeResult openFile(oeConstStr szName, oeUInt /*flags*/, OE::IFile** ppFile) override
    {
        if (!ppFile)
            return OE_F_INVALID_ARG;
        *ppFile = nullptr;
        const ZipFormat::ENTRY* pEntry = find(szName);
        if (!pEntry)
            return OE_F_FAIL;
        // Past this test the bytes in the archive are the content itself and can be handed out as
        // they are.
        if (pEntry->method != ZipFormat::METHOD_STORED || (pEntry->flags & ZipFormat::FLAG_ENCRYPTED) ||
            pEntry->compressedSize != pEntry->size)
            return OE_F_NOT_IMPLEMENTED;
        std::vector<uint8_t> bytes;
        // The checksum is compared before a file object exists, so damaged data gives a failure
        // and no file.
        if (!readEntry(*pEntry, bytes) || ZipFormat::Crc32(bytes.data(), bytes.size()) != pEntry->crc)
            return OE_F_FAIL;
        CEntryFile* const pFile = new (std::nothrow) CEntryFile(std::move(bytes));
        if (!pFile)
            return OE_F_OUT_OF_MEMORY;
        *ppFile = pFile;
        return 0;
    }
    bool hasAccessValue() override { return !m_AccessValue.empty(); }
    // Null clears the value. It is only kept: encrypted entries are refused with or without it.
    void setAccessValue(oeConstStr szValue) override { m_AccessValue = szValue ? szValue : ""; }
    // Files opened earlier stay usable, as each owns its bytes.
    void close() override { delete this; }

private:
    CZipArchive(const char* szName, std::FILE* pFile) : m_Name(szName), m_pFile(pFile) {}
    ~CZipArchive()
    {
        if (m_pFile)
            std::fclose(m_pFile);
    }

    // Settles first where bytes come from, then finds the directory from the end of the file and
    // reads its entries. False means open() discards the object.
    bool readDirectory(bool bLoadIntoMemory)
    {
        if (std::fseek(m_pFile, 0, SEEK_END) != 0)
            return false;
        const long end = std::ftell(m_pFile);
        if (end < 0)
            return false;
        m_Size = static_cast<uint64_t>(end);
        if (bLoadIntoMemory)
        {
            m_Memory.resize(static_cast<size_t>(m_Size));
            if (!m_Memory.empty() && !ReadAt(m_pFile, 0, m_Memory.data(), m_Memory.size()))
                return false;
            std::fclose(m_pFile);
            // Keeps the destructor from closing the file a second time.
            m_pFile = nullptr;
        }
        // A zip's end record stands at the end of the file, before an optional comment, so only
        // the tail is searched. A file shorter than the limit is taken whole, from offset 0.
        const size_t tailSize = static_cast<size_t>(m_Size < ZipFormat::MAX_TAIL_SIZE ? m_Size : ZipFormat::MAX_TAIL_SIZE);
        std::vector<uint8_t> tail(tailSize);
        if (!readBytes(m_Size - tailSize, tail.data(), tailSize))
            return false;
        ZipFormat::DIRECTORY directory;
        if (!ZipFormat::FindDirectory(tail.data(), tailSize, m_Size - tailSize, m_Size, directory))
            return false;
        std::vector<uint8_t> bytes(directory.size);
        if (!readBytes(directory.offset, bytes.data(), bytes.size()))
            return false;
        // Kept as the upper limit for the entries' data, which readEntry checks.
        m_DirectoryOffset = directory.offset;
        return ZipFormat::ReadDirectory(bytes.data(), bytes.size(), directory.count, m_Entries);
    }

    bool readBytes(uint64_t offset, void* pDestination, size_t size)
    {
        // Nothing to read succeeds without touching either source, so an empty entry works.
        if (!size)
            return true;
        if (!m_Memory.empty())
        {
            // Subtracting avoids an overflow in offset + size. With 100 bytes in memory and offset
            // 90, 10 are left, so a request for 20 fails.
            if (offset > m_Memory.size() || m_Memory.size() - offset < size)
                return false;
            std::memcpy(pDestination, m_Memory.data() + offset, size);
            return true;
        }
        return m_pFile && ReadAt(m_pFile, offset, pDestination, size);
    }

    bool readEntry(const ZipFormat::ENTRY& entry, std::vector<uint8_t>& bytes)
    {
        uint8_t header[ZipFormat::LOCAL_HEADER_SIZE];
        uint64_t dataOffset = 0;
        // The header has to end before the directory starts. The first comparison keeps the
        // subtraction from wrapping.
        if (entry.localHeaderOffset > m_DirectoryOffset || m_DirectoryOffset - entry.localHeaderOffset < sizeof header ||
            !readBytes(entry.localHeaderOffset, header, sizeof header) ||
            !ZipFormat::FindEntryData(header, sizeof header, entry, m_DirectoryOffset, dataOffset))
            return false;
        // The plain size serves as the stored size, because openFile lets no entry through where
        // they differ.
        bytes.resize(entry.size);
        return readBytes(dataOffset, bytes.data(), bytes.size());
    }

    // The first match wins, so a later entry whose name differs only in case is listed but cannot
    // be opened.
    const ZipFormat::ENTRY* find(oeConstStr szName) const
    {
        if (!szName)
            return nullptr;
        for (const ZipFormat::ENTRY& entry : m_Entries)
            if (OE::StrICmp(entry.name.c_str(), szName) == 0)
                return &entry;
        return nullptr;
    }

    std::string m_Name;
    // Null once the archive is in memory.
    std::FILE* m_pFile;
    uint64_t m_Size = 0;
    uint64_t m_DirectoryOffset = 0;
    // Holds the whole zip file, or nothing when reading from disk; readBytes chooses its source by
    // that.
    std::vector<uint8_t> m_Memory;
    std::vector<ZipFormat::ENTRY> m_Entries;
    std::string m_AccessValue;
};
}

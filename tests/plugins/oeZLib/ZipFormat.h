// The parts of the zip format the test archive library reads: the end
// record, the central directory and the local headers of stored entries.
// Every length and offset read from the archive is checked against the
// bytes that are there before it is used. Little-endian fields throughout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ZipFormat
{
constexpr uint32_t END_SIGNATURE = 0x06054b50;
constexpr uint32_t DIRECTORY_SIGNATURE = 0x02014b50;
constexpr uint32_t LOCAL_SIGNATURE = 0x04034b50;
constexpr size_t END_SIZE = 22;
constexpr size_t DIRECTORY_ENTRY_SIZE = 46;
constexpr size_t LOCAL_HEADER_SIZE = 30;
// The end record and the longest comment it may carry.
constexpr size_t MAX_TAIL_SIZE = END_SIZE + 0xFFFF;

constexpr uint16_t METHOD_STORED = 0;
constexpr uint16_t FLAG_ENCRYPTED = 0x0001;

struct ENTRY
{
    std::string name;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint32_t localHeaderOffset = 0;
};

struct DIRECTORY
{
    uint32_t offset = 0;
    uint32_t size = 0;
    uint16_t count = 0;
};

inline uint16_t Read16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t Read32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The end record in the archive's last bytes (tail, which starts at
// tailOffset of an archive of archiveSize bytes), searched from the end. The
// directory it names must lie whole before the record. One disk only.
inline bool FindDirectory(const uint8_t* tail, size_t tailSize, uint64_t tailOffset, uint64_t archiveSize,
                          DIRECTORY& directory)
{
    if (tailSize < END_SIZE || tailOffset + tailSize != archiveSize)
        return false;
    for (size_t at = tailSize - END_SIZE + 1; at-- > 0;)
    {
        const uint8_t* const p = tail + at;
        if (Read32(p) != END_SIGNATURE)
            continue;
        // The comment must end exactly at the archive's end.
        if (at + END_SIZE + Read16(p + 20) != tailSize)
            continue;
        const uint16_t disk = Read16(p + 4);
        const uint16_t directoryDisk = Read16(p + 6);
        const uint16_t entriesHere = Read16(p + 8);
        const uint16_t entries = Read16(p + 10);
        const uint32_t size = Read32(p + 12);
        const uint32_t offset = Read32(p + 16);
        const uint64_t endOffset = tailOffset + at;
        if (disk != 0 || directoryDisk != 0 || entriesHere != entries)
            return false;
        if (static_cast<uint64_t>(offset) + size > endOffset)
            return false;
        directory.offset = offset;
        directory.size = size;
        directory.count = entries;
        return true;
    }
    return false;
}

// The entries of the directory's bytes, in their order. Folders (names
// ending in '/') are left out; an entry that runs past the bytes, or a count
// that does not match them, refuses the whole directory.
inline bool ReadDirectory(const uint8_t* bytes, size_t size, uint16_t count, std::vector<ENTRY>& entries)
{
    entries.clear();
    size_t at = 0;
    for (uint16_t i = 0; i < count; ++i)
    {
        if (size - at < DIRECTORY_ENTRY_SIZE)
            return false;
        const uint8_t* const p = bytes + at;
        if (Read32(p) != DIRECTORY_SIGNATURE)
            return false;
        const size_t nameLength = Read16(p + 28);
        const size_t extraLength = Read16(p + 30);
        const size_t commentLength = Read16(p + 32);
        const size_t entrySize = DIRECTORY_ENTRY_SIZE + nameLength + extraLength + commentLength;
        if (size - at < entrySize)
            return false;
        ENTRY entry;
        entry.flags = Read16(p + 8);
        entry.method = Read16(p + 10);
        entry.crc = Read32(p + 16);
        entry.compressedSize = Read32(p + 20);
        entry.size = Read32(p + 24);
        entry.localHeaderOffset = Read32(p + 42);
        entry.name.assign(reinterpret_cast<const char*>(p + DIRECTORY_ENTRY_SIZE), nameLength);
        at += entrySize;
        // A name with a NUL in it could never be asked for.
        if (entry.name.empty() || entry.name.back() == '/' || entry.name.find('\0') != std::string::npos)
            continue;
        entries.push_back(std::move(entry));
    }
    return true;
}

// Where the entry's bytes start, from its local header (LOCAL_HEADER_SIZE
// bytes read at its offset); false when the header is not one or the bytes
// would pass limit (the directory's start: nothing of an entry lies past it).
inline bool FindEntryData(const uint8_t* header, size_t headerSize, const ENTRY& entry, uint64_t limit,
                          uint64_t& dataOffset)
{
    if (headerSize < LOCAL_HEADER_SIZE || Read32(header) != LOCAL_SIGNATURE)
        return false;
    const uint64_t start = static_cast<uint64_t>(entry.localHeaderOffset) + LOCAL_HEADER_SIZE + Read16(header + 26) +
                           Read16(header + 28);
    if (start > limit || limit - start < entry.compressedSize)
        return false;
    dataOffset = start;
    return true;
}

inline uint32_t Crc32(const uint8_t* bytes, size_t size)
{
    static const std::vector<uint32_t> s_Table = [] {
        std::vector<uint32_t> table(256);
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        return table;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        crc = s_Table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}
}

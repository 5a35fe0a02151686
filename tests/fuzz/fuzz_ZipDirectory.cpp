// Archives as the test archive library reads them: the end record, the
// directory and each stored entry's local header, from any bytes.
#include "../plugins/oeZLib/ZipFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Only the last MAX_TAIL_SIZE bytes are searched, or the whole input if it is shorter. The
    // tail's own position, size - tailSize, goes along so that directory.offset can count from the
    // start of the input.
    const size_t tailSize = size < ZipFormat::MAX_TAIL_SIZE ? size : ZipFormat::MAX_TAIL_SIZE;
    ZipFormat::DIRECTORY directory;
    if (!ZipFormat::FindDirectory(data + (size - tailSize), tailSize, size - tailSize, size, directory))
        return 0;
    std::vector<ZipFormat::ENTRY> entries;
    if (!ZipFormat::ReadDirectory(data + directory.offset, directory.size, directory.count, entries))
        return 0;
    for (const ZipFormat::ENTRY& entry : entries)
    {
        // The first test keeps the unsigned subtraction in the second from wrapping. A header that
        // does not fit whole before the directory is skipped, and the other entries are still
        // read.
        if (entry.localHeaderOffset > directory.offset ||
            directory.offset - entry.localHeaderOffset < ZipFormat::LOCAL_HEADER_SIZE)
            continue;
        uint64_t dataOffset = 0;
        if (!ZipFormat::FindEntryData(data + entry.localHeaderOffset, ZipFormat::LOCAL_HEADER_SIZE, entry,
                                      directory.offset, dataOffset))
            continue;
        if (dataOffset + entry.compressedSize > directory.offset)
            __builtin_trap();
        // The checksum reads each byte of the entry's data, so a wrong range shows as a bad read;
        // volatile keeps the unused result.
        volatile uint32_t crc = ZipFormat::Crc32(data + dataOffset, entry.compressedSize);
        (void)crc;
    }
    return 0;
}

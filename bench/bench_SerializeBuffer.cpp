// Serialize-buffer records beside plain memcpy into a std::vector<uint8_t>.
#include "oeCore/Utils/CSerializeBuffer.h"

#include "BenchSummary.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
// One record of the kind entity state carries: ids, flags and two names.
const int RECORDS = 256;
const char* const NAMES[] = {"Player01", "OE::CTransform", "Door_North_Level3", "Light", "Trigger.Zone.17", "Camera"};

struct SOURCE
{
    oeUInt ids[4];
    OE::CString names[2];
};

// Builds the records once, on the first call, and hands out the same vector afterwards, so both
// writers work from identical input.
const std::vector<SOURCE>& Records()
{
    static const std::vector<SOURCE> s_Records = [] {
        std::vector<SOURCE> records(RECORDS);
        for (int i = 0; i < RECORDS; ++i)
        {
            SOURCE& r = records[i];
            // Numbers run on from record to record: record 2 holds 8, 9, 10 and 11, and the last
            // record ends at 1023.
            for (int k = 0; k < 4; ++k)
                r.ids[k] = oeUInt(i * 4 + k);
            // The second name is three places further round the table of six, so the two names of
            // a record differ. Record 4 gets "Trigger.Zone.17" and, from (4 + 3) % 6 = 1,
            // "OE::CTransform".
            r.names[0] = NAMES[i % 6];
            r.names[1] = NAMES[(i + 3) % 6];
        }
        return records;
    }();
    return s_Records;
}

void WriteRecords(OE::CSerializeBuffer& buffer)
{
    for (const SOURCE& r : Records())
    {
        for (oeUInt id : r.ids)
            buffer.writeUInt32(id);
        OE::WriteSerializedString(buffer, r.names[0]);
        OE::WriteSerializedString(buffer, r.names[1]);
    }
}

// The peer: the same bytes appended with memcpy, each read checked against the size.
struct VECTOR_STREAM
{
    std::vector<uint8_t> bytes;
    size_t readPos = 0;
    bool failed = false;

    // Appends n raw bytes. The old size is taken before the resize, as it is where the new bytes
    // start, and data() is asked for after it, as a resize may move the storage.
    void put(const void* p, size_t n)
    {
        const size_t at = bytes.size();
        bytes.resize(at + n);
        std::memcpy(bytes.data() + at, p, n);
    }
    bool get(void* p, size_t n)
    {
        // Compares with what is left instead of adding n to readPos, which a huge n could
        // overflow. readPos never passes the size, so the subtraction cannot wrap. With 10 bytes
        // and readPos 8, a read of 4 finds 2 left: it sets failed, returns false and leaves both p
        // and readPos alone.
        if (n > bytes.size() - readPos)
            return !(failed = true);
        std::memcpy(p, bytes.data() + readPos, n);
        readPos += n;
        return true;
    }
};

void WriteRecords(VECTOR_STREAM& stream)
{
    for (const SOURCE& r : Records())
    {
        for (oeUInt id : r.ids)
            stream.put(&id, 4);
        for (const OE::CString& name : r.names)
        {
            // A four-byte length goes before the characters, and no terminator is written; the
            // reader relies on the length alone.
            const oeUInt length = name.length();
            stream.put(&length, 4);
            stream.put(name.begin(), length);
        }
    }
}

void BM_SerializeBuffer_Write(benchmark::State& state)
{
    OE::CSerializeBuffer buffer;
    for (auto _ : state)
    {
        buffer.setCurPos(0);
        WriteRecords(buffer);
        benchmark::DoNotOptimize(buffer.getBegin());
    }
    state.SetItemsProcessed(state.iterations() * RECORDS);
    // Each iteration writes the same records from position 0, so the end position after the loop
    // is the byte count of one pass.
    state.SetBytesProcessed(state.iterations() * buffer.getEndPos());
}
BENCHMARK(BM_SerializeBuffer_Write);

void BM_VectorMemcpy_Write(benchmark::State& state)
{
    VECTOR_STREAM stream;
    for (auto _ : state)
    {
        // clear() drops the contents but keeps the capacity, so later iterations do not pay for
        // growing the vector again.
        stream.bytes.clear();
        WriteRecords(stream);
        benchmark::DoNotOptimize(stream.bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * RECORDS);
    state.SetBytesProcessed(state.iterations() * int64_t(stream.bytes.size()));
}
BENCHMARK(BM_VectorMemcpy_Write);
OE_BENCH_SUMMARY("serialize buffer: write records", "BM_SerializeBuffer_Write", "BM_VectorMemcpy_Write", 1.5);

void BM_SerializeBuffer_Read(benchmark::State& state)
{
    OE::CSerializeBuffer buffer;
    WriteRecords(buffer);
    oeUInt ids[4];
    // Kept outside the loop, so the same two strings are refilled for record after record, as in
    // the memcpy peer.
    OE::CString names[2];
    for (auto _ : state)
    {
        buffer.setCurPos(0);
        for (int i = 0; i < RECORDS; ++i)
        {
            for (oeUInt& id : ids)
                id = buffer.readUInt32();
            OE::ReadSerializedString(buffer, names[0]);
            OE::ReadSerializedString(buffer, names[1]);
            benchmark::DoNotOptimize(ids);
            benchmark::DoNotOptimize(names[1].begin());
        }
        // Checked once per pass, not after each read: a non-zero state ends the row as an error
        // instead of reporting a time for failed reads.
        if (buffer.state())
            state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(state.iterations() * RECORDS);
    state.SetBytesProcessed(state.iterations() * buffer.getEndPos());
}
BENCHMARK(BM_SerializeBuffer_Read);

void BM_VectorMemcpy_Read(benchmark::State& state)
{
    VECTOR_STREAM stream;
    WriteRecords(stream);
    oeUInt ids[4];
    OE::CString names[2];
    for (auto _ : state)
    {
        stream.readPos = 0;
        for (int i = 0; i < RECORDS; ++i)
        {
            for (oeUInt& id : ids)
                stream.get(&id, 4);
            for (OE::CString& name : names)
            {
                oeUInt length = 0;
                stream.get(&length, 4);
                // The length comes from the stream, so it is checked against the bytes left before
                // the string is resized to it. A length that is too large is turned into 0, which
                // empties the string and skips the copy, while failed stays set for the check
                // after the pass.
                if (length > stream.bytes.size() - stream.readPos)
                {
                    stream.failed = true;
                    length = 0;
                }
                name.resize(length);
                if (length)
                    stream.get(name.begin(), length);
            }
            benchmark::DoNotOptimize(ids);
            benchmark::DoNotOptimize(names[1].begin());
        }
        if (stream.failed)
            state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(state.iterations() * RECORDS);
    state.SetBytesProcessed(state.iterations() * int64_t(stream.bytes.size()));
}
BENCHMARK(BM_VectorMemcpy_Read);
OE_BENCH_SUMMARY("serialize buffer: read records", "BM_SerializeBuffer_Read", "BM_VectorMemcpy_Read", 1.5);
}

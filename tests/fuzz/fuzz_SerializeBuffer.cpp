// The serialize buffer and the value types' deserialize. The first byte gives
// the length of a program of operations, the rest is a received message. The
// message is read through a fixed buffer, checked against a plain model of
// its cursor; every value read is written to a growable buffer and read back
// the same; the growable buffer takes writes from the message and from its own
// storage and must always hold what a plain byte vector holds.
#include "oeCore/Utils/CSerializeBuffer.h"

#include "FuzzCheck.h"
#include "FuzzValueTypes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The program's bytes, read one at a time; 0 once they are used up.
class CProgram
{
public:
    CProgram(const uint8_t* pBytes, size_t size) : m_pBytes(pBytes), m_Size(size) {}
    bool more() const { return m_At < m_Size; }
    uint8_t next() { return m_At < m_Size ? m_pBytes[m_At++] : 0; }

private:
    const uint8_t* m_pBytes;
    size_t m_Size;
    size_t m_At = 0;
};

// The value written and read back: the same bytes for numbers, the same text
// for texts.
void CheckRoundTrip(OE::IScriptValueType* pType, OE::SCRIPT_VALUE& value)
{
    OE::CSerializeBuffer buffer;
    if (pType->serialize(&buffer, &value.data) != 0)
        return;
    buffer.setCurPos(0);
    OEFuzz::VALUE back;
    FUZZ_CHECK(pType->deserialize(&back.value, &buffer) == 0);
    FUZZ_CHECK(buffer.getBytesLeft() == 0);
    if (OEFuzz::Is(pType, "STRING"))
    {
        const char* a = value.data.szText ? value.data.szText : "";
        const char* b = back.value.data.szText ? back.value.data.szText : "";
        FUZZ_CHECK(std::strcmp(a, b) == 0);
        return;
    }
    OE::RAW_DATA before = {}, after = {};
    pType->toRawData(&before, &value.data);
    pType->toRawData(&after, &back.value.data);
    FUZZ_CHECK(before.size == after.size && std::memcmp(before.pData, after.pData, before.size) == 0);
}

// Reads of the message through a fixed buffer over a copy of it.
void ReadMessage(CProgram& program, std::vector<uint8_t>& message)
{
    OE::CSerializeBuffer buffer;
    buffer.attach(message.data(), static_cast<oeUInt>(message.size()));
    size_t cursor = 0;
    size_t end = message.size();
    while (program.more())
    {
        const uint8_t op = program.next();
        const size_t left = cursor < end ? end - cursor : 0;
        switch (op % 6)
        {
        case 0:
        {
            const oeUInt value = buffer.readUInt32();
            if (left >= 4)
            {
                oeUInt expected;
                std::memcpy(&expected, message.data() + cursor, 4);
                FUZZ_CHECK(value == expected);
                cursor += 4;
            }
            else
                FUZZ_CHECK(value == 0 && buffer.state() == static_cast<oeUInt>(OE_F_SERIALIZE_READ_TOO_LARGE));
            break;
        }
        case 1:
        {
            const oeUInt count = program.next();
            std::vector<uint8_t> bytes(count + 1u, 0xAB);
            buffer.read(bytes.data(), count);
            if (count <= left)
            {
                FUZZ_CHECK(std::equal(bytes.begin(), bytes.begin() + count, message.begin() + cursor));
                cursor += count;
            }
            FUZZ_CHECK(bytes[count] == 0xAB);
            break;
        }
        case 2:
        {
            OE::CString text("left over");
            OE::ReadSerializedString(buffer, text);
            oeUInt length = 0;
            if (left >= 4)
                std::memcpy(&length, message.data() + cursor, 4);
            if (left >= 4 && length <= left - 4)
            {
                FUZZ_CHECK(text.length() == length);
                FUZZ_CHECK(length == 0 || std::memcmp(text.begin(), message.data() + cursor + 4, length) == 0);
                cursor += 4 + length;
            }
            else
            {
                FUZZ_CHECK(buffer.state() == static_cast<oeUInt>(OE_F_SERIALIZE_READ_TOO_LARGE));
                if (left >= 4)
                    cursor += 4;
            }
            break;
        }
        case 3:
        {
            // Positions inside the storage only: past it is an assertion.
            const size_t position = program.next() * message.size() / 255;
            if (op & 0x80)
            {
                buffer.setEndPos(static_cast<oeUInt>(position));
                end = position;
            }
            else
            {
                buffer.setCurPos(static_cast<oeUInt>(position));
                cursor = position;
            }
            break;
        }
        default:
        {
            OE::IScriptValueType* const pType = OEFuzz::Types().at(program.next());
            OEFuzz::VALUE value;
            const oeResult result = pType->deserialize(&value.value, &buffer);
            if (result == 0)
                CheckRoundTrip(pType, value.value);
            // The model follows the buffer: how far a value reads is its type's own.
            cursor = buffer.getCurPos();
            break;
        }
        }
        FUZZ_CHECK(buffer.getCurPos() == cursor);
        FUZZ_CHECK(buffer.getEndPos() == end);
    }
}

// Writes into a growable buffer, from the message and from its own storage.
void WriteBuffer(CProgram& program, const std::vector<uint8_t>& message)
{
    OE::CSerializeBuffer buffer;
    std::vector<uint8_t> model;
    size_t cursor = 0;
    while (program.more())
    {
        const uint8_t op = program.next();
        const size_t amount = program.next();
        switch (op % 4)
        {
        case 0:
        {
            const size_t count = std::min(amount * 4, message.size());
            buffer.write(message.data(), static_cast<oeUInt>(count));
            model.resize(cursor);
            model.insert(model.end(), message.begin(), message.begin() + count);
            cursor += count;
            break;
        }
        case 1:
        {
            // From its own data, as large as the data itself; doubling stops
            // well before memory runs short.
            if (model.size() > 0x10000)
                break;
            const size_t from = model.empty() ? 0 : amount % model.size();
            const size_t count = model.size() - from;
            const std::vector<uint8_t> copied(model.begin() + from, model.end());
            buffer.write(buffer.getBegin() + from, static_cast<oeUInt>(count));
            model.resize(cursor);
            model.insert(model.end(), copied.begin(), copied.end());
            cursor += count;
            break;
        }
        case 2:
        {
            // A text of its own data, up to its first NUL, with its length.
            const size_t from = model.empty() ? 0 : amount % model.size();
            const auto nul = std::find(model.begin() + from, model.end(), 0);
            if (nul == model.end())
                break;
            const std::vector<uint8_t> text(model.begin() + from, nul);
            OE::WriteSerializedText(buffer, reinterpret_cast<const char*>(buffer.getBegin() + from));
            const oeUInt length = static_cast<oeUInt>(text.size());
            model.resize(cursor);
            model.insert(model.end(), reinterpret_cast<const uint8_t*>(&length),
                         reinterpret_cast<const uint8_t*>(&length) + 4);
            model.insert(model.end(), text.begin(), text.end());
            cursor += 4 + text.size();
            break;
        }
        default:
            // Back into the data, never past it: the bytes behind it are not data.
            cursor = model.empty() ? 0 : amount % (model.size() + 1);
            buffer.setCurPos(static_cast<oeUInt>(cursor));
            break;
        }
        FUZZ_CHECK(buffer.state() == 0);
        FUZZ_CHECK(buffer.getCurPos() == cursor);
        FUZZ_CHECK(buffer.getEndPos() == model.size());
        FUZZ_CHECK(std::equal(model.begin(), model.end(), buffer.getBegin()));
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t programSize = std::min<size_t>(data[0], size - 1);
    const uint8_t* pProgram = data + 1;
    std::vector<uint8_t> message(data + 1 + programSize, data + size);

    CProgram reads(pProgram, programSize);
    ReadMessage(reads, message);
    CProgram writes(pProgram, programSize);
    WriteBuffer(writes, message);
    return 0;
}

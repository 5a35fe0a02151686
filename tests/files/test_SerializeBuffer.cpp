/*
 * Exercises a byte buffer that has a cursor, an end of data and a capacity, together with the
 * string helpers that put a 32-bit length before the text. A write starts at the cursor and leaves
 * the end of data where it stops, while a read may go no further than that end. Owned storage
 * grows on demand; attached memory keeps its size and refuses what does not fit. A failed call
 * moves nothing and sets a state that later successful calls leave in place, so the tests check
 * position, contents and state together.
 */
#include "oeCore/Utils/CSerializeBuffer.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Copies from the start to the end of data, wherever the cursor stands.
std::vector<uint8_t> Bytes(const OE::ISerializeBuffer& buffer)
{
    return std::vector<uint8_t>(buffer.getBegin(), buffer.getBegin() + buffer.getEndPos());
}

// Wire bytes of a 32-bit length followed by text.
std::vector<uint8_t> Wire(oeUInt length, const std::string& text)
{
    // Sized once: an insert that grows the vector trips a false -Warray-bounds in GCC 12.
    std::vector<uint8_t> bytes(4 + text.size());
    // Lowest byte first, so 3 becomes 3, 0, 0, 0. The length is independent of the text, which
    // lets a test build a message whose length is a lie.
    for (size_t i = 0; i < 4; ++i)
        bytes[i] = uint8_t(length >> (8 * i));
    std::copy(text.begin(), text.end(), bytes.begin() + 4);
    return bytes;
}

bool EndsWith(const std::string& s, const std::string& tail)
{
    // The size test must come first: with a longer tail the unsigned subtraction would wrap and
    // compare would throw.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
}

TEST(SerializeBuffer, GrowsToTwiceTheCapacityOrTheNeedAndAtLeast256Bytes)
{
    struct CASE
    {
        std::vector<oeUInt> writes;
        oeUInt capacity;
    };
    // The new capacity is the largest of 256, twice the old one and the bytes needed. After 300,
    // one more byte needs 301 but gets 600; after 10, another 1000 need 1010, more than twice 256.
    const CASE cases[] = {
        {{10}, 256},
        {{300}, 300},
        {{256, 1}, 512},
        {{300, 1}, 600},
        {{10, 1000}, 1010},
    };
    const std::vector<uint8_t> source(2000, 0x5C);
    for (const CASE& c : cases)
    {
        OE::CSerializeBuffer buffer;
        oeUInt total = 0;
        for (oeUInt size : c.writes)
        {
            buffer.write(source.data(), size);
            total += size;
        }
        EXPECT_EQ(buffer.getCapacity(), c.capacity) << c.writes.size() << " writes, first " << c.writes[0];
        EXPECT_EQ(buffer.getEndPos(), total);
        EXPECT_EQ(buffer.state(), 0u);
    }

    // No storage exists until the first write, so the start is null and the capacity zero.
    OE::CSerializeBuffer empty;
    EXPECT_EQ(empty.getCapacity(), 0u);
    EXPECT_EQ(empty.getBegin(), nullptr);
    empty.writeUInt32(7);
    EXPECT_EQ(empty.getCapacity(), 256u);
}

TEST(SerializeBuffer, MixedValuesRoundTripInTheWireForm)
{
    OE::CSerializeBuffer buffer;
    buffer.writeUInt32(0x11223344u);
    OE::WriteSerializedString(buffer, OE::CString("abc"));
    OE::WriteSerializedString(buffer, OE::CString());
    OE::WriteSerializedText(buffer, "Entity01");
    OE::WriteSerializedText(buffer, nullptr);
    const uint8_t raw[3] = {0xFF, 0x00, 0x7F};
    buffer.write(raw, sizeof(raw));

    // An empty string and a null text look the same on the wire: four zero bytes of length and
    // nothing after them.
    std::vector<uint8_t> expected = {0x44, 0x33, 0x22, 0x11};
    for (const auto& piece : {Wire(3, "abc"), Wire(0, ""), Wire(8, "Entity01"), Wire(0, "")})
        expected.insert(expected.end(), piece.begin(), piece.end());
    expected.insert(expected.end(), raw, raw + 3);
    EXPECT_EQ(Bytes(buffer), expected);

    // Writing left the cursor at the end of data, so reading needs a rewind first.
    buffer.setCurPos(0);
    EXPECT_EQ(buffer.readUInt32(), 0x11223344u);
    // Three of the targets hold old text, which a read must replace even when the string it finds
    // is empty.
    OE::CString a("old"), b("keep me not"), c, d("x");
    OE::ReadSerializedString(buffer, a);
    OE::ReadSerializedString(buffer, b);
    OE::ReadSerializedString(buffer, c);
    OE::ReadSerializedString(buffer, d);
    EXPECT_STREQ(a.c_str(), "abc");
    EXPECT_TRUE(b.empty());
    EXPECT_STREQ(c.c_str(), "Entity01");
    EXPECT_TRUE(d.empty());
    uint8_t back[3] = {};
    buffer.read(back, 3);
    EXPECT_EQ(std::memcmp(back, raw, 3), 0);
    EXPECT_EQ(buffer.state(), 0u);
    EXPECT_EQ(buffer.getBytesLeft(), 0u);

    // Reading nothing at the end of data is no failure.
    buffer.read(back, 0);
    EXPECT_EQ(buffer.state(), 0u);
    EXPECT_EQ(buffer.getCurPos(), buffer.getEndPos());
}

TEST(SerializeBuffer, ReadPastTheEndFailsAndTheStateStaysWhileLaterReadsWork)
{
    // A complete 32-bit value and two bytes more, too few for another one.
    uint8_t message[6] = {1, 0, 0, 0, 9, 8};
    OE::CSerializeBuffer buffer;
    buffer.attach(message, sizeof(message));
    EXPECT_FALSE(buffer.hasManagedBuffer());
    EXPECT_EQ(buffer.readUInt32(), 1u);

    uint8_t dest[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    // Three bytes are asked for and two are left. The read is all or nothing: the destination
    // keeps its 0xAA and the cursor stays at 4, so the two bytes can still be read below.
    buffer.read(dest, 3);
    EXPECT_EQ(buffer.state(), static_cast<oeUInt>(OE_F_SERIALIZE_READ_TOO_LARGE));
    EXPECT_EQ(dest[0], 0xAA);
    EXPECT_EQ(buffer.getCurPos(), 4u);
    // A value that cannot be read comes back as 0, which looks like real data; only the state
    // tells them apart.
    EXPECT_EQ(buffer.readUInt32(), 0u);
    EXPECT_EQ(buffer.getCurPos(), 4u);

    buffer.read(dest, 2);
    EXPECT_EQ(dest[0], 9);
    EXPECT_EQ(dest[1], 8);
    EXPECT_EQ(buffer.state(), static_cast<oeUInt>(OE_F_SERIALIZE_READ_TOO_LARGE));
}

TEST(SerializeBuffer, FixedBufferRefusesWritesWithoutRoom)
{
    uint8_t memory[6] = {};
    OE::CSerializeBuffer buffer;
    buffer.attach(memory, sizeof(memory));
    buffer.writeUInt32(0xCAFEF00Du);
    EXPECT_EQ(buffer.state(), 0u);
    // Two of the six bytes are left, so neither this value nor the three bytes below fit.
    buffer.writeUInt32(0x01020304u);
    EXPECT_EQ(buffer.state(), static_cast<oeUInt>(OE_F_SERIALIZE_WRITE_TOO_LARGE));
    const uint8_t three[3] = {7, 7, 7};
    buffer.write(three, 3);
    EXPECT_EQ(buffer.getCurPos(), 4u);
    EXPECT_EQ(buffer.getEndPos(), 4u);
    // A refused write leaves no partial bytes behind.
    EXPECT_EQ(memory[4], 0);
    EXPECT_EQ(buffer.getCapacity(), 6u);

    // Exactly the room left still fits; the state keeps the failure.
    buffer.write(three, 2);
    EXPECT_EQ(buffer.getEndPos(), 6u);
    EXPECT_EQ(buffer.state(), static_cast<oeUInt>(OE_F_SERIALIZE_WRITE_TOO_LARGE));

    buffer.setCurPos(0);
    EXPECT_EQ(buffer.readUInt32(), 0xCAFEF00Du);
    EXPECT_EQ(memory[5], 7);
}

TEST(SerializeBuffer, WriteAtAnEarlierPositionCutsOffWhatFollowed)
{
    OE::CSerializeBuffer buffer;
    for (oeUInt i = 0; i < 4; ++i)
        buffer.writeUInt32(i);
    // Of the 16 bytes written, the value at 4 is replaced and the end of data drops to 8. The old
    // values 2 and 3 are out of reach, so the second read below fails.
    buffer.setCurPos(4);
    buffer.writeUInt32(99);
    EXPECT_EQ(buffer.getEndPos(), 8u);
    buffer.setCurPos(4);
    EXPECT_EQ(buffer.readUInt32(), 99u);
    EXPECT_EQ(buffer.readUInt32(), 0u);
    EXPECT_EQ(buffer.state(), static_cast<oeUInt>(OE_F_SERIALIZE_READ_TOO_LARGE));
}

// The cursor may stand past the end of data, after setEndPos or a seek.
TEST(SerializeBuffer, CursorPastTheEndOfData)
{
    std::vector<uint8_t> big(600);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 7);

    OE::CSerializeBuffer buffer;
    const uint8_t head[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    buffer.write(head, sizeof(head));
    ASSERT_EQ(buffer.getCapacity(), 256u);
    // Inside the 256 bytes of storage but beyond the 10 bytes of data.
    buffer.setCurPos(200);

    // Nothing lies between the cursor and the end of data.
    uint8_t dest[4] = {};
    buffer.read(dest, 1);
    EXPECT_EQ(buffer.state(), static_cast<oeUInt>(OE_F_SERIALIZE_READ_TOO_LARGE));
    EXPECT_EQ(buffer.readUInt32(), 0u);
    EXPECT_EQ(buffer.getCurPos(), 200u);

    // Growth is measured from the cursor, so the bytes fit the new storage.
    buffer.write(big.data(), oeUInt(big.size()));
    // The need is 200 + 600 = 800. Counting from the end of data would give 610, and the write
    // would run past the storage.
    EXPECT_GE(buffer.getCapacity(), 800u);
    EXPECT_EQ(buffer.getEndPos(), 800u);
    EXPECT_EQ(std::memcmp(buffer.getBegin(), head, sizeof(head)), 0);
    EXPECT_EQ(std::memcmp(buffer.getBegin() + 200, big.data(), big.size()), 0);

    // The same for a 32-bit value at the very end of the storage.
    OE::CSerializeBuffer small;
    small.writeUInt32(5);
    small.setEndPos(0);
    // A value at 254 ends at 258, two bytes past the storage, so this write has to grow it.
    small.setCurPos(254);
    small.writeUInt32(0xA1B2C3D4u);
    EXPECT_EQ(small.getEndPos(), 258u);
    small.setCurPos(254);
    EXPECT_EQ(small.readUInt32(), 0xA1B2C3D4u);
    // The end of data was 0 when the storage grew, yet the first value survives: growing must
    // carry over bytes beyond the end of data too.
    small.setCurPos(0);
    EXPECT_EQ(small.readUInt32(), 5u);
}

TEST(SerializeBuffer, PositionsPastTheStorageAreReportedAndStopAtItsEnd)
{
    // Records the failed assertions so the test can count them and go on to the clamped positions.
    OETest::CAssertCapture capture;
    OE::CSerializeBuffer buffer;
    buffer.writeUInt32(1);
    buffer.setCurPos(257);
    buffer.setEndPos(1000);
    ASSERT_EQ(capture.count(), 2u);
    EXPECT_EQ(capture.reports()[0].expression, "m_pBegin + CurPos <= m_pAllocEnd");
    EXPECT_EQ(capture.reports()[1].expression, "m_pBegin + EndPos <= m_pAllocEnd");
    EXPECT_TRUE(EndsWith(capture.reports()[0].file, "CSerializeBuffer.h")) << capture.reports()[0].file;
    EXPECT_EQ(buffer.getCurPos(), 256u);
    EXPECT_EQ(buffer.getEndPos(), 256u);

    // The end of the storage itself is a valid position, so neither call adds a report.
    buffer.setCurPos(256);
    buffer.setEndPos(4);
    EXPECT_EQ(capture.count(), 2u);
}

TEST(SerializeBuffer, ReadStringChecksTheLengthAgainstTheBytesLeft)
{
    struct CASE
    {
        const char* what;
        std::vector<uint8_t> bytes;
        oeUInt curPosAfter;
    };
    // With a bad length, the four length bytes are consumed before the text is refused, so the
    // cursor rests at 4. With half a length, not even those can be read and it stays at 0.
    const CASE cases[] = {
        {"two of three characters", Wire(3, "ab"), 4},
        {"a length no peer sent", Wire(0xFFFFFFFFu, "abc"), 4},
        {"half a length", {2, 0}, 0},
    };
    for (const CASE& c : cases)
    {
        std::vector<uint8_t> message = c.bytes;
        OE::CSerializeBuffer buffer;
        buffer.attach(message.data(), oeUInt(message.size()));
        // Old text shows that a failed read empties the string rather than leaving it alone.
        OE::CString text("previous");
        OE::ReadSerializedString(buffer, text);
        EXPECT_TRUE(text.empty()) << c.what;
        EXPECT_EQ(buffer.state(), static_cast<oeUInt>(OE_F_SERIALIZE_READ_TOO_LARGE)) << c.what;
        EXPECT_EQ(buffer.getCurPos(), c.curPosAfter) << c.what;
    }
}

TEST(SerializeBuffer, CopyAssignmentCopiesNothing)
{
    OE::CSerializeBuffer a, b;
    a.writeUInt32(1);
    b.writeUInt32(2);
    b.writeUInt32(3);
    // The target must keep its own storage. Taking over the pointer of the other buffer would
    // leave two owners for one block.
    const uint8_t* storage = a.getBegin();
    a = b;
    EXPECT_EQ(a.getBegin(), storage);
    EXPECT_EQ(a.getEndPos(), 4u);
    a.setCurPos(0);
    EXPECT_EQ(a.readUInt32(), 1u);
    EXPECT_EQ(b.getEndPos(), 8u);
}

TEST(SerializeBuffer, AttachReleasesTheOwnedStorageAndKeepsTheState)
{
    OE::CSerializeBuffer buffer;
    // Reading from an empty buffer fails on purpose, to give the attach below a state to keep.
    buffer.readUInt32();
    buffer.writeUInt32(4);
    uint8_t memory[8] = {4, 3, 2, 1};
    buffer.attach(memory, sizeof(memory));
    EXPECT_EQ(buffer.getBegin(), memory);
    EXPECT_EQ(buffer.getCurPos(), 0u);
    // Attached memory counts as data in full, so it can be read at once without setting the end.
    EXPECT_EQ(buffer.getEndPos(), 8u);
    EXPECT_EQ(buffer.readUInt32(), 0x01020304u);
    EXPECT_EQ(buffer.state(), static_cast<oeUInt>(OE_F_SERIALIZE_READ_TOO_LARGE));
}

// A source inside the buffer's own storage is copied as it was, also when the
// write grows the storage out from under it or overlaps the destination.
TEST(SerializeBuffer, WritesFromItsOwnStorage)
{
    {
        // Appending the whole data to itself: 256 bytes need 512.
        OE::CSerializeBuffer buffer;
        std::vector<uint8_t> expected(256);
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] = uint8_t(i * 7);
        buffer.write(expected.data(), 256);
        ASSERT_EQ(buffer.getCapacity(), 256u);
        // The cursor is at 256 and the storage is full, so the write must grow while its source is
        // the old block. Freeing that block before the copy would read released memory.
        buffer.write(buffer.getBegin(), 256);
        EXPECT_EQ(buffer.state(), 0u);
        EXPECT_EQ(buffer.getCapacity(), 512u);
        std::vector<uint8_t> doubled = expected;
        doubled.insert(doubled.end(), expected.begin(), expected.end());
        EXPECT_EQ(Bytes(buffer), doubled);
    }
    {
        // Moving bytes down inside the room it has: the ranges overlap.
        OE::CSerializeBuffer buffer;
        buffer.write("abcdefgh", 8);
        buffer.setCurPos(2);
        // Copies "defgh" from offset 3 to offset 2. The end of data moves to 7, which drops the
        // last of the old bytes.
        buffer.write(buffer.getBegin() + 3, 5);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.getBegin()), buffer.getEndPos()), "abdefgh");
    }
    {
        // A text inside the buffer, written with its length: the length's
        // write grows the storage first.
        OE::CSerializeBuffer buffer;
        // 252 characters and the terminator fill 253 of 256 bytes. The length written at 253 ends
        // at 257, so the storage moves before the text is copied. The marked first and last
        // characters would expose a shifted or shortened copy.
        std::string text(252, 'x');
        text[0] = 'F';
        text.back() = 'L';
        buffer.write(text.c_str(), static_cast<oeUInt>(text.size() + 1));
        ASSERT_EQ(buffer.getCapacity(), 256u);
        buffer.setCurPos(253);
        OE::WriteSerializedText(buffer, reinterpret_cast<const char*>(buffer.getBegin()));
        EXPECT_EQ(buffer.state(), 0u);
        buffer.setCurPos(253);
        OE::CString read;
        OE::ReadSerializedString(buffer, read);
        EXPECT_EQ(std::string(read.c_str()), text);
    }
    {
        // A text that the length is written over: the text as it was.
        OE::CSerializeBuffer buffer;
        // The ninth byte is the terminator, needed because the text is later passed as a C string
        // from inside the buffer.
        buffer.write("abcdefgh", 9);
        buffer.setCurPos(1);
        // The length 8 lands on "bcde", part of the text being written. The result still holds all
        // eight original characters: 1 + 4 + 8 = 13 bytes.
        OE::WriteSerializedText(buffer, reinterpret_cast<const char*>(buffer.getBegin()));
        EXPECT_EQ(buffer.state(), 0u);
        EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{'a', 8, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}));
    }
}

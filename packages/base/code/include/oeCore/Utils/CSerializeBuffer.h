// The byte buffer in which network payloads and entity state are built and read.
// One cursor serves reads and writes; the state keeps the last failure, so a
// caller runs a whole record and tests state() once. Integers are 32-bit in the
// machine's byte order (little-endian on every target) without alignment, and a
// text travels as its 32-bit length followed by its characters, no NUL.
#pragma once

#include "oeCore/Utils/CString.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeTypes.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__BYTE_ORDER__)
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "serialized integers are little-endian");
#endif

constexpr oeResult OE_F_SERIALIZE_READ_TOO_LARGE = static_cast<oeResult>(0x8000005Au);
constexpr oeResult OE_F_SERIALIZE_WRITE_TOO_LARGE = static_cast<oeResult>(0x8000005Bu);

namespace OE
{
struct ISerializeBuffer;
void WriteSerializedString(ISerializeBuffer& buffer, const CString& text);
void WriteSerializedText(ISerializeBuffer& buffer, oeConstStr szText);
void ReadSerializedString(ISerializeBuffer& buffer, CString& text);

// The exported face of the buffer; it holds the buffer's data and nothing else.
// It is only ever made as a CSerializeBuffer.
struct ISerializeBuffer
{
public:
    // 0, or the code of the most recent failure; nothing resets it.
    OE_API oeUInt state() const;
    // Copies size bytes from the cursor, or sets OE_F_SERIALIZE_READ_TOO_LARGE
    // and copies nothing when fewer bytes lie before the end of data.
    OE_API void read(void* pDest, oeUInt size);
    // Copies size bytes to the cursor and makes them the last data; a fixed
    // buffer without room sets OE_F_SERIALIZE_WRITE_TOO_LARGE instead.
    OE_API void write(const void* pSrc, oeUInt size);
    // Copies nothing: a buffer's storage belongs to one buffer.
    OE_API ISerializeBuffer& operator=(const ISerializeBuffer& other);

    bool hasManagedBuffer() const { return (m_Flags & FLAG_FIXED) == 0; }
    // Offsets from the start of the storage.
    oeUInt getCurPos() const { return static_cast<oeUInt>(m_pCursor - m_pBegin); }
    oeUInt getEndPos() const { return static_cast<oeUInt>(m_pDataEnd - m_pBegin); }
    oeUInt getCapacity() const { return static_cast<oeUInt>(m_pAllocEnd - m_pBegin); }
    const uint8_t* getBegin() const { return m_pBegin; }
    // Bytes between the cursor and the end of data; 0 with the cursor past it.
    oeUInt getBytesLeft() const
    {
        return m_pCursor < m_pDataEnd ? static_cast<oeUInt>(m_pDataEnd - m_pCursor) : 0;
    }

protected:
    enum : uint8_t
    {
        FLAG_FIXED = 0x01,
    };

    // The bodies of read and write, inline for the string helpers.
    bool readBytes(void* pDest, oeUInt size)
    {
        if (size > getBytesLeft())
        {
            m_State = OE_F_SERIALIZE_READ_TOO_LARGE;
            return false;
        }
        if (size)
            std::memcpy(pDest, m_pCursor, size);
        m_pCursor += size;
        return true;
    }

    bool writeBytes(const void* pSrc, oeUInt size)
    {
        // A source inside the storage moves with it when the write grows it.
        const size_t own = storageOffset(pSrc);
        if (!prepareWrite(size))
            return false;
        if (own != NOT_IN_STORAGE)
            pSrc = m_pBegin + own;
        // It may also overlap the bytes it is written over.
        if (size)
            std::memmove(m_pCursor, pSrc, size);
        m_pCursor += size;
        m_pDataEnd = m_pCursor;
        return true;
    }

    static constexpr size_t NOT_IN_STORAGE = SIZE_MAX;

    // Where p lies in the storage, or NOT_IN_STORAGE; compared as addresses,
    // since p may belong to any other object.
    size_t storageOffset(const void* p) const
    {
        const uintptr_t at = reinterpret_cast<uintptr_t>(p);
        const uintptr_t begin = reinterpret_cast<uintptr_t>(m_pBegin);
        if (!m_pBegin || at < begin || at >= reinterpret_cast<uintptr_t>(m_pAllocEnd))
            return NOT_IN_STORAGE;
        return static_cast<size_t>(at - begin);
    }

    // The length, then the characters, wherever they lie. Characters inside
    // the storage may be where the length goes, or move when it grows: they
    // are taken aside first, so the text is written as it was.
    void writeSerializedChars(const char* pChars, oeUInt length)
    {
        if (length == 0 || storageOffset(pChars) == NOT_IN_STORAGE)
        {
            writeBytes(&length, 4);
            if (length)
                writeBytes(pChars, length);
            return;
        }
        void* const pCopy = std::malloc(length);
        if (!pCopy)
        {
            m_State = OE_F_SERIALIZE_WRITE_TOO_LARGE;
            return;
        }
        std::memcpy(pCopy, pChars, length);
        writeBytes(&length, 4);
        writeBytes(pCopy, length);
        std::free(pCopy);
    }

    ISerializeBuffer() : m_State(0), m_pBegin(nullptr), m_pCursor(nullptr), m_pDataEnd(nullptr), m_pAllocEnd(nullptr), m_Flags(0) {}
    ISerializeBuffer(const ISerializeBuffer&) = delete;
    ~ISerializeBuffer() = default;

    // Makes room for size bytes at the cursor. A fixed buffer that has too
    // little sets the state and refuses.
    bool prepareWrite(oeUInt size)
    {
        if (size <= static_cast<size_t>(m_pAllocEnd - m_pCursor))
            return true;
        // Measured from the cursor too: it may stand past the end of data.
        const uint8_t* pLast = m_pCursor > m_pDataEnd ? m_pCursor : m_pDataEnd;
        if (hasManagedBuffer() && grow(static_cast<uint64_t>(pLast - m_pBegin) + size))
            return true;
        m_State = OE_F_SERIALIZE_WRITE_TOO_LARGE;
        return false;
    }

    // Twice the capacity, or the need when larger, and 256 bytes at least.
    // Positions are 32-bit, so the storage never passes 4 GiB.
    bool grow(uint64_t needed)
    {
        if (!OE_VERIFY_TEXT(hasManagedBuffer(), "hasManagedBuffer()"))
            return false;
        const uint64_t maxCapacity = UINT32_MAX;
        if (needed > maxCapacity)
            return false;
        uint64_t capacity = static_cast<uint64_t>(m_pAllocEnd - m_pBegin) * 2;
        if (needed > capacity)
            capacity = needed;
        if (capacity < 256)
            capacity = 256;
        if (capacity > maxCapacity)
            capacity = maxCapacity;
        uint8_t* pNew = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(capacity)));
        if (!pNew)
            return false;
        // Bytes up to the cursor too, so that growing never changes what a
        // write past the end of data turns into data.
        const size_t cursor = static_cast<size_t>(m_pCursor - m_pBegin);
        const size_t dataEnd = static_cast<size_t>(m_pDataEnd - m_pBegin);
        const size_t keep = cursor > dataEnd ? cursor : dataEnd;
        if (keep)
            std::memcpy(pNew, m_pBegin, keep);
        std::free(m_pBegin);
        m_pBegin = pNew;
        m_pCursor = pNew + cursor;
        m_pDataEnd = pNew + dataEnd;
        m_pAllocEnd = pNew + capacity;
        return true;
    }

    oeResult m_State;
    uint8_t* m_pBegin;
    uint8_t* m_pCursor;
    uint8_t* m_pDataEnd;
    uint8_t* m_pAllocEnd;
    uint8_t m_Flags;

    friend void WriteSerializedString(ISerializeBuffer& buffer, const CString& text);
    friend void WriteSerializedText(ISerializeBuffer& buffer, oeConstStr szText);
    friend void ReadSerializedString(ISerializeBuffer& buffer, CString& text);
};

class CSerializeBuffer : public ISerializeBuffer
{
public:
    // Empty and managed; nothing is allocated before the first write.
    CSerializeBuffer() {}
    CSerializeBuffer(const CSerializeBuffer&) = delete;
    ~CSerializeBuffer() { freeStorage(); }

    CSerializeBuffer& operator=(const CSerializeBuffer& other)
    {
        ISerializeBuffer::operator=(other);
        return *this;
    }

    // Wraps memory that somebody else owns, such as a received message; the
    // buffer never frees, moves or grows it.
    void attach(void* pMemory, oeUInt size)
    {
        freeStorage();
        m_Flags |= FLAG_FIXED;
        m_pBegin = static_cast<uint8_t*>(pMemory);
        m_pCursor = m_pBegin;
        m_pDataEnd = m_pBegin + size;
        m_pAllocEnd = m_pDataEnd;
    }

    // A position past the storage is reported and taken as its end.
    void setCurPos(oeUInt CurPos)
    {
        if (!OE_VERIFY_TEXT(CurPos <= getCapacity(), "m_pBegin + CurPos <= m_pAllocEnd"))
            CurPos = getCapacity();
        m_pCursor = m_pBegin + CurPos;
    }

    void setEndPos(oeUInt EndPos)
    {
        if (!OE_VERIFY_TEXT(EndPos <= getCapacity(), "m_pBegin + EndPos <= m_pAllocEnd"))
            EndPos = getCapacity();
        m_pDataEnd = m_pBegin + EndPos;
    }

    void writeUInt32(oeUInt value)
    {
        if (!prepareWrite(4))
            return;
        std::memcpy(m_pCursor, &value, 4);
        m_pCursor += 4;
        m_pDataEnd = m_pCursor;
    }

    // 0 and OE_F_SERIALIZE_READ_TOO_LARGE when fewer than 4 bytes are left.
    oeUInt readUInt32()
    {
        if (getBytesLeft() < 4)
        {
            m_State = OE_F_SERIALIZE_READ_TOO_LARGE;
            return 0;
        }
        oeUInt value;
        std::memcpy(&value, m_pCursor, 4);
        m_pCursor += 4;
        return value;
    }

private:
    void freeStorage()
    {
        if (hasManagedBuffer())
            std::free(m_pBegin);
    }
};

// The length as 32 bits, then the characters; the empty text is a 0 length.
inline void WriteSerializedString(ISerializeBuffer& buffer, const CString& text)
{
    buffer.writeSerializedChars(text.begin(), text.length());
}

// The same form for a C text; a null text is written as the empty one.
inline void WriteSerializedText(ISerializeBuffer& buffer, oeConstStr szText)
{
    buffer.writeSerializedChars(szText, szText ? static_cast<oeUInt>(std::strlen(szText)) : 0);
}

// A length larger than the bytes left is refused before anything is
// allocated: the state becomes OE_F_SERIALIZE_READ_TOO_LARGE and the text is
// left empty, so a peer cannot make the receiver allocate what it never sent.
inline void ReadSerializedString(ISerializeBuffer& buffer, CString& text)
{
    oeUInt length = 0;
    buffer.readBytes(&length, 4);
    if (length > buffer.getBytesLeft())
    {
        text.resize(0);
        buffer.m_State = OE_F_SERIALIZE_READ_TOO_LARGE;
        return;
    }
    text.resize(length);
    buffer.readBytes(text.begin(), length);
}
}

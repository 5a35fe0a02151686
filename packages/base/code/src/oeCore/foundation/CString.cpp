#include "oeCore/Utils/CString.h"

#include "oeCore/oeAssert.h"

#include <cstring>
#include <utility>

namespace OE
{
const char CString::s_szEmpty[1] = {0};

bool CString::grownCapacity(size_t capacity, size_t length, size_t count, size_t* pGrown)
{
    const size_t MIN_CAPACITY = 15;
    if (length > MAX_LENGTH || count > MAX_LENGTH - length)
        return false;
    const size_t needed = length + count;
    if (needed <= MIN_CAPACITY)
    {
        *pGrown = MIN_CAPACITY;
        return true;
    }
    // By half while that fits; the need itself always does.
    const size_t half = capacity / 2;
    const size_t grown = capacity <= MAX_LENGTH - half ? capacity + half : MAX_LENGTH;
    *pGrown = grown > needed ? grown : needed;
    return true;
}

namespace
{
// The capacity for length + count characters; a need past the string's
// 32-bit length fails as an allocation does, before anything is written.
size_t GrownCapacity(size_t capacity, size_t length, size_t count)
{
    size_t grown = 0;
    if (!CString::grownCapacity(capacity, length, count, &grown))
        throw std::bad_alloc();
    return grown;
}

char* Allocate(size_t capacity)
{
    return static_cast<char*>(::operator new(capacity + 1));
}

// Compared as addresses: the text may belong to any other object.
bool IsInside(const char* p, const char* begin, const char* capacityEnd)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    return begin != nullptr && at >= reinterpret_cast<uintptr_t>(begin) && at <= reinterpret_cast<uintptr_t>(capacityEnd);
}
}

CString::CString(oeConstStr szText) : CString()
{
    if (szText && *szText)
        assignFresh(szText, static_cast<oeUInt>(std::strlen(szText)));
}

CString::CString(const CString& other) : CString()
{
    if (!other.empty())
        assignFresh(other.m_pBegin, other.length());
}

CString::~CString()
{
    freeBuffer();
}

void CString::freeBuffer()
{
    // Most assignments land on a string without buffer: no call for nothing.
    if (m_pBegin)
        ::operator delete(m_pBegin);
    m_pBegin = m_pEnd = m_pCapacityEnd = nullptr;
}

// Fills a string that has no buffer; the capacity becomes max(15, count).
void CString::assignFresh(const char* text, oeUInt count)
{
    reserve(count);
    std::memcpy(m_pBegin, text, count);
    m_pEnd = m_pBegin + count;
    *m_pEnd = 0;
}

CString& CString::operator=(oeConstStr szText)
{
    if (szText && szText == m_pBegin)
        return *this;
    if (IsInside(szText, m_pBegin, m_pCapacityEnd))
    {
        // A text from inside our own buffer is copied before the buffer goes.
        CString copy(szText);
        std::swap(m_pBegin, copy.m_pBegin);
        std::swap(m_pEnd, copy.m_pEnd);
        std::swap(m_pCapacityEnd, copy.m_pCapacityEnd);
        return *this;
    }
    freeBuffer();
    if (szText && *szText)
        assignFresh(szText, static_cast<oeUInt>(std::strlen(szText)));
    return *this;
}

CString& CString::operator=(const CString& other)
{
    if (&other == this)
        return *this;
    freeBuffer();
    if (!other.empty())
        assignFresh(other.m_pBegin, other.length());
    return *this;
}

CString& CString::operator=(char c)
{
    freeBuffer();
    reserve(1);
    m_pBegin[0] = c;
    m_pBegin[1] = 0;
    m_pEnd = m_pBegin + 1;
    return *this;
}

void CString::reserve(oeUInt needed)
{
    const size_t length = static_cast<size_t>(m_pEnd - m_pBegin);
    // Callers outside the string may ask for less than it holds: the text stays whole.
    const size_t capacity = GrownCapacity(this->capacity(), needed > length ? needed : length, 0);
    char* buffer = Allocate(capacity);
    if (m_pBegin)
    {
        std::memcpy(buffer, m_pBegin, length + 1);
        ::operator delete(m_pBegin);
    }
    else
        buffer[0] = 0;
    m_pBegin = buffer;
    m_pEnd = buffer + length;
    m_pCapacityEnd = buffer + capacity + 1;
}

void CString::resize(oeUInt n)
{
    const oeUInt length = this->length();
    if (n > length)
    {
        if (capacity() < n)
            reserve(n);
        std::memset(m_pEnd, 0, n - length);
    }
    m_pEnd = m_pBegin + n;
    if (m_pBegin)
        *m_pEnd = 0;
}

void CString::insert(char* pos, const char* first, const char* last)
{
    if (!OE_VERIFY_TEXT(pos >= begin() && pos <= end(), "(Pos >= begin()) && (Pos <=end())"))
        return;
    if (!(first < last))
        return;

    // Positions are kept as offsets: growing replaces the buffer.
    const size_t offset = static_cast<size_t>(pos - m_pBegin);
    const size_t count = static_cast<size_t>(last - first);
    const size_t length = this->length();
    if (count > MAX_LENGTH - length)
        throw std::bad_alloc();
    const size_t needed = length + count;

    if (!IsInside(first, m_pBegin, m_pCapacityEnd))
    {
        if (capacity() < needed)
            reserve(static_cast<oeUInt>(needed));
        std::memmove(m_pBegin + offset + count, m_pBegin + offset, length - offset);
        std::memcpy(m_pBegin + offset, first, count);
    }
    else if (capacity() < needed)
    {
        // Build the new buffer around the range, which still lives in the old one.
        const size_t capacity = GrownCapacity(this->capacity(), length, count);
        char* buffer = Allocate(capacity);
        std::memcpy(buffer, m_pBegin, offset);
        std::memcpy(buffer + offset + count, m_pBegin + offset, length - offset);
        std::memcpy(buffer + offset, first, count);
        ::operator delete(m_pBegin);
        m_pBegin = buffer;
        m_pCapacityEnd = buffer + capacity + 1;
    }
    else
    {
        // Moving the tail may overwrite the range: take it aside first.
        char* copy = static_cast<char*>(::operator new(count));
        std::memcpy(copy, first, count);
        std::memmove(m_pBegin + offset + count, m_pBegin + offset, length - offset);
        std::memcpy(m_pBegin + offset, copy, count);
        ::operator delete(copy);
    }
    m_pEnd = m_pBegin + needed;
    *m_pEnd = 0;
}

void CString::insert(char* pos, char c)
{
    if (!OE_VERIFY_TEXT(pos >= begin() && pos <= end(), "(Pos >= begin()) && (Pos <= end())"))
        return;
    const size_t offset = static_cast<size_t>(pos - m_pBegin);
    const size_t length = this->length();
    if (capacity() < length + 1)
        reserve(static_cast<oeUInt>(length + 1));
    std::memmove(m_pBegin + offset + 1, m_pBegin + offset, length - offset);
    m_pBegin[offset] = c;
    m_pEnd = m_pBegin + length + 1;
    *m_pEnd = 0;
}

CString& CString::operator+=(oeConstStr szText)
{
    if (!szText)
        return *this;
    const size_t count = std::strlen(szText);
    if (m_pBegin && count <= static_cast<size_t>(m_pCapacityEnd - m_pEnd - 1))
    {
        // Appending into room we have; memmove, since the text may be our own.
        std::memmove(m_pEnd, szText, count);
        m_pEnd += count;
        *m_pEnd = 0;
        return *this;
    }
    insert(m_pEnd, szText, szText + count);
    return *this;
}

char* CString::erase(char* first, char* last)
{
    if (!OE_VERIFY_TEXT(first <= last && first >= begin() && last <= end(),
                        "(First <= Last) && (First >= begin()) && (Last <= end())"))
        return first;
    if (last != m_pEnd)
        std::memmove(first, last, static_cast<size_t>(m_pEnd - last));
    m_pEnd -= last - first;
    if (m_pBegin)
        *m_pEnd = 0;
    return first;
}

bool CString::operator==(oeConstStr szText) const
{
    if (!szText)
        return empty();
    const size_t length = this->length();
    return std::strlen(szText) == length && std::memcmp(c_str(), szText, length) == 0;
}

CString operator+(const CString& a, oeConstStr b)
{
    CString result(a);
    result += b;
    return result;
}

CString operator+(const CString& a, const CString& b)
{
    CString result(a);
    result.insert(result.end(), b.begin(), b.end());
    return result;
}
}

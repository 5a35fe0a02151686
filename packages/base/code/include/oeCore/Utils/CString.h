// The engine's growable, NUL-terminated text of single-byte characters.
// Three pointers; the empty string owns no buffer, so arrays and pools of
// strings cost nothing until a text is stored. Comparisons are byte-wise.
#pragma once

#include "oeCore/oeTypes.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace OE
{
class CString
{
public:
    CString() : m_pBegin(nullptr), m_pEnd(nullptr), m_pCapacityEnd(nullptr) {}
    CString(oeConstStr szText);
    CString(const CString& other);
    // A move takes the buffer and leaves the source empty, owning none, so
    // arrays of records with texts shift them without copying.
    CString(CString&& other) noexcept : m_pBegin(other.m_pBegin), m_pEnd(other.m_pEnd), m_pCapacityEnd(other.m_pCapacityEnd)
    {
        other.m_pBegin = other.m_pEnd = other.m_pCapacityEnd = nullptr;
    }
    ~CString();

    CString& operator=(oeConstStr szText);
    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept
    {
        if (&other != this)
        {
            ::operator delete(m_pBegin);
            m_pBegin = other.m_pBegin;
            m_pEnd = other.m_pEnd;
            m_pCapacityEnd = other.m_pCapacityEnd;
            other.m_pBegin = other.m_pEnd = other.m_pCapacityEnd = nullptr;
        }
        return *this;
    }
    CString& operator=(char c);

    // Never null: a string without buffer shows the shared empty text.
    oeConstStr c_str() const { return m_pBegin ? m_pBegin : s_szEmpty; }
    char* begin() { return m_pBegin; }
    char* end() { return m_pEnd; }
    const char* begin() const { return m_pBegin; }
    const char* end() const { return m_pEnd; }
    oeUInt length() const { return static_cast<oeUInt>(m_pEnd - m_pBegin); }
    bool empty() const { return m_pBegin == m_pEnd; }
    // Characters the buffer holds without the terminator; 0 without buffer.
    oeUInt capacity() const { return m_pBegin ? static_cast<oeUInt>(m_pCapacityEnd - m_pBegin - 1) : 0; }

    // Replaces the buffer by one grown for `needed` characters (15 at least, else
    // by half or straight to the need), keeping the text; a need below the
    // length counts as the length. A need past the 32-bit length throws
    // std::bad_alloc, as a failed allocation does, and changes nothing.
    void reserve(oeUInt needed);
    // Length and capacity are 32-bit counts; one below their maximum, so
    // that the buffer's size still is one.
    static constexpr size_t MAX_LENGTH = 0xFFFFFFFEu;
    // The growth rule: the capacity for a string of that capacity that must
    // hold length + count characters. False, and *pGrown untouched, when the
    // need passes MAX_LENGTH.
    static bool grownCapacity(size_t capacity, size_t length, size_t count, size_t* pGrown);

    // Pads with NUL characters or cuts the text to n characters.
    void resize(oeUInt n);

    void insert(char* pos, const char* first, const char* last);
    void insert(char* pos, char c);
    CString& operator+=(oeConstStr szText);
    // Appends count characters, which may be its own; writers that append
    // many short pieces go through here.
    void append(const char* pText, oeUInt count)
    {
        if (!count)
            return;
        if (m_pBegin && count < static_cast<oeUInt>(m_pCapacityEnd - m_pEnd))
        {
            std::memmove(m_pEnd, pText, count);
            m_pEnd += count;
            *m_pEnd = 0;
        }
        else
            insert(m_pEnd, pText, pText + count);
    }
    char* erase(char* first, char* last);

    bool operator==(oeConstStr szText) const;

private:
    void freeBuffer();
    void assignFresh(const char* text, oeUInt count);

    char* m_pBegin;
    char* m_pEnd;
    char* m_pCapacityEnd;

    static const char s_szEmpty[1];
};

CString operator+(const CString& a, oeConstStr b);
CString operator+(const CString& a, const CString& b);
}

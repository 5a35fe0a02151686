// The engine's growable array and the sorted array built on it.
// Three pointers; an empty array owns no storage. Trivially copyable elements
// move as bytes; any other element is constructed, assigned and destroyed, so
// types that point into themselves (std::string) stay valid.
#pragma once

#include "oeCore/Utils/TextCompare.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeTypes.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace OE
{
template<class T>
class CArray
{
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "storage comes from the plain global operator new");
    static constexpr bool PLAIN = std::is_trivially_copyable_v<T>;

public:
    CArray() : m_pBegin(nullptr), m_pEnd(nullptr), m_pCapacityEnd(nullptr) {}
    CArray(const CArray& other) : CArray() { assign(other); }
    CArray& operator=(const CArray& other)
    {
        assign(other);
        return *this;
    }
    ~CArray() { clear(); }

    T* begin() { return m_pBegin; }
    T* end() { return m_pEnd; }
    const T* begin() const { return m_pBegin; }
    const T* end() const { return m_pEnd; }
    oeUInt size() const { return static_cast<oeUInt>(m_pEnd - m_pBegin); }
    oeUInt capacity() const { return static_cast<oeUInt>(m_pCapacityEnd - m_pBegin); }
    bool empty() const { return m_pBegin == m_pEnd; }
    // Unchecked, like begin()[index].
    T& operator[](oeInt index) { return m_pBegin[index]; }
    const T& operator[](oeInt index) const { return m_pBegin[index]; }

    // Each insert returns the position of the first inserted element, or end()
    // for a position outside [begin, end], which is reported and ignored.
    T* pushBack(const T& value)
    {
        if (m_pEnd == m_pCapacityEnd)
            return grow(static_cast<oeUInt>(m_pEnd - m_pBegin), 1, &value, 0);
        copyConstruct(m_pEnd, value);
        return m_pEnd++;
    }
    T* insert(T* pos, const T& value) { return isPosition(pos) ? insertCopies(pos, 1, &value, 0) : m_pEnd; }
    T* insert(T* pos, oeUInt n, const T& value)
    {
        if (!isPosition(pos))
            return m_pEnd;
        return n ? insertCopies(pos, n, &value, 0) : pos;
    }
    T* insert(T* pos, const T* first, const T* last)
    {
        if (!isPosition(pos))
            return m_pEnd;
        return first < last ? insertCopies(pos, static_cast<oeUInt>(last - first), first, 1) : pos;
    }

    // The storage is kept; only clear() frees it.
    T* erase(T* first, T* last)
    {
        if (!(first < last))
            return first;
        if (!OE_VERIFY_TEXT(first >= m_pBegin && last <= m_pEnd, "(First >= begin()) && (Last <= end())"))
            return m_pEnd;
        T* pNewEnd = first;
        if constexpr (PLAIN)
        {
            std::memmove(first, last, static_cast<size_t>(m_pEnd - last) * sizeof(T));
            pNewEnd += m_pEnd - last;
        }
        else
        {
            pNewEnd = std::move(last, m_pEnd, first);
            destroy(pNewEnd, m_pEnd);
        }
        m_pEnd = pNewEnd;
        return first;
    }
    T* erase(T* pos)
    {
        if (!OE_VERIFY_TEXT(pos >= m_pBegin && pos < m_pEnd, "(Pos >= begin()) && (Pos < end())"))
            return m_pEnd;
        return erase(pos, pos + 1);
    }
    void eraseAt(oeInt index)
    {
        if (OE_VERIFY_TEXT(index >= 0 && static_cast<oeUInt>(index) < size(), "(Index >= 0) && (Index < size())"))
            erase(m_pBegin + index, m_pBegin + index + 1);
    }

    // Exactly n slots when the capacity is below n: owners reserve known sizes.
    void reserve(oeUInt n)
    {
        if (n <= capacity())
            return;
        T* const pNew = allocate(n);
        const oeUInt count = size();
        relocate(pNew, m_pBegin, m_pEnd);
        replaceStorage(pNew, count, n);
    }
    void resize(oeUInt n, const T& value = T())
    {
        if (n < size())
            erase(m_pBegin + n, m_pEnd);
        else
            insert(m_pEnd, n - size(), value);
    }
    // Element-wise: live elements are assigned, missing ones constructed, surplus ones destroyed.
    void assign(const CArray& other)
    {
        if (this == &other)
            return;
        const oeUInt common = std::min(size(), other.size());
        if constexpr (PLAIN)
        {
            if (common)
                std::memcpy(m_pBegin, other.m_pBegin, common * sizeof(T));
        }
        else
            std::copy(other.m_pBegin, other.m_pBegin + common, m_pBegin);
        if (common < other.size())
            insert(m_pEnd, other.m_pBegin + common, other.m_pEnd);
        else
            erase(m_pBegin + common, m_pEnd);
    }
    bool contains(const T& value) const { return std::find(m_pBegin, m_pEnd, value) != m_pEnd; }

    // Exchanges the contents, storage and all.
    void swap(CArray& other) noexcept
    {
        std::swap(m_pBegin, other.m_pBegin);
        std::swap(m_pEnd, other.m_pEnd);
        std::swap(m_pCapacityEnd, other.m_pCapacityEnd);
    }

    // Destroys the elements from the last to the first and frees the storage.
    void clear()
    {
        destroy(m_pBegin, m_pEnd);
        ::operator delete(m_pBegin);
        m_pBegin = m_pEnd = m_pCapacityEnd = nullptr;
    }

private:
    bool isPosition(const T* pos) const
    {
        return OE_VERIFY_TEXT(pos >= m_pBegin && pos <= m_pEnd, "(Pos >= begin()) && (Pos <= end())");
    }

    // The inserts share one path: count copies of src[0], src[step], ...; step 0 repeats one value.
    T* insertCopies(T* pos, oeUInt count, const T* src, size_t step)
    {
        const oeUInt index = static_cast<oeUInt>(pos - m_pBegin);
        if (count > static_cast<oeUInt>(m_pCapacityEnd - m_pEnd))
            return grow(index, count, src, step);

        // Moving the tail would move the source too: insert from a copy.
        const T* const pSrcEnd = src + (step ? count : 1);
        if (src < m_pEnd && pSrcEnd > m_pBegin)
        {
            CArray copy;
            copy.grow(0, step ? count : 1, src, 1);
            return insertCopies(pos, count, copy.m_pBegin, step);
        }

        T* const pOldEnd = m_pEnd;
        const oeUInt tail = static_cast<oeUInt>(pOldEnd - pos);
        if constexpr (PLAIN)
        {
            // Sorted arrays mostly grow at their end: no tail, no call.
            if (tail)
                std::memmove(pos + count, pos, tail * sizeof(T));
            constructCopies(pos, count, src, step);
        }
        else if (tail > count)
        {
            // The last count elements move into raw slots, the others over live ones.
            relocateConstruct(pOldEnd, pOldEnd - count, pOldEnd);
            std::move_backward(pos, pOldEnd - count, pOldEnd);
            for (oeUInt i = 0; i < count; ++i)
                pos[i] = src[i * step];
        }
        else
        {
            // The whole tail and the inserted values past the old end land in raw slots.
            for (oeUInt i = tail; i < count; ++i)
                copyConstruct(pos + i, src[i * step]);
            relocateConstruct(pos + count, pos, pOldEnd);
            for (oeUInt i = 0; i < tail; ++i)
                pos[i] = src[i * step];
        }
        m_pEnd = pOldEnd + count;
        return pos;
    }

    // Moves everything into new storage with count copies inserted at index.
    T* grow(oeUInt index, oeUInt count, const T* src, size_t step)
    {
        const oeUInt oldSize = size();
        const oeUInt need = oldSize + count;
        const oeUInt cap = capacity();
        const oeUInt newCap = need <= 8 ? 8 : std::max(cap + cap / 2, need);
        T* const pNew = allocate(newCap);
        T* const pPos = pNew + index;
        // The copies come first: the source may live in the old storage.
        constructCopies(pPos, count, src, step);
        relocate(pNew, m_pBegin, m_pBegin + index);
        relocate(pPos + count, m_pBegin + index, m_pEnd);
        replaceStorage(pNew, need, newCap);
        return pPos;
    }

    void replaceStorage(T* pNew, oeUInt count, oeUInt cap)
    {
        ::operator delete(m_pBegin);
        m_pBegin = pNew;
        m_pEnd = pNew + count;
        m_pCapacityEnd = pNew + cap;
    }

    static T* allocate(oeUInt n) { return static_cast<T*>(::operator new(static_cast<size_t>(n) * sizeof(T))); }

    static void copyConstruct(T* p, const T& value)
    {
        if constexpr (PLAIN)
            std::memcpy(static_cast<void*>(p), &value, sizeof(T));
        else
            ::new (static_cast<void*>(p)) T(value);
    }
    static void constructCopies(T* p, oeUInt count, const T* src, size_t step)
    {
        if constexpr (PLAIN)
        {
            if (step)
            {
                std::memcpy(static_cast<void*>(p), src, count * sizeof(T));
                return;
            }
        }
        for (oeUInt i = 0; i < count; ++i)
            copyConstruct(p + i, src[i * step]);
    }
    // Builds [first, last) in the raw slots at pDst; the sources stay live.
    static void relocateConstruct(T* pDst, T* first, T* last)
    {
        for (; first != last; ++first, ++pDst)
            ::new (static_cast<void*>(pDst)) T(std::move(*first));
    }
    // Moves [first, last) into raw slots at pDst and leaves the old slots raw.
    static void relocate(T* pDst, T* first, T* last)
    {
        if constexpr (PLAIN)
        {
            if (first != last)
                std::memcpy(static_cast<void*>(pDst), first, static_cast<size_t>(last - first) * sizeof(T));
        }
        else
        {
            relocateConstruct(pDst, first, last);
            destroy(first, last);
        }
    }
    static void destroy(T* first, T* last)
    {
        if constexpr (!PLAIN)
            while (last != first)
                (--last)->~T();
    }

    T* m_pBegin;
    T* m_pEnd;
    T* m_pCapacityEnd;
};

// Kept in the ascending order of Order, which provides static int compare(a, b)
// for two elements and may add compare(key, element) overloads for lookups.
template<class T, class Order>
class CSortedArray : public CArray<T>
{
    typedef CArray<T> BASE;

public:
    // Index of an element equal to the key, or -1.
    template<class K>
    oeInt search(const K& key) const
    {
        bool bFound = false;
        const oeInt index = bisect(key, bFound);
        return bFound ? index : -1;
    }
    // As search, but the first of the equal elements.
    template<class K>
    oeInt searchFirst(const K& key) const
    {
        oeInt index = search(key);
        while (index > 0 && Order::compare(key, this->begin()[index - 1]) == 0)
            --index;
        return index;
    }
    // The equal element the bisection meets, else the first greater one (or the size); -1 when empty.
    template<class K>
    oeInt findInsertPos(const K& key) const
    {
        bool bFound = false;
        return bisect(key, bFound);
    }
    oeInt findUniqueInsertPos(const T& elem, bool& bFound) const { return bisect(elem, bFound); }

    // An element equal to existing ones goes before the one the bisection meets.
    oeInt insert(const T& elem)
    {
        const oeInt index = this->empty() ? 0 : findInsertPos(elem);
        BASE::insert(this->begin() + index, elem);
        return index;
    }
    // Index of the new element, or of the equal one already present.
    oeInt insertUnique(const T& elem, bool& bExisted)
    {
        oeInt index = bisect(elem, bExisted);
        if (index < 0)
            index = 0;
        if (!bExisted)
            BASE::insert(this->begin() + index, elem);
        return index;
    }
    oeInt insertUnique(const T& elem)
    {
        bool bExisted = false;
        return insertUnique(elem, bExisted);
    }

    // Index of this very element among those with its key, or -1. Elements
    // without == are told apart by address, so pass a reference into the array.
    oeInt indexOf(const T& elem) const
    {
        const oeInt hit = search(elem);
        if (hit < 0)
            return -1;
        const T* const p = this->begin();
        for (oeInt i = hit; i >= 0 && Order::compare(elem, p[i]) == 0; --i)
            if (isSame(elem, p[i]))
                return i;
        for (oeInt i = hit + 1; i < static_cast<oeInt>(this->size()) && Order::compare(elem, p[i]) == 0; ++i)
            if (isSame(elem, p[i]))
                return i;
        return -1;
    }

    void assign(const CSortedArray& other) { BASE::assign(other); }

    // Elements held back from the order join it in one merge instead of
    // moving the array for each: this makes room for that many elements, at
    // least twice the capacity, so that the merge itself needs no growth.
    void reserveForMerge(oeUInt count)
    {
        if (count > this->capacity())
            this->reserve(count > 2 * this->capacity() ? count : 2 * this->capacity());
    }
    // Joins a run (in the order, none equal to an element held) in one merge,
    // through the room that reserveForMerge made. False, and nothing
    // changed, without that room.
    bool mergeRun(const T* pFirst, const T* pLast)
    {
        const oeUInt held = this->size();
        if (!hasRoomFor(static_cast<oeUInt>(pLast - pFirst)))
            return false;
        for (const T* p = pFirst; p != pLast; ++p)
            BASE::pushBack(*p);
        mergeTail(held);
        return true;
    }
    // As a run, what a walk of a sorted set gives, made elements by the call.
    template<class SET, class F>
    bool mergeSet(const SET& set, F&& element)
    {
        const oeUInt held = this->size();
        if (!hasRoomFor(set.size()))
            return false;
        typename SET::CIterator it;
        for (set.first(it); !it.isEnd(); it.next())
            BASE::pushBack(element(it.get()));
        mergeTail(held);
        return true;
    }

private:
    bool hasRoomFor(oeUInt count) const
    {
        return OE_VERIFY_TEXT(this->size() + count <= this->capacity(), "size() + count <= capacity()");
    }
    // The elements past the first held ones are in the order themselves.
    void mergeTail(oeUInt held)
    {
        std::inplace_merge(this->begin(), this->begin() + held, this->end(),
                           [](const T& a, const T& b) { return Order::compare(a, b) < 0; });
    }

    // Inserts that pick their own position would break the order.
    using BASE::assign;
    using BASE::insert;
    using BASE::pushBack;
    using BASE::resize;

    template<class K>
    oeInt bisect(const K& key, bool& bFound) const
    {
        bFound = false;
        const T* const p = this->begin();
        const oeInt count = static_cast<oeInt>(this->size());
        // Keys that come in order (files written sorted) go past the end
        // after one comparison.
        if (count > 0 && Order::compare(key, p[count - 1]) > 0)
            return count;
        oeInt lo = 0;
        oeInt hi = count - 1;
        oeInt mid = -1;
        while (hi >= lo)
        {
            mid = lo + (hi - lo) / 2;
            const int c = Order::compare(key, p[mid]);
            if (c == 0)
            {
                bFound = true;
                return mid;
            }
            if (c < 0)
                hi = mid - 1;
            else
                lo = mid + 1;
        }
        if (mid < 0)
            return -1;
        // Settle on the first element not less than the key, even for an order
        // that is not quite consistent.
        while (mid > 0 && Order::compare(key, p[mid - 1]) < 0)
            --mid;
        while (mid < count && Order::compare(key, p[mid]) > 0)
            ++mid;
        return mid;
    }

    template<class U, class = void>
    struct HAS_EQUAL : std::false_type {};
    template<class U>
    struct HAS_EQUAL<U, std::void_t<decltype(std::declval<const U&>() == std::declval<const U&>())>> : std::true_type {};

    static bool isSame(const T& a, const T& b)
    {
        if constexpr (HAS_EQUAL<T>::value)
            return a == b;
        else
            return &a == &b;
    }
};

// Integers by value (unsigned types unsigned), pointers by their full address.
template<class T>
struct OrderByValue
{
    static_assert(std::is_integral_v<T> || std::is_enum_v<T> || std::is_pointer_v<T>, "a number or a pointer");

    static int compare(const T& a, const T& b)
    {
        if constexpr (std::is_pointer_v<T>)
            return sign(reinterpret_cast<uintptr_t>(a), reinterpret_cast<uintptr_t>(b));
        else
            return sign(a, b);
    }

private:
    template<class U>
    static int sign(const U& a, const U& b) { return a < b ? -1 : (b < a ? 1 : 0); }
};

// Orders of elements by a name that NAME(element) returns; a null name counts
// as "". Lookups take the name itself. T is the record or a pointer to it.
template<class T, auto NAME>
struct OrderByNameICase
{
    static int compare(oeConstStr szKey, const T& e) { return StrICmp(szKey, NAME(e)); }
    static int compare(const T& a, const T& b) { return StrICmp(NAME(a), NAME(b)); }
};

template<class T, auto NAME>
struct OrderByNameBytes
{
    static int compare(oeConstStr szKey, const T& e) { return bytes(szKey, NAME(e)); }
    static int compare(const T& a, const T& b) { return bytes(NAME(a), NAME(b)); }

private:
    // strcmp compares as unsigned char.
    static int bytes(oeConstStr a, oeConstStr b) { return std::strcmp(a ? a : "", b ? b : ""); }
};

// Bisection over a constant table sorted case-insensitively by its leading
// szName field; index or -1.
template<class T>
oeInt SearchByName(oeInt count, const T* table, oeConstStr name)
{
    if (count <= 0 || !table)
        return -1;
    oeInt lo = 0;
    oeInt hi = count - 1;
    while (hi >= lo)
    {
        const oeInt mid = lo + (hi - lo) / 2;
        const int c = StrICmp(name, table[mid].szName);
        if (c == 0)
            return mid;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}
}

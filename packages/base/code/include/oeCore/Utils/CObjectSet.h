// Objects in fixed-size slots with a sorted array of pointers to the live ones.
// Objects never move; only the pointers do. Order is a CSortedArray order over
// T pointers, with compare(key, const T*) overloads for the lookups.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CFixedAllocator.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace OE
{
template<class T, class Order, oeUInt K>
class CObjectSet
{
public:
    typedef CSortedArray<T*, Order> POINTER_ARRAY;

    CObjectSet() = default;
    ~CObjectSet()
    {
        clear();
        m_Pointers.clear();
    }
    CObjectSet(const CObjectSet&) = delete;
    CObjectSet& operator=(const CObjectSet&) = delete;

    // Constructed in a fresh slot, not yet in the array.
    template<class... ARGS>
    T* newObject(ARGS&&... args)
    {
        return m_Objects.newObject(std::forward<ARGS>(args)...);
    }
    // Destroys an object that is not (or no longer) in the array.
    void deleteObject(T* pObject)
    {
        if (!pObject)
            return;
        destroy(pObject);
        m_Objects.freeObject(pObject);
    }

    oeInt insertPointer(T* pObject) { return m_Pointers.insert(pObject); }
    // Where an object of the key is (bFound) or would go: with insertPointerAt,
    // one bisection checks a new key and places its object.
    template<class KEY>
    oeInt findInsertPos(const KEY& key, bool& bFound) const
    {
        bFound = false;
        if (m_Pointers.empty())
            return 0;
        const oeInt index = m_Pointers.findInsertPos(key);
        bFound = static_cast<oeUInt>(index) < m_Pointers.size() && Order::compare(key, m_Pointers[index]) == 0;
        return index;
    }
    // The place must be the one findInsertPos gave, with nothing inserted since.
    void insertPointerAt(oeInt index, T* pObject)
    {
        m_Pointers.CArray<T*>::insert(m_Pointers.begin() + index, pObject);
    }
    oeInt insert(const T& record) { return insertPointer(newObject(record)); }

    template<class KEY>
    oeInt search(const KEY& key) const
    {
        return m_Pointers.search(key);
    }
    template<class KEY>
    T* find(const KEY& key) const
    {
        const oeInt index = m_Pointers.search(key);
        return index < 0 ? nullptr : m_Pointers[index];
    }

    void eraseAt(oeInt index)
    {
        if (!OE_VERIFY_TEXT(index >= 0 && static_cast<oeUInt>(index) < size(), "(Index >= 0) && (Index < size())"))
            return;
        T* const pObject = m_Pointers[index];
        m_Pointers.eraseAt(index);
        deleteObject(pObject);
    }
    template<class KEY>
    void remove(const KEY& key)
    {
        const oeInt index = m_Pointers.search(key);
        if (index >= 0)
            eraseAt(index);
    }
    // The caller keeps the object.
    void erasePointerAt(oeInt index) { m_Pointers.eraseAt(index); }
    // Every pointer the call answers true for leaves, in one compacting pass
    // from the last to the first that keeps the order of the rest; the call
    // takes over its object. The call must not change the set and must not
    // throw. How many left.
    template<class F>
    oeUInt erasePointersIf(F&& leaves)
    {
        T** const pBegin = m_Pointers.begin();
        T** const pEnd = m_Pointers.end();
        T** pTo = pEnd;
        for (T** p = pEnd; p != pBegin;)
        {
            T* const pObject = *--p;
            if (!leaves(pObject))
                *--pTo = pObject;
        }
        const oeUInt count = static_cast<oeUInt>(pTo - pBegin);
        if (count)
        {
            std::copy(pTo, pEnd, pBegin);
            m_Pointers.CArray<T*>::erase(pEnd - count, pEnd);
        }
        return count;
    }
    // After the key of the object at the index changed; the new index, or -1.
    oeInt reinsertAt(oeInt index)
    {
        if (!OE_VERIFY_TEXT(index >= 0 && static_cast<oeUInt>(index) < size(), "(Index >= 0) && (Index < size())"))
            return -1;
        T* const pObject = m_Pointers[index];
        m_Pointers.eraseAt(index);
        return m_Pointers.insert(pObject);
    }

    // The last pointer first; the array keeps its storage.
    void clear()
    {
        while (!m_Pointers.empty())
        {
            const oeInt last = static_cast<oeInt>(m_Pointers.size()) - 1;
            T* const pObject = m_Pointers[last];
            m_Pointers.eraseAt(last);
            deleteObject(pObject);
        }
    }

    // Room for that many pointers, so that a merge needs no growth.
    void reservePointers(oeUInt count) { m_Pointers.reserveForMerge(count); }
    // Joins a run of pointers in the order, none of them equal to one held,
    // in one merge; reservePointers made room for them. False, and nothing
    // joined, without that room: the caller keeps the run.
    bool mergePointers(T* const* pFirst, T* const* pLast) { return m_Pointers.mergeRun(pFirst, pLast); }
    // As a run, what a walk of a sorted set gives (the call makes each a
    // pointer); false, and nothing joined, without the room: the caller
    // keeps the set.
    template<class SET, class F>
    bool mergeSet(const SET& set, F&& pointer)
    {
        return m_Pointers.mergeSet(set, pointer);
    }

    oeUInt size() const { return m_Pointers.size(); }
    bool empty() const { return m_Pointers.empty(); }
    T* operator[](oeInt index) const { return m_Pointers[index]; }
    T* const* begin() const { return m_Pointers.begin(); }
    T* const* end() const { return m_Pointers.end(); }
    const POINTER_ARRAY& getPointers() const { return m_Pointers; }
    oeUInt getBlockCount() const { return m_Objects.getBlockCount(); }

private:
    static void destroy(T* pObject)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
            pObject->~T();
    }

    CFixedAllocator<T, K> m_Objects;
    POINTER_ARRAY m_Pointers;
};
}

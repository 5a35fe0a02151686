// Plain records, one per block, recycled through a free list. A record is
// cleared when it is handed out, never constructed or destroyed.
#pragma once

#include "oeCore/Utils/CFixedAllocator.h"

#include <cstring>
#include <type_traits>

namespace OE
{
template<class T>
class CFreeList
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "free-list records are plain: cleared, not constructed");

public:
    CFreeList() = default;
    CFreeList(const CFreeList&) = delete;
    CFreeList& operator=(const CFreeList&) = delete;

    // A free record or a new one-record block; the whole record is zeroed, its
    // link word and every field its owner relies on included.
    T* allocate()
    {
        T* const p = m_Records.allocate();
        std::memset(static_cast<void*>(p), 0, sizeof(T));
        return p;
    }
    void free(T* p) { m_Records.freeObject(p); }

    oeUInt getBlockCount() const { return m_Records.getBlockCount(); }

private:
    CFixedAllocator<T, 1> m_Records;
};
}

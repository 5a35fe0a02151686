// Fixed-size slots carved from blocks of K slots. Blocks come from the global
// heap and go back only through freeBlocks (or destruction); a slot on the
// free-slot list is raw memory whose first word links the next free slot.
#pragma once

#include "oeCore/oeTypes.h"

#include <cstddef>
#include <new>
#include <utility>

namespace OE
{
template<class T, oeUInt K>
class CFixedAllocator
{
    static_assert(K > 0, "a block holds at least one slot");
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "blocks come from the plain global operator new");

    static constexpr size_t ALIGN = alignof(T) > alignof(void*) ? alignof(T) : alignof(void*);
    static constexpr size_t RAW_SIZE = sizeof(T) > sizeof(void*) ? sizeof(T) : sizeof(void*);

public:
    // A free slot keeps its link in its first word, and the block's trailing
    // link must stay aligned: slots are at least a pointer, rounded to ALIGN.
    static constexpr size_t SLOT_SIZE = (RAW_SIZE + ALIGN - 1) / ALIGN * ALIGN;
    static constexpr oeUInt SLOTS_PER_BLOCK = K;
    static constexpr size_t BLOCK_SIZE = K * SLOT_SIZE + sizeof(void*);

    CFixedAllocator() : m_pBlocks(nullptr), m_pFreeSlots(nullptr), m_BlockCount(0) {}
    // Objects still in the blocks are not destroyed.
    ~CFixedAllocator() { freeBlocks(); }
    CFixedAllocator(const CFixedAllocator&) = delete;
    CFixedAllocator& operator=(const CFixedAllocator&) = delete;

    // Pushes the slots in address order, so the block's last slot is handed out first.
    void grow()
    {
        unsigned char* const pBlock = static_cast<unsigned char*>(::operator new(BLOCK_SIZE));
        *blockLink(pBlock) = m_pBlocks;
        m_pBlocks = pBlock;
        for (oeUInt i = 0; i < K; ++i)
            pushSlot(pBlock + i * SLOT_SIZE);
        ++m_BlockCount;
    }

    // A raw slot; a block allocation failure propagates.
    T* allocate()
    {
        if (!m_pFreeSlots)
            grow();
        void* const pSlot = m_pFreeSlots;
        m_pFreeSlots = *static_cast<void**>(pSlot);
        // The next allocation reads that slot's link and its caller writes the
        // object: a recycled slot is seldom still cached, so it is fetched now.
        if (m_pFreeSlots)
            prefetchSlot(m_pFreeSlots);
        return static_cast<T*>(pSlot);
    }

    // A constructed object; when the constructor throws, the slot stays taken.
    template<class... ARGS>
    T* newObject(ARGS&&... args)
    {
        T* const pSlot = allocate();
        return ::new (static_cast<void*>(pSlot)) T(std::forward<ARGS>(args)...);
    }

    // The slot of an object that is already destroyed.
    void freeObject(T* pSlot)
    {
        if (pSlot)
            pushSlot(pSlot);
    }

    // Newest block first; nothing in the blocks is destroyed.
    void freeBlocks()
    {
        while (m_pBlocks)
        {
            unsigned char* const pBlock = m_pBlocks;
            m_pBlocks = *blockLink(pBlock);
            ::operator delete(pBlock);
        }
        m_pFreeSlots = nullptr;
        m_BlockCount = 0;
    }

    oeUInt getBlockCount() const { return m_BlockCount; }

    // Both ends of a slot, for a write: objects of up to two cache lines come whole.
    static void prefetchSlot(void* pSlot)
    {
        __builtin_prefetch(pSlot, 1);
        if constexpr (SLOT_SIZE > 64)
            __builtin_prefetch(static_cast<unsigned char*>(pSlot) + SLOT_SIZE - 1, 1);
    }

private:
    static unsigned char** blockLink(unsigned char* pBlock)
    {
        return reinterpret_cast<unsigned char**>(pBlock + K * SLOT_SIZE);
    }
    void pushSlot(void* pSlot)
    {
        *static_cast<void**>(pSlot) = m_pFreeSlots;
        m_pFreeSlots = pSlot;
    }

    unsigned char* m_pBlocks;
    void* m_pFreeSlots;
    oeUInt m_BlockCount;
};
}

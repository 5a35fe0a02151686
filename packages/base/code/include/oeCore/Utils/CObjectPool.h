// Reusable objects on a fixed allocator. A freed object is not destroyed: it
// waits on the free list in its last state, buffers included, and is handed
// out again as it is. Both lists are doubly linked, newest first.
#pragma once

#include "oeCore/Utils/CFixedAllocator.h"
#include "oeCore/oeLog.h"

#include <cstddef>
#include <new>
#include <type_traits>

namespace OE
{
template<class T, oeUInt K>
class CObjectPool
{
public:
    // The object followed by its two links.
    struct NODE
    {
        alignas(T) unsigned char object[sizeof(T)];
        NODE* pPrev;
        NODE* pNext;

        T* get() { return reinterpret_cast<T*>(object); }
    };

    CObjectPool() : m_pFree(nullptr), m_pUsed(nullptr), m_FreeCount(0), m_UsedCount(0) {}
    ~CObjectPool()
    {
        try
        {
            release();
        }
        catch (...)
        {
            // A throwing destructor leaves its objects; the blocks still go.
        }
        m_Nodes.freeBlocks();
    }
    CObjectPool(const CObjectPool&) = delete;
    CObjectPool& operator=(const CObjectPool&) = delete;

    // The newest free object as it was freed, else a new one (value-initialised,
    // so plain records start zeroed). Block allocation and construction failures
    // propagate; a failed construction keeps its slot.
    T* allocate()
    {
        NODE* pNode = m_pFree;
        if (pNode)
        {
            m_pFree = pNode->pNext;
            if (m_pFree)
            {
                m_pFree->pPrev = nullptr;
                // The next one handed out, which its caller will read and write.
                CFixedAllocator<NODE, K>::prefetchSlot(m_pFree);
            }
            --m_FreeCount;
        }
        else
        {
            pNode = m_Nodes.allocate();
            ::new (static_cast<void*>(pNode->object)) T();
        }
        pushFront(m_pUsed, pNode);
        ++m_UsedCount;
        return pNode->get();
    }

    // Moves a used object to the free list; freeing twice or a foreign object is
    // a caller error that this does not detect.
    void free(T* pObject)
    {
        if (!pObject)
            return;
        NODE* const pNode = getNode(pObject);
        if (pNode->pPrev)
            pNode->pPrev->pNext = pNode->pNext;
        else
            m_pUsed = pNode->pNext;
        if (pNode->pNext)
            pNode->pNext->pPrev = pNode->pPrev;
        --m_UsedCount;
        pushFront(m_pFree, pNode);
        ++m_FreeCount;
    }

    // Every object back to raw slots, the free list first, then every block freed.
    void release()
    {
        releaseFreeList();
        releaseUsedList();
        m_Nodes.freeBlocks();
        m_pFree = m_pUsed = nullptr;
        m_FreeCount = m_UsedCount = 0;
    }

    oeUInt getFreeCount() const { return m_FreeCount; }
    oeUInt getUsedCount() const { return m_UsedCount; }
    oeUInt getBlockCount() const { return m_Nodes.getBlockCount(); }

    static NODE* getNode(T* pObject)
    {
        return reinterpret_cast<NODE*>(reinterpret_cast<unsigned char*>(pObject) - offsetof(NODE, object));
    }

private:
    static void pushFront(NODE*& pHead, NODE* pNode)
    {
        pNode->pPrev = nullptr;
        pNode->pNext = pHead;
        if (pHead)
            pHead->pPrev = pNode;
        pHead = pNode;
    }

    // Marks a node already returned to its slot during this release, so that a
    // list bent back on itself (a double free) is not walked or destroyed twice.
    NODE* released() { return reinterpret_cast<NODE*>(this); }

    void destroy(NODE* pNode)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
            pNode->get()->~T();
        m_Nodes.freeObject(pNode);
    }

    // Each object is taken off before it is destroyed, so a throwing destructor
    // leaves the rest of the list intact. A next object that links to itself, or
    // back to one already released, or a list longer than its count, is corrupt.
    void releaseFreeList()
    {
        bool bCorrupt = false;
        while (m_pFree)
        {
            if (m_FreeCount == 0)
            {
                bCorrupt = true;
                break;
            }
            NODE* const pNode = m_pFree;
            NODE* const pNext = pNode->pNext;
            m_pFree = pNext;
            --m_FreeCount;
            pNode->pNext = released();
            destroy(pNode);
            if (pNext && (pNext->pNext == pNext || pNext->pNext == released()))
            {
                bCorrupt = true;
                break;
            }
        }
        m_pFree = nullptr;
        if (bCorrupt)
        {
            LOG_ARG arg;
            arg.type = LOG_ARG_TEXT;
            arg.value.sz = "******!!!!! Object pool can't release as free pointers are corrupt !!!!!******";
            Log(LOG_CHANNEL_ERROR, 1, &arg);
        }
    }

    // Not tested for corruption, but never walks into an object already released.
    void releaseUsedList()
    {
        while (m_pUsed && m_pUsed->pNext != released())
        {
            NODE* const pNode = m_pUsed;
            m_pUsed = pNode->pNext;
            pNode->pNext = released();
            destroy(pNode);
        }
        m_pUsed = nullptr;
    }

    CFixedAllocator<NODE, K> m_Nodes;
    NODE* m_pFree;
    NODE* m_pUsed;
    oeUInt m_FreeCount;
    oeUInt m_UsedCount;
};
}

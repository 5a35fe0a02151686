// An ordered set kept as an AA tree: a binary search tree whose nodes carry
// levels and are rebalanced by the two rotations skew and split. Nodes come
// from a fixed allocator in blocks of K, so no element costs a heap call, and a
// node never moves while it is in the set: removal relinks nodes and never
// copies values, so pointers into stored values stay valid until their own
// element goes. There are no parent links; walks carry their path in an
// iterator of at most DEPTH nodes. A path that would pass DEPTH is reported and
// the operation refused, never overrun (an AA tree of n elements is at most
// about 2 log2(n + 1) deep, so 48 serves below 2^24 elements).
//
// ORDER provides static int compare(const T&, const T&) and may add
// compare(key, element) overloads for lookups by a partial key.
#pragma once

#include "oeCore/Utils/CFixedAllocator.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeTypes.h"

#include <type_traits>

namespace OE
{
template<class T, class ORDER, oeUInt K, oeUInt DEPTH = 48>
class CAATreeSet
{
    // Nodes go back to their blocks without destructors.
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>, "plain values only");
    static_assert(DEPTH > 0, "a path holds at least the root");

public:
    struct NODE
    {
        T value;
        NODE* pRight;
        NODE* pLeft;
        // 1 for a leaf; a missing child counts as 0.
        oeUInt level;
    };

    // The path from the root to the current node, root first; top -1 is the end.
    // A stored value may be changed through get() only in what the order does not read.
    class CIterator
    {
    public:
        // Stands at the root, or at the end of an empty set; owners descend
        // from there with push, or use the set's find and lowerBound.
        // At the end, until a find or lowerBound places it.
        CIterator() : m_Top(-1) {}
        explicit CIterator(const CAATreeSet& set) : m_Top(-1)
        {
            if (set.m_pRoot)
            {
                m_Path[0] = set.m_pRoot;
                m_Top = 0;
            }
        }

        bool isEnd() const { return m_Top < 0; }
        T& get() const { return m_Path[m_Top]->value; }
        NODE* getNode() const { return m_Top < 0 ? nullptr : m_Path[m_Top]; }
        oeInt getTop() const { return m_Top; }

        // Descends to a child of the current node; false, and the end, when the
        // path is full.
        bool push(NODE* pNode)
        {
            if (!OE_VERIFY_TEXT(m_Top + 1 < static_cast<oeInt>(DEPTH), "m_Top + 1 < DEPTH"))
            {
                m_Top = -1;
                return false;
            }
            m_Path[++m_Top] = pNode;
            return true;
        }

        // The next element in order: the right child's leftmost descendant,
        // else the nearest ancestor left from its left side.
        void next()
        {
            if (m_Top < 0)
                return;
            NODE* pChild = m_Path[m_Top];
            if (pChild->pRight)
            {
                for (NODE* p = pChild->pRight; p; p = p->pLeft)
                    if (!push(p))
                        return;
                return;
            }
            --m_Top;
            while (m_Top >= 0 && m_Path[m_Top]->pLeft != pChild)
                pChild = m_Path[m_Top--];
        }

    private:
        friend class CAATreeSet;
        NODE* m_Path[DEPTH];
        oeInt m_Top;
    };

    CAATreeSet() : m_pRoot(nullptr), m_Count(0) {}
    ~CAATreeSet() { clear(); }
    CAATreeSet(const CAATreeSet&) = delete;
    CAATreeSet& operator=(const CAATreeSet&) = delete;

    oeUInt size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    const NODE* getRoot() const { return m_pRoot; }
    oeUInt getBlockCount() const { return m_Nodes.getBlockCount(); }

    // The stored copy, or null when an equal element is present (nothing
    // changes). A block allocation failure propagates.
    T* insert(const T& value)
    {
        if (!m_pRoot)
        {
            m_pRoot = newNode(value);
            m_Count = 1;
            return &m_pRoot->value;
        }
        NODE* path[DEPTH];
        oeUInt n = 0;
        int c = 0;
        for (NODE* p = m_pRoot; p; p = c < 0 ? p->pLeft : p->pRight)
        {
            // The new node itself must fit a path too.
            if (!OE_VERIFY_TEXT(n + 1 < DEPTH, "n + 1 < DEPTH"))
                return nullptr;
            path[n++] = p;
            c = ORDER::compare(value, p->value);
            if (c == 0)
                return nullptr;
        }
        NODE* const pNode = newNode(value);
        if (c < 0)
            path[n - 1]->pLeft = pNode;
        else
            path[n - 1]->pRight = pNode;
        ++m_Count;
        // A node's rotations read its children and its right grandchild: once
        // two nodes in a row keep their subtrees as they were, nothing above
        // them changes. The new node counts as a change.
        bool bChangedBelow = true;
        for (oeUInt i = n; i-- > 0;)
        {
            NODE* const pParent = i ? path[i - 1] : nullptr;
            NODE* const pWas = path[i];
            const oeUInt levelWas = pWas->level;
            NODE* p = relink(pParent, pWas, skew(pWas));
            p = relink(pParent, p, split(p));
            const bool bChanged = p != pWas || p->level != levelWas;
            if (!bChanged && !bChangedBelow)
                break;
            bChangedBelow = bChanged;
        }
        return &pNode->value;
    }

    // Stands on the element equal to the key, else at the end.
    template<class KEY>
    bool find(CIterator& it, const KEY& key) const
    {
        it.m_Top = -1;
        oeInt n = 0;
        for (NODE* p = m_pRoot; p;)
        {
            if (!OE_VERIFY_TEXT(n < static_cast<oeInt>(DEPTH), "n < DEPTH"))
                return false;
            it.m_Path[n] = p;
            const int c = ORDER::compare(key, p->value);
            if (c == 0)
            {
                it.m_Top = n;
                return true;
            }
            p = c < 0 ? p->pLeft : p->pRight;
            ++n;
        }
        return false;
    }

    // Stands on the first element not less than the key, else at the end.
    template<class KEY>
    bool lowerBound(CIterator& it, const KEY& key) const
    {
        it.m_Top = -1;
        oeInt n = 0;
        oeInt best = -1;
        for (NODE* p = m_pRoot; p; ++n)
        {
            if (!OE_VERIFY_TEXT(n < static_cast<oeInt>(DEPTH), "n < DEPTH"))
                return false;
            it.m_Path[n] = p;
            const int c = ORDER::compare(key, p->value);
            if (c <= 0)
            {
                best = n;
                if (c == 0)
                    break;
                p = p->pLeft;
            }
            else
                p = p->pRight;
        }
        it.m_Top = best;
        return best >= 0;
    }

    // Stands on the least element, else at the end of an empty set.
    bool first(CIterator& it) const { return edge(it, false); }
    // Stands on the greatest element, else at the end of an empty set.
    bool last(CIterator& it) const { return edge(it, true); }

    // Removes the element equal to the key; false when there is none.
    template<class KEY>
    bool remove(const KEY& key)
    {
        CIterator it(*this);
        if (!find(it, key))
            return false;
        erase(it);
        return true;
    }

    // Removes the element the iterator stands on; the iterator is at the end afterwards.
    void erase(CIterator& it)
    {
        if (it.m_Top < 0)
            return;
        removeAt(it.m_Path, static_cast<oeUInt>(it.m_Top) + 1);
        it.m_Top = -1;
    }

    // Every node back to the free slots; the blocks stay for the elements to
    // come. The tree is taken apart as it goes: a left child rotates up, a
    // node without one goes.
    void removeAll()
    {
        NODE* p = m_pRoot;
        while (p)
        {
            if (NODE* const pLeft = p->pLeft)
            {
                p->pLeft = pLeft->pRight;
                pLeft->pRight = p;
                p = pLeft;
                continue;
            }
            NODE* const pRight = p->pRight;
            m_Nodes.freeObject(p);
            p = pRight;
        }
        m_pRoot = nullptr;
        m_Count = 0;
    }

    // Every node back to the allocator, then every block freed.
    void clear()
    {
        m_pRoot = nullptr;
        m_Count = 0;
        m_Nodes.freeBlocks();
    }

private:
    static oeUInt level(const NODE* p) { return p ? p->level : 0; }

    NODE* newNode(const T& value)
    {
        NODE* const pNode = m_Nodes.allocate();
        pNode->value = value;
        pNode->pRight = nullptr;
        pNode->pLeft = nullptr;
        pNode->level = 1;
        return pNode;
    }

    bool edge(CIterator& it, bool bRight) const
    {
        it.m_Top = -1;
        for (NODE* p = m_pRoot; p; p = bRight ? p->pRight : p->pLeft)
            if (!it.push(p))
                return false;
        return it.m_Top >= 0;
    }

    // A left child on the node's level rotates right.
    static NODE* skew(NODE* p)
    {
        if (!p || !p->pLeft || p->pLeft->level != p->level)
            return p;
        NODE* const pLeft = p->pLeft;
        p->pLeft = pLeft->pRight;
        pLeft->pRight = p;
        return pLeft;
    }

    // A right grandchild on the node's level rotates left and rises.
    static NODE* split(NODE* p)
    {
        if (!p || !p->pRight || !p->pRight->pRight || p->pRight->pRight->level != p->level)
            return p;
        NODE* const pRight = p->pRight;
        p->pRight = pRight->pLeft;
        pRight->pLeft = p;
        ++pRight->level;
        return pRight;
    }

    // Hangs pNew where pOld hung under pParent (the root without a parent).
    NODE* relink(NODE* pParent, NODE* pOld, NODE* pNew)
    {
        if (pOld == pNew)
            return pNew;
        if (!pParent)
            m_pRoot = pNew;
        else if (pParent->pLeft == pOld)
            pParent->pLeft = pNew;
        else
            pParent->pRight = pNew;
        return pNew;
    }

    // path[0..n) runs from the root to the node to remove; it has room for DEPTH.
    void removeAt(NODE** path, oeUInt n)
    {
        const oeUInt at = n - 1;
        NODE* const pNode = path[at];
        NODE* pReplacement = nullptr;
        if (pNode->pLeft && pNode->pRight)
        {
            // The path goes on to the successor, which takes the node's place.
            oeUInt end = n;
            for (NODE* p = pNode->pRight; p; p = p->pLeft)
            {
                if (!OE_VERIFY_TEXT(end < DEPTH, "end < DEPTH"))
                    return;
                path[end++] = p;
            }
            NODE* const pSuccessor = path[end - 1];
            if (pSuccessor != pNode->pRight)
            {
                path[end - 2]->pLeft = pSuccessor->pRight;
                pSuccessor->pRight = pNode->pRight;
            }
            pSuccessor->pLeft = pNode->pLeft;
            pSuccessor->level = pNode->level;
            path[at] = pSuccessor;
            pReplacement = pSuccessor;
            n = end - 1;
        }
        else
        {
            pReplacement = pNode->pLeft ? pNode->pLeft : pNode->pRight;
            n = at;
        }
        relink(at ? path[at - 1] : nullptr, pNode, pReplacement);

        for (oeUInt i = n; i-- > 0;)
        {
            NODE* const pParent = i ? path[i - 1] : nullptr;
            NODE* p = path[i];
            if (level(p->pLeft) + 1 >= p->level && level(p->pRight) + 1 >= p->level)
                continue;
            --p->level;
            if (p->pRight && p->pRight->level > p->level)
                p->pRight->level = p->level;
            p = relink(pParent, p, skew(p));
            if (p->pRight)
            {
                p->pRight = skew(p->pRight);
                if (p->pRight->pRight)
                    p->pRight->pRight = skew(p->pRight->pRight);
            }
            p = relink(pParent, p, split(p));
            if (p->pRight)
                p->pRight = split(p->pRight);
        }
        --m_Count;
        m_Nodes.freeObject(pNode);
    }

    NODE* m_pRoot;
    oeUInt m_Count;
    CFixedAllocator<NODE, K> m_Nodes;
};
}

// An ordered set kept as a B+ tree: every element sits in a leaf of up to
// LEAF elements, kept sorted and packed; inner nodes of up to FANOUT children
// hold, between two children, a copy of the least element of the right one.
// A look-up reads a few packed nodes instead of a long chain of small ones,
// so it stays in cache at sizes where a binary tree's path does not.
//
// A separator is always a copy of an element in the set: removing a leaf's
// first element puts its successor in the separator that copied it. So the
// order may read through an element (a pointer it holds) at every level.
// Elements move between nodes as nodes split and merge: hold copies, not
// pointers into the set. Nodes come from fixed allocators in blocks of BLOCK
// (small blocks for sets that most often hold a few), and an insert takes every node it needs before it changes anything, so a block
// allocation failure propagates and leaves the set as it was. Walks carry
// their path (at most DEPTH nodes); nothing recurses.
//
// ORDER provides static int compare(const T&, const T&) and may add
// compare(key, element) overloads for look-ups by a partial key.
#pragma once

#include "oeCore/Utils/CFixedAllocator.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeTypes.h"

#include <algorithm>
#include <type_traits>

namespace OE
{
// About 512 bytes a node, and at least four in each.
constexpr oeUInt BTreeNodeFits(size_t room, size_t each)
{
    return room / each < 4 ? 4 : static_cast<oeUInt>(room / each);
}
template<class T>
constexpr oeUInt BTreeLeafSize = BTreeNodeFits(504, sizeof(T));
// Each child beside a separator, one separator fewer.
template<class T>
constexpr oeUInt BTreeFanout = BTreeNodeFits(504 + sizeof(T), sizeof(T) + sizeof(void*));

template<class T, class ORDER, oeUInt LEAF = BTreeLeafSize<T>, oeUInt FANOUT = BTreeFanout<T>, oeUInt DEPTH = 32,
         oeUInt BLOCK = 32>
class CBTreeSet
{
    static_assert(std::is_trivial_v<T>, "plain values only: nodes are raw slots");
    // A leaf that may lose one element keeps at least one, so a separator
    // always has an element to copy.
    static_assert(LEAF >= 4 && FANOUT >= 4, "nodes of at least four");
    static_assert(DEPTH >= 2, "a path holds an inner node and a leaf");

public:
    static constexpr oeUInt MIN_LEAF = LEAF / 2;
    static constexpr oeUInt MIN_CHILDREN = (FANOUT + 1) / 2;

    struct LEAF_NODE
    {
        oeUInt count;
        T values[LEAF];
    };
    struct INNER_NODE
    {
        // Children; one separator fewer.
        oeUInt count;
        T keys[FANOUT - 1];
        void* children[FANOUT];
    };

    // The path from the root to an element, root first; top -1 is the end.
    class CIterator
    {
    public:
        CIterator() : m_Top(-1) {}

        bool isEnd() const { return m_Top < 0; }
        const T& get() const { return leaf()->values[m_Index[m_Top]]; }

        // The next element in order: on in the leaf, else up the path to the
        // first ancestor with a child to the right and down its left edge.
        void next()
        {
            if (m_Top < 0)
                return;
            if (++m_Index[m_Top] < leaf()->count)
                return;
            oeInt level = m_Top - 1;
            while (level >= 0 && ++m_Index[level] >= inner(level)->count)
                --level;
            if (level < 0)
            {
                m_Top = -1;
                return;
            }
            for (; level < m_Top; ++level)
            {
                m_Path[level + 1] = inner(level)->children[m_Index[level]];
                m_Index[level + 1] = 0;
            }
        }

    private:
        friend class CBTreeSet;
        LEAF_NODE* leaf() const { return static_cast<LEAF_NODE*>(m_Path[m_Top]); }
        INNER_NODE* inner(oeInt level) const { return static_cast<INNER_NODE*>(m_Path[level]); }

        void* m_Path[DEPTH];
        oeUInt m_Index[DEPTH];
        oeInt m_Top;
    };

    CBTreeSet() : m_pRoot(nullptr), m_Height(0), m_Count(0) {}
    ~CBTreeSet() { clear(); }
    CBTreeSet(const CBTreeSet&) = delete;
    CBTreeSet& operator=(const CBTreeSet&) = delete;

    oeUInt size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    // Levels, leaves included; 0 when empty. The root is a leaf at height 1.
    oeUInt getHeight() const { return m_Height; }
    const void* getRoot() const { return m_pRoot; }

    // False, and nothing changed, when an equal element is present or the
    // tree would grow past DEPTH. A block allocation failure propagates.
    bool insert(const T& value)
    {
        if (!m_pRoot)
        {
            LEAF_NODE* const pLeaf = m_Leaves.allocate();
            pLeaf->count = 1;
            pLeaf->values[0] = value;
            m_pRoot = pLeaf;
            m_Height = 1;
            m_Count = 1;
            return true;
        }
        CIterator it;
        const oeUInt at = descend(it, value);
        LEAF_NODE* const pLeaf = it.leaf();
        if (at < pLeaf->count && ORDER::compare(value, pLeaf->values[at]) == 0)
            return false;
        if (pLeaf->count < LEAF)
        {
            insertInto(pLeaf->values, pLeaf->count, at, value);
            ++pLeaf->count;
            ++m_Count;
            return true;
        }

        // Full nodes split from the leaf up; a new root when all are full.
        oeInt level = it.m_Top - 1;
        while (level >= 0 && it.inner(level)->count == FANOUT)
            --level;
        const bool bNewRoot = level < 0;
        if (bNewRoot && !OE_VERIFY_TEXT(m_Height < DEPTH, "m_Height < DEPTH"))
            return false;
        const oeUInt innerCount = static_cast<oeUInt>(it.m_Top - 1 - level) + (bNewRoot ? 1 : 0);
        INNER_NODE* fresh[DEPTH];
        LEAF_NODE* const pRight = m_Leaves.allocate();
        oeUInt taken = 0;
        try
        {
            for (; taken < innerCount; ++taken)
                fresh[taken] = m_Inners.allocate();
        }
        catch (...)
        {
            while (taken)
                m_Inners.freeObject(fresh[--taken]);
            m_Leaves.freeObject(pRight);
            throw;
        }

        splitLeaf(pLeaf, pRight, at, value);
        T separator = pRight->values[0];
        void* pChild = pRight;
        oeUInt used = 0;
        for (level = it.m_Top - 1; level >= 0; --level)
        {
            INNER_NODE* const pNode = it.inner(level);
            const oeUInt index = it.m_Index[level];
            if (pNode->count < FANOUT)
            {
                insertInto(pNode->keys, pNode->count - 1, index, separator);
                insertInto(pNode->children, pNode->count, index + 1, pChild);
                ++pNode->count;
                pChild = nullptr;
                break;
            }
            INNER_NODE* const pSplit = fresh[used++];
            separator = splitInner(pNode, pSplit, index, separator, pChild);
            pChild = pSplit;
        }
        if (pChild)
        {
            INNER_NODE* const pRoot = fresh[used++];
            pRoot->count = 2;
            pRoot->keys[0] = separator;
            pRoot->children[0] = m_pRoot;
            pRoot->children[1] = pChild;
            m_pRoot = pRoot;
            ++m_Height;
        }
        ++m_Count;
        return true;
    }

    // Stands on the element equal to the key, else at the end.
    template<class KEY>
    bool find(CIterator& it, const KEY& key) const
    {
        it.m_Top = -1;
        if (!m_pRoot)
            return false;
        const oeUInt at = descend(it, key);
        const LEAF_NODE* const pLeaf = it.leaf();
        if (at < pLeaf->count && ORDER::compare(key, pLeaf->values[at]) == 0)
            return true;
        it.m_Top = -1;
        return false;
    }

    // Stands on the first element not less than the key, else at the end.
    template<class KEY>
    bool lowerBound(CIterator& it, const KEY& key) const
    {
        it.m_Top = -1;
        if (!m_pRoot)
            return false;
        // Left at a separator equal to the key: a partial key's run of equal
        // elements may start in the leaf before the one the separator heads.
        const oeUInt at = descend<true>(it, key);
        if (at == it.leaf()->count)
        {
            // Past this leaf's last: the next leaf's first, if any.
            it.m_Index[it.m_Top] = at - 1;
            it.next();
        }
        return !it.isEnd();
    }

    // Stands on the least element, else at the end of an empty set.
    bool first(CIterator& it) const { return edge(it, false); }
    // Stands on the greatest element, else at the end of an empty set.
    bool last(CIterator& it) const { return edge(it, true); }

    // Removes the element equal to the key; false when there is none.
    template<class KEY>
    bool remove(const KEY& key)
    {
        CIterator it;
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
        const oeInt top = it.m_Top;
        it.m_Top = -1;
        LEAF_NODE* const pLeaf = static_cast<LEAF_NODE*>(it.m_Path[top]);
        const oeUInt at = it.m_Index[top];
        std::copy(pLeaf->values + at + 1, pLeaf->values + pLeaf->count, pLeaf->values + at);
        --pLeaf->count;
        --m_Count;
        if (top == 0)
        {
            if (pLeaf->count == 0)
            {
                m_Leaves.freeObject(pLeaf);
                m_pRoot = nullptr;
                m_Height = 0;
            }
            return;
        }
        // A leaf's first is copied in the nearest ancestor reached from the
        // right; a leaf below its root keeps at least one element.
        if (at == 0)
        {
            for (oeInt level = top - 1; level >= 0; --level)
            {
                if (it.m_Index[level] > 0)
                {
                    it.inner(level)->keys[it.m_Index[level] - 1] = pLeaf->values[0];
                    break;
                }
            }
        }
        oeUInt count = pLeaf->count;
        oeUInt minimum = MIN_LEAF;
        for (oeInt level = top - 1; level >= 0 && count < minimum; --level)
        {
            INNER_NODE* const pParent = it.inner(level);
            if (level == top - 1)
                mendLeaf(pParent, it.m_Index[level]);
            else
                mendInner(pParent, it.m_Index[level]);
            count = pParent->count;
            minimum = MIN_CHILDREN;
        }
        INNER_NODE* const pRoot = static_cast<INNER_NODE*>(m_pRoot);
        if (m_Height > 1 && pRoot->count == 1)
        {
            m_pRoot = pRoot->children[0];
            m_Inners.freeObject(pRoot);
            --m_Height;
        }
    }

    // Every node back to the free slots; the blocks stay for the elements to come.
    void removeAll()
    {
        if (m_pRoot)
        {
            void* path[DEPTH];
            oeUInt next[DEPTH];
            path[0] = m_pRoot;
            next[0] = 0;
            const oeInt leaves = static_cast<oeInt>(m_Height) - 1;
            for (oeInt level = 0; level >= 0;)
            {
                if (level == leaves)
                {
                    m_Leaves.freeObject(static_cast<LEAF_NODE*>(path[level--]));
                    continue;
                }
                INNER_NODE* const pNode = static_cast<INNER_NODE*>(path[level]);
                if (next[level] < pNode->count)
                {
                    path[level + 1] = pNode->children[next[level]++];
                    next[++level] = 0;
                    continue;
                }
                m_Inners.freeObject(pNode);
                --level;
            }
        }
        m_pRoot = nullptr;
        m_Height = 0;
        m_Count = 0;
    }

    // Every node and every block freed.
    void clear()
    {
        m_pRoot = nullptr;
        m_Height = 0;
        m_Count = 0;
        m_Leaves.freeBlocks();
        m_Inners.freeBlocks();
    }

private:
    template<class V>
    static void insertInto(V* array, oeUInt count, oeUInt at, const V& value)
    {
        std::copy_backward(array + at, array + count, array + count + 1);
        array[at] = value;
    }

    // The first separator greater than the key (not less, with bLeft): the
    // child that holds it.
    template<bool bLeft, class KEY>
    static oeUInt childFor(const INNER_NODE* pNode, const KEY& key)
    {
        oeUInt low = 0, high = pNode->count - 1;
        while (low < high)
        {
            const oeUInt mid = (low + high) / 2;
            const int order = ORDER::compare(key, pNode->keys[mid]);
            if (bLeft ? order <= 0 : order < 0)
                high = mid;
            else
                low = mid + 1;
        }
        return low;
    }

    // The first element not less than the key.
    template<class KEY>
    static oeUInt lowerBoundIn(const LEAF_NODE* pLeaf, const KEY& key)
    {
        oeUInt low = 0, high = pLeaf->count;
        while (low < high)
        {
            const oeUInt mid = (low + high) / 2;
            if (ORDER::compare(key, pLeaf->values[mid]) > 0)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    }

    // The path to the leaf where the key is or would go; answers its place there.
    template<bool bLeft = false, class KEY>
    oeUInt descend(CIterator& it, const KEY& key) const
    {
        void* p = m_pRoot;
        const oeInt top = static_cast<oeInt>(m_Height) - 1;
        for (oeInt level = 0; level < top; ++level)
        {
            const INNER_NODE* const pNode = static_cast<const INNER_NODE*>(p);
            const oeUInt index = childFor<bLeft>(pNode, key);
            it.m_Path[level] = p;
            it.m_Index[level] = index;
            p = pNode->children[index];
        }
        const oeUInt at = lowerBoundIn(static_cast<const LEAF_NODE*>(p), key);
        it.m_Path[top] = p;
        it.m_Index[top] = at;
        it.m_Top = top;
        return at;
    }

    bool edge(CIterator& it, bool bLast) const
    {
        it.m_Top = -1;
        if (!m_pRoot)
            return false;
        void* p = m_pRoot;
        const oeInt top = static_cast<oeInt>(m_Height) - 1;
        for (oeInt level = 0; level < top; ++level)
        {
            const INNER_NODE* const pNode = static_cast<const INNER_NODE*>(p);
            const oeUInt index = bLast ? pNode->count - 1 : 0;
            it.m_Path[level] = p;
            it.m_Index[level] = index;
            p = pNode->children[index];
        }
        it.m_Path[top] = p;
        it.m_Index[top] = bLast ? static_cast<const LEAF_NODE*>(p)->count - 1 : 0;
        it.m_Top = top;
        return true;
    }

    // A full leaf and the value at its place, shared out between the leaf and pRight.
    static void splitLeaf(LEAF_NODE* pLeaf, LEAF_NODE* pRight, oeUInt at, const T& value)
    {
        T all[LEAF + 1];
        std::copy(pLeaf->values, pLeaf->values + at, all);
        all[at] = value;
        std::copy(pLeaf->values + at, pLeaf->values + LEAF, all + at + 1);
        constexpr oeUInt KEPT = (LEAF + 2) / 2;
        std::copy(all, all + KEPT, pLeaf->values);
        std::copy(all + KEPT, all + LEAF + 1, pRight->values);
        pLeaf->count = KEPT;
        pRight->count = LEAF + 1 - KEPT;
    }

    // A full inner node with the separator and child coming in after child
    // index, shared out between the node and pRight; answers the separator
    // between them, which goes up.
    static T splitInner(INNER_NODE* pNode, INNER_NODE* pRight, oeUInt index, const T& separator, void* pChild)
    {
        T keys[FANOUT];
        void* children[FANOUT + 1];
        std::copy(pNode->keys, pNode->keys + index, keys);
        keys[index] = separator;
        std::copy(pNode->keys + index, pNode->keys + FANOUT - 1, keys + index + 1);
        std::copy(pNode->children, pNode->children + index + 1, children);
        children[index + 1] = pChild;
        std::copy(pNode->children + index + 1, pNode->children + FANOUT, children + index + 2);
        constexpr oeUInt KEPT = (FANOUT + 2) / 2;
        std::copy(keys, keys + KEPT - 1, pNode->keys);
        std::copy(children, children + KEPT, pNode->children);
        pNode->count = KEPT;
        std::copy(keys + KEPT, keys + FANOUT, pRight->keys);
        std::copy(children + KEPT, children + FANOUT + 1, pRight->children);
        pRight->count = FANOUT + 1 - KEPT;
        return keys[KEPT - 1];
    }

    // Separator index - 1 and child index go.
    static void removeChild(INNER_NODE* pNode, oeUInt index)
    {
        std::copy(pNode->keys + index, pNode->keys + pNode->count - 1, pNode->keys + index - 1);
        std::copy(pNode->children + index + 1, pNode->children + pNode->count, pNode->children + index);
        --pNode->count;
    }

    // The leaf at child index is one short: it borrows from a sibling that
    // can spare one, else joins it.
    void mendLeaf(INNER_NODE* pParent, oeUInt index)
    {
        LEAF_NODE* const pNode = static_cast<LEAF_NODE*>(pParent->children[index]);
        if (index > 0)
        {
            LEAF_NODE* const pLeft = static_cast<LEAF_NODE*>(pParent->children[index - 1]);
            if (pLeft->count > MIN_LEAF)
            {
                insertInto(pNode->values, pNode->count, 0, pLeft->values[--pLeft->count]);
                ++pNode->count;
                pParent->keys[index - 1] = pNode->values[0];
                return;
            }
            std::copy(pNode->values, pNode->values + pNode->count, pLeft->values + pLeft->count);
            pLeft->count += pNode->count;
            m_Leaves.freeObject(pNode);
            removeChild(pParent, index);
            return;
        }
        LEAF_NODE* const pRight = static_cast<LEAF_NODE*>(pParent->children[1]);
        if (pRight->count > MIN_LEAF)
        {
            pNode->values[pNode->count++] = pRight->values[0];
            std::copy(pRight->values + 1, pRight->values + pRight->count, pRight->values);
            --pRight->count;
            pParent->keys[0] = pRight->values[0];
            return;
        }
        std::copy(pRight->values, pRight->values + pRight->count, pNode->values + pNode->count);
        pNode->count += pRight->count;
        m_Leaves.freeObject(pRight);
        removeChild(pParent, 1);
    }

    // The same for an inner node; separators turn through the parent.
    void mendInner(INNER_NODE* pParent, oeUInt index)
    {
        INNER_NODE* const pNode = static_cast<INNER_NODE*>(pParent->children[index]);
        if (index > 0)
        {
            INNER_NODE* const pLeft = static_cast<INNER_NODE*>(pParent->children[index - 1]);
            if (pLeft->count > MIN_CHILDREN)
            {
                insertInto(pNode->keys, pNode->count - 1, 0, pParent->keys[index - 1]);
                insertInto(pNode->children, pNode->count, 0, pLeft->children[pLeft->count - 1]);
                ++pNode->count;
                pParent->keys[index - 1] = pLeft->keys[pLeft->count - 2];
                --pLeft->count;
                return;
            }
            join(pLeft, pParent->keys[index - 1], pNode);
            removeChild(pParent, index);
            return;
        }
        INNER_NODE* const pRight = static_cast<INNER_NODE*>(pParent->children[1]);
        if (pRight->count > MIN_CHILDREN)
        {
            pNode->keys[pNode->count - 1] = pParent->keys[0];
            pNode->children[pNode->count] = pRight->children[0];
            ++pNode->count;
            pParent->keys[0] = pRight->keys[0];
            std::copy(pRight->keys + 1, pRight->keys + pRight->count - 1, pRight->keys);
            std::copy(pRight->children + 1, pRight->children + pRight->count, pRight->children);
            --pRight->count;
            return;
        }
        join(pNode, pParent->keys[0], pRight);
        removeChild(pParent, 1);
    }

    // pRight's children after pLeft's, the separator between them; pRight goes.
    void join(INNER_NODE* pLeft, const T& separator, INNER_NODE* pRight)
    {
        pLeft->keys[pLeft->count - 1] = separator;
        std::copy(pRight->keys, pRight->keys + pRight->count - 1, pLeft->keys + pLeft->count);
        std::copy(pRight->children, pRight->children + pRight->count, pLeft->children + pLeft->count);
        pLeft->count += pRight->count;
        m_Inners.freeObject(pRight);
    }

    void* m_pRoot;
    oeUInt m_Height;
    oeUInt m_Count;
    CFixedAllocator<LEAF_NODE, BLOCK> m_Leaves;
    CFixedAllocator<INNER_NODE, BLOCK> m_Inners;
};
}

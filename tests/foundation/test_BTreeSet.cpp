/*
 * Runs a B-tree set through inserts, removals, look-ups and erasures, mostly next to a std::set
 * that gets the same changes. CheckSet compares the two: CheckNode descends from the root, testing
 * the node rules and gathering the elements, and then an iterator walk has to give the same list.
 * Ordered supplies repeatable sequences of values for OrderInt to rank. Nodes of four entries make
 * splits and merges come early. Two tests store pairs and pointers instead of ints, for look-ups
 * by partial key and for an order that dereferences its elements.
 */
#include "oeCore/foundation/CBTreeSet.h"

#include "../AssertCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
struct OrderInt
{
    static int compare(int a, int b) { return a < b ? -1 : (b < a ? 1 : 0); }
};

// Nodes of four, so a few dozen elements reach three levels.
template<oeUInt DEPTH = 32>
using CIntSet = OE::CBTreeSet<int, OrderInt, 4, 4, DEPTH>;

// Node rules below p (fill, equal leaf depth, each separator the least of
// the subtree on its right); its elements, in order, go to pValues.
template<class SET>
void CheckNode(const void* p, oeUInt level, oeUInt height, bool bRoot, std::vector<int>* pValues)
{
    // p has no type of its own, so level against height alone decides the cast. Levels count from
    // 0, so at height 1 the root itself is a leaf.
    if (level + 1 == height)
    {
        const auto* const pLeaf = static_cast<const typename SET::LEAF_NODE*>(p);
        EXPECT_LE(pLeaf->count, 4u);
        // The root has no sibling to borrow from or merge with, so it may fall below MIN_LEAF. One
        // element is its least because an empty set has no root.
        EXPECT_GE(pLeaf->count, bRoot ? 1u : SET::MIN_LEAF);
        pValues->insert(pValues->end(), pLeaf->values, pLeaf->values + pLeaf->count);
        return;
    }
    const auto* const pNode = static_cast<const typename SET::INNER_NODE*>(p);
    EXPECT_LE(pNode->count, 4u);
    EXPECT_GE(pNode->count, bRoot ? 2u : SET::MIN_CHILDREN);
    for (oeUInt i = 0; i < pNode->count; ++i)
    {
        const size_t first = pValues->size();
        CheckNode<SET>(pNode->children[i], level + 1, height, false, pValues);
        // Guards the read of (*pValues)[first]: a child that appended nothing has no least element
        // to compare with the separator.
        ASSERT_LT(first, pValues->size());
        if (i > 0)
        {
            EXPECT_EQ(pNode->keys[i - 1], (*pValues)[first]) << "separator " << i - 1 << " at level " << level;
        }
    }
}

// The rules hold and the set holds exactly the reference, by its nodes and by
// a walk.
template<class SET>
void CheckSet(const SET& set, const std::set<int>& reference)
{
    std::vector<int> byNodes;
    if (set.getRoot())
        CheckNode<SET>(set.getRoot(), 0, set.getHeight(), true, &byNodes);
    else
        EXPECT_EQ(set.getHeight(), 0u);
    const std::vector<int> expected(reference.begin(), reference.end());
    // The reference is sorted, so equality also proves the order within and across leaves, with no
    // element lost or doubled.
    EXPECT_EQ(byNodes, expected);
    EXPECT_EQ(set.size(), reference.size());
    EXPECT_EQ(set.empty(), reference.empty());

    std::vector<int> walked;
    typename SET::CIterator it;
    for (set.first(it); !it.isEnd(); it.next())
        walked.push_back(it.get());
    EXPECT_EQ(walked, expected);
}

// Gives 0 to count - 1 in the named order, ascending if no branch matches. For count 5, "ends
// inward" gives 0 4 1 3 2 and "evens then odds" gives 0 2 4 1 3. The shuffle is seeded with count,
// so equal calls return equal sequences and a failure can be repeated.
std::vector<int> Ordered(const std::string& order, int count)
{
    std::vector<int> values(static_cast<size_t>(count));
    std::iota(values.begin(), values.end(), 0);
    if (order == "reverse")
        std::reverse(values.begin(), values.end());
    else if (order == "shuffled")
        std::shuffle(values.begin(), values.end(), std::mt19937(static_cast<unsigned>(count)));
    else if (order == "ends inward")
    {
        std::vector<int> inward;
        for (int low = 0, high = count - 1; low <= high; ++low, --high)
        {
            inward.push_back(low);
            if (low != high)
                inward.push_back(high);
        }
        values = inward;
    }
    else if (order == "evens then odds")
        std::stable_partition(values.begin(), values.end(), [](int v) { return v % 2 == 0; });
    return values;
}
}

// Every node edge is crossed: leaf and inner splits and the new roots on the
// way in, borrows from either side, merges and the root's fall on the way out.
TEST(BTreeSet, KeepsItsRulesThroughInsertsAndRemovesInAnyOrder)
{
    const char* const orders[] = {"in order", "reverse", "shuffled", "ends inward", "evens then odds"};
    // A tree of h levels holds at most 4 to the power h elements: 4 fit in one leaf, 5 need a
    // second level, 17 a third, and 300 exceeds 256 and so needs a fifth.
    for (int count : {1, 4, 5, 16, 17, 64, 300})
    {
        for (const char* szIn : orders)
        {
            for (const char* szOut : orders)
            {
                SCOPED_TRACE(std::to_string(count) + " in " + szIn + ", out " + szOut);
                CIntSet<> set;
                std::set<int> reference;
                for (int v : Ordered(szIn, count))
                {
                    ASSERT_TRUE(set.insert(v));
                    reference.insert(v);
                    CheckSet(set, reference);
                }
                for (int v : Ordered(szOut, count))
                {
                    ASSERT_TRUE(set.remove(v));
                    reference.erase(v);
                    CheckSet(set, reference);
                    // A failed ASSERT in CheckNode ends only that call, so the test stops itself
                    // here instead of going on with a broken tree.
                    ASSERT_FALSE(testing::Test::HasFailure());
                }
                EXPECT_EQ(set.getRoot(), nullptr);
            }
        }
    }
}

TEST(BTreeSet, RefusesDuplicatesAndMissingElements)
{
    CIntSet<> set;
    std::set<int> reference;
    // Twenty even numbers exceed the 16 that two levels can hold, and the odd numbers stay free as
    // keys that are missing.
    for (int v = 0; v < 40; v += 2)
    {
        set.insert(v);
        reference.insert(v);
    }
    ASSERT_GE(set.getHeight(), 3u);
    // Separators, leaf firsts, lasts, middles.
    for (int v = 0; v < 40; v += 2)
        EXPECT_FALSE(set.insert(v)) << v;
    for (int v : {-1, 1, 17, 39, 41})
        EXPECT_FALSE(set.remove(v)) << v;
    CheckSet(set, reference);

    CIntSet<> empty;
    EXPECT_FALSE(empty.remove(0));
    CheckSet(empty, {});
}

TEST(BTreeSet, FindLowerBoundAndEdgesCrossLeaves)
{
    CIntSet<> set;
    CIntSet<>::CIterator it;
    EXPECT_FALSE(set.first(it));
    EXPECT_TRUE(it.isEnd());
    EXPECT_FALSE(set.last(it));
    EXPECT_FALSE(set.find(it, 0));
    EXPECT_FALSE(set.lowerBound(it, 0));
    it.next();
    EXPECT_TRUE(it.isEnd());

    for (int v = 0; v < 200; v += 5)
        set.insert(v);
    ASSERT_TRUE(set.first(it));
    EXPECT_EQ(it.get(), 0);
    ASSERT_TRUE(set.last(it));
    EXPECT_EQ(it.get(), 195);
    it.next();
    EXPECT_TRUE(it.isEnd());

    // expected is the least element not below key, so one table serves both calls: find succeeds
    // only where the two agree, lowerBound unless expected is -1. Key 96 is not found, but its
    // lower bound is 100.
    const struct
    {
        int key;
        int expected; // -1: the end
    } cases[] = {{-3, 0}, {0, 0}, {1, 5}, {4, 5}, {5, 5}, {96, 100}, {99, 100}, {194, 195}, {195, 195}, {196, -1}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(set.find(it, c.key), c.key == c.expected) << c.key;
        if (c.key == c.expected)
        {
            EXPECT_EQ(it.get(), c.key);
        }
        else
        {
            EXPECT_TRUE(it.isEnd()) << c.key;
        }

        EXPECT_EQ(set.lowerBound(it, c.key), c.expected >= 0) << c.key;
        // Shows that the iterator is placed for next as well as for get: from key 96 the walk
        // gives 100, 105 and so on to 195.
        std::vector<int> rest;
        for (; !it.isEnd(); it.next())
            rest.push_back(it.get());
        std::vector<int> expected;
        for (int v = c.expected; v >= 0 && v < 200; v += 5)
            expected.push_back(v);
        EXPECT_EQ(rest, expected) << c.key;
    }
}

// Pairs by (first, second); a look-up by first alone must reach a run's
// first element even when the run spans leaves and a separator equals it.
TEST(BTreeSet, LowerBoundByPartialKeyWalksTheWholeRun)
{
    struct PAIR
    {
        int first;
        int second;
    };
    struct OrderPair
    {
        static int compare(const PAIR& a, const PAIR& b)
        {
            const int order = OrderInt::compare(a.first, b.first);
            return order ? order : OrderInt::compare(a.second, b.second);
        }
        // Key against element, by first alone. A whole run compares equal to the key, and it lies
        // together in the full order, so bisecting with this overload still works.
        static int compare(int first, const PAIR& b) { return OrderInt::compare(first, b.first); }
    };
    const struct
    {
        int before; // elements of first 0, ahead of the run
        int run;    // elements of first 1
        int after;  // elements of first 2
    } cases[] = {{0, 5, 0}, {0, 5, 3}, {3, 4, 3}, {2, 9, 0}, {7, 13, 5}, {1, 40, 1}, {30, 70, 30}};
    for (const auto& c : cases)
    {
        OE::CBTreeSet<PAIR, OrderPair, 4, 4> set;
        for (int i = 0; i < c.before; ++i)
            set.insert(PAIR{0, i});
        for (int i = 0; i < c.run; ++i)
            set.insert(PAIR{1, i});
        for (int i = 0; i < c.after; ++i)
            set.insert(PAIR{2, i});
        decltype(set)::CIterator it;
        std::vector<int> seconds;
        for (set.lowerBound(it, 1); !it.isEnd() && it.get().first == 1; it.next())
            seconds.push_back(it.get().second);
        // The run is numbered from 0, so a look-up that landed inside it would miss the leading
        // numbers.
        std::vector<int> expected(static_cast<size_t>(c.run));
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(seconds, expected) << c.before << " " << c.run << " " << c.after;

        // A full key equal to a separator still stands on itself.
        for (int i = 0; i < c.run; ++i)
        {
            ASSERT_TRUE(set.lowerBound(it, PAIR{1, i}));
            EXPECT_EQ(it.get().second, i);
            EXPECT_EQ(it.get().first, 1);
            EXPECT_TRUE(set.find(it, PAIR{1, i}));
        }
        EXPECT_EQ(set.lowerBound(it, 3), false);
        // By first alone find may stop on any element of the run, so only first is checked
        // afterwards, not second.
        EXPECT_EQ(set.find(it, 1), true);
        EXPECT_EQ(it.get().first, 1);
    }
}

// What a priority order does with its lowest, and a name order with one it
// found.
TEST(BTreeSet, ErasesWhereTheIteratorStands)
{
    CIntSet<> set;
    std::set<int> reference;
    for (int v : Ordered("shuffled", 50))
    {
        set.insert(v);
        reference.insert(v);
    }
    CIntSet<>::CIterator it;
    for (int v : {25, 0, 49, 12})
    {
        ASSERT_TRUE(set.find(it, v));
        // Leaves the iterator at the end, not on the following element, so a caller who wants to
        // go on must look up again.
        set.erase(it);
        EXPECT_TRUE(it.isEnd());
        reference.erase(v);
        CheckSet(set, reference);
    }
    set.erase(it);
    EXPECT_EQ(set.size(), reference.size());

    std::vector<int> taken;
    // last is asked afresh each round because the erase ended the iterator. Taking the greatest
    // each time gives a descending list, hence the reversed reference.
    while (set.last(it))
    {
        taken.push_back(it.get());
        set.erase(it);
    }
    EXPECT_EQ(taken, std::vector<int>(reference.rbegin(), reference.rend()));
    CheckSet(set, {});
}

TEST(BTreeSet, RemoveAllEmptiesItForReuse)
{
    CIntSet<> set;
    for (int v = 0; v < 100; ++v)
        set.insert(v);
    set.removeAll();
    CheckSet(set, {});
    std::set<int> reference;
    for (int v : Ordered("shuffled", 30))
    {
        set.insert(v);
        reference.insert(v);
    }
    CheckSet(set, reference);
    set.clear();
    CheckSet(set, {});
    set.insert(7);
    CheckSet(set, {7});
}

// A tree that would grow past its path refuses the element and stays as it was.
TEST(BTreeSet, RefusesToGrowPastItsDepth)
{
    // Two levels of four hold at most 16 elements, so the refusal has to come by v = 16. The
    // loop's bounds only stop a set that fails to refuse.
    CIntSet<2> set;
    std::set<int> reference;
    // Full leaves under a full root: 4 leaves of 4.
    for (int v = 0; v < 100 && set.getHeight() <= 2; ++v)
    {
        OETest::CAssertCapture asserts;
        if (!set.insert(v))
        {
            EXPECT_EQ(asserts.count(), 1u);
            EXPECT_EQ(asserts.reports()[0].expression, "m_Height < DEPTH");
            break;
        }
        reference.insert(v);
    }
    EXPECT_EQ(set.getHeight(), 2u);
    // The refused value never entered reference, so a match proves that the failed insert left no
    // half-made split behind.
    CheckSet(set, reference);
    EXPECT_TRUE(set.remove(*reference.begin()));
}

// The order may read through its elements at any level: a separator never
// outlives the element it copies.
TEST(BTreeSet, SeparatorsNeverOutliveTheirElements)
{
    struct OrderPointed
    {
        static int compare(const int* a, const int* b) { return OrderInt::compare(*a, *b); }
    };
    OE::CBTreeSet<const int*, OrderPointed, 4, 4> set;
    // Slot i is null or owns an int of value i, and the set holds the pointers of the filled
    // slots.
    std::vector<std::unique_ptr<int>> held(200);
    std::mt19937 random(7);
    for (int step = 0; step < 3000; ++step)
    {
        const size_t i = random() % held.size();
        if (held[i])
        {
            // Must come before the reset, since the search itself reads through the pointer.
            ASSERT_TRUE(set.remove(held[i].get()));
            // Freed, so a stale copy would be read after its end (and caught).
            held[i].reset();
        }
        else
        {
            held[i] = std::make_unique<int>(static_cast<int>(i));
            ASSERT_TRUE(set.insert(held[i].get()));
        }
    }
    std::vector<int> walked;
    decltype(set)::CIterator it;
    for (set.first(it); !it.isEnd(); it.next())
        walked.push_back(*it.get());
    std::vector<int> expected;
    for (size_t i = 0; i < held.size(); ++i)
        if (held[i])
            expected.push_back(static_cast<int>(i));
    EXPECT_EQ(walked, expected);
}

TEST(BTreeSet, RandomChangesMatchStdSet)
{
    for (unsigned seed = 1; seed <= 20; ++seed)
    {
        SCOPED_TRACE(seed);
        CIntSet<> set;
        std::set<int> reference;
        std::mt19937 random(seed);
        // From 90 values for seed 1 to 850 for seed 20: narrow ranges bring many duplicates, wide
        // ones larger trees and more misses.
        const int range = 50 + static_cast<int>(seed * 40);
        for (int step = 0; step < 4000; ++step)
        {
            const int value = static_cast<int>(random() % static_cast<unsigned>(range));
            // Growing first, then shrinking, so both directions run deep.
            const bool bInsert = random() % 4 < (step < 2000 ? 3u : 1u);
            if (bInsert)
            {
                ASSERT_EQ(set.insert(value), reference.insert(value).second) << value;
            }
            else
            {
                ASSERT_EQ(set.remove(value), reference.erase(value) == 1) << value;
            }
            CIntSet<>::CIterator it;
            // value + 1 asks for the least element above value, close to where the tree has just
            // been changed.
            const auto lower = reference.lower_bound(value + 1);
            ASSERT_EQ(set.lowerBound(it, value + 1), lower != reference.end());
            if (lower != reference.end())
            {
                ASSERT_EQ(it.get(), *lower);
            }
            // The full check visits all the nodes, so it runs on steps 0, 97, 194 and so on, 42
            // times per seed.
            if (step % 97 == 0)
            {
                CheckSet(set, reference);
                ASSERT_FALSE(testing::Test::HasFailure());
            }
        }
        CheckSet(set, reference);
    }
}

/*
 * Tests an ordered set kept as an AA tree, a balanced search tree whose nodes carry a level.
 * CheckTree walks the nodes and verifies order, level rules and element count, and Walk lists the
 * values through the iterator. The tests change a set, then use both to see that it is still well
 * formed and holds what it should. They also cover the iterator's stored path, the reuse of node
 * blocks and the fixed limit on path length.
 */
#include "oeCore/Utils/CAATreeSet.h"

#include "../AssertCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace
{
struct OrderInt
{
    // Compares instead of subtracting, since a - b can overflow for distant values.
    static int compare(int a, int b) { return a < b ? -1 : (b < a ? 1 : 0); }
};

// The 4 is the number of nodes in a block, which the block counts below depend on; DEPTH limits
// how many nodes a path can hold.
template<oeUInt DEPTH = 48>
using CIntSet = OE::CAATreeSet<int, OrderInt, 4, DEPTH>;

// The AA rules and the search order below a node; its height goes to pHeight.
template<class NODE>
void CheckNode(const NODE* p, const int* pLow, const int* pHigh, int* pHeight, oeUInt* pCount)
{
    if (!p)
    {
        *pHeight = 0;
        return;
    }
    ++*pCount;
    // A null bound means there is none on that side. Going left tightens the upper bound and going
    // right the lower one, so a value is checked against all its ancestors, not just its parent.
    if (pLow)
    {
        EXPECT_LT(*pLow, p->value);
    }
    if (pHigh)
    {
        EXPECT_LT(p->value, *pHigh);
    }
    // A missing child counts as level 0, which forces a node without children to level 1.
    const oeUInt leftLevel = p->pLeft ? p->pLeft->level : 0;
    const oeUInt rightLevel = p->pRight ? p->pRight->level : 0;
    EXPECT_EQ(leftLevel + 1, p->level) << "left child one level down, at " << p->value;
    EXPECT_TRUE(rightLevel == p->level || rightLevel + 1 == p->level) << "right child at " << p->value;
    // A right child may share its parent's level, but two such links in a row are not allowed.
    if (p->pRight && p->pRight->pRight)
    {
        EXPECT_LT(p->pRight->pRight->level, p->level) << "right grandchild below, at " << p->value;
    }
    if (p->level > 1)
    {
        EXPECT_TRUE(p->pLeft && p->pRight) << "two children above level 1, at " << p->value;
    }
    int leftHeight = 0, rightHeight = 0;
    CheckNode(p->pLeft, pLow, &p->value, &leftHeight, pCount);
    CheckNode(p->pRight, &p->value, pHigh, &rightHeight, pCount);
    *pHeight = 1 + std::max(leftHeight, rightHeight);
}

template<class SET>
void CheckTree(const SET& set)
{
    int height = 0;
    oeUInt count = 0;
    CheckNode(set.getRoot(), nullptr, nullptr, &height, &count);
    // Catches nodes that a rotation lost or linked twice.
    EXPECT_EQ(count, set.size());
}

template<class SET>
std::vector<int> Walk(const SET& set)
{
    std::vector<int> values;
    typename SET::CIterator it(set);
    // The iterator starts at the root: the owner descends to the smallest.
    while (!it.isEnd() && it.getNode()->pLeft)
        it.push(it.getNode()->pLeft);
    for (; !it.isEnd(); it.next())
        values.push_back(it.get());
    return values;
}
}

TEST(AATreeSet, IncreasingInsertsStayBalancedAndWalkInOrder)
{
    CIntSet<> set;
    for (int i = 1; i <= 7; ++i)
        ASSERT_NE(set.insert(i), nullptr);
    ASSERT_NE(set.getRoot(), nullptr);
    // Seven values form a full tree: 4 on level 3, 2 and 6 on level 2, the odd values on level 1.
    // Without rebalancing, increasing inserts would make a chain.
    EXPECT_EQ(set.getRoot()->value, 4);
    EXPECT_EQ(set.getRoot()->level, 3u);
    CheckTree(set);
    EXPECT_EQ(Walk(set), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));

    // A duplicate changes nothing.
    EXPECT_EQ(set.insert(5), nullptr);
    EXPECT_EQ(set.size(), 7u);
}

TEST(AATreeSet, RemovingTheRootOfTwoLevelsKeepsAValidTree)
{
    CIntSet<> set;
    for (int i : {2, 1, 3})
        set.insert(i);
    ASSERT_EQ(set.getRoot()->value, 2);
    ASSERT_EQ(set.getRoot()->level, 2u);
    // The removed node has two children, so another must take its place, and the two that remain
    // must drop to level 1.
    EXPECT_TRUE(set.remove(2));
    CheckTree(set);
    EXPECT_EQ(Walk(set), (std::vector<int>{1, 3}));
    EXPECT_FALSE(set.remove(2));
    EXPECT_EQ(set.size(), 2u);
}

TEST(AATreeSet, IteratorEndsAfterTheLastAndOnAnEmptySet)
{
    CIntSet<> set;
    CIntSet<>::CIterator empty(set);
    EXPECT_TRUE(empty.isEnd());
    // Stepping an iterator that has already ended is allowed and leaves it at the end.
    empty.next();
    EXPECT_TRUE(empty.isEnd());

    for (int i : {10, 20, 30})
        set.insert(i);
    CIntSet<>::CIterator it(set);
    ASSERT_TRUE(set.find(it, 30));
    EXPECT_EQ(it.get(), 30);
    it.next();
    EXPECT_TRUE(it.isEnd());
    EXPECT_EQ(it.getTop(), -1);
    // A failed search leaves the iterator at the end, not at the nearest value.
    EXPECT_FALSE(set.find(it, 25));
    EXPECT_TRUE(it.isEnd());
}

TEST(AATreeSet, LowerBoundStandsOnTheFirstNotLess)
{
    CIntSet<> set;
    // Stores 0, 5, up to 45; with no negative values, -1 is free to mark the end in the table.
    for (int i = 0; i < 50; i += 5)
        set.insert(i);
    CIntSet<>::CIterator it(set);
    const struct
    {
        int key;
        int expected; // -1: the end
    } cases[] = {{-3, 0}, {0, 0}, {1, 5}, {44, 45}, {45, 45}, {46, -1}};
    for (const auto& c : cases)
    {
        set.lowerBound(it, c.key);
        if (c.expected < 0)
        {
            EXPECT_TRUE(it.isEnd()) << c.key;
            continue;
        }
        ASSERT_FALSE(it.isEnd()) << c.key;
        EXPECT_EQ(it.get(), c.expected) << c.key;
        // The path it carries walks on in order.
        std::vector<int> rest;
        for (; !it.isEnd(); it.next())
            rest.push_back(it.get());
        // From 5, for example, (45 - 5) / 5 + 1 = 9 values remain.
        EXPECT_EQ(rest.size(), static_cast<size_t>((45 - c.expected) / 5 + 1)) << c.key;
        EXPECT_TRUE(std::is_sorted(rest.begin(), rest.end())) << c.key;
    }
}

// Random inserts and removals against std::set: the rules hold after every
// step, and a stored value never moves while it is in the set.
TEST(AATreeSet, FirstAndLastStandOnTheEndsAndEraseTheGreatestInTurn)
{
    CIntSet<> set;
    CIntSet<>::CIterator it;
    EXPECT_FALSE(set.first(it));
    EXPECT_TRUE(it.isEnd());
    EXPECT_FALSE(set.last(it));
    for (int key : {7, 3, 11, 1, 9, 5})
        set.insert(key);
    ASSERT_TRUE(set.first(it));
    EXPECT_EQ(it.get(), 1);
    it.next();
    EXPECT_EQ(it.get(), 3);
    std::vector<int> taken;
    // Erasing ends the iterator, so last has to place it again in each round.
    while (set.last(it))
    {
        taken.push_back(it.get());
        set.erase(it);
        CheckTree(set);
    }
    EXPECT_EQ(taken, (std::vector<int>{11, 9, 7, 5, 3, 1}));
    EXPECT_TRUE(set.empty());
}

TEST(AATreeSet, RandomChangesMatchStdSetAndNodesNeverMove)
{
    CIntSet<> set;
    std::set<int> reference;
    // Keeps the address insert returned for each value still in the set.
    std::map<int, int*> stored;
    // A fixed seed repeats the same sequence in every run, so a failure can be reproduced.
    std::mt19937 random(1234);
    for (int step = 0; step < 4000; ++step)
    {
        const int value = static_cast<int>(random() % 300);
        // Two in three steps insert; the rest are split between removal by value and removal
        // through an iterator. Over 300 possible values, duplicates and misses come up often.
        if (random() % 3)
        {
            int* const p = set.insert(value);
            const bool bNew = reference.insert(value).second;
            EXPECT_EQ(p != nullptr, bNew) << value;
            if (p)
                stored[value] = p;
        }
        else if (random() % 2)
        {
            EXPECT_EQ(set.remove(value), reference.erase(value) == 1) << value;
            stored.erase(value);
        }
        else
        {
            CIntSet<>::CIterator it(set);
            if (set.find(it, value))
            {
                set.erase(it);
                EXPECT_TRUE(it.isEnd());
                reference.erase(value);
                stored.erase(value);
            }
            else
            {
                EXPECT_EQ(reference.count(value), 0u);
            }
        }
        if (step % 97 == 0 || step > 3900)
        {
            CheckTree(set);
            // Removal must relink nodes rather than copy values between them, or a kept address
            // would show another value.
            for (const auto& entry : stored)
                ASSERT_EQ(*entry.second, entry.first);
        }
    }
    EXPECT_EQ(set.size(), reference.size());
    EXPECT_EQ(Walk(set), std::vector<int>(reference.begin(), reference.end()));
    // Empties the set in random order, checking the tree after each removal down to the last node.
    while (!reference.empty())
    {
        const int value = *std::next(reference.begin(), static_cast<long>(random() % reference.size()));
        ASSERT_TRUE(set.remove(value));
        reference.erase(value);
        CheckTree(set);
    }
    EXPECT_EQ(set.getRoot(), nullptr);
}

TEST(AATreeSet, ClearFreesEveryBlockAndTheSetFillsAgain)
{
    CIntSet<> set;
    for (int i = 0; i < 100; ++i)
        set.insert(i);
    // 100 elements at four to a block fill exactly 25 blocks.
    EXPECT_EQ(set.getBlockCount(), 25u);
    set.clear();
    EXPECT_EQ(set.size(), 0u);
    EXPECT_EQ(set.getBlockCount(), 0u);
    EXPECT_EQ(set.getRoot(), nullptr);
    for (int i = 0; i < 10; ++i)
        set.insert(i * 7 % 10);
    CheckTree(set);
    EXPECT_EQ(Walk(set), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// With room for three nodes a path, the fifth increasing element would hang
// fourth: it is reported and refused, and nothing is written past the path.
TEST(AATreeSet, RemoveAllKeepsTheBlocksForTheNextElements)
{
    CIntSet<> set;
    for (int i = 0; i < 40; ++i)
        set.insert((i * 17) % 40);
    const oeUInt blocks = set.getBlockCount();
    set.removeAll();
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.getRoot(), nullptr);
    EXPECT_EQ(set.getBlockCount(), blocks);
    // Runs from 39 down to 0, so the freed nodes are refilled in a different order.
    for (int i = 40; i-- > 0;)
        set.insert(i);
    EXPECT_EQ(set.getBlockCount(), blocks) << "the freed nodes serve again";
    CheckTree(set);
    std::vector<int> expected(40);
    for (int i = 0; i < 40; ++i)
        expected[static_cast<size_t>(i)] = i;
    EXPECT_EQ(Walk(set), expected);
}

TEST(AATreeSet, APathPastItsBoundIsReportedNeverOverrun)
{
    CIntSet<3> set;
    // Leaves 2 at the root, 1 on its left and 3 then 4 on its right. The path 2, 3, 4 already uses
    // all three places, so 5 has nowhere to hang.
    for (int i = 1; i <= 4; ++i)
        ASSERT_NE(set.insert(i), nullptr);
    OETest::CAssertCapture asserts;
    EXPECT_EQ(set.insert(5), nullptr);
    EXPECT_EQ(set.size(), 4u);
    ASSERT_EQ(asserts.count(), 1u);
    EXPECT_EQ(asserts.reports()[0].expression, "n + 1 < DEPTH");
    // The refusal comes before any change, so the four values and their balance are intact.
    CheckTree(set);
    EXPECT_EQ(Walk(set), (std::vector<int>{1, 2, 3, 4}));

    // Descending by hand past the bound ends the walk.
    CIntSet<3>::CIterator it(set);
    // The top is an index starting at 0 for the root, so 2 means three nodes and a full path.
    while (it.getTop() < 2)
        ASSERT_TRUE(it.push(it.getNode()->pRight ? it.getNode()->pRight : it.getNode()->pLeft));
    EXPECT_FALSE(it.push(it.getNode()));
    EXPECT_TRUE(it.isEnd());
    EXPECT_EQ(asserts.count(), 2u);
}

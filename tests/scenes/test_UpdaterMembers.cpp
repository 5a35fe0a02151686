// The scene updater's waiting list: its index by address (second adds,
// removals that move the last entry, emptying) and the sort of the join for
// the orders in which components come: rising, falling, a pool's falling
// blocks in any order, a run that goes on from one block into a lower one,
// and none at all.
#include "oeCore/scenes/UpdaterMembers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
// Addresses are only compared, never followed.
OE::IEntityComponent* At(uintptr_t address)
{
    return reinterpret_cast<OE::IEntityComponent*>(address);
}

OE::UPDATER_MEMBER Entry(uintptr_t address, oeUInt userValue)
{
    return {userValue, false, At(address), reinterpret_cast<OE::IEntityComponentImpl*>(address + 8)};
}

uintptr_t AddressOf(const OE::UPDATER_MEMBER& entry)
{
    return reinterpret_cast<uintptr_t>(entry.pComponent);
}

constexpr uintptr_t BASE = 0x10000000;
constexpr uintptr_t STRIDE = 96;

// Blocks of records as a pool hands them out: each from its top down.
std::vector<uintptr_t> FallingBlocks(const std::vector<int>& blockOrder, oeUInt perBlock)
{
    std::vector<uintptr_t> addresses;
    for (const int block : blockOrder)
        for (oeUInt i = perBlock; i-- > 0;)
            addresses.push_back(BASE + (static_cast<uintptr_t>(block) * perBlock + i) * STRIDE);
    return addresses;
}

std::vector<uintptr_t> Shuffled(oeUInt count, uintptr_t stride, unsigned seed)
{
    std::vector<uintptr_t> addresses;
    for (oeUInt i = 0; i < count; ++i)
        addresses.push_back(BASE + i * stride);
    std::shuffle(addresses.begin(), addresses.end(), std::mt19937(seed));
    return addresses;
}

TEST(UpdaterWaitingList, RefusesASecondAddAndKeepsEachValueWithItsComponentThroughRemovals)
{
    OE::CWaitingComponents waiting;
    const std::vector<uintptr_t> addresses = Shuffled(1000, 16, 1);
    std::map<uintptr_t, oeUInt> values;
    for (oeUInt i = 0; i < addresses.size(); ++i)
    {
        ASSERT_TRUE(waiting.add(Entry(addresses[i], i)));
        values[addresses[i]] = i;
    }
    for (const uintptr_t address : addresses)
        EXPECT_FALSE(waiting.add(Entry(address, 7)));
    EXPECT_EQ(waiting.size(), 1000u);

    // Every third goes, in another order: each removal moves the last entry
    // into its place and its index slot's followers up.
    std::vector<uintptr_t> gone;
    for (size_t i = 0; i < addresses.size(); i += 3)
        gone.push_back(addresses[i]);
    std::shuffle(gone.begin(), gone.end(), std::mt19937(2));
    for (const uintptr_t address : gone)
    {
        EXPECT_TRUE(waiting.remove(At(address)));
        EXPECT_FALSE(waiting.remove(At(address)));
        values.erase(address);
    }
    EXPECT_EQ(waiting.size(), values.size());
    for (const uintptr_t address : addresses)
        EXPECT_EQ(waiting.contains(At(address)), values.count(address) == 1) << std::hex << address;
    for (const OE::UPDATER_MEMBER& entry : waiting.entries())
    {
        ASSERT_EQ(values.count(AddressOf(entry)), 1u);
        EXPECT_EQ(entry.userValue, values[AddressOf(entry)]);
    }

    // They come back; emptied, nothing is left in the index.
    for (const uintptr_t address : gone)
        EXPECT_TRUE(waiting.add(Entry(address, 0)));
    EXPECT_EQ(waiting.size(), 1000u);
    waiting.clear();
    EXPECT_TRUE(waiting.empty());
    for (const uintptr_t address : addresses)
        EXPECT_FALSE(waiting.contains(At(address)));
    EXPECT_TRUE(waiting.add(Entry(addresses[0], 0)));
}

TEST(UpdaterWaitingList, SortsForTheJoinWhateverOrderTheComponentsCameIn)
{
    // Blocks 0 to 3 of 100; the run from block 3 goes on into block 0, and
    // blocks 1 and 2, between them, come later.
    std::vector<uintptr_t> acrossAGap = FallingBlocks({3, 0}, 100);
    for (const uintptr_t address : FallingBlocks({2, 1}, 100))
        acrossAGap.push_back(address);
    std::vector<uintptr_t> rising = FallingBlocks({0}, 500);
    std::reverse(rising.begin(), rising.end());
    const struct
    {
        const char* szOrder;
        std::vector<uintptr_t> addresses;
    } cases[] = {
        {"rising", rising},
        {"falling", FallingBlocks({0}, 500)},
        {"falling blocks, rising", FallingBlocks({0, 1, 2, 3, 4}, 100)},
        {"falling blocks, shuffled", FallingBlocks({3, 0, 4, 2, 1}, 100)},
        {"a falling run across a gap", acrossAGap},
        {"shuffled", Shuffled(500, STRIDE, 3)},
        // Far apart: more than two passes of digits.
        {"shuffled, far apart", Shuffled(500, 0x100010, 4)},
        {"a few, shuffled", Shuffled(20, STRIDE, 5)},
        {"one", {BASE}},
    };
    OE::CWaitingComponents waiting;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szOrder);
        for (oeUInt i = 0; i < c.addresses.size(); ++i)
            ASSERT_TRUE(waiting.add(Entry(c.addresses[i], i)));
        const OE::CArray<OE::UPDATER_MEMBER>& sorted = waiting.sortForJoin();
        std::vector<uintptr_t> expected = c.addresses;
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(sorted.size(), expected.size());
        for (oeUInt i = 0; i < sorted.size(); ++i)
        {
            const OE::UPDATER_MEMBER& entry = sorted[static_cast<oeInt>(i)];
            ASSERT_EQ(AddressOf(entry), expected[i]) << i;
            EXPECT_EQ(c.addresses[entry.userValue], AddressOf(entry));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(entry.pImpl), AddressOf(entry) + 8);
            EXPECT_FALSE(entry.bLeft);
        }
        // The sort lent the index's slots: once emptied, the list starts over.
        waiting.clear();
        for (const uintptr_t address : c.addresses)
            EXPECT_FALSE(waiting.contains(At(address)));
    }
    // Handed over whole to an empty array, it is empty and works on.
    for (const uintptr_t address : Shuffled(50, STRIDE, 6))
        ASSERT_TRUE(waiting.add(Entry(address, 0)));
    waiting.sortForJoin();
    OE::CArray<OE::UPDATER_MEMBER> members;
    waiting.moveTo(members);
    EXPECT_EQ(members.size(), 50u);
    EXPECT_TRUE(std::is_sorted(members.begin(), members.end(), [](const auto& a, const auto& b) {
        return AddressOf(a) < AddressOf(b);
    }));
    EXPECT_TRUE(waiting.empty());
    EXPECT_FALSE(waiting.contains(members[0].pComponent));
    EXPECT_TRUE(waiting.add(members[0]));
}
}

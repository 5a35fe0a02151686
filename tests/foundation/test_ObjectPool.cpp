/*
 * Checks the layers of object storage: a slot allocator, a list of cleared records, a pool that
 * reuses constructed objects, and a set that keeps pointers to its objects in key order. The test
 * records write their id or name to a static list when destroyed, and the tests read the order and
 * number of destructions from it. Those lists are shared by all objects of a type, so the fixtures
 * empty them before each test. Log and assert captures let the failure cases check what was
 * reported.
 */
#include "oeCore/Utils/CFixedAllocator.h"
#include "oeCore/Utils/CFreeList.h"
#include "oeCore/Utils/CObjectPool.h"
#include "oeCore/Utils/CObjectSet.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/oeLog.h"

#include "../AssertCapture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace
{
// Compared whole with the line that release logs, so the two texts have to change together.
const char CORRUPT_MESSAGE[] = "******!!!!! Object pool can't release as free pointers are corrupt !!!!!******";

// Counts constructions and records each destruction by id, to catch objects
// destroyed twice or never; owns a text buffer so that leaks show under ASan.
struct TRACKED
{
    static inline int s_Constructed = 0;
    static inline std::vector<int> s_Destroyed;

    TRACKED() : id(0), text("a text long enough to need a buffer") { ++s_Constructed; }
    // Reads the id at the time of destruction, so a test has to set it after allocation; an object
    // left alone is recorded as 0.
    ~TRACKED() { s_Destroyed.push_back(id); }

    int id;
    OE::CString text;
};

class ObjectPool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TRACKED::s_Constructed = 0;
        TRACKED::s_Destroyed.clear();
    }
    // Counts destructions per id. An id that was never destroyed has no entry, so at() throws for
    // it rather than giving 0.
    static std::map<int, int> destroyCounts()
    {
        std::map<int, int> counts;
        for (int id : TRACKED::s_Destroyed)
            ++counts[id];
        return counts;
    }
};

// Smaller than a pointer, so the slot has to be larger than the object to hold the free link.
struct SMALL
{
    char c;
};

TEST(FixedAllocator, HandsOutABlockFromItsLastSlotToItsFirst)
{
    OE::CFixedAllocator<SMALL, 4> allocator;
    static_assert(decltype(allocator)::SLOT_SIZE >= sizeof(void*), "a slot holds the free link");

    // Kept as integers so that the distance between slots can be checked in bytes.
    std::vector<uintptr_t> slots;
    for (int i = 0; i < 4; ++i)
        slots.push_back(reinterpret_cast<uintptr_t>(allocator.allocate()));
    EXPECT_EQ(1u, allocator.getBlockCount());
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(slots[i - 1] - decltype(allocator)::SLOT_SIZE, slots[i]) << i;
    for (uintptr_t slot : slots)
        EXPECT_EQ(0u, slot % alignof(void*));

    // The four slots of the first block are in use, so this one opens a second block.
    SMALL* pFifth = allocator.allocate();
    EXPECT_EQ(2u, allocator.getBlockCount());
    allocator.freeObject(pFifth);
    EXPECT_EQ(pFifth, allocator.allocate()) << "a freed slot is the next one handed out";

    // Gives up the blocks with slots still handed out, so no earlier pointer may be used after
    // this. The allocator itself goes on working.
    allocator.freeBlocks();
    EXPECT_EQ(0u, allocator.getBlockCount());
    allocator.allocate();
    EXPECT_EQ(1u, allocator.getBlockCount());
}

TEST(FreeList, RecordsComeBackCleared)
{
    struct READER
    {
        void* pLink;
        int stream;
        char buffer[8];
    };
    OE::CFreeList<READER> list;
    READER* pReader = list.allocate();
    // Fills the fields with values other than zero, so that the checks below can tell a cleared
    // record from one merely handed back.
    pReader->pLink = pReader;
    pReader->stream = 7;
    pReader->buffer[0] = 'x';
    list.free(pReader);

    READER* pAgain = list.allocate();
    EXPECT_EQ(pReader, pAgain);
    EXPECT_EQ(nullptr, pAgain->pLink);
    EXPECT_EQ(0, pAgain->stream);
    EXPECT_EQ(0, pAgain->buffer[0]);

    // The first record is still in use, so a block of one has nothing left to give.
    list.allocate();
    EXPECT_EQ(2u, list.getBlockCount()) << "one record per block";
}

TEST_F(ObjectPool, FillsABlockFromItsEndAndGrowsOnTheNextObject)
{
    OE::CObjectPool<TRACKED, 3> pool;
    TRACKED* p1 = pool.allocate();
    TRACKED* p2 = pool.allocate();
    TRACKED* p3 = pool.allocate();
    EXPECT_EQ(1u, pool.getBlockCount());
    EXPECT_GT(p1, p2);
    EXPECT_GT(p2, p3);
    pool.allocate();
    EXPECT_EQ(2u, pool.getBlockCount());
    EXPECT_EQ(4u, pool.getUsedCount());
    EXPECT_EQ(4, TRACKED::s_Constructed);
}

TEST_F(ObjectPool, ReusesTheNewestFreedObjectWithoutReconstruction)
{
    OE::CObjectPool<TRACKED, 8> pool;
    TRACKED* pA = pool.allocate();
    TRACKED* pB = pool.allocate();
    pA->id = 1;
    pA->text = "kept";
    pB->id = 2;
    // A is freed before B, so B is the newest and comes back first.
    pool.free(pA);
    pool.free(pB);
    EXPECT_EQ(2u, pool.getFreeCount());
    EXPECT_EQ(0u, pool.getUsedCount());

    EXPECT_EQ(pB, pool.allocate());
    TRACKED* pAgain = pool.allocate();
    EXPECT_EQ(pA, pAgain);
    EXPECT_STREQ("kept", pAgain->text.c_str());
    EXPECT_EQ(0u, pool.getFreeCount());
    EXPECT_EQ(2u, pool.getUsedCount());
    // Four calls to allocate made only two constructions. A reused object keeps its old state,
    // such as the text "kept", and its user has to reset what matters.
    EXPECT_EQ(2, TRACKED::s_Constructed);
    EXPECT_TRUE(TRACKED::s_Destroyed.empty());
}

TEST_F(ObjectPool, ReleaseDestroysTheFreeListThenTheUsedListAndFreesTheBlocks)
{
    OETest::CLogCapture sink;
    OE::CObjectPool<TRACKED, 2> pool;
    TRACKED* p[5];
    // Ids follow the order of allocation, so the used list reads 5, 4, 3, 2, 1 from its newest
    // end.
    for (int i = 0; i < 5; ++i)
        (p[i] = pool.allocate())->id = i + 1;
    pool.free(p[1]);
    pool.free(p[3]);
    // A used object in the middle of the list unlinks cleanly.
    pool.free(p[2]);
    // Takes object 3 back from the head of the free list and frees it again. The free list ends as
    // 3, 4, 2 and the used list as 5, 1, which gives the order of destruction checked below.
    pool.free(p[2] = pool.allocate());

    pool.release();
    EXPECT_EQ((std::vector<int>{3, 4, 2, 5, 1}), TRACKED::s_Destroyed) << "each list newest first";
    EXPECT_EQ(0u, pool.getFreeCount());
    EXPECT_EQ(0u, pool.getUsedCount());
    EXPECT_EQ(0u, pool.getBlockCount());
    EXPECT_TRUE(sink.lines().empty());

    pool.allocate();
    EXPECT_EQ(1u, pool.getBlockCount());
    EXPECT_EQ(1u, pool.getUsedCount());
}

TEST_F(ObjectPool, DestructionDestroysEveryObject)
{
    {
        // Leaves one object used and one free when the scope ends, so the destructor has both
        // lists to go through.
        OE::CObjectPool<TRACKED, 4> pool;
        pool.allocate()->id = 1;
        pool.free(pool.allocate());
    }
    EXPECT_EQ(2u, TRACKED::s_Destroyed.size());
}

// Free lists bent by hand into the shapes a double free leaves. Whatever the
// shape, release ends, reports once, destroys no object twice and still
// destroys every used object.
TEST_F(ObjectPool, ReleaseOfACorruptFreeListReportsOnceAndDestroysNothingTwice)
{
    typedef OE::CObjectPool<TRACKED, 8> POOL;
    struct CASE
    {
        const char* name;
        // Free list order is newest first: with four frees it is 4, 3, 2, 1.
        int from;
        // Both numbers are object ids: the free node of "from" gets its next link set to the node
        // of "to".
        int to;
        std::vector<int> destroyedFromFreeList;
    };
    // Linking 2 to 4 turns the list 4, 3, 2, 1 into 4, 3, 2, 4 and so on: object 1 is cut off and
    // the other three are destroyed once each. In the second case object 3 links to itself and is
    // left alone, so only 4 is destroyed.
    const CASE cases[] = {
        {"head links to itself", 4, 4, {4}},
        {"second links to itself", 3, 3, {4}},
        {"two-object cycle", 3, 4, {4, 3}},
        {"three-object cycle", 2, 4, {4, 3, 2}},
    };
    for (const CASE& c : cases)
    {
        // Runs once more for each case, or destructions from the previous shape would be counted
        // in this one.
        SetUp();
        OETest::CLogCapture sink;
        {
            POOL pool;
            TRACKED* p[6];
            for (int i = 0; i < 6; ++i)
                (p[i] = pool.allocate())->id = i + 1;
            // Frees objects 1 to 4 and leaves 5 and 6 used, to show that the used list is still
            // destroyed when the free list is corrupt.
            for (int i = 0; i < 4; ++i)
                pool.free(p[i]);
            POOL::getNode(p[c.from - 1])->pNext = POOL::getNode(p[c.to - 1]);
            // The objects the release leaves alone would leak their texts.
            for (int id = 1; id <= 4; ++id)
                if (std::find(c.destroyedFromFreeList.begin(), c.destroyedFromFreeList.end(), id) ==
                    c.destroyedFromFreeList.end())
                    p[id - 1]->text = static_cast<oeConstStr>(nullptr);

            pool.release();
            EXPECT_EQ((std::vector<OETest::LOG_LINE>{{"_error", CORRUPT_MESSAGE}}), sink.lines()) << c.name;
            // Release goes through the free list first, so its objects stand at the front of the
            // record.
            std::vector<int> fromFreeList(TRACKED::s_Destroyed.begin(),
                                          TRACKED::s_Destroyed.begin() + c.destroyedFromFreeList.size());
            EXPECT_EQ(c.destroyedFromFreeList, fromFreeList) << c.name;
            const std::map<int, int> counts = destroyCounts();
            EXPECT_EQ(1, counts.at(5)) << c.name;
            EXPECT_EQ(1, counts.at(6)) << c.name;
            for (const auto& count : counts)
                EXPECT_EQ(1, count.second) << c.name << " object " << count.first;
            // The blocks are freed even where objects in them were not destroyed, which is why
            // those texts had to be dropped beforehand.
            EXPECT_EQ(0u, pool.getBlockCount());
        }
    }
}

// A second free of the free list's head links it to itself through the API.
TEST_F(ObjectPool, DoubleFreeOfTheNewestFreeObjectIsCaughtByRelease)
{
    OETest::CLogCapture sink;
    OE::CObjectPool<TRACKED, 8> pool;
    TRACKED* pA = pool.allocate();
    pA->id = 1;
    pool.free(pA);
    pool.free(pA);
    pool.release();
    EXPECT_EQ(1u, sink.count());
    // The object was freed twice, yet its id is recorded once.
    EXPECT_EQ(std::vector<int>{1}, TRACKED::s_Destroyed);
}

// A record ordered by its name, case-insensitively.
struct NAMED
{
    static inline std::vector<std::string> s_Destroyed;

    explicit NAMED(oeConstStr szName) : name(szName) {}
    NAMED(const NAMED& other) = default;
    // Temporaries passed to insert are recorded here too, so tests that check destructions clear
    // the list after filling the set.
    ~NAMED() { s_Destroyed.push_back(name.c_str()); }

    OE::CString name;
};
// Gives the set's ordering its key. The key is read from the object itself, so changing a name in
// place can break the order.
oeConstStr NameOf(const NAMED* p)
{
    return p->name.c_str();
}
typedef OE::CObjectSet<NAMED, OE::OrderByNameICase<NAMED*, NameOf>, 4> NAMED_SET;

std::vector<std::string> Names(const NAMED_SET& set)
{
    std::vector<std::string> names;
    for (const NAMED* p : set)
        names.push_back(p->name.c_str());
    return names;
}

class ObjectSet : public ::testing::Test
{
protected:
    void SetUp() override { NAMED::s_Destroyed.clear(); }
};

TEST_F(ObjectSet, KeepsPointersInOrderAndFindsIgnoringCase)
{
    NAMED_SET set;
    // newObject only constructs the object; insertPointer is what places it in the order.
    EXPECT_EQ(0, set.insertPointer(set.newObject("Gamma")));
    EXPECT_EQ(0, set.insert(NAMED("alpha")));
    EXPECT_EQ(1, set.insert(NAMED("Beta")));
    EXPECT_EQ((std::vector<std::string>{"alpha", "Beta", "Gamma"}), Names(set));

    EXPECT_EQ(2, set.search("GAMMA"));
    EXPECT_STREQ("Beta", set.find("beta")->name.c_str());
    EXPECT_EQ(-1, set.search("delta"));
    EXPECT_EQ(nullptr, set.find("delta"));
}

TEST_F(ObjectSet, ErasingDestroysTheObjectAndReusesItsSlot)
{
    NAMED_SET set;
    set.insert(NAMED("a"));
    set.insert(NAMED("b"));
    NAMED* pB = set.find("b");
    NAMED::s_Destroyed.clear();

    set.remove("B");
    EXPECT_EQ(std::vector<std::string>{"b"}, NAMED::s_Destroyed);
    EXPECT_EQ(std::vector<std::string>{"a"}, Names(set));
    // Removing a name that is not held changes nothing.
    set.remove("missing");
    EXPECT_EQ(1u, set.size());

    NAMED* pC = set.newObject("c");
    EXPECT_EQ(pB, pC) << "the freed slot comes back first";
    // This object was never inserted, so the test has to destroy it itself.
    set.deleteObject(pC);
}

TEST_F(ObjectSet, ReinsertAtMovesAnObjectWhoseKeyChanged)
{
    NAMED_SET set;
    for (oeConstStr sz : {"a", "b", "c", "d"})
        set.insert(NAMED(sz));
    NAMED* pA = set[0];
    // Changing the name leaves the array out of order until reinsertAt is called, so no search may
    // come in between. "cc" belongs after "c", which moves the pointer from 0 to 2.
    pA->name = "cc";
    EXPECT_EQ(2, set.reinsertAt(0));
    EXPECT_EQ((std::vector<std::string>{"b", "c", "cc", "d"}), Names(set));

    // Takes out the pointer without destroying the object, which is then the caller's to delete.
    set.erasePointerAt(2);
    EXPECT_EQ((std::vector<std::string>{"b", "c", "d"}), Names(set));
    EXPECT_STREQ("cc", pA->name.c_str()) << "the caller keeps the object";
    set.deleteObject(pA);
}

TEST_F(ObjectSet, ClearDestroysFromTheLastPointerToTheFirstAndKeepsTheBlocks)
{
    NAMED_SET set;
    for (oeConstStr sz : {"c", "a", "e", "b", "d"})
        set.insert(NAMED(sz));
    // Five objects at four to a block.
    EXPECT_EQ(2u, set.getBlockCount());
    NAMED::s_Destroyed.clear();

    set.clear();
    EXPECT_EQ((std::vector<std::string>{"e", "d", "c", "b", "a"}), NAMED::s_Destroyed);
    EXPECT_TRUE(set.empty());
    EXPECT_NE(0u, set.getPointers().capacity()) << "the array stays allocated";
    set.insert(NAMED("x"));
    // The insertion reuses a slot left by clear, so the count stays at 2.
    EXPECT_EQ(2u, set.getBlockCount());
}

TEST_F(ObjectSet, MergeJoinsARunInOrderOnlyWhereThereIsRoom)
{
    NAMED_SET set;
    for (oeConstStr sz : {"b", "d"})
        set.insert(NAMED(sz));
    std::vector<NAMED*> run;
    for (oeConstStr sz : {"a", "c", "e"})
        run.push_back(set.newObject(sz));

    // Without room: refused and reported, the set as it was, the run the caller's.
    std::vector<NAMED*> crowd(run);
    // Adds objects until the set and the run together exceed the capacity. With room for 8 and 2
    // held, the crowd grows from 3 to 7. "f" sorts after "e", so the run stays in order.
    while (set.size() + crowd.size() <= set.getPointers().capacity())
        crowd.push_back(set.newObject("f"));
    {
        // Catches the assert that the refused merge raises, so that it can be counted.
        OETest::CAssertCapture capture;
        EXPECT_FALSE(set.mergePointers(crowd.data(), crowd.data() + crowd.size()));
        EXPECT_EQ(1u, capture.count());
    }
    EXPECT_EQ((std::vector<std::string>{"b", "d"}), Names(set));
    // Deletes only the added objects; the first three still belong to the run merged below.
    for (size_t i = run.size(); i < crowd.size(); ++i)
        set.deleteObject(crowd[i]);

    // The merge does not grow the array itself, so the caller has to reserve room for both: 2 held
    // and 3 new.
    set.reservePointers(set.size() + static_cast<oeUInt>(run.size()));
    EXPECT_TRUE(set.mergePointers(run.data(), run.data() + run.size()));
    // An empty run succeeds and changes nothing.
    EXPECT_TRUE(set.mergePointers(run.data(), run.data()));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d", "e"}), Names(set));
}
}

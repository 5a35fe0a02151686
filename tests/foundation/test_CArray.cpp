/*
 * Checks a growable array and its sorted form. The array is driven in step with a std::vector over
 * four element types, made and shown through ELEMENT; one of them, CCounted, keeps static counters
 * that reveal leaks and the use of dead slots. Other tests fix how the storage grows and, with a
 * CAssertCapture opened just before the bad call, what is reported and that the contents stay
 * unchanged. The sorted array is compared with sorted vectors and sets: where equal keys go, what
 * look-ups return, how a tree set is merged in. The last test bisects a constant table by name.
 */
#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/foundation/CBTreeSet.h"
#include "oeCore/oePropertyInfo.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

using OE::CArray;
using OE::CSortedArray;
using OE::CString;
using OE::OrderByValue;

namespace
{
// Counts live objects and notes every use of a slot that holds no live object:
// assigning over raw storage, destroying twice, copying from a dead one.
class CCounted
{
public:
    // The constructors do not check their own tag because they run on raw storage; only the source
    // of a copy must be live.
    explicit CCounted(int value = 0) : m_Value(value), m_Tag(LIVE) { ++s_Live; }
    CCounted(const CCounted& other) : m_Value(other.m_Value), m_Tag(LIVE)
    {
        check(other);
        ++s_Live;
    }
    // Assignment needs a live object on both sides, so an array that assigns into a raw slot
    // instead of constructing there is counted.
    CCounted& operator=(const CCounted& other)
    {
        check(*this);
        check(other);
        m_Value = other.m_Value;
        return *this;
    }
    // The tag is overwritten as the object ends, so a second destruction of the same slot counts a
    // misuse and also takes s_Live below the true number.
    ~CCounted()
    {
        check(*this);
        m_Tag = DEAD;
        --s_Live;
    }
    int value() const { return m_Value; }

    static inline int s_Live = 0;
    static inline int s_Misuses = 0;

private:
    static constexpr uint32_t LIVE = 0x11FE11FEu;
    static constexpr uint32_t DEAD = 0xDEADDEADu;
    static void check(const CCounted& c)
    {
        if (c.m_Tag != LIVE)
            ++s_Misuses;
    }

    int m_Value;
    uint32_t m_Tag;
};

// How each element type under test is made from a number and shown.
template<class T>
struct ELEMENT;
template<>
struct ELEMENT<int>
{
    static int make(int i) { return i; }
    static std::string show(int v) { return std::to_string(v); }
};
// Short texts live inside the std::string object itself, so moving one as bytes breaks it.
template<>
struct ELEMENT<std::string>
{
    // Even numbers give a long text and odd ones a short one, so consecutive elements mix heap
    // storage with the inline buffer.
    static std::string make(int i) { return i % 2 ? std::to_string(i) : "a text longer than the inline buffer " + std::to_string(i); }
    static std::string show(const std::string& v) { return v; }
};
template<>
struct ELEMENT<CCounted>
{
    static CCounted make(int i) { return CCounted(i); }
    static std::string show(const CCounted& v) { return std::to_string(v.value()); }
};
template<>
struct ELEMENT<CString>
{
    static CString make(int i) { return CString(ELEMENT<std::string>::make(i).c_str()); }
    static std::string show(const CString& v) { return v.c_str(); }
};

template<class T>
std::vector<std::string> Shown(const T* first, const T* last)
{
    std::vector<std::string> shown;
    for (; first != last; ++first)
        shown.push_back(ELEMENT<T>::show(*first));
    return shown;
}
template<class T>
std::vector<std::string> Shown(const CArray<T>& a)
{
    return Shown(a.begin(), a.end());
}
template<class T>
std::vector<std::string> Shown(const std::vector<T>& v)
{
    return Shown(v.data(), v.data() + v.size());
}

template<class T>
class CArrayElements : public ::testing::Test
{
protected:
    void SetUp() override { CCounted::s_Live = CCounted::s_Misuses = 0; }
    // Runs after the test body has ended and its arrays are destroyed, so an object still counted
    // here was leaked.
    void TearDown() override
    {
        EXPECT_EQ(CCounted::s_Live, 0) << "elements leaked or destroyed twice";
        EXPECT_EQ(CCounted::s_Misuses, 0) << "a raw slot was used as a live element";
    }

    static T make(int i) { return ELEMENT<T>::make(i); }

    // n fresh elements in an array of capacity n + room, and the same in a vector.
    void fill(CArray<T>& a, std::vector<T>& v, oeUInt n, oeUInt room)
    {
        // clear gives the storage back, so the reserve that follows sets the capacity to exactly n
        // + room. Storage kept from a larger fill would leave room where none is wanted.
        a.clear();
        v.clear();
        a.reserve(n + room);
        for (oeUInt i = 0; i < n; ++i)
        {
            v.push_back(make(m_Next++));
            a.pushBack(v.back());
        }
    }

    int m_Next = 1;
};

typedef ::testing::Types<int, std::string, CCounted, CString> ELEMENT_TYPES;
TYPED_TEST_SUITE(CArrayElements, ELEMENT_TYPES);
}

TYPED_TEST(CArrayElements, InsertEraseAndResizeMatchAVector)
{
    typedef TypeParam T;
    enum OP { ONE, COPIES, RANGE, ERASE, RESIZE };
    // at is the index the step works on; n counts the copies, elements or erasures, and for RESIZE
    // it is the new size.
    struct STEP
    {
        OP op;
        oeUInt at;
        oeUInt n;
    };
    // The comments give size / capacity after the step and the path it takes.
    const STEP steps[] = {
        {RANGE, 0, 5},    // 5/8, first storage
        {ONE, 2, 0},      // 6/8, tail longer than the insert
        {COPIES, 1, 2},   // 8/8
        {RANGE, 6, 3},    // 11/12, grows in the middle
        {ERASE, 1, 3},    // 8/12
        {RANGE, 6, 3},    // 11/12, tail shorter than the insert
        {COPIES, 10, 1},  // 12/12, tail as long as the insert
        {ERASE, 0, 1},    // 11/12
        {ONE, 0, 0},      // 12/12, at the front
        {COPIES, 3, 0},   // nothing
        {ERASE, 4, 0},    // nothing
        {RESIZE, 0, 20},  // 20/20, grows to the need
        {RESIZE, 0, 4},   // 4/20
        {COPIES, 2, 6},   // 10/20
        {ONE, 10, 0},     // 11/20, at the end
        {ERASE, 0, 11},   // 0/20
        {RANGE, 0, 2},    // 2/20
    };
    CArray<T> a;
    std::vector<T> v;
    int next = 1;
    for (size_t s = 0; s < sizeof steps / sizeof steps[0]; ++s)
    {
        SCOPED_TRACE("step " + std::to_string(s));
        const STEP& step = steps[s];
        // Catches a table whose index no longer fits the size left by the steps before it. The
        // position is rebuilt from that index each time because growth moves the storage.
        ASSERT_LE(step.at, a.size());
        T* const pos = a.begin() + step.at;
        T* result = nullptr;
        switch (step.op)
        {
        case ONE:
        {
            const T value = this->make(next++);
            result = a.insert(pos, value);
            v.insert(v.begin() + step.at, value);
            break;
        }
        case COPIES:
        {
            const T value = this->make(next++);
            result = a.insert(pos, step.n, value);
            v.insert(v.begin() + step.at, step.n, value);
            break;
        }
        case RANGE:
        {
            std::vector<T> source;
            for (oeUInt i = 0; i < step.n; ++i)
                source.push_back(this->make(next++));
            result = a.insert(pos, source.data(), source.data() + source.size());
            v.insert(v.begin() + step.at, source.begin(), source.end());
            break;
        }
        case ERASE:
            result = a.erase(pos, pos + step.n);
            v.erase(v.begin() + step.at, v.begin() + step.at + step.n);
            break;
        case RESIZE:
        {
            const T value = this->make(next++);
            a.resize(step.n, value);
            v.resize(step.n, value);
            result = a.begin() + step.at;
            break;
        }
        }
        // insert returns the first new element and erase the one after the last erased; both stand
        // at the index the step began with, in the new storage if it grew.
        EXPECT_EQ(result, a.begin() + step.at);
        EXPECT_EQ(Shown(a), Shown(v));
    }
    // The 20 comes from the first RESIZE: half again of 12 is 18, short of the 20 needed. Later
    // steps never need more, and neither erasing nor shrinking gives storage back.
    EXPECT_EQ(a.capacity(), 20u);
}

TYPED_TEST(CArrayElements, InsertsCopyValuesAndRangesThatLiveInTheArray)
{
    typedef TypeParam T;
    CArray<T> a;
    std::vector<T> v;
    // Room 0: every insert grows the storage; room 16: the tail moves in place.
    for (const oeUInt room : {0u, 16u})
    {
        SCOPED_TRACE("room " + std::to_string(room));

        this->fill(a, v, 6, room);
        // a[4] lies behind the insert position, so the array has to keep its value before the tail
        // moves or the storage is replaced.
        a.insert(a.begin() + 1, a[4]);
        v.insert(v.begin() + 1, T(v[4]));
        EXPECT_EQ(Shown(a), Shown(v));

        this->fill(a, v, 6, room);
        a.insert(a.begin(), 3, a[5]);
        v.insert(v.begin(), 3, T(v[5]));
        EXPECT_EQ(Shown(a), Shown(v));

        this->fill(a, v, 6, room);
        // The source straddles the position: index 1 stays where it is while 2 to 4 move back by
        // four. Calling the elements 1 to 6, the result is 1 2, then the copies 2 3 4 5, then 3 4
        // 5 6.
        a.insert(a.begin() + 2, a.begin() + 1, a.begin() + 5);
        // std::vector does not allow a range of its own as the source, so the model inserts from a
        // copy.
        const std::vector<T> before = v;
        v.insert(v.begin() + 2, before.begin() + 1, before.begin() + 5);
        EXPECT_EQ(Shown(a), Shown(v));

        this->fill(a, v, 6, room);
        // With room 0 both calls grow: the push takes the capacity from 6 to 9, and 10 elements
        // then need another block. Each argument thus sits in the storage that is being replaced.
        a.pushBack(a[0]);
        a.resize(10, a[1]);
        v.push_back(T(v[0]));
        v.resize(10, T(v[1]));
        EXPECT_EQ(Shown(a), Shown(v));
    }
}

TYPED_TEST(CArrayElements, CopiesAreElementWiseAndIndependent)
{
    typedef TypeParam T;
    CArray<T> big;
    CArray<T> small;
    std::vector<T> v;
    this->fill(big, v, 10, 0);
    const std::vector<std::string> bigShown = Shown(big);
    small.pushBack(this->make(100));

    CArray<T> copy(big);
    EXPECT_EQ(Shown(copy), bigShown);
    EXPECT_NE(copy.begin(), big.begin());
    copy[0] = this->make(200);
    EXPECT_EQ(Shown(big), bigShown);

    const T* const storage = copy.begin();
    copy = small;  // surplus elements destroyed, the storage kept
    EXPECT_EQ(Shown(copy), Shown(small));
    EXPECT_EQ(copy.begin(), storage);
    EXPECT_EQ(copy.capacity(), 10u);
    small = big;  // missing elements constructed
    EXPECT_EQ(Shown(small), bigShown);
    // Clearing the target before copying would lose the elements when both sides are the same
    // array.
    small = small;
    EXPECT_EQ(Shown(small), bigShown);

    const CArray<T> empty;
    const CArray<T> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.begin(), nullptr);
    EXPECT_EQ(emptyCopy.capacity(), 0u);
}

TEST(CArray, ElementsWithTextsAreDestroyedWhenTheirSlotEmpties)
{
    // No fixture resets the counters here. The inner block ends the array's life before the final
    // checks, so its destructor is counted too.
    CCounted::s_Live = CCounted::s_Misuses = 0;
    {
        CArray<CCounted> a;
        for (int i = 0; i < 6; ++i)
            a.pushBack(CCounted(i));
        EXPECT_EQ(CCounted::s_Live, 6);
        // The values go from 0 1 2 3 4 5 to 0 2 3 4 5, then 2 3 4 5, then 4 5; resize(1) leaves
        // the 4 checked below.
        a.eraseAt(1);
        EXPECT_EQ(CCounted::s_Live, 5);
        a.erase(a.begin());
        EXPECT_EQ(CCounted::s_Live, 4);
        a.erase(a.begin(), a.begin() + 2);
        EXPECT_EQ(CCounted::s_Live, 2);
        a.resize(1);
        EXPECT_EQ(CCounted::s_Live, 1);
        EXPECT_EQ(a[0].value(), 4);
        a.clear();
        EXPECT_EQ(CCounted::s_Live, 0);
        a.pushBack(CCounted(7));  // the destructor frees this one
    }
    EXPECT_EQ(CCounted::s_Live, 0);
    EXPECT_EQ(CCounted::s_Misuses, 0);
}

TEST(CArray, CapacityGrowsToEightThenByHalfOrToTheNeed)
{
    CArray<int> one;
    std::vector<oeUInt> capacities;
    std::vector<int> growsAt;
    for (int i = 1; i <= 100; ++i)
    {
        const oeUInt before = one.capacity();
        one.pushBack(i);
        if (one.capacity() != before)
        {
            capacities.push_back(one.capacity());
            growsAt.push_back(i);
        }
    }
    // Each growth adds half the capacity, rounded down: 27 + 13 = 40. It falls on the push after a
    // full block, so 8, 12 and 18 are followed by growth at 9, 13 and 19.
    EXPECT_EQ(capacities, (std::vector<oeUInt>{8, 12, 18, 27, 40, 60, 90, 135}));
    EXPECT_EQ(growsAt, (std::vector<int>{1, 9, 13, 19, 28, 41, 61, 91}));

    struct CASE
    {
        oeUInt reserve;
        std::vector<oeUInt> inserts;     // each inserted at once
        std::vector<oeUInt> capacities;  // after the reserve, then after each insert
    };
    // The new capacity is the greatest of 8, half again and the need. From 5 with 6 needed, 7
    // gives way to 8; from 8 with 13 needed, 12 gives way to 13.
    const CASE cases[] = {
        {0, {20, 1}, {0, 20, 30}},
        {5, {6, 1, 1, 1}, {5, 8, 8, 8, 12}},
        {0, {3, 10}, {0, 8, 13}},
        {100, {100, 1}, {100, 100, 150}},
    };
    for (const CASE& c : cases)
    {
        CArray<int> a;
        a.reserve(c.reserve);
        std::vector<oeUInt> seen{a.capacity()};
        for (const oeUInt n : c.inserts)
        {
            a.insert(a.end(), n, 1);
            seen.push_back(a.capacity());
        }
        EXPECT_EQ(seen, c.capacities) << "reserve " << c.reserve;
    }
}

TEST(CArray, StorageIsKeptUntilClearedAndReserveNeverShrinks)
{
    CArray<int> a;
    EXPECT_EQ(a.begin(), nullptr);
    EXPECT_EQ(a.end(), nullptr);
    EXPECT_EQ(a.capacity(), 0u);
    a.resize(10);
    int* const storage = a.begin();

    // A reserve below the capacity does nothing, and erasing all elements keeps the block. Of the
    // calls here only clear gives it back and returns begin and end to null.
    a.reserve(4);
    EXPECT_EQ(a.begin(), storage);
    EXPECT_EQ(a.capacity(), 10u);
    EXPECT_EQ(a.erase(a.begin() + 1), a.begin() + 1);
    EXPECT_EQ(a.erase(a.begin(), a.end()), storage);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.begin(), storage);
    EXPECT_EQ(a.capacity(), 10u);

    a.clear();
    EXPECT_EQ(a.begin(), nullptr);
    EXPECT_EQ(a.end(), nullptr);
    EXPECT_EQ(a.capacity(), 0u);
}

TEST(CArray, BadPositionsAreReportedOnceAndChangeNothing)
{
    const int x[] = {7, 8};
    struct CASE
    {
        const char* name;
        std::function<int*(CArray<int>&)> call;
        const char* expression;  // null: no report
    };
    // These must match, character for character, the conditions written in the array's checks, so
    // rewording a check means changing the text here.
    const char* const POS = "(Pos >= begin()) && (Pos <= end())";
    const char* const RANGE = "(First >= begin()) && (Last <= end())";
    const char* const ONE = "(Pos >= begin()) && (Pos < end())";
    const char* const INDEX = "(Index >= 0) && (Index < size())";
    // A reversed range or a count of zero does nothing and reports nothing, but an empty range at
    // a bad position is still reported. The unsigned literals 2u and 0u stand for the count of
    // copies.
    const CASE cases[] = {
        {"insert past the end", [](CArray<int>& a) { return a.insert(a.end() + 1, 9); }, POS},
        {"insert before the begin", [](CArray<int>& a) { return a.insert(a.begin() - 1, 2u, 9); }, POS},
        {"insert a range past the end", [&](CArray<int>& a) { return a.insert(a.end() + 1, x, x + 2); }, POS},
        {"insert an empty range past the end", [&](CArray<int>& a) { return a.insert(a.end() + 1, x, x); }, POS},
        {"erase past the end", [](CArray<int>& a) { return a.erase(a.begin() + 1, a.end() + 1); }, RANGE},
        {"erase before the begin", [](CArray<int>& a) { return a.erase(a.begin() - 1, a.begin() + 1); }, RANGE},
        {"erase the end", [](CArray<int>& a) { return a.erase(a.end()); }, ONE},
        {"eraseAt -1", [](CArray<int>& a) { a.eraseAt(-1); return a.end(); }, INDEX},
        {"eraseAt size", [](CArray<int>& a) { a.eraseAt(3); return a.end(); }, INDEX},
        {"reversed erase", [](CArray<int>& a) { return a.erase(a.begin() + 2, a.begin() + 1); }, nullptr},
        {"reversed insert range", [&](CArray<int>& a) { a.insert(a.begin(), x + 2, x); return a.end(); }, nullptr},
        {"insert no copies", [](CArray<int>& a) { a.insert(a.begin(), 0u, 9); return a.end(); }, nullptr},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.name);
        CArray<int> a;
        for (int i = 1; i <= 3; ++i)
            a.pushBack(i);
        OETest::CAssertCapture capture;
        int* const result = c.call(a);
        EXPECT_EQ(Shown(a), (std::vector<std::string>{"1", "2", "3"}));
        EXPECT_EQ(a.capacity(), 8u);
        if (!c.expression)
        {
            EXPECT_EQ(capture.count(), 0u);
            continue;
        }
        ASSERT_EQ(capture.count(), 1u);
        EXPECT_EQ(capture.reports()[0].expression, c.expression);
        // A refused insert or erase returns end(); eraseAt gives no pointer to check, so its
        // entries supply that value themselves.
        EXPECT_EQ(result, a.end());
    }

    // An empty array has no position but its null begin.
    CArray<int> empty;
    OETest::CAssertCapture capture;
    empty.eraseAt(0);
    empty.erase(empty.begin());
    // begin and end are both null here, so a foreign pointer fails the position check, and the
    // end() returned for a refusal is null.
    EXPECT_EQ(empty.insert(const_cast<int*>(x), 1), nullptr);
    EXPECT_EQ(capture.count(), 3u);
    EXPECT_EQ(empty.begin(), nullptr);
}

TEST(CArray, ContainsFindsWordsAndPointers)
{
    int objects[3];
    CArray<int*> pointers;
    pointers.pushBack(&objects[0]);
    pointers.pushBack(&objects[2]);
    EXPECT_TRUE(pointers.contains(&objects[2]));
    EXPECT_FALSE(pointers.contains(&objects[1]));
    EXPECT_FALSE(CArray<oeUInt>().contains(0));
}

namespace
{
oeConstStr TextOf(const CString& s)
{
    return s.c_str();
}

struct NAMED
{
    oeConstStr szName;
    int id;
};
oeConstStr NameOf(const NAMED& r)
{
    return r.szName;
}

template<class ARRAY>
std::vector<int> Ids(const ARRAY& a)
{
    std::vector<int> ids;
    for (const NAMED& r : a)
        ids.push_back(r.id);
    return ids;
}

typedef CSortedArray<int, OrderByValue<int>> INT_ARRAY;

// The sorted array offers no insert that picks its own position.
template<class A, class = void>
struct CAN_INSERT_AT : std::false_type {};
// Chosen only if the call compiles; otherwise the substitution fails without an error and the
// primary template's false remains.
template<class A>
struct CAN_INSERT_AT<A, std::void_t<decltype(std::declval<A&>().insert(std::declval<int*>(), 1))>> : std::true_type {};
template<class A, class = void>
struct CAN_PUSH_BACK : std::false_type {};
template<class A>
struct CAN_PUSH_BACK<A, std::void_t<decltype(std::declval<A&>().pushBack(1))>> : std::true_type {};
// The plain array must answer true, or a trait that is false for everything would let the next
// line pass without meaning.
static_assert(CAN_INSERT_AT<CArray<int>>::value && CAN_PUSH_BACK<CArray<int>>::value);
static_assert(!CAN_INSERT_AT<INT_ARRAY>::value && !CAN_PUSH_BACK<INT_ARRAY>::value);
}

TEST(CSortedArray, CaseInsensitiveNamesPutAnEqualNameBeforeTheOneMet)
{
    CSortedArray<CString, OE::OrderByNameICase<CString, TextOf>> names;
    EXPECT_EQ(names.insert(CString("Beta")), 0);
    EXPECT_EQ(names.insert(CString("alpha")), 0);
    // Equal to "alpha" when case is ignored, so the search meets that one at 0 and the new name
    // takes its place, pushing it to 1 and Beta to 2.
    EXPECT_EQ(names.insert(CString("ALPHA")), 0);
    EXPECT_EQ(names.search("beta"), 2);
    EXPECT_EQ(Shown(names), (std::vector<std::string>{"ALPHA", "alpha", "Beta"}));
    EXPECT_EQ(names.search("gamma"), -1);
    EXPECT_EQ(names.search(CString("BETA")), 2);
}

TEST(CSortedArray, EmptyArrayHasNoPositions)
{
    const INT_ARRAY a;
    // Starts as the opposite of the expected answer, so a call that never writes it fails.
    bool bFound = true;
    EXPECT_EQ(a.search(1), -1);
    EXPECT_EQ(a.searchFirst(1), -1);
    // An empty array gives -1 even as an insert position, not 0. Code that inserts has to treat
    // that as the front, as insertUnique shows below by returning 0.
    EXPECT_EQ(a.findInsertPos(1), -1);
    EXPECT_EQ(a.findUniqueInsertPos(1, bFound), -1);
    EXPECT_FALSE(bFound);
    EXPECT_EQ(a.indexOf(1), -1);

    INT_ARRAY b;
    EXPECT_EQ(b.insertUnique(5, bFound), 0);
    EXPECT_FALSE(bFound);
}

TEST(CSortedArray, FindInsertPosMeetsAnEqualOrTheFirstGreater)
{
    INT_ARRAY a;
    for (const int v : {30, 10, 50, 20, 40})
        a.insert(v);
    struct CASE
    {
        int key;
        oeInt pos;
        bool bFound;
    };
    // The array is 10 20 30 40 50. An equal key gives its own index, a missing one that of the
    // first greater: 15 gives 1, and 60, above them all, gives the size, 5.
    const CASE cases[] = {
        {5, 0, false}, {10, 0, true}, {15, 1, false}, {30, 2, true}, {45, 4, false}, {50, 4, true}, {60, 5, false},
    };
    for (const CASE& c : cases)
    {
        bool bFound = !c.bFound;
        EXPECT_EQ(a.findInsertPos(c.key), c.pos) << c.key;
        EXPECT_EQ(a.findUniqueInsertPos(c.key, bFound), c.pos) << c.key;
        EXPECT_EQ(bFound, c.bFound) << c.key;
        EXPECT_EQ(a.search(c.key), c.bFound ? c.pos : -1) << c.key;
    }
}

// A set held back joins in one merge, before, after or among the elements,
// through the room reserved for it: the storage stays where it was. Without
// that room nothing changes.
TEST(CSortedArray, AHeldBackSetJoinsInOneMergeThroughReservedRoom)
{
    // Ordered by the same rule as the array; a merge in one pass relies on both sides running in
    // one order.
    typedef OE::CBTreeSet<int, OrderByValue<int>, 4, 4> SET;
    struct CASE
    {
        std::vector<int> held;
        std::vector<int> pending;
    };
    const CASE cases[] = {
        {{}, {3, 1, 2}},
        {{10, 20}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {{10, 20}, {21, 30}},
        {{10, 20, 30, 40}, {35, 5, 15, 25, 45, 11}},
    };
    for (const CASE& c : cases)
    {
        INT_ARRAY a;
        SET pending;
        std::vector<int> all = c.held;
        for (const int v : c.held)
            a.insert(v);
        for (const int v : c.pending)
        {
            // Room is asked for before each element joins the set, counting those held, those
            // waiting and this one, so the merge later needs no allocation.
            a.reserveForMerge(static_cast<oeUInt>(c.held.size() + pending.size() + 1));
            ASSERT_TRUE(pending.insert(v));
            all.push_back(v);
        }
        std::sort(all.begin(), all.end());
        const int* const pStorage = a.begin();
        // The function turns a set element into an array element; here both are the same ints. The
        // last case gives 5 10 11 15 20 25 30 35 40 45.
        ASSERT_TRUE(a.mergeSet(pending, [](int v) { return v; }));
        EXPECT_EQ(std::vector<int>(a.begin(), a.end()), all);
        if (pStorage)
        {
            EXPECT_EQ(a.begin(), pStorage);
        }
    }

    INT_ARRAY a;
    for (const int v : {1, 2, 3, 4, 5, 6, 7, 8})
        a.insert(v);
    // Eight elements fill the first storage exactly, so there is no room for one more and the
    // merge has to refuse.
    ASSERT_EQ(a.capacity(), a.size());
    SET pending;
    ASSERT_TRUE(pending.insert(0));
    OETest::CAssertCapture capture;
    EXPECT_FALSE(a.mergeSet(pending, [](int v) { return v; }));
    EXPECT_EQ(capture.count(), 1u);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(CSortedArray, RandomInsertsStaySortedAndSearchable)
{
    std::mt19937 random(2024);
    INT_ARRAY a;
    std::vector<int> model;
    for (int i = 0; i < 400; ++i)
    {
        const int v = static_cast<int>(random() % 60);
        const oeInt index = a.insert(v);
        ASSERT_GE(index, 0);
        ASSERT_EQ(a[index], v);
        model.insert(std::lower_bound(model.begin(), model.end(), v), v);
        ASSERT_TRUE(std::is_sorted(a.begin(), a.end()));
    }
    ASSERT_EQ(std::vector<int>(a.begin(), a.end()), model);
    for (int key = -1; key <= 61; ++key)
    {
        // The index of the first element not below key. It can equal the size, so bPresent tests
        // the bound before reading the model.
        const oeInt first = static_cast<oeInt>(std::lower_bound(model.begin(), model.end(), key) - model.begin());
        const bool bPresent = first < static_cast<oeInt>(model.size()) && model[first] == key;
        const oeInt hit = a.search(key);
        if (!bPresent)
        {
            EXPECT_EQ(hit, -1) << key;
            EXPECT_EQ(a.searchFirst(key), -1) << key;
            EXPECT_EQ(a.findInsertPos(key), first) << key;
            continue;
        }
        // search may stop on any of several equal elements. searchFirst must go back to the first
        // of them, while findInsertPos meets the same one as search.
        ASSERT_GE(hit, 0) << key;
        EXPECT_EQ(a[hit], key);
        EXPECT_EQ(a.searchFirst(key), first) << key;
        EXPECT_EQ(a.findInsertPos(key), hit) << key;
    }
}

TEST(CSortedArray, InsertUniqueKeepsOneOfEachKey)
{
    std::mt19937 random(7);
    INT_ARRAY a;
    std::set<int> model;
    for (int i = 0; i < 300; ++i)
    {
        const int v = static_cast<int>(random() % 80);
        bool bExisted = false;
        const oeUInt sizeBefore = a.size();
        const oeInt index = a.insertUnique(v, bExisted);
        // second is true for a new value, the reverse of bExisted. The index returned names the
        // element already there when nothing was added.
        EXPECT_EQ(bExisted, !model.insert(v).second);
        EXPECT_EQ(a.size(), sizeBefore + (bExisted ? 0 : 1));
        ASSERT_EQ(a[index], v);
    }
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), std::vector<int>(model.begin(), model.end()));
    EXPECT_EQ(a.insertUnique(*model.begin()), 0);
}

TEST(CSortedArray, IndexOfFindsTheElementItselfAmongEqualKeys)
{
    struct ENTITY
    {
        int priority;
    };
    // One overload serves the array of pointers and one the array of records. Both rank by
    // priority alone, so three of the entities below tie.
    struct BY_PRIORITY
    {
        static int compare(const ENTITY* a, const ENTITY* b) { return a->priority - b->priority; }
        static int compare(const ENTITY& a, const ENTITY& b) { return a.priority - b.priority; }
    };
    ENTITY entities[] = {{5}, {5}, {1}, {5}, {9}};
    ENTITY stranger{5};

    // Pointers are told apart by value.
    CSortedArray<ENTITY*, BY_PRIORITY> pointers;
    for (ENTITY& e : entities)
        pointers.insert(&e);
    for (ENTITY& e : entities)
    {
        const oeInt index = pointers.indexOf(&e);
        ASSERT_GE(index, 0);
        EXPECT_EQ(pointers[index], &e);
    }
    EXPECT_EQ(pointers.indexOf(&stranger), -1);

    // Records without == by their address in the array.
    CSortedArray<ENTITY, BY_PRIORITY> records;
    for (const ENTITY& e : entities)
        records.insert(e);
    // The argument must be the reference into the array: a copy would have another address and
    // give -1, as stranger does.
    for (oeInt i = 0; i < static_cast<oeInt>(records.size()); ++i)
        EXPECT_EQ(records.indexOf(records[i]), i);
    EXPECT_EQ(records.indexOf(stranger), -1);
}

TEST(CSortedArray, NumberOrdersFollowTheSignOfTheType)
{
    CSortedArray<oeUInt, OrderByValue<oeUInt>> words;
    // Compared as signed numbers, 0x80000000 and 0xFFFFFFFF would come before 1.
    for (const oeUInt v : {0xFFFFFFFFu, 1u, 0x80000000u})
        words.insert(v);
    EXPECT_EQ(std::vector<oeUInt>(words.begin(), words.end()), (std::vector<oeUInt>{1u, 0x80000000u, 0xFFFFFFFFu}));

    INT_ARRAY ints;
    // An order by subtraction would overflow on 1 and INT_MIN and could reverse them.
    for (const int v : {1, INT_MIN, -1})
        ints.insert(v);
    EXPECT_EQ(std::vector<int>(ints.begin(), ints.end()), (std::vector<int>{INT_MIN, -1, 1}));
}

TEST(CSortedArray, PointerOrderComparesTheFullAddress)
{
    if (sizeof(void*) < 8)
        GTEST_SKIP() << "addresses have 32 bits";
    // Addresses equal in their low 32 bits, and one with the top bit set; never dereferenced.
    const uint64_t raw[] = {0x8000000000000010ull, 0x0000000200000010ull, 0x0000000100000010ull, 0x0000000000000020ull};
    CSortedArray<const void*, OrderByValue<const void*>> pointers;
    for (const uint64_t r : raw)
        pointers.insert(reinterpret_cast<const void*>(static_cast<uintptr_t>(r)));
    std::vector<uint64_t> order;
    for (const void* p : pointers)
        order.push_back(reinterpret_cast<uintptr_t>(p));
    // A signed comparison would put 0x8000000000000010 first, and one cut to 32 bits would take
    // the three addresses ending in 0x10 as equal.
    EXPECT_EQ(order, (std::vector<uint64_t>{0x20ull, 0x100000010ull, 0x200000010ull, 0x8000000000000010ull}));
    for (const uint64_t r : raw)
        EXPECT_GE(pointers.search(reinterpret_cast<const void*>(static_cast<uintptr_t>(r))), 0);
    EXPECT_EQ(pointers.search(reinterpret_cast<const void*>(static_cast<uintptr_t>(0x300000010ull))), -1);
    EXPECT_EQ(pointers.search(reinterpret_cast<const void*>(static_cast<uintptr_t>(0x10ull))), -1);
}

TEST(CSortedArray, NameOrdersCompareCaseOrBytesWithNullAsEmpty)
{
    const NAMED records[] = {{"b", 1}, {"B", 2}, {"\xE9t\xE9", 3}, {nullptr, 4}, {"a", 5}, {"", 6}};
    CSortedArray<NAMED, OE::OrderByNameBytes<NAMED, NameOf>> bytes;
    CSortedArray<NAMED, OE::OrderByNameICase<NAMED, NameOf>> icase;
    for (const NAMED& r : records)
    {
        bytes.insert(r);
        icase.insert(r);
    }
    // Byte order puts capitals first and bytes above 127 last; null and "" are equal.
    EXPECT_EQ(Ids(bytes), (std::vector<int>{6, 4, 2, 5, 1, 3}));
    EXPECT_EQ(Ids(icase), (std::vector<int>{6, 4, 5, 2, 1, 3}));
    EXPECT_EQ(bytes.search("b"), 4);
    EXPECT_EQ(bytes.search("A"), -1);
    EXPECT_EQ(icase.search("A"), 2);
    // The cast gives the null the type of a name. It is searched as empty text, and 0 is the first
    // of the two records that tie there.
    EXPECT_EQ(icase.searchFirst(static_cast<oeConstStr>(nullptr)), 0);
    EXPECT_EQ(icase.searchFirst("b"), 3);
}

TEST(SearchByName, BisectsAConstantTableIgnoringCase)
{
    using namespace OE;
    // Has to be sorted without regard to case for the bisection: by bytes the lower-case scale
    // would come after Visible.
    static const PROPERTY_INFO table[] = {
        {"Active", "Takes part in updates", "bool", "true", nullptr, PROPERTY_FLAG_GET | PROPERTY_FLAG_SET},
        {"Name", "Name of the entity", "string", "", nullptr, PROPERTY_FLAG_SAVE | PROPERTY_FLAG_LOAD},
        {"Position", "Place in the scene", "vector3", "0,0,0", nullptr, PROPERTY_FLAG_SAVE},
        {"scale", "Uniform scale", "float", "1", "> 0", PROPERTY_FLAG_ADVANCED},
        {"Visible", "Drawn when set", "bool", "true", nullptr, PROPERTY_FLAG_DEFAULT},
    };
    const oeInt count = sizeof table / sizeof table[0];
    struct CASE
    {
        oeInt count;
        oeConstStr name;
        oeInt index;
    };
    // A count of 3 hides scale at index 3, a prefix such as Pos is no match, and a null name or a
    // count of zero or less gives -1.
    const CASE cases[] = {
        {count, "active", 0}, {count, "NAME", 1}, {count, "Position", 2}, {count, "Scale", 3}, {count, "visible", 4},
        {count, "Pos", -1},   {count, "Zoom", -1}, {count, "", -1},        {count, nullptr, -1}, {3, "scale", -1},
        {0, "Active", -1},    {-1, "Active", -1},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(SearchByName(c.count, table, c.name), c.index) << c.count << " " << (c.name ? c.name : "null");
}

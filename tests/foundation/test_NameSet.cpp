/*
 * Checks four kinds of shared text storage: the sorted name set, the global pool of string
 * buffers, two indexes over one set of network strings, and text assignment that keeps a small
 * buffer. The name set tests go mostly through a search-then-insert helper and compare the
 * pointers it returns, since a name's record address serves as its handle. Positions shift as
 * names are inserted, so tests keep pointers across insertions rather than indexes. The pool is a
 * global, so its fixture deletes and creates it around each test.
 */
#include "oeCore/Utils/CNameSet.h"
#include "oeCore/foundation/NetworkStringIDList.h"
#include "oeCore/foundation/StringBufferPool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// What the owners do: search, and insert into a local N-character buffer only when absent.
template<oeUInt N>
oeConstStr Intern(OE::CNameSet<N>& set, oeConstStr szName)
{
    oeInt index = set.search(szName);
    if (index < 0)
    {
        char buffer[N] = {};
        // Cuts a longer name to N - 1 characters and terminates it.
        std::snprintf(buffer, N, "%s", szName);
        index = set.insert(buffer);
    }
    // Points into the set's record, not into the buffer, which is gone on return.
    return set[index];
}

template<oeUInt N>
std::vector<std::string> Names(const OE::CNameSet<N>& set)
{
    std::vector<std::string> names;
    for (oeUInt i = 0; i < set.size(); ++i)
        names.push_back(set[static_cast<oeInt>(i)]);
    return names;
}

TEST(NameSet, EqualNamesIgnoringCaseShareOneRecordSpelledAsFirstInterned)
{
    OE::CNameSet<64> set;
    oeConstStr hAlpha = Intern(set, "ALPHA");
    EXPECT_EQ(hAlpha, Intern(set, "alpha"));
    EXPECT_STREQ("ALPHA", hAlpha);
    // The result of search is a position in the order, so 0 is a hit and only a negative value
    // means absent.
    EXPECT_EQ(0, set.search("Alpha"));
    EXPECT_EQ(-1, set.search("alphas"));
    EXPECT_EQ(hAlpha, set.find("Alpha"));
    EXPECT_EQ(nullptr, set.find("alphas"));
    EXPECT_EQ(nullptr, set.find(nullptr));

    Intern(set, "gamma");
    char beta[64] = "beta";
    // "beta" falls between the two names held, so it takes position 1 and "gamma" moves to 2.
    EXPECT_EQ(1, set.insert(beta));
    EXPECT_EQ((std::vector<std::string>{"ALPHA", "beta", "gamma"}), Names(set));
    EXPECT_EQ(hAlpha, set[0]) << "records never move";
}

// Fills one block exactly, adds one name to open a second, then interns the first names again in
// the other case. Getting the old handles back shows that growth neither moved a record nor made a
// duplicate.
template<oeUInt N>
void ExpectSecondBlockOnRecord(oeUInt recordsPerBlock)
{
    OE::CNameSet<N> set;
    std::vector<oeConstStr> handles;
    char name[16];
    for (oeUInt i = 0; i < recordsPerBlock; ++i)
    {
        std::snprintf(name, sizeof name, "n%05u", i);
        handles.push_back(Intern(set, name));
    }
    EXPECT_EQ(1u, set.getBlockCount()) << N;
    // "last" sorts before "n00000", so the position of each earlier name shifts by one while its
    // handle has to stay valid.
    Intern(set, "last");
    EXPECT_EQ(2u, set.getBlockCount()) << N;
    for (oeUInt i = 0; i < recordsPerBlock; ++i)
    {
        std::snprintf(name, sizeof name, "N%05u", i);
        EXPECT_EQ(handles[i], Intern(set, name)) << N << " " << name;
    }
}

TEST(NameSet, BlocksHoldTheirFixedNumberOfRecords)
{
    // The number of records, not a common byte size, is what is fixed: 256 * 32 is 8192
    // characters, while 32 * 128 is 4096.
    ExpectSecondBlockOnRecord<32>(256);
    ExpectSecondBlockOnRecord<64>(256);
    ExpectSecondBlockOnRecord<128>(32);
    ExpectSecondBlockOnRecord<256>(64);
    static_assert(OE::CNameSet<64>::RECORDS_PER_BLOCK * 64 == 16384, "");
    static_assert(OE::CNameSet<256>::RECORDS_PER_BLOCK * 256 == 16384, "");
}

TEST(NameSet, ClearReusesTheRecordsWithoutANewBlock)
{
    OE::CNameSet<128> set;
    for (oeConstStr sz : {"a", "b", "c"})
        Intern(set, sz);
    set.clear();
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(-1, set.search("a"));
    EXPECT_EQ(nullptr, set.find("a"));
    // 32 names fill one block of this record size. Had the three cleared records not been reused,
    // 35 would be needed and a second block would appear.
    for (int i = 0; i < 32; ++i)
        Intern(set, std::to_string(i).c_str());
    EXPECT_EQ(1u, set.getBlockCount());
}

// Past the sizes at which the hash of the names grows, every name is found
// by its handle in any case, and nothing else is.
TEST(NameSet, FindsEveryNameHeldWhateverItsCaseAndNoOther)
{
    OE::CNameSet<64> set;
    std::vector<oeConstStr> handles;
    for (int i = 0; i < 300; ++i)
        handles.push_back(Intern(set, ("Name_" + std::to_string(i)).c_str()));
    // Looks names up only after the last insertion, so early handles are checked against the fully
    // grown hash.
    for (int i = 0; i < 300; ++i)
    {
        EXPECT_EQ(handles[static_cast<size_t>(i)], set.find(("NAME_" + std::to_string(i)).c_str())) << i;
        EXPECT_EQ(nullptr, set.find(("name_" + std::to_string(i) + "x").c_str())) << i;
    }
}

TEST(NameSet, AnUnterminatedBufferMakesATerminatedRecord)
{
    OE::CNameSet<32> set;
    char buffer[32];
    std::memset(buffer, 'x', sizeof buffer);
    const oeInt index = set.insert(buffer);
    // The last of the 32 characters gives way to the terminator, which leaves 31.
    EXPECT_EQ(std::string(31, 'x'), set[index]);
}

TEST(NameSet, CopiedNamesAreOutsideTheOrderUntilTheOwnerInsertsThem)
{
    OE::CNameSet<64> set;
    Intern(set, "b");
    char buffer[64] = "a";
    oeConstStr hA = set.copyName(buffer);
    // The record exists, but neither search nor find sees it until insertPointer puts it in the
    // order, here at 0, before "b".
    EXPECT_EQ(-1, set.search("a"));
    EXPECT_EQ(nullptr, set.find("a"));
    EXPECT_EQ(0, set.insertPointer(hA));
    EXPECT_EQ(hA, set[set.search("A")]);
    EXPECT_EQ(hA, set.find("A"));
}

// Each test starts without a pool and leaves none.
class StringBufferPool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Creation keeps a pool that already exists, so one left over has to be deleted first for
        // the counts to start from zero.
        OE::DeleteStringBufferPool();
        OE::CreateStringBufferPool();
    }
    void TearDown() override { OE::DeleteStringBufferPool(); }
};

TEST_F(StringBufferPool, KeepsBuffersOfUpTo256Characters)
{
    struct CASE
    {
        oeUInt capacity;
        bool bKept;
    };
    // The kept case has to come last. Each round gets the same string back, so a buffer kept from
    // 256 would still be there in a following round with capacity 0, which expects none.
    for (const CASE& c : {CASE{0, false}, CASE{300, false}, CASE{256, true}})
    {
        OE::CString* pString = OE::g_pStringBufferPool->allocate();
        if (c.capacity)
        {
            pString->reserve(c.capacity);
            ASSERT_EQ(c.capacity, pString->capacity());
            *pString += "some text";
        }
        // Taken before the release, to tell afterwards whether the same buffer came back. It is
        // null when nothing was reserved.
        const char* pBuffer = pString->begin();
        OE::ReleaseStringBuffer(pString);
        EXPECT_EQ(1u, OE::g_pStringBufferPool->getFreeCount());

        OE::CString* pAgain = OE::g_pStringBufferPool->allocate();
        EXPECT_EQ(pString, pAgain);
        EXPECT_TRUE(pAgain->empty()) << c.capacity;
        EXPECT_STREQ("", pAgain->c_str());
        if (c.bKept)
        {
            EXPECT_EQ(pBuffer, pAgain->begin()) << c.capacity;
            EXPECT_EQ(c.capacity, pAgain->capacity());
        }
        else
            EXPECT_EQ(nullptr, pAgain->begin()) << c.capacity;
        OE::ReleaseStringBuffer(pAgain);
    }
}

TEST_F(StringBufferPool, DeleteClearsTheGlobalSoThatCreationMakesANewPool)
{
    OE::CStringBufferPool* pPool = OE::g_pStringBufferPool;
    OE::CreateStringBufferPool();
    EXPECT_EQ(pPool, OE::g_pStringBufferPool) << "created only when absent";

    // Buffers of used and free strings alike go with the pool (ASan checks).
    OE::g_pStringBufferPool->allocate()->reserve(100);
    OE::CString* pFree = OE::g_pStringBufferPool->allocate();
    *pFree = "free";
    OE::ReleaseStringBuffer(pFree);

    OE::DeleteStringBufferPool();
    EXPECT_EQ(nullptr, OE::g_pStringBufferPool);
    // Deleting with no pool present has to be harmless, as SetUp and TearDown may both do it.
    OE::DeleteStringBufferPool();
    OE::CreateStringBufferPool();
    ASSERT_NE(nullptr, OE::g_pStringBufferPool);
    // The count shows that the pool is new, since the old one still had a string in use. The
    // address would prove nothing, as the heap may hand out the same one again.
    EXPECT_EQ(0u, OE::g_pStringBufferPool->getUsedCount());
}

// The text set holds the records and the id index holds pointers to them. By text the order is
// Crate, door, Player; by id it is 2, 7, 0xFFFFFFFE.
TEST(NetworkStringIDList, TwoIndexesOverTheSameRecords)
{
    OE::CNetworkStringSet byText;
    OE::CNetworkStringIdIndex byId;
    char texts[3][8] = {"Player", "door", "Crate"};
    const oeUInt ids[3] = {7, 0xFFFFFFFEu, 2};
    for (int i = 0; i < 3; ++i)
    {
        const oeInt index = byText.insert(OE::NETWORK_STRING_ID{texts[i], ids[i]});
        // The index has to be used at once: "door" goes in at 0 and pushes "Player" to 1, and
        // "Crate" then shifts both.
        byId.insert(byText[index]);
    }

    EXPECT_EQ(0, byText.search("crate"));
    EXPECT_EQ(2, byText.search("PLAYER"));
    EXPECT_EQ(-1, byText.search("lamp"));
    EXPECT_EQ(0, byId.search(2u));
    // Compared as signed, this id would be -2 and come first instead of last.
    EXPECT_EQ(2, byId.search(0xFFFFFFFEu)) << "ids compare unsigned";
    EXPECT_EQ(-1, byId.search(3u));

    OE::NETWORK_STRING_ID* pDoor = byText[byText.search("Door")];
    EXPECT_EQ(2, byId.indexOf(pDoor));
    // The pointer leaves the id index before the record is erased, because erasing frees the slot
    // it points to.
    byId.eraseAt(byId.indexOf(pDoor));
    byText.eraseAt(byText.search("Door"));
    EXPECT_EQ(2u, byText.size());
    EXPECT_EQ(-1, byId.search(0xFFFFFFFEu));

    const oeInt index = byText.insert(OE::NETWORK_STRING_ID{texts[1], 9});
    EXPECT_EQ(pDoor, byText[index]) << "the freed slot is reused";
    EXPECT_EQ(1u, byText.getBlockCount());
}
}

// A text set into a string of a pooled record reuses its buffer up to 256
// characters, as the pool keeps them; past that, or from its own buffer, it
// is assigned.
TEST(SetTextKeepingBuffer, ReusesASmallBufferAndAssignsOtherwise)
{
    OE::CString text("a long enough text");
    const char* const pBuffer = text.begin();
    OE::SetTextKeepingBuffer(text, "short");
    EXPECT_STREQ(text.c_str(), "short");
    EXPECT_EQ(text.begin(), pBuffer);
    OE::SetTextKeepingBuffer(text, "");
    EXPECT_STREQ(text.c_str(), "");
    EXPECT_EQ(text.begin(), pBuffer);

    OE::SetTextKeepingBuffer(text, std::string(40, 'x').c_str());
    EXPECT_EQ(text.length(), 40u);
    EXPECT_EQ(text.capacity(), 40u) << "too long for the buffer: assigned";

    OE::CString own("abcdefghijklmnop");
    // The source lies inside the destination's own buffer, so it must not be overwritten before it
    // is read. Skipping 3 of 16 characters leaves 13.
    OE::SetTextKeepingBuffer(own, own.c_str() + 3);
    EXPECT_STREQ(own.c_str(), "defghijklmnop");

    OE::CString large(std::string(300, 'y').c_str());
    OE::SetTextKeepingBuffer(large, "z");
    EXPECT_STREQ(large.c_str(), "z");
    EXPECT_EQ(large.capacity(), 15u) << "a buffer past 256 characters is not kept";
    OE::SetTextKeepingBuffer(large, nullptr);
    EXPECT_TRUE(large.empty());
}

// Network string identifiers: the table, the announcement a server makes of
// each new identifier, the whole-table message sent, serialized and merged,
// and what a received string-identifier message may not do.
#include "RecordingNetwork.h"

#include "oeCore/Utils/CSerializeBuffer.h"
#include "oeCore/events/EventLinkSeam.h"
#include "oeCore/foundation/NetworkStringIDList.h"
#include "oeCore/foundation/NetworkStringIDs.h"
#include "oeCore/oeApplication.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeNetwork.h"
#include "oeCore/oeSystem.h"

#include "../AssertCapture.h"
#include "../LogCapture.h"
#include "reflection/ReflectionFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
typedef std::vector<uint8_t> BYTES;
constexpr oeUInt NONE = OE::INVALID_NETWORK_STRING_ID;

// A string-identifier message built byte by byte, as a peer would send it.
class CIDMessage
{
public:
    // The head takes 7 bytes: the type in byte 1, the count in bytes 4 and 5 with the low byte
    // first, and the mode in byte 6. The count is not tied to the entries added later, so a test
    // can announce two entries and supply one.
    explicit CIDMessage(uint16_t count, uint8_t mode = OE::NETWORK_STRING_IDS_WHOLE_TABLE)
        : m_Bytes{0, OE::NMTYPE_NETWORK_STRING_IDS, 0, 0, static_cast<uint8_t>(count),
                  static_cast<uint8_t>(count >> 8), mode}
    {
    }
    // An entry as the format gives it: identifier, length, characters, 0 byte.
    CIDMessage& entry(oeUInt id, const std::string& text) { return raw(id, text.size(), text + std::string(1, '\0')); }
    // An entry whose length field and bytes are chosen apart.
    CIDMessage& raw(oeUInt id, size_t length, const std::string& bytes)
    {
        // Low byte first: identifier 0x10000 goes out as 0, 0, 1, 0.
        for (int i = 0; i < 4; ++i)
            m_Bytes.push_back(static_cast<uint8_t>(id >> (8 * i)));
        // Only the low 16 bits of the length are written; 500 becomes 0xF4, 0x01.
        m_Bytes.push_back(static_cast<uint8_t>(length));
        m_Bytes.push_back(static_cast<uint8_t>(length >> 8));
        // The bytes go in exactly as given, with no 0 byte added, so a caller of raw() supplies
        // its own or leaves it out on purpose.
        m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    const BYTES& bytes() const { return m_Bytes; }

private:
    BYTES m_Bytes;
};

class CModeApplication final : public OE::INetworkApplication
{
public:
    // The mode is read on each call, so a test can change role midway by assigning the public
    // field.
    oeUInt getNetworkMode() override { return mode; }
    oeUInt mode = OE::NETWORK_MODE_LISTEN_SERVER;
};

// The active scene as the links answer it: loading or not.
class CLoadingLinks final : public OE::IEventLinkSeam
{
public:
    // The object installs itself for its own lifetime and puts the earlier seam back when it is
    // destroyed. Nested instances must therefore end in reverse order, as locals in a scope do.
    CLoadingLinks() { m_pPrevious = OE::SetEventLinkSeam(this); }
    ~CLoadingLinks() override { OE::SetEventLinkSeam(m_pPrevious); }
    bool isActiveSceneLoading() override { return true; }

private:
    OE::IEventLinkSeam* m_pPrevious;
};

oeResult Receive(const BYTES& bytes)
{
    return OE::RecvSyncNetworkStringIDs(bytes.data(), static_cast<oeUInt>(bytes.size()));
}

// The table as "text=id" in text order.
std::vector<std::string> Table()
{
    std::vector<std::string> table;
    // A missing table and an empty one both give an empty list; a test that must tell them apart
    // checks the pointer itself.
    if (OE::g_pNetworkStrings)
        for (const OE::NETWORK_STRING_ID* pRecord : *OE::g_pNetworkStrings)
            table.push_back(std::string(pRecord->szText) + "=" + std::to_string(pRecord->id));
    return table;
}

class NetworkStringIDs : public OETest::Reflection
{
protected:
    // Each test starts as a listen server with two peers and an empty table. The two peers are
    // reached as getPeer(0) and getPeer(1), so index and peer number differ by one.
    void SetUp() override
    {
        OETest::Reflection::SetUp();
        ASSERT_EQ(AddComponentInstance("Network", &m_Network), 0);
        m_Network.addPeer(1);
        m_Network.addPeer(2);
        SetNetworkApplication(&m_Application);
        // The counter outlives the table, so without this reset the identifiers expected in a test
        // would depend on the tests run before it.
        OE::SetNextNetworkStringID(0);
        InitNetworkStrings();
    }
    // The application and the component are registered by address and are members of this fixture,
    // so both are withdrawn here, before the fixture is destroyed.
    void TearDown() override
    {
        ClearNetworkStrings();
        SetNetworkApplication(nullptr);
        RemoveComponentInstance("Network");
        OETest::Reflection::TearDown();
    }

    OETest::CRecordingNetwork m_Network;
    CModeApplication m_Application;
};

// Texts are compared without regard to case, and the first spelling is the one kept: "ALPHA" finds
// identifier 0, whose text stays "Alpha". Three creations thus lead to only two announcements.
TEST_F(NetworkStringIDs, AServerMakesEachIdentifierOnceAndAnnouncesIt)
{
    EXPECT_EQ(CreateNetworkStringID("Alpha"), 0u);
    EXPECT_EQ(CreateNetworkStringID("beta"), 1u);
    EXPECT_EQ(CreateNetworkStringID("ALPHA"), 0u);
    EXPECT_EQ(GetNetworkStringID("BETA"), 1u);
    EXPECT_STREQ(GetNetworkString(0), "Alpha");

    ASSERT_EQ(m_Network.sent.size(), 2u);
    // Written out by hand instead of through CIDMessage, so that a mistake in the helper cannot
    // hide one in the format: a 7-byte head, 4 bytes of identifier, 2 of length, 5 characters and
    // the 0 byte.
    const BYTES alpha = {0, 201, 0, 0, 1, 0, 1, 0, 0, 0, 0, 5, 0, 'A', 'l', 'p', 'h', 'a', 0};
    EXPECT_EQ(m_Network.sent[0].bytes, alpha) << "19 bytes, ending with the 0 byte";
    EXPECT_EQ(m_Network.sent[0].to, "all");
    EXPECT_EQ(m_Network.sent[0].sendParam1, 1u);
    EXPECT_EQ(m_Network.sent[0].sendParam2, 1u);
    EXPECT_EQ(m_Network.sent[1].bytes, CIDMessage(1, 1).entry(1, "beta").bytes());
}

// "beta" is made first and gets 0, "Alpha" gets 1, yet "Alpha" comes first in the message. The
// order of entries follows the text, not the identifier.
TEST_F(NetworkStringIDs, TheWholeTableGoesToOnePeerInTextOrder)
{
    CreateNetworkStringID("beta");
    CreateNetworkStringID("Alpha");
    EXPECT_EQ(Table(), (std::vector<std::string>{"Alpha=1", "beta=0"}));
    // Drops the two announcements made by the creations above, so that only the whole-table
    // message is counted.
    m_Network.sent.clear();

    EXPECT_EQ(SendSyncNetworkStringIDs(m_Network.getPeer(1)), 0);
    ASSERT_EQ(m_Network.sent.size(), 1u);
    EXPECT_EQ(m_Network.sent[0].to, "to 2");
    // An entry costs 7 bytes besides its characters: 4 + 2 + 5 + 1 = 12 for "Alpha" and 4 + 2 + 4
    // + 1 = 11 for "beta".
    EXPECT_EQ(m_Network.sent[0].bytes.size(), 30u) << "7 + 12 + 11";
    EXPECT_EQ(m_Network.sent[0].bytes, CIDMessage(2).entry(1, "Alpha").entry(0, "beta").bytes());
    EXPECT_EQ(m_Network.sent[0].sendParam1, 1u);
    EXPECT_EQ(m_Network.sent[0].sendParam2, 1u);

    ClearNetworkStrings();
    m_Network.sent.clear();
    EXPECT_EQ(SendSyncNetworkStringIDs(m_Network.getPeer(0)), 0) << "no table sends an empty one";
    ASSERT_EQ(m_Network.sent.size(), 1u);
    EXPECT_EQ(m_Network.sent[0].bytes, CIDMessage(0).bytes());
}

// Who may make identifiers: servers, and a machine without a network.
TEST_F(NetworkStringIDs, ClientsAndPeersMayNotMakeIdentifiers)
{
    struct CASE
    {
        oeUInt mode;
        bool bMakes;
    };
    const CASE cases[] = {{OE::NETWORK_MODE_NONE, true},
                          {OE::NETWORK_MODE_CLIENT, false},
                          {OE::NETWORK_MODE_LISTEN_SERVER, true},
                          {OE::NETWORK_MODE_DEDICATED_SERVER, true},
                          {OE::NETWORK_MODE_PEER_TO_PEER, false}};
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.mode);
        m_Application.mode = c.mode;
        m_Network.sent.clear();
        // A new text for each mode; with a shared one, an entry made in an earlier round would
        // answer the lookup in a mode that must refuse.
        const std::string text = "text" + std::to_string(c.mode);
        OETest::CLogCapture log;
        const oeUInt id = CreateNetworkStringID(text.c_str());
        EXPECT_EQ(id != NONE, c.bMakes);
        // Looking up is allowed in every mode listed. After a refusal it gives NONE, which shows
        // that the table was left alone.
        EXPECT_EQ(GetNetworkStringID(text.c_str()), id);
        EXPECT_EQ(m_Network.sent.size(), c.bMakes ? 1u : 0u);
        EXPECT_EQ(log.has("_info", "CreateNetworkStringID called in unsupported network mode."), !c.bMakes);
    }

    // A client without a "Network" component makes one and tells nobody.
    m_Application.mode = OE::NETWORK_MODE_CLIENT;
    // The mode stays at client, which was refused in the loop above; the missing component alone
    // is what makes creation possible now.
    RemoveComponentInstance("Network");
    m_Network.sent.clear();
    EXPECT_NE(CreateNetworkStringID("alone"), NONE);
    OETest::CLogCapture log;
    EXPECT_EQ(SendSyncNetworkStringIDs(nullptr), OE_F_FAIL);
    EXPECT_TRUE(log.has("_info", "SendSyncNetworkStringIDs : no network component exists."));
    // Put back for the step below, and so that TearDown finds the component it removes.
    ASSERT_EQ(AddComponentInstance("Network", &m_Network), 0);
    // Nor does a library without a network application ask for a mode.
    SetNetworkApplication(nullptr);
    // The application would still answer client, but it is no longer asked. With the component
    // back, this creation is announced as well.
    EXPECT_NE(CreateNetworkStringID("no application"), NONE);
    // Exactly one message since the last clear: "no application" was announced, "alone" was not.
    EXPECT_TRUE(m_Network.sent.size() == 1u);
}

// Loading holds back the announcement only. The identifier is still made and returned as usual.
TEST_F(NetworkStringIDs, NothingIsAnnouncedWhileTheActiveSceneLoads)
{
    CLoadingLinks loading;
    EXPECT_EQ(CreateNetworkStringID("Ship"), 0u);
    EXPECT_TRUE(m_Network.sent.empty());
}

TEST_F(NetworkStringIDs, ARefusedTextGetsNoIdentifier)
{
    OETest::CAssertCapture asserts;
    EXPECT_EQ(CreateNetworkStringID(nullptr), NONE);
    ASSERT_EQ(asserts.count(), 1u);
    EXPECT_EQ(asserts.reports()[0].expression, "szValue");
    EXPECT_EQ(GetNetworkStringID(nullptr), NONE);
    DestroyNetworkStringID(nullptr);
    // The lookup and the removal with a null text add one report between them, on top of the one
    // from the creation.
    EXPECT_EQ(asserts.count(), 2u);

    // The length field has 16 bits.
    const std::string longest(0xFFFF, 'x');
    // 65536 characters are one too many for the length field. The refusal raises no assertion and
    // uses up no identifier, since the next creation still gets 0.
    EXPECT_EQ(CreateNetworkStringID((longest + "x").c_str()), NONE);
    EXPECT_EQ(CreateNetworkStringID(longest.c_str()), 0u);
    ASSERT_EQ(m_Network.sent.size(), 1u);
    // 7 bytes of head, 4 of identifier, 2 of length and the closing 0 byte make the 14 bytes
    // around the text.
    EXPECT_EQ(m_Network.sent[0].bytes.size(), 0xFFFFu + 14u);
    // Bytes 11 and 12 hold the length, after the 7-byte head and the 4-byte identifier.
    EXPECT_EQ(m_Network.sent[0].bytes[11], 0xFF);
    EXPECT_EQ(m_Network.sent[0].bytes[12], 0xFF);
    EXPECT_EQ(Table().size(), 1u);
    EXPECT_EQ(asserts.count(), 2u);
}

// The count field has 16 bits: a full table answers what it holds and takes nothing new.
TEST_F(NetworkStringIDs, TheTableStopsAtItsSixteenBitCount)
{
    // Without the component the 65535 creations below are not announced, so no message is recorded
    // for each of them.
    RemoveComponentInstance("Network");
    char szText[16];
    for (oeUInt i = 0; i < 0xFFFF; ++i)
    {
        std::snprintf(szText, sizeof szText, "t%05u", i);
        // The counter starts at 0 and no identifier is taken, so each text gets its own loop
        // index, up to 65534.
        ASSERT_EQ(CreateNetworkStringID(szText), i);
    }
    OETest::CAssertCapture asserts;
    // A known text is still answered when the table is full; the limit applies to new entries
    // only.
    EXPECT_EQ(CreateNetworkStringID("t00007"), 7u);
    EXPECT_EQ(CreateNetworkStringID("one too many"), NONE);
    EXPECT_EQ(GetNetworkStringID("one too many"), NONE);
    ASSERT_EQ(asserts.count(), 2u);
    EXPECT_EQ(asserts.reports()[1].expression, "g_pNetworkStrings->size() < (size_t)OE_MAX_UINT16");

    // A received table may go further; the table then no longer fits a message.
    ASSERT_EQ(Receive(CIDMessage(1).entry(0x10000, "extra").bytes()), 0);
    OE::CSerializeBuffer buffer;
    EXPECT_EQ(SerializeNetworkStringIDs(&buffer), OE_F_FAIL);
    // The refusal comes before anything is written, so the buffer is not left with half a message.
    EXPECT_EQ(buffer.getEndPos(), 0u);
    // The component has to be back here: without it sending would give the same OE_F_FAIL for want
    // of a network, and the table's size would go untested.
    ASSERT_EQ(AddComponentInstance("Network", &m_Network), 0);
    EXPECT_EQ(SendSyncNetworkStringIDs(m_Network.getPeer(0)), OE_F_FAIL);
    EXPECT_TRUE(m_Network.sent.empty());
}

TEST_F(NetworkStringIDs, TheCounterSkipsTakenIdentifiersAndNeverGivesMinusOne)
{
    ASSERT_EQ(Receive(CIDMessage(2).entry(5, "taken").entry(6, "also taken").bytes()), 0);
    OE::SetNextNetworkStringID(5);
    // The counter stands at 5; 5 and 6 are taken by the received entries, so 7 is given and the
    // counter moves on to 8.
    EXPECT_EQ(CreateNetworkStringID("next"), 7u);
    EXPECT_EQ(OE::GetNextNetworkStringID(), 8u);

    OE::SetNextNetworkStringID(0xFFFFFFFEu);
    EXPECT_EQ(CreateNetworkStringID("last"), 0xFFFFFFFEu);
    // After 0xFFFFFFFE the next value would be the one reserved for none, so it is passed over and
    // counting resumes at 0, which is free here.
    EXPECT_EQ(CreateNetworkStringID("wrapped"), 0u) << "0xFFFFFFFF stands for none";

    // The counter keeps running across tables.
    ClearNetworkStrings();
    InitNetworkStrings();
    // The new table is empty and 0 would be free again, but the counter stood at 1 after "wrapped"
    // and is not reset by clearing or by Init.
    EXPECT_EQ(CreateNetworkStringID("later"), 1u);
}

// The table is reached through two pointers, one by text and one by identifier, and clearing sets
// both to null. Every call must cope with that state, and neither creating nor receiving brings a
// table into being; only Init does.
TEST_F(NetworkStringIDs, WithoutATableNothingIsKnownOrMade)
{
    ClearNetworkStrings();
    EXPECT_EQ(OE::g_pNetworkStrings, nullptr);
    EXPECT_EQ(OE::g_pNetworkStringIds, nullptr);
    EXPECT_EQ(GetNetworkStringID("Alpha"), NONE);
    EXPECT_EQ(GetNetworkString(0), nullptr);
    EXPECT_EQ(CreateNetworkStringID("Alpha"), NONE);
    DestroyNetworkStringID("Alpha");
    EXPECT_EQ(Receive(CIDMessage(1).entry(3, "Alpha").bytes()), OE_F_FAIL);
    EXPECT_TRUE(m_Network.sent.empty());

    // A second Init keeps the table it finds.
    InitNetworkStrings();
    CreateNetworkStringID("kept");
    InitNetworkStrings();
    // "kept" gets 0, so the failed creation of "Alpha" above did not advance the counter.
    EXPECT_EQ(Table(), std::vector<std::string>{"kept=0"});
    // Removal ignores case too, and it must take the entry out of both indexes; otherwise a lookup
    // by identifier would still find a removed text.
    DestroyNetworkStringID("KEPT");
    EXPECT_TRUE(Table().empty());
    EXPECT_EQ(GetNetworkString(0), nullptr);
    EXPECT_TRUE(OE::g_pNetworkStringIds->empty());
}

// The sender's identifiers win, while the spelling already held here stays. "ALPHA" with 0 changes
// nothing, "Beta" moves the local "beta" from 1 to 7, and "gamma" is new.
TEST_F(NetworkStringIDs, AReceivedTableAddsToAndCorrectsThisOne)
{
    CreateNetworkStringID("Alpha");
    CreateNetworkStringID("beta");
    ASSERT_EQ(Receive(CIDMessage(3).entry(0, "ALPHA").entry(7, "Beta").entry(9, "gamma").bytes()), 0);
    EXPECT_EQ(Table(), (std::vector<std::string>{"Alpha=0", "beta=7", "gamma=9"}));
    // The old identifier of "beta" must be released when it moves to 7, or two identifiers would
    // lead to the same text.
    EXPECT_EQ(GetNetworkString(1), nullptr);
    EXPECT_STREQ(GetNetworkString(7), "beta");
    EXPECT_STREQ(GetNetworkString(9), "gamma");
    EXPECT_EQ(GetNetworkStringID("GAMMA"), 9u);

    // The mode byte changes nothing, nor does an empty message.
    ASSERT_EQ(Receive(CIDMessage(1, OE::NETWORK_STRING_IDS_ONE_ENTRY).entry(4, "gamma").bytes()), 0);
    EXPECT_STREQ(GetNetworkString(4), "gamma");
    ASSERT_EQ(Receive(CIDMessage(0).bytes()), 0);
    EXPECT_EQ(Table(), (std::vector<std::string>{"Alpha=0", "beta=7", "gamma=4"}));
    // The two messages are the announcements of "Alpha" and "beta" at the start of the test.
    EXPECT_TRUE(m_Network.sent.size() == 2u) << "receiving sends nothing";

    // Received through the transport's entry point.
    bool bHandled = false;
    const BYTES message = CIDMessage(1).entry(12, "delta").bytes();
    EXPECT_EQ(HandleSystemNetworkMessage(1, message.data(), static_cast<oeUInt>(message.size()), &bHandled), 0);
    EXPECT_TRUE(bHandled);
    EXPECT_EQ(GetNetworkStringID("delta"), 12u);
}

// The value that means "no identifier" is no peer's to give: its entries are
// skipped, with one warning for the message, and the rest is merged.
TEST_F(NetworkStringIDs, AReceivedReservedIdentifierIsSkipped)
{
    CreateNetworkStringID("Alpha");
    OETest::CLogCapture log;
    // The third entry names a text already in the table: skipping it must leave "Alpha" at 0
    // rather than overwrite its identifier with the reserved value.
    ASSERT_EQ(Receive(CIDMessage(4)
                          .entry(OE::INVALID_NETWORK_STRING_ID, "ghost")
                          .entry(5, "beta")
                          .entry(OE::INVALID_NETWORK_STRING_ID, "alpha")
                          .entry(OE::INVALID_NETWORK_STRING_ID, "wraith")
                          .bytes()),
              0);
    EXPECT_EQ(Table(), (std::vector<std::string>{"Alpha=0", "beta=5"}));
    EXPECT_EQ(GetNetworkString(OE::INVALID_NETWORK_STRING_ID), nullptr);
    EXPECT_EQ(GetNetworkStringID("ghost"), OE::INVALID_NETWORK_STRING_ID);
    EXPECT_EQ(log.on("_warning"), std::vector<std::string>{"RecvSyncNetworkStringIDs : Entries with the reserved "
                                                           "identifier 0xFFFFFFFF were skipped."});
}

// Every entry is checked against the message's size before anything is merged.
TEST_F(NetworkStringIDs, AMessageThatDoesNotHoldItsEntriesMergesNothing)
{
    struct CASE
    {
        const char* szWhat;
        BYTES bytes;
        oeResult expected;
    };
    // 27 bytes: the 7-byte head and two entries of 4 + 2 + 3 + 1 = 10 bytes each. The cut cases
    // below are measured from this layout.
    const BYTES twoEntries = CIDMessage(2).entry(1, "one").entry(2, "two").bytes();
    // Messages too short for what they claim give the read error; those long enough but with a
    // misplaced 0 byte give OE_F_FAIL. With length 3, "t", 0, "o", 0 has a 0 inside the text; with
    // length 2, "two" has an "o" where the 0 belongs. The strings with inner 0 bytes are built
    // with an explicit length, since a plain literal would stop at the first one.
    const CASE cases[] = {
        {"the head alone is cut", BYTES(twoEntries.begin(), twoEntries.begin() + 6), OE_F_SERIALIZE_READ_TOO_LARGE},
        {"the type byte alone", {0, 201}, OE_F_SERIALIZE_READ_TOO_LARGE},
        {"the second entry is missing", CIDMessage(2).entry(1, "one").bytes(), OE_F_SERIALIZE_READ_TOO_LARGE},
        {"the second entry is cut in its head", BYTES(twoEntries.begin(), twoEntries.begin() + 7 + 10 + 5),
         OE_F_SERIALIZE_READ_TOO_LARGE},
        {"the last 0 byte is missing", BYTES(twoEntries.begin(), twoEntries.end() - 1), OE_F_SERIALIZE_READ_TOO_LARGE},
        {"a length past the end", CIDMessage(2).entry(1, "one").raw(2, 500, std::string("two\0", 4)).bytes(),
         OE_F_SERIALIZE_READ_TOO_LARGE},
        {"a length of 65535 with little behind it", CIDMessage(1).raw(2, 0xFFFF, std::string("two\0", 4)).bytes(),
         OE_F_SERIALIZE_READ_TOO_LARGE},
        {"a text that ends early", CIDMessage(2).entry(1, "one").raw(2, 3, std::string("t\0o\0", 4)).bytes(),
         OE_F_FAIL},
        {"a text that goes on", CIDMessage(2).entry(1, "one").raw(2, 2, std::string("two", 3)).bytes(), OE_F_FAIL},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.szWhat);
        EXPECT_EQ(Receive(c.bytes), c.expected);
        // In most cases the entry "one" is valid and comes first, so an empty table shows that it
        // was not merged before the later entry was checked.
        EXPECT_TRUE(Table().empty());
    }

    OETest::CLogCapture log;
    EXPECT_EQ(Receive({0, OE::NMTYPE_EVENT, 0, 0, 0, 0, 0}), OE_F_FAIL);
    EXPECT_TRUE(log.has("_info", "RecvSyncNetworkStringIDs : Incorrect message type."));
    // Bytes after the last entry are no entry.
    BYTES trailing = CIDMessage(1).entry(1, "one").bytes();
    trailing.push_back(0x55);
    EXPECT_EQ(Receive(trailing), 0);
    EXPECT_EQ(Table(), std::vector<std::string>{"one=1"});
}

TEST_F(NetworkStringIDs, TheTableTravelsThroughASerializeBuffer)
{
    CreateNetworkStringID("Alpha");
    CreateNetworkStringID("beta");
    OE::CSerializeBuffer buffer;
    EXPECT_EQ(SerializeNetworkStringIDs(&buffer), 0);
    // The buffer form is the network message with a 4-byte size in front: 4 + 30 = 34.
    ASSERT_EQ(buffer.getEndPos(), 34u);
    const BYTES message = CIDMessage(2).entry(0, "Alpha").entry(1, "beta").bytes();
    EXPECT_EQ(BYTES(buffer.getBegin() + 4, buffer.getBegin() + 34), message);
    EXPECT_EQ(buffer.getBegin()[0], 30u);

    ClearNetworkStrings();
    InitNetworkStrings();
    // Writing left the position at the end, so it goes back to 0 for the size to be read first.
    buffer.setCurPos(0);
    EXPECT_EQ(DeserializeNetworkStringIDs(&buffer), 0);
    EXPECT_EQ(buffer.getCurPos(), 34u);
    EXPECT_EQ(buffer.state(), 0u);
    EXPECT_EQ(Table(), (std::vector<std::string>{"Alpha=0", "beta=1"}));

    // The size or the bytes it names are missing: nothing is merged.
    ClearNetworkStrings();
    InitNetworkStrings();
    // 3 bytes cut into the 4-byte size itself; 33 leave the size whole but only 29 of the 30 bytes
    // it promises.
    for (oeUInt end : {3u, 33u})
    {
        SCOPED_TRACE(end);
        OE::CSerializeBuffer cut;
        cut.write(buffer.getBegin(), end);
        cut.setCurPos(0);
        EXPECT_EQ(DeserializeNetworkStringIDs(&cut), OE_F_SERIALIZE_READ_TOO_LARGE);
        EXPECT_EQ(cut.state(), static_cast<oeUInt>(OE_F_SERIALIZE_READ_TOO_LARGE));
        EXPECT_TRUE(Table().empty());
    }

    // A fixed buffer without room shows it in its state.
    CreateNetworkStringID("Alpha");
    // The table with "Alpha" alone needs 4 + 19 = 23 bytes, more than the 16 here.
    uint8_t storage[16] = {};
    OE::CSerializeBuffer fixed;
    fixed.attach(storage, sizeof storage);
    fixed.setEndPos(0);
    // The return value is still 0 when the buffer runs out of room, so a caller has to look at
    // state() to learn that the write failed.
    EXPECT_EQ(SerializeNetworkStringIDs(&fixed), 0);
    EXPECT_EQ(fixed.state(), static_cast<oeUInt>(OE_F_SERIALIZE_WRITE_TOO_LARGE));
}

TEST_F(NetworkStringIDs, TheLogListsTheTableInTextOrder)
{
    CreateNetworkStringID("beta");
    CreateNetworkStringID("Alpha");
    OETest::CLogCapture log;
    LogNetworkStringIDs();
    // The whole listing arrives as a single log entry with line breaks inside it, not as one entry
    // for each text.
    EXPECT_EQ(log.on("_debug"),
              std::vector<std::string>{"*** Network String IDs ***\n   Alpha : 1\n   beta : 0\n\n"});
}
}

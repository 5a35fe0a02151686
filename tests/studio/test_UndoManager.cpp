/*
 * Exercises the undo manager and its command groups with fake commands that write execute,
 * unExecute and release into one shared log, so a test can compare the order of calls as well as
 * the results. Most tests run on a fixture that holds a manager, resets the log and the live count
 * first, and clears the history at the end to show that nothing leaked. A command made with new
 * passes to the manager once it is recorded, and ends its life through release(). The last two
 * tests work without the fixture and reset the shared state themselves.
 */
#include "oeCore/studio/CUndoManager.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using OE::CUndoManager;

namespace
{
// What the commands did, in order: "a.do", "a.undo", "a.release".
std::vector<std::string> g_Calls;
// CFakeCommand objects alive: the constructor adds one and the destructor takes one away, so a
// count above zero after a clear means a leak.
int g_Live = 0;

// release() deletes the object, so it must come from new and be released once. Both results are
// fixed at construction, which lets a test choose the step that fails.
class CFakeCommand final : public OE::IUndoCommand
{
public:
    explicit CFakeCommand(const std::string& name, oeResult executeResult = 0, oeResult unExecuteResult = 0)
        : m_Name(name), m_ExecuteResult(executeResult), m_UnExecuteResult(unExecuteResult)
    {
        m_szDescription[0] = 0;
        setDescription(name.c_str());
        ++g_Live;
    }

    oeResult execute() override
    {
        // Logged before the hook runs, so a command issued from inside the hook appears after this
        // entry.
        g_Calls.push_back(m_Name + ".do");
        if (m_OnExecute)
            m_OnExecute();
        return m_ExecuteResult;
    }
    oeResult unExecute() override
    {
        g_Calls.push_back(m_Name + ".undo");
        return m_UnExecuteResult;
    }
    void setDescription(oeConstStr szDescription) override
    {
        // strncpy writes no terminator when the text fills the space, so the last byte is set by
        // hand and longer text is cut.
        std::strncpy(m_szDescription, szDescription, sizeof m_szDescription - 1);
        m_szDescription[sizeof m_szDescription - 1] = 0;
    }
    oeConstStr getDescription() override { return m_szDescription; }
    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        // A refused id leaves *ppInterface as it was.
        if (id != OE_IID_UNDO_COMMAND)
            return OE_F_NO_INTERFACE;
        *ppInterface = static_cast<OE::IUndoCommand*>(this);
        return 0;
    }
    void release() override
    {
        // The log entry has to come first, because m_Name is gone once the object is deleted.
        g_Calls.push_back(m_Name + ".release");
        delete this;
    }
    virtual ~CFakeCommand() { --g_Live; }

    // Optional hook, empty by default, through which a test can call the manager while a command
    // is still running.
    std::function<void()> m_OnExecute;

private:
    std::string m_Name;
    oeResult m_ExecuteResult;
    oeResult m_UnExecuteResult;
    char m_szDescription[OE::UNDO_DESCRIPTION_SIZE];
};

class UndoManager : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so m_Manager starts fresh, but the globals
    // outlive it and must be reset here.
    void SetUp() override
    {
        g_Calls.clear();
        g_Live = 0;
    }
    void TearDown() override
    {
        // The count is checked while m_Manager still exists, so the history is cleared here and
        // not left to its destructor.
        m_Manager.clearHistory();
        EXPECT_EQ(g_Live, 0) << "every command the manager held is released";
    }

    // Executes and records a new command; g_Calls is emptied first.
    oeResult doCommand(const std::string& name)
    {
        g_Calls.clear();
        // The pointer need not be kept: this fake's execute() returns 0, so the manager records
        // the command and takes it over.
        return m_Manager.doCommand(new CFakeCommand(name));
    }

    // Reads from index 0, the newest entry, until getUndoDesc() answers null past the end. After
    // "a" and "b" the result is "b", "a".
    std::vector<std::string> undoDescriptions()
    {
        std::vector<std::string> texts;
        for (oeUInt i = 0; m_Manager.getUndoDesc(i); ++i)
            texts.push_back(m_Manager.getUndoDesc(i));
        return texts;
    }

    CUndoManager m_Manager;
};

// Lists of several strings stand in extra parentheses where a macro takes them, because braces do
// not keep the preprocessor from splitting arguments at commas.
typedef std::vector<std::string> TEXTS;
}

TEST_F(UndoManager, AFullHistoryOf64DropsItsOldestEntry)
{
    EXPECT_EQ(m_Manager.getHistorySize(), 64u);
    for (int i = 1; i <= 64; ++i)
        ASSERT_EQ(doCommand("c" + std::to_string(i)), 0);
    EXPECT_EQ(m_Manager.getUndoSize(), 64u);
    EXPECT_EQ(doCommand("c65"), 0);
    // The log holds just the last call: c65 runs first, and only then is c1 released to make room.
    EXPECT_EQ(g_Calls, (TEXTS{"c65.do", "c1.release"}));
    EXPECT_EQ(m_Manager.getUndoSize(), 64u);
    EXPECT_STREQ(m_Manager.getUndoDesc(0), "c65");
    // Indices count from the newest entry: c65 is 0, c64 is 1, and so on down to c2 at 63.
    EXPECT_STREQ(m_Manager.getUndoDesc(63), "c2");
    EXPECT_EQ(m_Manager.getUndoDesc(m_Manager.getUndoSize()), nullptr);
    EXPECT_EQ(m_Manager.getRedoDesc(0), nullptr);
}

// A size of 1 never drops, and a lowered size never trims nor drops while the
// list is longer than the size.
TEST_F(UndoManager, HistorySizeQuirks)
{
    // Zero is raised to 1, and the setter answers the size it has stored.
    EXPECT_EQ(m_Manager.setHistorySize(0), 1u);
    EXPECT_EQ(m_Manager.getHistorySize(), 1u);
    for (const char* szName : {"a", "b", "c"})
        doCommand(szName);
    EXPECT_EQ(m_Manager.getUndoSize(), 3u);

    EXPECT_EQ(m_Manager.setHistorySize(64), 64u);
    for (const char* szName : {"d", "e"})
        doCommand(szName);
    // Five entries, "a" to "e", are recorded by now, and lowering the size to 2 leaves them all in
    // place.
    EXPECT_EQ(m_Manager.setHistorySize(2), 2u);
    EXPECT_EQ(m_Manager.getUndoSize(), 5u);
    doCommand("f");
    // No release is logged: with 5 entries against a size of 2 nothing is dropped, and the list
    // grows to 6.
    EXPECT_EQ(g_Calls, TEXTS{"f.do"});
    EXPECT_EQ(undoDescriptions(), (TEXTS{"f", "e", "d", "c", "b", "a"}));
}

TEST_F(UndoManager, UndoKeepsTheRedoListAndDoCommandEmptiesIt)
{
    doCommand("a");
    doCommand("b");
    doCommand("c");
    g_Calls.clear();
    EXPECT_EQ(m_Manager.undo(), 0);
    EXPECT_EQ(m_Manager.undo(), 0);
    EXPECT_EQ(g_Calls, (TEXTS{"c.undo", "b.undo"}));
    EXPECT_EQ(m_Manager.getUndoSize(), 1u);
    EXPECT_EQ(m_Manager.getRedoSize(), 2u);
    // The entry undone last comes first in the redo list: "c" went in, then "b" in front of it, so
    // redo() takes "b" next.
    EXPECT_STREQ(m_Manager.getRedoDesc(0), "b");
    EXPECT_STREQ(m_Manager.getRedoDesc(1), "c");
    EXPECT_TRUE(m_Manager.canUndo());
    EXPECT_TRUE(m_Manager.canRedo());

    g_Calls.clear();
    EXPECT_EQ(m_Manager.redo(), 0);
    EXPECT_EQ(g_Calls, TEXTS{"b.do"});
    EXPECT_EQ(undoDescriptions(), (TEXTS{"b", "a"}));
    EXPECT_EQ(m_Manager.getRedoSize(), 1u);

    EXPECT_EQ(doCommand("d"), 0);
    // "c" was still waiting to be redone. It is released before "d" runs, so the redo list is lost
    // whatever the new command answers.
    EXPECT_EQ(g_Calls, (TEXTS{"c.release", "d.do"}));
    EXPECT_FALSE(m_Manager.canRedo());
    // An empty redo list answers 0, whereas undo() with nothing to undo answers OE_F_FAIL.
    EXPECT_EQ(m_Manager.redo(), 0) << "nothing to redo";
}

TEST_F(UndoManager, AGroupIsOneEntryUndoneBackwardsAndRedoneForwards)
{
    // beginUndoGroup() and endUndoGroup() both return how many groups are open after the call.
    EXPECT_EQ(m_Manager.beginUndoGroup("Move"), 1u);
    doCommand("a");
    doCommand("b");
    EXPECT_EQ(m_Manager.endUndoGroup(), 0u);
    EXPECT_EQ(m_Manager.endUndoGroup(), 0u) << "nothing left to close";
    // The commands sit inside the group, so the list shows its description alone and one undo()
    // reverts both.
    EXPECT_EQ(undoDescriptions(), TEXTS{"Move"});

    g_Calls.clear();
    EXPECT_EQ(m_Manager.undo(), 0);
    EXPECT_EQ(g_Calls, (TEXTS{"b.undo", "a.undo"}));
    g_Calls.clear();
    EXPECT_EQ(m_Manager.redo(), 0);
    EXPECT_EQ(g_Calls, (TEXTS{"a.do", "b.do"}));
    EXPECT_EQ(undoDescriptions(), TEXTS{"Move"});
}

TEST_F(UndoManager, NestedGroupsAndCancellingThem)
{
    EXPECT_EQ(m_Manager.beginUndoGroup("Outer"), 1u);
    doCommand("a");
    EXPECT_EQ(m_Manager.beginUndoGroup("Inner"), 2u);
    doCommand("b");
    // Closing "Inner" leaves it as a member of "Outer", which ends up holding "a", "Inner" with
    // "b", and "c". Undoing it backwards gives c, b, a.
    EXPECT_EQ(m_Manager.endUndoGroup(), 1u);
    doCommand("c");
    EXPECT_EQ(m_Manager.endUndoGroup(), 0u);
    EXPECT_EQ(undoDescriptions(), TEXTS{"Outer"});
    g_Calls.clear();
    m_Manager.undo();
    EXPECT_EQ(g_Calls, (TEXTS{"c.undo", "b.undo", "a.undo"}));
    m_Manager.clearHistory();
    EXPECT_EQ(g_Live, 0);

    // Cancelling with two groups open reverts and drops the whole outer group.
    m_Manager.beginUndoGroup("Outer");
    doCommand("x");
    m_Manager.beginUndoGroup("Inner");
    doCommand("y");
    g_Calls.clear();
    EXPECT_EQ(m_Manager.cancelUndoGroup(), 0);
    // Every member is undone before the first one is released, and both passes run from newest to
    // oldest.
    EXPECT_EQ(g_Calls, (TEXTS{"y.undo", "x.undo", "y.release", "x.release"}));
    EXPECT_EQ(m_Manager.getUndoSize(), 0u);
    EXPECT_EQ(m_Manager.getRedoSize(), 0u);
    EXPECT_EQ(m_Manager.endUndoGroup(), 0u) << "no group is left open";

    // With no group open it empties the redo list, then reverts and drops
    // the newest entry.
    doCommand("p");
    doCommand("q");
    doCommand("r");
    m_Manager.undo();
    g_Calls.clear();
    EXPECT_EQ(m_Manager.cancelUndoGroup(), 0);
    // The undo() above moved "r" to the redo list and left "q" newest. So "r" is released without
    // another undo, "q" is undone and released, and "p" stays.
    EXPECT_EQ(g_Calls, (TEXTS{"r.release", "q.undo", "q.release"}));
    EXPECT_EQ(undoDescriptions(), TEXTS{"p"});
    EXPECT_FALSE(m_Manager.canRedo());
    m_Manager.clearHistory();
    EXPECT_EQ(m_Manager.cancelUndoGroup(), 0) << "nothing to cancel";
}

TEST_F(UndoManager, AGroupOfTheCallersLandsInTheOpenGroup)
{
    // The test does not release this group itself: it becomes a member of "Outer" and goes with
    // the history.
    CUndoManager::CUndoGroup* const pMine = new CUndoManager::CUndoGroup();
    pMine->setDescription("Mine");
    m_Manager.beginUndoGroup("Outer");
    EXPECT_EQ(m_Manager.beginUndoGroup(pMine), 2u);
    doCommand("a");
    m_Manager.endUndoGroup();
    m_Manager.endUndoGroup();
    EXPECT_EQ(undoDescriptions(), TEXTS{"Outer"});
    g_Calls.clear();
    m_Manager.clearHistory();
    // Groups write nothing to the log. The release of "a" shows that clearing reaches through
    // "Outer" and "Mine" to the command inside.
    EXPECT_EQ(g_Calls, TEXTS{"a.release"});
    EXPECT_FALSE(m_Manager.canUndo());
}

TEST_F(UndoManager, FailuresAndWhatTheyLeave)
{
    doCommand("old");
    // Puts "old" on the redo list, so that the failing command below can be seen to empty it.
    m_Manager.undo();

    // A failed execute is not recorded, stays with the caller, and the redo
    // list is gone already.
    CFakeCommand* const pBad = new CFakeCommand("bad", OE_F_NOT_IMPLEMENTED);
    // The answer is the manager's own OE_F_FAIL, not the code that the command returned.
    EXPECT_EQ(m_Manager.doCommand(pBad), OE_F_FAIL);
    EXPECT_EQ(m_Manager.getUndoSize(), 0u);
    EXPECT_EQ(m_Manager.getRedoSize(), 0u);
    // Still owned by the test; without this call TearDown() would count one live command.
    pBad->release();

    EXPECT_EQ(m_Manager.undo(), OE_F_FAIL) << "nothing to undo";

    // A failed unExecute drops the entry; a failed redo drops it and answers 0.
    m_Manager.doCommand(new CFakeCommand("stuck", 0, OE_F_NOT_IMPLEMENTED));
    g_Calls.clear();
    EXPECT_EQ(m_Manager.undo(), OE_F_FAIL);
    EXPECT_EQ(g_Calls, (TEXTS{"stuck.undo", "stuck.release"}));
    EXPECT_FALSE(m_Manager.canUndo());
    EXPECT_FALSE(m_Manager.canRedo());

    // Executes once, fails when redone.
    struct CFailAgain final : public OE::IUndoCommand
    {
        // The count is raised before the comparison: the first call sees 1 and succeeds, so the
        // command is recorded, and later calls answer an error.
        oeResult execute() override { return ++m_Runs == 1 ? 0 : OE_F_NOT_IMPLEMENTED; }
        oeResult unExecute() override { return 0; }
        void setDescription(oeConstStr) override {}
        oeConstStr getDescription() override { return "again"; }
        oeResult getInterface(oeUInt, void**) override { return OE_F_NO_INTERFACE; }
        void release() override
        {
            g_Calls.push_back("again.release");
            delete this;
        }
        virtual ~CFailAgain() = default;
        int m_Runs = 0;
    };
    m_Manager.doCommand(new CFailAgain());
    m_Manager.undo();
    g_Calls.clear();
    // redo() answers 0 even when the command fails, so this flag is what tells the caller. It
    // starts as true to show that redo() writes false.
    bool bRedone = true;
    EXPECT_EQ(m_Manager.redo(&bRedone), 0);
    EXPECT_FALSE(bRedone);
    // This class is not counted in g_Live, so the log entry is the proof of its release.
    EXPECT_EQ(g_Calls, TEXTS{"again.release"});
    EXPECT_FALSE(m_Manager.canRedo());
    EXPECT_FALSE(m_Manager.canUndo());
}

// What a studio scene reads: each entry's serial, which stays with it through
// undo and redo and is never given again, not even to a command that reuses
// a dropped command's node or address; and whether a redo kept its entry.
TEST_F(UndoManager, EntriesKeepSerialsThatNeverRepeat)
{
    // Serial 0 stands for an empty undo list.
    EXPECT_EQ(m_Manager.getNewestUndoSerial(), 0u);
    EXPECT_EQ(m_Manager.getNewestUndo(), nullptr);
    // With a size of 2, "c" pushes out "a" and "d" pushes out "b", so serials are handed out while
    // entries are being dropped.
    m_Manager.setHistorySize(2);
    std::vector<uint64_t> serials;
    for (const char* szName : {"a", "b", "c", "d"})
    {
        ASSERT_EQ(doCommand(szName), 0);
        serials.push_back(m_Manager.getNewestUndoSerial());
        EXPECT_STREQ(m_Manager.getNewestUndo()->getDescription(), szName);
    }
    for (size_t i = 1; i < serials.size(); ++i)
        EXPECT_GT(serials[i], serials[i - 1]);
    m_Manager.undo();
    // "d" is undone, which leaves "c" newest; its serial is at index 2.
    EXPECT_EQ(m_Manager.getNewestUndoSerial(), serials[2]);
    m_Manager.undo();
    // "a" and "b" were dropped earlier, so undoing "c" as well empties the list.
    EXPECT_EQ(m_Manager.getNewestUndoSerial(), 0u);
    bool bRedone = false;
    EXPECT_EQ(m_Manager.redo(&bRedone), 0);
    EXPECT_TRUE(bRedone);
    EXPECT_EQ(m_Manager.getNewestUndoSerial(), serials[2]);

    // A group open: the redone entry goes into it, and the group stays newest.
    m_Manager.beginUndoGroup("g");
    const uint64_t group = m_Manager.getNewestUndoSerial();
    EXPECT_EQ(m_Manager.getNumOpenGroups(), 1u);
    // Opening a group leaves the redo list alone, so "d" is still there to be redone.
    EXPECT_EQ(m_Manager.redo(&bRedone), 0);
    EXPECT_TRUE(bRedone);
    EXPECT_EQ(m_Manager.getNewestUndoSerial(), group);
    m_Manager.endUndoGroup();

    // Nothing to redo keeps nothing.
    EXPECT_EQ(m_Manager.redo(&bRedone), 0);
    // The flag was true from the redo of "d", so this false was written by the last call.
    EXPECT_FALSE(bRedone);
}

// Commands a running command issues are executed, not recorded, and released.
TEST_F(UndoManager, ACommandIssuedByARunningCommandIsNotRecorded)
{
    CFakeCommand* const pOuter = new CFakeCommand("outer");
    // Calls doCommand() again while the outer call is still inside execute().
    pOuter->m_OnExecute = [this] { EXPECT_EQ(m_Manager.doCommand(new CFakeCommand("inner")), 0); };
    EXPECT_EQ(m_Manager.doCommand(pOuter), 0);
    EXPECT_EQ(undoDescriptions(), TEXTS{"outer"});
    // Only "outer" is alive, so "inner" has already been released by the time the outer call
    // returns.
    EXPECT_EQ(g_Live, 1);
    // The manager owns the command now; the pointer stays usable only while the entry is in the
    // history.
    pOuter->m_OnExecute = nullptr;
}

TEST_F(UndoManager, DescriptionsKeep95Characters)
{
    const std::string longText(120, 'd');
    m_Manager.beginUndoGroup(longText.c_str());
    m_Manager.endUndoGroup();
    EXPECT_EQ(std::string(m_Manager.getUndoDesc(0)), longText.substr(0, 95));
    // The cast picks the text overload, since beginUndoGroup() also takes a CUndoGroup pointer and
    // a bare nullptr would fit both. The null text becomes an empty description.
    m_Manager.beginUndoGroup(static_cast<oeConstStr>(nullptr));
    // The group is still open, yet it already stands at index 0.
    EXPECT_STREQ(m_Manager.getUndoDesc(0), "");
}

TEST(UndoGroup, TriesEveryCommandAndAnswersTheLastFailure)
{
    g_Calls.clear();
    g_Live = 0;
    CUndoManager::CUndoGroup* const pGroup = new CUndoManager::CUndoGroup();
    EXPECT_STREQ(pGroup->getDescription(), "");
    pGroup->addCommand(new CFakeCommand("a", OE_F_NOT_IMPLEMENTED, OE_F_INVALID_ARG));
    pGroup->addCommand(new CFakeCommand("b"));
    pGroup->addCommand(new CFakeCommand("c", OE_F_INVALID_ARG, OE_F_NOT_IMPLEMENTED));
    // "a" fails first, "b" still runs, and the code of "c", the last to fail, is answered.
    EXPECT_EQ(pGroup->execute(), OE_F_INVALID_ARG);
    // Undo runs backwards, so here "c" fails first and "a" last; the answer is the code given to
    // "a" for unExecute.
    EXPECT_EQ(pGroup->unExecute(), OE_F_INVALID_ARG);
    EXPECT_EQ(pGroup->reserved(), 0);
    void* pFace = nullptr;
    EXPECT_EQ(pGroup->getInterface(OE_IID_UNDO_COMMAND, &pFace), 0);
    EXPECT_EQ(pFace, static_cast<OE::IUndoCommand*>(pGroup));
    EXPECT_EQ(pGroup->getInterface(OE_IID_OBJECT, &pFace), OE_F_NO_INTERFACE);
    pGroup->release();
    EXPECT_EQ(g_Calls, (TEXTS{"a.do", "b.do", "c.do", "c.undo", "b.undo", "a.undo", "c.release", "b.release",
                              "a.release"}));
    EXPECT_EQ(g_Live, 0);
}

TEST(UndoManagerComponent, PooledInBlocksOfFourAndClearedWhenDestroyed)
{
    g_Calls.clear();
    g_Live = 0;
    CUndoManager::FACTORY* const pFactory = CUndoManager::getFactory();
    EXPECT_EQ(CUndoManager::getFactory(), pFactory);
    EXPECT_STREQ(pFactory->getInfo()->szType, "UndoManager");
    EXPECT_STREQ(pFactory->getInfo()->szDescription, "Undo Manager.");
    EXPECT_EQ(pFactory->getInfo()->pScriptingInfo, nullptr);

    OE::IObject* objects[5] = {};
    for (OE::IObject*& pObject : objects)
        ASSERT_EQ(pFactory->createInstance(&pObject), 0);
    // Five objects in blocks of four need a second block.
    EXPECT_EQ(pFactory->getBlockCount(), 2u);

    void* pFace = nullptr;
    ASSERT_EQ(objects[0]->getInterface(OE_IID_UNDO_MANAGER, &pFace), 0);
    OE::IUndoManager* const pManager = static_cast<OE::IUndoManager*>(pFace);
    EXPECT_EQ(objects[0]->getInterface(OE_IID_OBJECT, &pFace), 0);
    EXPECT_EQ(pFace, static_cast<void*>(pManager));
    EXPECT_EQ(objects[0]->getInterface(OE_IID_UNDO_COMMAND, &pFace), OE_F_NO_INTERFACE);
    {
        OETest::CAssertCapture asserts;
        EXPECT_EQ(objects[0]->getInterface(OE_IID_OBJECT, nullptr), OE_F_INVALID_ARG);
        EXPECT_EQ(pManager->doCommand(nullptr), OE_F_INVALID_ARG);
        // Each of the two null arguments raises one assertion report besides its error code.
        EXPECT_EQ(asserts.count(), 2u);
    }

    pManager->doCommand(new CFakeCommand("kept"));
    pManager->undo();
    // Recording this empties the redo list, so "kept" is released here and "done" is what the
    // history holds at destroy().
    pManager->doCommand(new CFakeCommand("done"));
    // A size other than the default, so that the check for 64 below shows the reused slot was
    // built anew.
    pManager->setHistorySize(3);
    // pManager and objects[0] are the same object, so objects[0] must not be used again until
    // createInstance() refills it.
    pManager->destroy();
    EXPECT_EQ(g_Live, 0) << "destroy clears the history";

    // The freed manager is taken again, as a new one.
    ASSERT_EQ(pFactory->createInstance(&objects[0]), 0);
    EXPECT_EQ(pFactory->getBlockCount(), 2u);
    objects[0]->getInterface(OE_IID_UNDO_MANAGER, &pFace);
    OE::IUndoManager* const pAgain = static_cast<OE::IUndoManager*>(pFace);
    EXPECT_EQ(pAgain->getHistorySize(), 64u);
    EXPECT_EQ(pAgain->getUndoSize(), 0u);
    for (OE::IObject* pObject : objects)
        pObject->release();
    EXPECT_EQ(pFactory->getLiveCount(), 0u);

    CUndoManager::deleteFactory(pFactory);
    EXPECT_NE(CUndoManager::getFactory(), nullptr) << "made again on first use";
    // Deletes the factory that the check above has just caused to be made.
    CUndoManager::deleteFactory(CUndoManager::getFactory());
}

// The undo history beside a standard container doing the same bookkeeping.
#include "oeCore/studio/CUndoManager.h"

#include "BenchSummary.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>

namespace
{
// Far more commands than the history holds, so nearly the whole run measures adding one and
// dropping the oldest: 99,936 of the deque's commands are dropped.
const int COMMANDS = 100000;
// Only the deque reads this. The manager is not told it, so the rows compare like with like only
// while it equals the manager's own starting limit.
const size_t HISTORY = 64;

// A command whose work is a count, so the rows measure the bookkeeping.
class CCountCommand final : public OE::IUndoCommand
{
public:
    // The counter is borrowed and must outlive each command that points to it.
    explicit CCountCommand(int* pCount) : m_pCount(pCount) {}
    oeResult execute() override
    {
        ++*m_pCount;
        return 0;
    }
    oeResult unExecute() override
    {
        --*m_pCount;
        return 0;
    }
    void setDescription(oeConstStr) override {}
    oeConstStr getDescription() override { return ""; }
    oeResult getInterface(oeUInt, void**) override { return OE_F_NO_INTERFACE; }
    // The command frees itself, so it must come from new and be released once.
    void release() override { delete this; }
    virtual ~CCountCommand() = default;

private:
    int* m_pCount;
};

void BM_Undo_DoCommand100k_History64_UndoManager(benchmark::State& state)
{
    int count = 0;
    for (auto _ : state)
    {
        // Made anew on each pass, so every pass starts without history and clearing what is left
        // is timed.
        OE::CUndoManager manager;
        for (int i = 0; i < COMMANDS; ++i)
            manager.doCommand(new CCountCommand(&count));
        benchmark::DoNotOptimize(manager.getUndoSize());
    }
    benchmark::DoNotOptimize(count);
    state.SetItemsProcessed(state.iterations() * COMMANDS);
}
BENCHMARK(BM_Undo_DoCommand100k_History64_UndoManager)->Unit(benchmark::kMillisecond);

// The peer: owned commands, newest first, the oldest dropped past 64.
void BM_Undo_DoCommand100k_History64_StdDeque(benchmark::State& state)
{
    // Ends a command through release, the way out the interface offers, where the default deleter
    // would call delete.
    struct RELEASE
    {
        void operator()(OE::IUndoCommand* pCommand) const { pCommand->release(); }
    };
    typedef std::unique_ptr<OE::IUndoCommand, RELEASE> OWNED;
    int count = 0;
    for (auto _ : state)
    {
        std::deque<OWNED> history;
        for (int i = 0; i < COMMANDS; ++i)
        {
            OWNED pCommand(new CCountCommand(&count));
            // A negative result means failure: the command is not stored, and its owner releases
            // it on leaving the pass.
            if (pCommand->execute() < 0)
                continue;
            history.push_front(std::move(pCommand));
            // Trimmed after the push, so the deque briefly holds 65. Dropping the last owner
            // releases its command.
            if (history.size() > HISTORY)
                history.pop_back();
        }
        benchmark::DoNotOptimize(history.size());
    }
    benchmark::DoNotOptimize(count);
    state.SetItemsProcessed(state.iterations() * COMMANDS);
}
BENCHMARK(BM_Undo_DoCommand100k_History64_StdDeque)->Unit(benchmark::kMillisecond);
OE_BENCH_SUMMARY("undo: 100,000 commands at history 64", "BM_Undo_DoCommand100k_History64_UndoManager",
                 "BM_Undo_DoCommand100k_History64_StdDeque", 2.0);
}

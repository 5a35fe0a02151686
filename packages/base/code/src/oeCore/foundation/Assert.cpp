/*
 * Routes failed assertions through a replaceable hook that starts as the log reporter. The pointer
 * is atomic, so it can be swapped while another thread reports.
 */
#include "oeCore/oeAssert.h"

#include "oeCore/oeLog.h"

#include <atomic>

namespace OE
{
namespace
{
// One "_criticalError" message; what follows is up to the registered sinks.
void ReportAssertionToLog(oeConstStr szFile, oeInt line, oeConstStr szExpression)
{
    LOG_ARG expression;
    expression.type = LOG_ARG_TEXT;
    expression.value.sz = szExpression;
    LogResult(OE_F_ASSERT, 0, szFile, static_cast<oeUInt>(line), 1, &expression);
}

std::atomic<ASSERTION_HOOK> g_pAssertionHook{&ReportAssertionToLog};
}

void ReportAssertion(oeConstStr szFile, oeInt line, oeConstStr szExpression)
{
    g_pAssertionHook.load()(szFile, line, szExpression);
}

ASSERTION_HOOK SetAssertionHook(ASSERTION_HOOK pHook)
{
    // Null restores the log reporter, so ReportAssertion can call the stored pointer unchecked.
    return g_pAssertionHook.exchange(pHook ? pHook : &ReportAssertionToLog);
}
}

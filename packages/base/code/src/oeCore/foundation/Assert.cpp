#include "oeCore/oeAssert.h"

#include <atomic>
#include <cstdio>

namespace OE
{
namespace
{
void WriteAssertionToStandardError(oeConstStr szFile, oeInt line, oeConstStr szExpression)
{
    std::fprintf(stderr, "Assertion failed: %s(%d): %s\n", szFile ? szFile : "", static_cast<int>(line),
                 szExpression ? szExpression : "");
}

std::atomic<ASSERTION_HOOK> g_pAssertionHook{&WriteAssertionToStandardError};
}

void ReportAssertion(oeConstStr szFile, oeInt line, oeConstStr szExpression)
{
    g_pAssertionHook.load()(szFile, line, szExpression);
}

ASSERTION_HOOK SetAssertionHook(ASSERTION_HOOK pHook)
{
    return g_pAssertionHook.exchange(pHook ? pHook : &WriteAssertionToStandardError);
}
}

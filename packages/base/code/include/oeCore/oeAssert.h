// Assertions report the source file, the line and the failed expression, and
// the code goes on: an assertion never stops or unwinds the core.
#pragma once

#include "oeCore/oeTypes.h"

namespace OE
{
typedef void (*ASSERTION_HOOK)(oeConstStr szFile, oeInt line, oeConstStr szExpression);

// Reports one failed assertion through the installed hook.
void ReportAssertion(oeConstStr szFile, oeInt line, oeConstStr szExpression);

// Replaces the hook; null restores the default. Returns the previous hook.
ASSERTION_HOOK SetAssertionHook(ASSERTION_HOOK pHook);

inline bool CheckAssertion(bool bHolds, oeConstStr szFile, oeInt line, oeConstStr szExpression)
{
    if (!bHolds)
        ReportAssertion(szFile, line, szExpression);
    return bHolds;
}
}

// OE_VERIFY_TEXT is an expression: it reports when the condition fails and
// yields the condition, so a caller can refuse work that would go out of range.
// The text is given separately so that a report keeps its exact wording.
#define OE_VERIFY_TEXT(expr, text) ::OE::CheckAssertion(static_cast<bool>(expr), __FILE__, __LINE__, text)
#define OE_VERIFY(expr) OE_VERIFY_TEXT(expr, #expr)
#define OE_ASSERT(expr) ((void)OE_VERIFY(expr))

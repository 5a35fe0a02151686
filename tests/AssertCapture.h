// Records the assertion reports made while it lives.
#pragma once

#include "oeCore/oeAssert.h"

#include <string>
#include <vector>

namespace OETest
{
struct ASSERT_REPORT
{
    // Copies, so a report outlasts the strings the hook was called with.
    std::string file;
    int line;
    std::string expression;
};

class CAssertCapture
{
public:
    // The active object is set before the hook goes in, so a report made at once has somewhere to
    // go; the destructor undoes the two in the opposite order.
    CAssertCapture() { s_pActive = this; m_pPrevious = OE::SetAssertionHook(&CAssertCapture::hook); }
    ~CAssertCapture() { OE::SetAssertionHook(m_pPrevious); s_pActive = nullptr; }

    const std::vector<ASSERT_REPORT>& reports() const { return m_Reports; }
    size_t count() const { return m_Reports.size(); }

private:
    // Static because the hook is a plain function without an object; s_pActive leads it to the
    // vector.
    static void hook(oeConstStr szFile, oeInt line, oeConstStr szExpression)
    {
        if (s_pActive)
            s_pActive->m_Reports.push_back({szFile ? szFile : "", line, szExpression ? szExpression : ""});
    }

    static inline CAssertCapture* s_pActive = nullptr;
    OE::ASSERTION_HOOK m_pPrevious;
    std::vector<ASSERT_REPORT> m_Reports;
};
}

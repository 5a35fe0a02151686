#include "oeCore/foundation/ResultInfo.h"

#include <atomic>

namespace OE
{
namespace
{
// Set only at start-up and shut-down and read without a lock, as the registry is.
std::atomic<RESULT_INFO_LOOKUP> g_pResultInfoLookup{nullptr};
}

RESULT_INFO_LOOKUP SetResultInfoLookup(RESULT_INFO_LOOKUP pLookup)
{
    return g_pResultInfoLookup.exchange(pLookup);
}
}

const OE::RESULT_INFO* GetResultInfo(oeResult code)
{
    const OE::RESULT_INFO_LOOKUP pLookup = OE::g_pResultInfoLookup.load();
    if (!pLookup)
        return nullptr;
    // Bit 31 is left out: a module's successes and failures share its id.
    const oeUInt moduleId = (static_cast<oeUInt>(code) >> 16) & 0x7FFFu;
    return pLookup(moduleId, code);
}

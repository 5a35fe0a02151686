// A "Graphics" component for tests and harnesses of what asks it to refresh:
// it counts the refreshes and runs what a test hands it in each.
#pragma once

#include "oeCore/oeGraphics.h"

#include <functional>

namespace OETest
{
class CGraphicsStub final : public OE::IGraphics
{
public:
    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (id != OE_IID_GRAPHICS && id != OE_IID_OBJECT)
            return OE_F_NO_INTERFACE;
        *ppInterface = static_cast<OE::IGraphics*>(this);
        return 0;
    }
    void release() override {}
    oeResult refresh() override
    {
        ++refreshes;
        if (onRefresh)
            onRefresh();
        return 0;
    }

    int refreshes = 0;
    std::function<void()> onRefresh;
};
}

// The "Graphics" component of a graphics plug-in (OE_IID_GRAPHICS), as the
// core reaches it: the remote-control receiver asks it to show afresh what a
// studio changed. Everything else about graphics belongs to the plug-in.
#pragma once

#include "oeCore/oeObject.h"
#include "oeCore/oeResult.h"

namespace OE
{
class IGraphics : public IObject
{
public:
    // Reloads and redraws what the plug-in shows; the core ignores the result.
    virtual oeResult refresh() = 0;

protected:
    ~IGraphics() = default;
};
}

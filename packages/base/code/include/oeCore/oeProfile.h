// Timing of named blocks of code.
#pragma once

#include "oeCore/oeTypes.h"

namespace OE
{
// Placed at the top of a profiled block and given the block's name ("RaiseEvent").
// Measures nothing yet: the profiles will time the block from here to every
// way out of it.
class CProfileScope
{
public:
    explicit CProfileScope(oeConstStr szBlock) { (void)szBlock; }
    ~CProfileScope() {}

    CProfileScope(const CProfileScope&) = delete;
    CProfileScope& operator=(const CProfileScope&) = delete;
};
}

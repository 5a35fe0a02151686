// The heap in use, as the C library counts it: what a structure keeps is the
// difference across its making.
#pragma once

#if defined(__GLIBC__)
#  include <malloc.h>
#endif

namespace OEBench
{
inline double HeapInUse()
{
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
#else
    return 0;
#endif
}
}

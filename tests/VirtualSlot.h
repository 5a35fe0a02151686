// The slot of a virtual member function in its class's table, for the tests
// that pin the order plug-ins of other builds rely on. Both targets use the
// Itanium C++ ABI, in which a pointer to a virtual member function holds 1 +
// the byte offset of its slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace OETest
{
// -1 for a function that is not virtual.
template<class C, class F>
ptrdiff_t Slot(F C::*pMember)
{
    struct MEMBER_POINTER
    {
        uintptr_t ptr;
        ptrdiff_t adjustment;
    } representation;
    static_assert(sizeof(pMember) == sizeof(representation), "an Itanium pointer to member function");
    std::memcpy(&representation, &pMember, sizeof representation);
    if ((representation.ptr & 1) == 0)
        return -1;
    return static_cast<ptrdiff_t>((representation.ptr - 1) / sizeof(void*));
}
}

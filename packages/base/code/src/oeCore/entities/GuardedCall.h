// Allocation failures inside the entity framework end the call instead of
// leaving the library: the operation answers its failure value (a result
// code, a null pointer) or, with nothing to answer, does nothing more.
#pragma once

namespace OE
{
template<class R, class F>
R GuardedCall(R failure, F&& body) noexcept
{
    try
    {
        return body();
    }
    catch (...)
    {
        return failure;
    }
}

template<class F>
void GuardedCall(F&& body) noexcept
{
    try
    {
        body();
    }
    catch (...)
    {
    }
}
}

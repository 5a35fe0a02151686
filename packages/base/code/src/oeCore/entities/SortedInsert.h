// Names often arrive in their own order (files, copies of states): an element
// that sorts after the last one goes to the end at the cost of one compare.
#pragma once

#include "oeCore/Utils/CArray.h"

namespace OE
{
// As CSortedArray::insertUnique.
template<class T, class ORDER>
oeInt InsertUniqueFromBack(CSortedArray<T, ORDER>& array, const T& element, bool& bHeld)
{
    if (!array.empty() && ORDER::compare(element, *(array.end() - 1)) > 0)
    {
        bHeld = false;
        // The order holds: the element is greater than every other.
        static_cast<CArray<T>&>(array).pushBack(element);
        return static_cast<oeInt>(array.size()) - 1;
    }
    return array.insertUnique(element, bHeld);
}
}

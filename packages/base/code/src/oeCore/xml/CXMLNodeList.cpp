/*
 * Looks nodes up by position or by name, in list order; an index past the end, a null name or no
 * match gives null.
 */
#include "oeCore/xml/CXMLNodeList.h"

#include "oeCore/xml/CXMLNode.h"

#include <cstring>

namespace OE
{
IXMLNode* CXMLNodeList::getItem(uint16_t index)
{
    return index < m_Nodes.size() ? m_Nodes[index] : nullptr;
}

IXMLNode* CXMLNodeList::findByName(oeConstStr szName)
{
    if (!szName)
        return nullptr;
    for (CXMLNode* pNode : m_Nodes)
        if (std::strcmp(pNode->getName(), szName) == 0)
            return pNode;
    return nullptr;
}

void CXMLNodeList::release()
{
}
}

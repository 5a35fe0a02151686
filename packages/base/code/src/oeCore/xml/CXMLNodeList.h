// The node list of the XML document: an element's children or attributes,
// or what findNodes found.
#pragma once

#include "oeCore/oeXMLDocument.h"
#include "oeCore/xml/CXMLNodeStore.h"

namespace OE
{
class CXMLNode;

class CXMLNodeList : public IXMLNodeList
{
public:
    // The counts are 16-bit: a list never holds more.
    static constexpr oeUInt MAX_NODES = 0xFFFF;

    // An element's list, whose storage the element takes from its store and
    // frees; its release does nothing.
    CXMLNodeList() = default;
    ~CXMLNodeList() override = default;
    CXMLNodeList(const CXMLNodeList&) = delete;
    CXMLNodeList& operator=(const CXMLNodeList&) = delete;

    uint16_t getCount() override { return static_cast<uint16_t>(m_Nodes.size()); }
    IXMLNode* getItem(uint16_t index) override;
    IXMLNode* findByName(oeConstStr szName) override;
    void release() override;

    bool full() const { return m_Nodes.size() >= MAX_NODES; }

    CXMLNodeArray m_Nodes;
};

// What findNodes found: the caller's, on the heap; release deletes it (not
// its nodes).
class CXMLFoundNodes final : public CXMLNodeList
{
public:
    CXMLFoundNodes() = default;
    ~CXMLFoundNodes() override { m_Nodes.free(nullptr); }

    void release() override { delete this; }
};
}

// The node list of the XML document: an element's children or attributes,
// or what findNodes found.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/oeXMLDocument.h"

namespace OE
{
class CXMLNode;

class CXMLNodeList final : public IXMLNodeList
{
public:
    // The counts are 16-bit: a list never holds more.
    static constexpr oeUInt MAX_NODES = 0xFFFF;

    // bCallers: a list of findNodes, which release deletes.
    explicit CXMLNodeList(bool bCallers = false) : m_bCallers(bCallers) {}
    ~CXMLNodeList() override = default;
    CXMLNodeList(const CXMLNodeList&) = delete;
    CXMLNodeList& operator=(const CXMLNodeList&) = delete;

    uint16_t getCount() override { return static_cast<uint16_t>(m_Nodes.size()); }
    IXMLNode* getItem(uint16_t index) override;
    IXMLNode* findByName(oeConstStr szName) override;
    void release() override;

    bool full() const { return m_Nodes.size() >= MAX_NODES; }
    // Room for one more node, grown by half: a push that follows cannot throw.
    void reserveOne();

    CArray<CXMLNode*> m_Nodes;

private:
    bool m_bCallers;
};
}

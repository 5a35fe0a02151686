#include "oeCore/xml/CXMLDocument.h"

#include "oeCore/oeComponents.h"
#include "oeCore/system/Components.h"
#include "oeCore/xml/CXMLNodeElement.h"

#include <new>

namespace OE
{
namespace
{
const COMPONENT_FACTORY_INFO DOCUMENT_INFO = {"XMLDocument", "XML Document.", CXMLDocument::SOURCE_FILE, nullptr};

const char DECLARATION[] = "<?xml version = \"1.0\" ?>\n";

CXMLNodeElement* NewRoot()
{
    return new (std::nothrow) CXMLNodeElement(true);
}
}

CXMLDocument::FACTORY* CXMLDocument::s_pFactory = nullptr;

CXMLDocument::CXMLDocument(FACTORY& factory) : CXMLDocument()
{
    m_pFactory = &factory;
}

CXMLDocument::CXMLDocument() : m_pFactory(nullptr), m_pRoot(NewRoot())
{
    m_pText = takeString();
}

CXMLDocument::~CXMLDocument()
{
    delete m_pRoot;
    giveString(m_pText);
}

CXMLDocument::FACTORY* CXMLDocument::getFactory()
{
    return FactoryOnFirstUse(s_pFactory, [] { return new FACTORY(DOCUMENT_INFO); });
}

void CXMLDocument::deleteFactory(void* pFactory)
{
    DeleteAdoptedFactory(s_pFactory, pFactory);
}

oeResult CXMLDocument::getInterface(oeUInt id, void** ppInterface)
{
    if (!ppInterface)
        return OE_F_INVALID_ARG;
    if (id == OE_IID_XML_DOCUMENT)
        *ppInterface = static_cast<IXMLDocument*>(this);
    else if (id == OE_IID_OBJECT)
        *ppInterface = static_cast<IObject*>(this);
    else
        return OE_F_NO_INTERFACE;
    return 0;
}

void CXMLDocument::release()
{
    if (m_pFactory)
        m_pFactory->releaseObject(this);
    else
        delete this;
}

IXMLNode* CXMLDocument::getRoot()
{
    return m_pRoot;
}

IXMLNode* CXMLDocument::createNode(oeUInt type)
{
    switch (type)
    {
    case XML_NODE_ELEMENT: return new (std::nothrow) CXMLNodeElement();
    case XML_NODE_ATTRIBUTE:
    case XML_NODE_CDATA:
    case XML_NODE_TEXT:
    case XML_NODE_COMMENT: return new (std::nothrow) CXMLNode(type);
    default: return nullptr;
    }
}

oeConstStr CXMLDocument::write(bool bPretty)
{
    m_Output.resize(0);
    try
    {
        if (bPretty)
            m_Output += DECLARATION;
        if (m_pRoot)
            m_pRoot->write(m_Output, bPretty);
    }
    catch (const std::bad_alloc&)
    {
        m_Output.resize(0);
    }
    return m_Output.c_str();
}

oeResult CXMLDocument::clear()
{
    CXMLNodeElement* const pRoot = NewRoot();
    if (!pRoot)
        return OE_F_OUT_OF_MEMORY;
    delete m_pRoot;
    m_pRoot = pRoot;
    return 0;
}

IXMLNode* CXMLDocument::findNode(oeConstStr szPath)
{
    return m_pRoot ? m_pRoot->internalFindNode(szPath, true) : nullptr;
}

IXMLNodeList* CXMLDocument::findNodes(oeConstStr szPath)
{
    return m_pRoot ? m_pRoot->listNodes(szPath, true) : nullptr;
}
}

/*
 * Keeps one XML tree together with the store its nodes live in, and creates, searches, writes and
 * replaces that tree. Building the document goes through clear, which makes the first store and
 * root; a later clear swaps in a fresh pair. Nodes from createNode live in the current store but
 * have no parent until they are placed. When the first allocation failed, root and store are both
 * null, so the methods that use them test for null first.
 */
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

// null when the allocation fails.
template <class MAKE>
auto MakeOrNull(MAKE&& make) -> decltype(make())
{
    // Only std::bad_alloc becomes null; another exception passes through to the caller.
    try
    {
        return make();
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
}

CXMLDocument::FACTORY* CXMLDocument::s_pFactory = nullptr;

CXMLDocument::CXMLDocument(FACTORY& factory) : CXMLDocument()
{
    m_pFactory = &factory;
}

CXMLDocument::CXMLDocument() : m_pFactory(nullptr), m_pStore(nullptr), m_pRoot(nullptr)
{
    m_pText = takeString();
    // The result is dropped here: a failure leaves m_pRoot null, which setUp reports as
    // OE_F_OUT_OF_MEMORY.
    clear();
}

CXMLDocument::~CXMLDocument()
{
    if (m_pRoot)
        CXMLNode::destroy(m_pRoot);
    // Nodes still held elsewhere keep the store.
    if (m_pStore)
        m_pStore->release();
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
    // When releaseLater answers true the object must stay alive, so nothing is destroyed on this
    // call.
    if (releaseLater())
        return;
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
    // The upper bound relies on XML_NODE_COMMENT being the highest type; what is neither element
    // nor attribute becomes a CXMLNodeText.
    if (!m_pStore || type > XML_NODE_COMMENT)
        return nullptr;
    if (type == XML_NODE_ELEMENT)
        return MakeOrNull([this]() -> CXMLNode* { return CXMLNodeElement::makeElement(m_pStore); });
    if (type == XML_NODE_ATTRIBUTE)
        return MakeOrNull([this]() -> CXMLNode* { return CXMLNodeAttribute::make(m_pStore); });
    return MakeOrNull([this, type]() -> CXMLNode* { return CXMLNodeText::make(m_pStore, type); });
}

oeConstStr CXMLDocument::write(bool bPretty)
{
    // The text handed out is this member's, so the next write overwrites what an earlier caller
    // got.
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
        // Running out of memory midway gives "" rather than half a document.
        m_Output.resize(0);
    }
    return m_Output.c_str();
}

oeResult CXMLDocument::clear()
{
    // A store of its own for each tree: the old one goes with the old tree
    // (and the text it was read from), unless some of its nodes live on.
    CXMLNodeStore* const pStore = new (std::nothrow) CXMLNodeStore();
    if (!pStore)
        return OE_F_OUT_OF_MEMORY;
    // The new store and root are both complete before the old ones are touched, so a failure
    // returns with the old tree intact.
    CXMLNodeElement* const pRoot = MakeOrNull([pStore] { return CXMLNodeElement::makeElement(pStore, true); });
    if (!pRoot)
    {
        pStore->release();
        return OE_F_OUT_OF_MEMORY;
    }
    if (m_pRoot)
        CXMLNode::destroy(m_pRoot);
    if (m_pStore)
        m_pStore->release();
    m_pStore = pStore;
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

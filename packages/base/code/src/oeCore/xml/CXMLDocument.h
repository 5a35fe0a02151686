// The XML document component ("XMLDocument"): a tree of nodes with its
// writer and its paths (CXMLDocument.cpp) and its reader
// (CXMLDocumentReader.cpp).
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/oeXMLDocument.h"
#include "oeCore/xml/CXMLTextReader.h"

namespace OE
{
class CXMLNode;
class CXMLNodeElement;
class CXMLNodeStore;

class CXMLDocument final : public IXMLDocument, private CXMLTextReader
{
public:
    // Documents are few: a block of four.
    typedef CPooledComponentFactory<CXMLDocument, 4> FACTORY;
    static constexpr oeConstStr SOURCE_FILE = __FILE__;
    using CXMLTextReader::MAX_DEPTH;

    // Made by the pooled factory of "XMLDocument"; release gives it back.
    explicit CXMLDocument(FACTORY& factory);
    // Made directly; release deletes it.
    CXMLDocument();
    ~CXMLDocument() override;
    CXMLDocument(const CXMLDocument&) = delete;
    CXMLDocument& operator=(const CXMLDocument&) = delete;

    // A failed allocation of the first store or root.
    oeResult setUp() { return m_pRoot ? 0 : OE_F_OUT_OF_MEMORY; }

    oeResult getInterface(oeUInt id, void** ppInterface) override;
    void release() override;
    IXMLNode* getRoot() override;
    IXMLNode* createNode(oeUInt type) override;
    oeConstStr write(bool bPretty) override;
    oeResult clear() override;
    oeResult parse(ITextStream* pStream, bool bTrim, bool bDropComments, oeConstStr* pszError) override;
    oeResult load(oeConstStr szFileName, bool bTrim, bool bDropComments, oeConstStr* pszError) override;
    IXMLNode* findNode(oeConstStr szPath) override;
    IXMLNodeList* findNodes(oeConstStr szPath) override;

    // The factory of "XMLDocument", made on first use; the core module
    // adopts it with deleteFactory, which also forgets it.
    static FACTORY* getFactory();
    static void deleteFactory(void* pFactory);

private:
    // The reader: parse and load once entered.
    oeResult parseStream(ITextStream* pSource, bool bTrim, bool bDropComments, oeConstStr* pszError);
    void readDocument();
    void readStartTag(CXMLNodeElement& element, char first, bool* pbEmpty);
    void readAttributes(CXMLNodeElement& element, char c, bool* pbEmpty);
    [[noreturn]] void failName(oeResult result, oeConstStr szMessage, const char* pName, oeUInt length);
    // A value that goes on after c (read): into the scratch text, up to end.
    void readRest(char c, char end, uint16_t stopMask, const char* pText, oeUInt length);
    char readAttribute(CXMLNodeElement& element, char first);
    void readText(CXMLNodeElement& element);
    void readCDataNode(CXMLNodeElement& element);
    void readCommentNode(CXMLNodeElement& element);
    // A text, CDATA or comment node of the value placed last in the element:
    // pointing into the text read (bInPlace) or with a copy of the value.
    void appendLeaf(CXMLNodeElement& element, oeUInt type, const char* pValue, oeUInt length, bool bInPlace,
                    oeConstStr szValueError, oeConstStr szAppendError);
    // Sets the error and ends the read with the result.
    [[noreturn]] void failWith(oeResult result, oeConstStr szMessage, oeConstStr szDetail = nullptr);
    void releaseOpenElements();
    // The whole stream into a text of the store's; a failing stream ends it
    // early (the read then meets its end where it failed).
    void readStream(ITextStream* pStream);

    FACTORY* m_pFactory;
    // Where its nodes live; null (and no root) when it could not be made.
    CXMLNodeStore* m_pStore;
    CXMLNodeElement* m_pRoot;
    // The text write hands out.
    CString m_Output;
    bool m_bTrim = false;
    bool m_bDropComments = false;
    // Names, texts and values being read.
    CString* m_pText;
    // The elements a read has open below the root, not placed in their
    // parents until their end tags.
    CArray<CXMLNodeElement*> m_Open;

    static FACTORY* s_pFactory;
};
}

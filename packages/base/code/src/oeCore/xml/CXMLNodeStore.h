// Where a document's nodes and their texts and lists live: slots of a few
// sizes in blocks, given back to free lists and taken again, so that a read
// or a build of many nodes seldom calls the heap. Pieces above 256 bytes come
// from the heap. A read keeps the text it read here too, and its nodes' names
// and values stand in it. A store lives while its document or any node made
// in it does: nodes may outlive their document or move into another one.
#pragma once

#include "oeCore/Utils/CFixedAllocator.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/oeTypes.h"

#include <cstring>
#include <new>

namespace OE
{
class CXMLNode;

class CXMLNodeStore
{
public:
    static constexpr oeUInt MAX_PIECE = 256;

    CXMLNodeStore() = default;
    CXMLNodeStore(const CXMLNodeStore&) = delete;
    CXMLNodeStore& operator=(const CXMLNodeStore&) = delete;

    // Its maker's reference and one for each node.
    void acquire() { ++m_Refs; }
    void release()
    {
        if (--m_Refs == 0)
            delete this;
    }

    // The text a read stands in, allocated with operator new; the store frees it.
    void adoptSource(char* pText) { m_pSource = pText; }

    // Raw slots of sizeof(CXMLNode) or sizeof(CXMLNodeElement), which the
    // slot sizes are checked against.
    static constexpr oeUInt LEAF_SLOT = 72;
    static constexpr oeUInt ELEMENT_SLOT = 128;
    void* allocateNode(bool bElement)
    {
        return bElement ? static_cast<void*>(m_Elements.allocate()) : static_cast<void*>(m_Leaves.allocate());
    }
    void freeNode(void* pSlot, bool bElement)
    {
        if (bElement)
            m_Elements.freeObject(static_cast<PIECE<ELEMENT_SLOT>*>(pSlot));
        else
            m_Leaves.freeObject(static_cast<PIECE<LEAF_SLOT>*>(pSlot));
    }

    // At least size bytes; the size granted goes to granted. A null store
    // gives heap memory of the size asked. Failures throw std::bad_alloc.
    static void* allocatePiece(CXMLNodeStore* pStore, oeUInt size, oeUInt& granted);
    static void freePiece(CXMLNodeStore* pStore, void* pPiece, oeUInt granted);

private:
    ~CXMLNodeStore() { ::operator delete(m_pSource); }

    template <oeUInt N>
    struct PIECE
    {
        alignas(void*) unsigned char bytes[N];
    };

    oeUInt m_Refs = 1;
    char* m_pSource = nullptr;
    CFixedAllocator<PIECE<16>, 256> m_Pieces16;
    CFixedAllocator<PIECE<32>, 256> m_Pieces32;
    CFixedAllocator<PIECE<64>, 64> m_Pieces64;
    CFixedAllocator<PIECE<128>, 64> m_Pieces128;
    CFixedAllocator<PIECE<256>, 32> m_Pieces256;
    CFixedAllocator<PIECE<LEAF_SLOT>, 128> m_Leaves;
    CFixedAllocator<PIECE<ELEMENT_SLOT>, 64> m_Elements;
};

// A node's text: length and room, its storage from the node's store. Empty
// owns nothing.
class CXMLText
{
public:
    CXMLText() = default;
    CXMLText(const CXMLText&) = delete;
    CXMLText& operator=(const CXMLText&) = delete;

    oeConstStr c_str() const { return m_pText ? m_pText : ""; }
    const char* begin() const { return m_pText; }
    const char* end() const { return m_pText + m_Length; }
    oeUInt length() const { return m_Length; }
    bool empty() const { return m_Length == 0; }
    void appendTo(CString& out) const { out.append(m_pText, m_Length); }
    bool equals(const char* pText, oeUInt length) const
    {
        return m_Length == length && (length == 0 || std::memcmp(m_pText, pText, length) == 0);
    }

    // Text that stands elsewhere for as long as the text lives, terminated:
    // the first assignment moves it into storage of its own.
    void borrow(const char* pText, oeUInt length)
    {
        m_pText = const_cast<char*>(pText);
        m_Length = length;
        m_Room = 0;
    }
    // The storage is kept when the text fits. Throws std::bad_alloc.
    void assign(CXMLNodeStore* pStore, const char* pText, oeUInt length);
    void assign(CXMLNodeStore* pStore, oeConstStr szText)
    {
        assign(pStore, szText ? szText : "", szText ? static_cast<oeUInt>(std::strlen(szText)) : 0);
    }
    void free(CXMLNodeStore* pStore)
    {
        if (m_Room)
            CXMLNodeStore::freePiece(pStore, m_pText, m_Room);
        m_pText = nullptr;
        m_Length = m_Room = 0;
    }

private:
    char* m_pText = nullptr;
    oeUInt m_Length = 0;
    oeUInt m_Room = 0;
};

// The nodes of a list, their storage from a store (a null store: the heap).
class CXMLNodeArray
{
public:
    CXMLNodeArray() = default;
    CXMLNodeArray(const CXMLNodeArray&) = delete;
    CXMLNodeArray& operator=(const CXMLNodeArray&) = delete;

    CXMLNode** begin() const { return m_pNodes; }
    CXMLNode** end() const { return m_pNodes + m_Size; }
    oeUInt size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    CXMLNode* operator[](oeUInt index) const { return m_pNodes[index]; }
    CXMLNode* back() const { return m_pNodes[m_Size - 1]; }

    // Room for one more, doubled when full. Throws std::bad_alloc.
    void reserveOne(CXMLNodeStore* pStore)
    {
        if (m_Size == m_Room)
            grow(pStore);
    }
    // After reserveOne; neither throws.
    void pushBack(CXMLNode* pNode) { m_pNodes[m_Size++] = pNode; }
    void pushFront(CXMLNode* pNode);
    void popBack() { --m_Size; }
    void eraseAt(oeUInt index);
    void clear() { m_Size = 0; }
    void free(CXMLNodeStore* pStore)
    {
        if (m_Room)
            CXMLNodeStore::freePiece(pStore, m_pNodes, m_Room * static_cast<oeUInt>(sizeof(CXMLNode*)));
        m_pNodes = nullptr;
        m_Size = m_Room = 0;
    }
    // Takes the other's nodes; both are of the heap.
    void swap(CXMLNodeArray& other);

private:
    void grow(CXMLNodeStore* pStore);

    CXMLNode** m_pNodes = nullptr;
    oeUInt m_Size = 0;
    oeUInt m_Room = 0;
};
}

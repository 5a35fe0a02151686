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
#include "oeCore/oeXMLDocument.h"

#include <cstring>
#include <new>
#include <unordered_map>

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

    // Raw slots of the node classes of each type (CXMLNode.h, CXMLNodeElement.h),
    // which the slot sizes are checked against.
    static constexpr oeUInt TEXT_SLOT = sizeof(void*) == 8 ? 48 : 32;
    static constexpr oeUInt ATTRIBUTE_SLOT = sizeof(void*) == 8 ? 64 : 44;
    static constexpr oeUInt ELEMENT_SLOT = sizeof(void*) == 8 ? 96 : 64;
    void* allocateNode(oeUInt type)
    {
        switch (type)
        {
        case XML_NODE_ELEMENT: return m_Elements.allocate();
        case XML_NODE_ATTRIBUTE: return m_Attributes.allocate();
        default: return m_Texts.allocate();
        }
    }
    void freeNode(void* pSlot, oeUInt type)
    {
        switch (type)
        {
        case XML_NODE_ELEMENT: m_Elements.freeObject(static_cast<PIECE<ELEMENT_SLOT>*>(pSlot)); break;
        case XML_NODE_ATTRIBUTE: m_Attributes.freeObject(static_cast<PIECE<ATTRIBUTE_SLOT>*>(pSlot)); break;
        default: m_Texts.freeObject(static_cast<PIECE<TEXT_SLOT>*>(pSlot)); break;
        }
    }

    // At least size bytes; the size granted goes to granted. A null store
    // gives heap memory of the size asked. Failures throw std::bad_alloc.
    static void* allocatePiece(CXMLNodeStore* pStore, oeUInt size, oeUInt& granted);
    static void freePiece(CXMLNodeStore* pStore, void* pPiece, oeUInt granted);

    // The text a node builds for getValue or toString. Few nodes ever build
    // one, so it is kept here rather than in every node; it stays where it is
    // until the node forgets it. Throws std::bad_alloc.
    CString& builtText(const CXMLNode* pNode) { return m_Built[pNode]; }
    void forgetBuiltText(const CXMLNode* pNode) { m_Built.erase(pNode); }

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
    CFixedAllocator<PIECE<TEXT_SLOT>, 128> m_Texts;
    CFixedAllocator<PIECE<ATTRIBUTE_SLOT>, 128> m_Attributes;
    CFixedAllocator<PIECE<ELEMENT_SLOT>, 64> m_Elements;
    std::unordered_map<const CXMLNode*, CString> m_Built;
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
// The list may begin past the start of its storage, so that taking out the
// first node moves nothing: a node's slot (its place in the storage) is its
// index plus the start, and changes only where the calls below say.
class CXMLNodeArray
{
public:
    CXMLNodeArray() = default;
    CXMLNodeArray(const CXMLNodeArray&) = delete;
    CXMLNodeArray& operator=(const CXMLNodeArray&) = delete;

    CXMLNode** begin() const { return m_pNodes + m_Start; }
    CXMLNode** end() const { return m_pNodes + m_Start + m_Size; }
    oeUInt size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    CXMLNode* operator[](oeUInt index) const { return m_pNodes[m_Start + index]; }
    CXMLNode* back() const { return m_pNodes[m_Start + m_Size - 1]; }
    oeUInt slotOf(oeUInt index) const { return m_Start + index; }
    // The index of a slot, or an index past the end.
    oeUInt indexOf(oeUInt slot) const { return slot - m_Start; }

    // Room for one more behind the last: the storage doubled when full (up to
    // 65,536 slots), or the nodes moved to its front when at least half of
    // what they take lies before them (or it has grown as far as it goes).
    // True when the nodes moved: every slot changed. Throws std::bad_alloc.
    bool reserveOne(CXMLNodeStore* pStore)
    {
        if (m_Start + m_Size < m_Room)
            return false;
        makeRoom(pStore);
        return true;
    }
    // After reserveOne; neither throws. A list holds at most 65,535 nodes.
    void pushBack(CXMLNode* pNode) { m_pNodes[m_Start + m_Size++] = pNode; }
    // True when every node moved one slot later.
    bool pushFront(CXMLNode* pNode);
    void popBack() { --m_Size; }
    // Takes the node out; the nodes on its shorter side move by one slot:
    // true when those before it moved (one later), false those after it (one
    // earlier).
    bool eraseAt(oeUInt index);
    void clear() { m_Start = m_Size = 0; }
    void free(CXMLNodeStore* pStore)
    {
        if (m_Room)
            CXMLNodeStore::freePiece(pStore, m_pNodes, m_Room * static_cast<oeUInt>(sizeof(CXMLNode*)));
        m_pNodes = nullptr;
        m_Room = 0;
        m_Start = m_Size = 0;
    }
    // Takes the other's nodes; both are of the heap.
    void swap(CXMLNodeArray& other);

private:
    static constexpr oeUInt MAX_ROOM = 65536;

    void makeRoom(CXMLNodeStore* pStore);

    CXMLNode** m_pNodes = nullptr;
    oeUInt m_Room = 0;
    uint16_t m_Start = 0;
    uint16_t m_Size = 0;
};
}

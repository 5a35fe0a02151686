/*
 * Supplies memory for texts and node arrays from pools of fixed piece sizes, or from the heap
 * without a store or above MAX_PIECE, and builds the growing text and node array on it. The holder
 * keeps the granted size and must free with that size and the same store, because they decide
 * where the piece goes back.
 */
#include "oeCore/xml/CXMLNodeStore.h"

#include "oeCore/xml/CXMLNodeElement.h"

#include <new>
#include <utility>

namespace OE
{
static_assert(sizeof(CXMLNodeText) <= CXMLNodeStore::TEXT_SLOT &&
                  sizeof(CXMLNodeAttribute) <= CXMLNodeStore::ATTRIBUTE_SLOT &&
                  sizeof(CXMLNodeElement) <= CXMLNodeStore::ELEMENT_SLOT,
              "the node slots hold their nodes");
static_assert(alignof(CXMLNodeElement) <= alignof(void*) && alignof(CXMLNodeAttribute) <= alignof(void*),
              "node slots are aligned as pointers");

// With a store, 20 bytes come from the 32-byte pool and granted is 32; without one they come from
// the heap and granted stays 20.
void* CXMLNodeStore::allocatePiece(CXMLNodeStore* pStore, oeUInt size, oeUInt& granted)
{
    if (pStore && size <= MAX_PIECE)
    {
        if (size <= 16)
        {
            granted = 16;
            return pStore->m_Pieces16.allocate();
        }
        if (size <= 32)
        {
            granted = 32;
            return pStore->m_Pieces32.allocate();
        }
        if (size <= 64)
        {
            granted = 64;
            return pStore->m_Pieces64.allocate();
        }
        if (size <= 128)
        {
            granted = 128;
            return pStore->m_Pieces128.allocate();
        }
        granted = 256;
        return pStore->m_Pieces256.allocate();
    }
    granted = size;
    return ::operator new(size);
}

void CXMLNodeStore::freePiece(CXMLNodeStore* pStore, void* pPiece, oeUInt granted)
{
    if (!pPiece)
        return;
    // Must remain the exact opposite of the test in allocatePiece, or a heap block would land in a
    // pool.
    if (!pStore || granted > MAX_PIECE)
    {
        ::operator delete(pPiece);
        return;
    }
    switch (granted)
    {
    case 16: pStore->m_Pieces16.freeObject(static_cast<PIECE<16>*>(pPiece)); break;
    case 32: pStore->m_Pieces32.freeObject(static_cast<PIECE<32>*>(pPiece)); break;
    case 64: pStore->m_Pieces64.freeObject(static_cast<PIECE<64>*>(pPiece)); break;
    case 128: pStore->m_Pieces128.freeObject(static_cast<PIECE<128>*>(pPiece)); break;
    default: pStore->m_Pieces256.freeObject(static_cast<PIECE<256>*>(pPiece)); break;
    }
}

void CXMLText::assign(CXMLNodeStore* pStore, const char* pText, oeUInt length)
{
    // Strictly less, to keep a byte for the terminator: a room of 16 takes 15 characters. A
    // borrowed text has room 0, so it is never written to.
    if (length < m_Room)
    {
        // The text may be this one's own.
        std::memmove(m_pText, pText, length);
        m_pText[length] = 0;
        m_Length = length;
        return;
    }
    if (length == 0)
    {
        // Nothing of its own: a borrowed text is let go.
        m_pText = nullptr;
        m_Length = 0;
        return;
    }
    oeUInt granted = 0;
    // The old piece is freed only after this succeeded and the text was copied, so a throw leaves
    // the old text whole.
    char* const pNew = static_cast<char*>(CXMLNodeStore::allocatePiece(pStore, length + 1, granted));
    std::memcpy(pNew, pText, length);
    pNew[length] = 0;
    if (m_Room)
        CXMLNodeStore::freePiece(pStore, m_pText, m_Room);
    m_pText = pNew;
    m_Length = length;
    m_Room = granted;
}

void CXMLNodeArray::makeRoom(CXMLNodeStore* pStore)
{
    // Slides the nodes to the start when the gap in front is at least as long as they are, or when
    // the array may not grow. With start 5 and size 3, five places come free behind them.
    // Otherwise the room doubles from 2.
    if (m_Start && (m_Start >= m_Size || m_Room >= MAX_ROOM))
    {
        std::memmove(m_pNodes, m_pNodes + m_Start, m_Size * sizeof(CXMLNode*));
        m_Start = 0;
        return;
    }
    const oeUInt room = m_Room ? m_Room * 2 : 2;
    oeUInt granted = 0;
    CXMLNode** const pNew = static_cast<CXMLNode**>(
        CXMLNodeStore::allocatePiece(pStore, room * static_cast<oeUInt>(sizeof(CXMLNode*)), granted));
    if (m_Size)
        std::memcpy(pNew, m_pNodes + m_Start, m_Size * sizeof(CXMLNode*));
    CXMLNodeStore::freePiece(pStore, m_pNodes, m_Room * static_cast<oeUInt>(sizeof(CXMLNode*)));
    m_pNodes = pNew;
    // Taken from the granted size, as freePiece later gets this room back in bytes.
    m_Room = granted / static_cast<oeUInt>(sizeof(CXMLNode*));
    m_Start = 0;
}

// Needs room for one more. True means that the other nodes moved and their slots are out of date.
bool CXMLNodeArray::pushFront(CXMLNode* pNode)
{
    ++m_Size;
    if (m_Start)
    {
        m_pNodes[--m_Start] = pNode;
        return false;
    }
    std::memmove(m_pNodes + 1, m_pNodes, (m_Size - 1) * sizeof(CXMLNode*));
    m_pNodes[0] = pNode;
    return true;
}

bool CXMLNodeArray::eraseAt(oeUInt index)
{
    CXMLNode** const pNodes = m_pNodes + m_Start;
    --m_Size;
    // Moves the shorter side. With index 1 of five, one node lies before and three after, so the
    // front one moves up and the start advances.
    const bool bFront = index < m_Size - index;
    if (bFront)
    {
        std::memmove(pNodes + 1, pNodes, index * sizeof(CXMLNode*));
        ++m_Start;
    }
    else
        std::memmove(pNodes + index, pNodes + index + 1, (m_Size - index) * sizeof(CXMLNode*));
    if (m_Size == 0)
        m_Start = 0;
    return bFront;
}

// Exchanges storage as well as contents, so both arrays must take their memory from the same
// store.
void CXMLNodeArray::swap(CXMLNodeArray& other)
{
    std::swap(m_pNodes, other.m_pNodes);
    std::swap(m_Room, other.m_Room);
    std::swap(m_Start, other.m_Start);
    std::swap(m_Size, other.m_Size);
}
}

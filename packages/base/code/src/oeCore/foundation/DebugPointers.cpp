/*
 * Keeps a list of named object addresses, shows it in a message box on request, and passes the
 * memory checks on to the platform layer. Registering and unregistering both find their place by
 * binary search on the address, so the one shared array has to stay sorted between calls. The
 * listing checks each object's memory before reading it, because a record can outlive its object.
 * The array carries no lock, so calls that touch it must not overlap.
 */
#include "oeCore/oeDebug.h"

#include "oeCore/Utils/CArray.h"
#include "oePlatform/Memory.h"
#include "oePlatform/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace OE
{
namespace
{
// The listing is cut at this many bytes, terminator included.
constexpr size_t MAX_LIST_TEXT = 1u << 20;

bool PointerBefore(const DEBUG_POINTER& a, const DEBUG_POINTER& b)
{
    // As integers the addresses have a total order, which < on unrelated pointers does not promise
    // and the binary searches need.
    return reinterpret_cast<uintptr_t>(a.pPointer) < reinterpret_cast<uintptr_t>(b.pPointer);
}

// In the order of the pointers as numbers; records of one pointer in the order
// they were registered.
CArray<DEBUG_POINTER>& AllPointers()
{
    // Built on first use, so objects constructed before main() can register too.
    static CArray<DEBUG_POINTER> g_AllPointers;
    return g_AllPointers;
}

// Appends within the bound; the text stays terminated.
template<class... ARGS>
void Append(std::vector<char>& text, size_t& used, const char* szFormat, ARGS... args)
{
    if (used + 1 >= text.size())
        return;
    const int written = std::snprintf(text.data() + used, text.size() - used, szFormat, args...);
    // snprintf returns the length it wanted, not what fitted. With size 10 and used 6, a text of 8
    // leaves 3 characters and the terminator, and used stops at 9.
    if (written > 0)
        used = std::min(used + static_cast<size_t>(written), text.size() - 1);
}

// The text that the object's word points to ("NULL" for a null word), or
// null when the word or up to maxChars of its text cannot be read: a
// registered object may be gone.
const char* WordText(const void* pObject, size_t word, size_t maxChars)
{
    const char* const* const pWords = static_cast<const char* const*>(pObject);
    // The word itself is checked before it is read, and its text separately afterwards.
    if (!IsValidReadPtr(pWords + word, sizeof *pWords))
        return nullptr;
    const char* const szText = pWords[word];
    if (!szText)
        return "NULL";
    return IsValidStringPtr8(szText, maxChars) ? szText : nullptr;
}
}
}

using namespace OE;

oeInt DebugRegisterPointer(const void* pPointer, oeConstStr szName)
{
    DEBUG_POINTER record;
    record.pPointer = pPointer;
    size_t length = 0;
    while (szName && length < MAX_DEBUG_POINTER_NAME_LEN && szName[length])
        ++length;
    // A null or empty name leaves length at 0, so memcpy is not reached with a null source.
    if (length)
        std::memcpy(record.szName, szName, length);
    record.szName[length] = 0;

    CArray<DEBUG_POINTER>& all = AllPointers();
    // upper_bound lands behind records of the same address: adding 0x10 to the list 0x10, 0x20
    // gives index 1.
    DEBUG_POINTER* const pAt = std::upper_bound(all.begin(), all.end(), record, PointerBefore);
    // Taken before the insertion, which may move the storage. The index holds only until a record
    // is added or removed in front of it.
    const oeInt index = static_cast<oeInt>(pAt - all.begin());
    try
    {
        all.insert(pAt, record);
    }
    catch (...)
    {
        return -1;
    }
    return index;
}

void DebugUnregisterPointer(const void* pPointer)
{
    CArray<DEBUG_POINTER>& all = AllPointers();
    DEBUG_POINTER key;
    key.pPointer = pPointer;
    // lower_bound finds the first of several equal records, so the oldest registration of an
    // address goes first. The key needs no name, as only the address is compared.
    DEBUG_POINTER* const pAt = std::lower_bound(all.begin(), all.end(), key, PointerBefore);
    if (pAt != all.end() && pAt->pPointer == pPointer)
    {
        all.erase(pAt);
    }
    else
    {
        // Room for "0x", 16 hex digits and the terminator.
        char szPointer[19];
        std::snprintf(szPointer, sizeof szPointer, "%p", pPointer);
        Platform::ShowMessageBox("DebugUnregisterPointer()", szPointer, Platform::MESSAGE_BOX_OK);
    }
    // Reached on both paths: after the last record is removed, and after a failed search in an
    // empty list, which then shows two boxes.
    if (all.empty())
        Platform::ShowMessageBox("DebugUnregisterPointer()", "g_AllPointers.empty()", Platform::MESSAGE_BOX_OK);
}

void DebugListPointers(oeConstStr szCaption)
{
    std::vector<char> text;
    try
    {
        text.resize(MAX_LIST_TEXT);
    }
    catch (...)
    {
        return;
    }
    text[0] = 0;
    size_t used = 0;
    const CArray<DEBUG_POINTER>& all = AllPointers();
    Append(text, used, "registered pointers: %i ", static_cast<int>(all.size()));
    for (const DEBUG_POINTER& record : all)
    {
        size_t word = 0;
        // The first letter of the name selects which word of the object points to its text.
        // Records with other letters are skipped, though the count in the heading includes them.
        if (record.szName[0] == 'E')
            word = 0;
        else if (record.szName[0] == 'C')
            word = 1;
        else
            continue;
        // No more of the text is read than the listing can take.
        const size_t room = text.size() - used;
        // The precision stops snprintf at the characters that were checked. room is at least 1,
        // since used stays below the buffer size.
        if (const char* const szText = WordText(record.pPointer, word, room))
            Append(text, used, "%.*s:%s:%p ", static_cast<int>(room), szText, record.szName, record.pPointer);
        else
            Append(text, used, ":%s:%p ", record.szName, record.pPointer);
    }
    Platform::ShowMessageBox(szCaption ? szCaption : "DebugListPointers()", text.data(), Platform::MESSAGE_BOX_OK);
}

bool IsValidReadPtr(const void* pMemory, size_t size)
{
    return Platform::IsReadableMemory(pMemory, size);
}

bool IsValidWritePtr(void* pMemory, size_t size)
{
    return Platform::IsWritableMemory(pMemory, size);
}

bool IsValidCodePtr(const void* pCode)
{
    return Platform::IsExecutableMemory(pCode);
}

bool IsValidStringPtr8(const char* szText, size_t maxChars)
{
    return Platform::IsReadableText(szText, maxChars);
}

bool IsValidStringPtr16(const char16_t* szText, size_t maxChars)
{
    return Platform::IsReadableText16(szText, maxChars);
}

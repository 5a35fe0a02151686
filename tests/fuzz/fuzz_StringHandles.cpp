// String handles: every line of the input is interned as it is and lower-cased;
// each handle gives its text back, the same text gives the same handle, and a
// text of 256 characters or more gets none. Each input starts a table of its
// own, as a run of the system does.
#include "oeCore/foundation/StringHandles.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeStringHandles.h"

#include "FuzzCheck.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
std::string ValueOf(oeUInt handle)
{
    oeUInt length = 0;
    FUZZ_CHECK(GetStringValue(handle, nullptr, 0, &length) == OE_F_NULL_DESTINATION_BUFFER);
    std::vector<char> buffer(length + 1, 'x');
    FUZZ_CHECK(GetStringValue(handle, buffer.data(), length, nullptr) == OE_F_DESTINATION_BUFFER_TOO_SMALL);
    FUZZ_CHECK(GetStringValue(handle, buffer.data(), length + 1, nullptr) == 0);
    FUZZ_CHECK(buffer[length] == 0);
    return std::string(buffer.data(), length);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeStringHandles();
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= input.size())
    {
        size_t end = input.find_first_of(std::string("\n\0", 2), start);
        if (end == std::string::npos)
            end = input.size();
        const std::string text = input.substr(start, end - start);
        start = end + 1;

        const oeUInt handle = GetStringHandle(text.c_str());
        if (text.size() >= 256)
        {
            FUZZ_CHECK(handle == 0xFFFFFFFFu);
            continue;
        }
        FUZZ_CHECK(handle != 0xFFFFFFFFu);
        FUZZ_CHECK(ValueOf(handle) == text);
        FUZZ_CHECK(GetStringHandle(text.c_str()) == handle);

        std::string lower = text;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const oeUInt lowerHandle = GetStringHandleLowerCase(text.c_str());
        FUZZ_CHECK(lowerHandle == GetStringHandle(lower.c_str()));
        FUZZ_CHECK(ValueOf(lowerHandle) == lower);
    }
    oeUInt length = 7;
    FUZZ_CHECK(GetStringValue(0xFFFFFFFFu, nullptr, 0, &length) == OE_F_INVALID_HSTRING && length == 0);
    OE::ShutdownStringHandles();
    return 0;
}

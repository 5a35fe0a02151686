// Every value type's fromString and toString: the first byte picks the type,
// the rest is the text. A value's text read back gives the same text again,
// and for the types whose text keeps the whole value the same value; copies
// and raw data say the same.
#include "FuzzCheck.h"
#include "FuzzValueTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    OE::IScriptValueType* const pType = OEFuzz::Types().at(data[0]);
    std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    input.resize(input.find('\0') == std::string::npos ? input.size() : input.find('\0'));

    OEFuzz::VALUE first;
    if (pType->fromString(&first.value, input.c_str()) != 0)
        return 0;
    FUZZ_CHECK(first.value.pType == pType);
    const std::string text = OEFuzz::Text(first.value);

    OEFuzz::VALUE second;
    FUZZ_CHECK(pType->fromString(&second.value, text.c_str()) == 0);
    FUZZ_CHECK(OEFuzz::Text(second.value) == text);
    // "%g" keeps six digits of a number: only its text comes back whole. An
    // entity component's text drops the component when the entity name is
    // empty and is cut at 318 characters.
    const bool bNumber = OEFuzz::Is(pType, "FLOAT") || OEFuzz::Is(pType, "DOUBLE");
    const bool bComponentCut = OEFuzz::Is(pType, "ENTITYCOMPONENT") &&
                               (first.value.data.pEntityComponent->name.entityName[0] == 0 || text.size() >= 318);
    if (!bNumber && !bComponentCut)
        FUZZ_CHECK(pType->isEqual(&first.value.data, &second.value.data));

    OEFuzz::VALUE copy;
    FUZZ_CHECK(pType->copy(&first.value.data, &copy.value) == 0);
    FUZZ_CHECK(OEFuzz::Text(copy.value) == text);

    OE::RAW_DATA raw = {};
    FUZZ_CHECK(pType->toRawData(&raw, &first.value.data) == 0);
    OEFuzz::VALUE fromRaw;
    FUZZ_CHECK(pType->fromRawData(&fromRaw.value, raw.pData, raw.size) == 0);
    FUZZ_CHECK(OEFuzz::Text(fromRaw.value) == text);
    return 0;
}

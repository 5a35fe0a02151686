#include "oeCore/Utils/NameKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
int Sign(int value)
{
    return (value > 0) - (value < 0);
}
}

// Keyed names order exactly as StrICmp orders their texts: case folded,
// '_' after the letters, a name before its longer versions, and names that
// share every byte a key holds told apart by the rest of their texts.
TEST(NameKeys, KeyedNamesOrderAsTheirTexts)
{
    const std::vector<std::string> names = {
        "",
        "a",
        "A",
        "a_",
        "ab",
        "Ab0",
        "ship",
        "Ship_01",
        "ShipA",
        "ship\xE9",
        "Props/LongName_000",
        "props/longname_000",
        "Props/LongName_001",
        "Props/LongName_00",
        "Props/LongName_0",
        "Props/LongName_",
        "Props/LongName_000_tail",
        "Props/LongName_A",
        "Props/LongName_a9",
    };
    for (const std::string& a : names)
        for (const std::string& b : names)
        {
            const OE::NAME_KEY keyA = OE::NameKeys::NameKey(a.c_str());
            const OE::NAME_KEY keyB = OE::NameKeys::NameKey(b.c_str());
            EXPECT_EQ(Sign(OE::NameKeys::CompareNames(keyA, a.c_str(), keyB, b.c_str())),
                      Sign(OE::StrICmp(a.c_str(), b.c_str())))
                << '"' << a << "\" against \"" << b << '"';
        }
    // A null name keys as the empty one.
    const OE::NAME_KEY empty = OE::NameKeys::NameKey("");
    EXPECT_EQ(OE::NameKeys::CompareKeys(OE::NameKeys::NameKey(nullptr), empty), 0);
}

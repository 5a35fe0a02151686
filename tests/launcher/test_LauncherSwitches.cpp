/*
 * Checks how the launcher reads its command line and builds two texts from what it finds: a
 * network address as a decimal number, and a registry path. A null szValue in a case means that
 * the function must report nothing found.
 */
#include "LauncherSwitches.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct SWITCH_CASE
{
    const char* szLine;
    const char* szValue; // null: nothing is set
};

TEST(LauncherSwitches, ValueStartsOneCharacterAfterTheSwitch)
{
    // The value is the whole rest of the line, later switches included, not just the next word. A
    // switch with nothing after it, or only one space, has no value.
    const SWITCH_CASE cases[] = {
        {"Kitehawk.exe +connect", nullptr},
        {"Kitehawk.exe +connect ", nullptr},
        {"Kitehawk.exe +connect 1", "1"},
        {"Kitehawk.exe +connect 10.0.0.7:27015 +ip 1.2.3.4", "10.0.0.7:27015 +ip 1.2.3.4"},
        // Only the first occurrence counts, case-sensitively.
        {"Kitehawk.exe +CONNECT a +connect b +connect c", "b +connect c"},
        {"Kitehawk.exe -x y", nullptr},
    };
    for (const SWITCH_CASE& c : cases)
    {
        const char* szValue = OE::FindSwitchValue(c.szLine, "+connect");
        if (!c.szValue)
            EXPECT_EQ(szValue, nullptr) << c.szLine;
        else
            EXPECT_STREQ(szValue, c.szValue) << c.szLine;
    }
}

TEST(LauncherSwitches, NetworkInterfaceIsThePackedAddressShownSigned)
{
    const SWITCH_CASE cases[] = {
        {"1.2.3.4", "16909060"},
        {"192.168.1.20", "-1062731500"},
        {"255.255.255.255", "-1"},
        {"128.0.0.0", "-2147483648"},
        {"0.0.0.0 +connect x", "0"},
        // Numbers are not limited to a byte: they add up as the formula says.
        {"0.0.1.256", "512"},
        {"1.2.3", nullptr},
        {"1.2.3.", nullptr},
        {"a.b.c.d", nullptr},
        {"1 .2.3.4", nullptr},
        {"", nullptr},
    };
    for (const SWITCH_CASE& c : cases)
    {
        // The marker shows that a refused address leaves the caller's buffer as it was.
        char szBuffer[128] = "untouched";
        const bool bSet = OE::FormatNetworkInterface(c.szLine, szBuffer, sizeof szBuffer);
        EXPECT_EQ(bSet, c.szValue != nullptr) << c.szLine;
        EXPECT_STREQ(szBuffer, c.szValue ? c.szValue : "untouched") << c.szLine;
    }
}

TEST(LauncherSwitches, RegistryKeyKeepsThePersonaAndIsCutTo254Characters)
{
    char szKey[256];
    OE::FormatGraphicsRegistryKey("Ada \\ Lovel", szKey, sizeof szKey);
    EXPECT_STREQ(szKey, "Software\\Brackwell\\Wingspar\\Ada \\ Lovel\\Graphics Settings");

    const std::string longName(300, 'n');
    OE::FormatGraphicsRegistryKey(longName.c_str(), szKey, sizeof szKey);
    // The cut applies to the whole key: the fixed part takes 28 characters, which leaves 226 of
    // the 300, and the suffix is lost.
    EXPECT_EQ(std::string(szKey), ("Software\\Brackwell\\Wingspar\\" + longName).substr(0, 254));
}
}

/*
 * Checks that the user name is delivered complete with its terminator or not at all, a failed call
 * leaving an empty string in any buffer that has room.
 */
#include "oePlatform/User.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(User, NameIsWholeOrNothing)
{
    char szName[257];
    ASSERT_TRUE(OE::Platform::GetUserName(szName, sizeof szName));
    const std::string name = szName;
    ASSERT_FALSE(name.empty());

    // Exactly the room it needs, then one character too little.
    char szFit[257];
    EXPECT_TRUE(OE::Platform::GetUserName(szFit, name.size() + 1));
    EXPECT_EQ(szFit, name);
    // Filled so that an empty string afterwards must come from the failed call.
    std::memset(szFit, 'x', sizeof szFit);
    EXPECT_FALSE(OE::Platform::GetUserName(szFit, name.size()));
    EXPECT_STREQ(szFit, "");

    EXPECT_FALSE(OE::Platform::GetUserName(nullptr, sizeof szName));
    EXPECT_FALSE(OE::Platform::GetUserName(szName, 0));
}

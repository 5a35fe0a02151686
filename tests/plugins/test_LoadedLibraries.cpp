/*
 * Checks the lookup of already loaded libraries before, during and after one test plug-in is open,
 * by bare name, by name in capitals and by full path.
 */
#include "oePlatform/Library.h"

#include <gtest/gtest.h>

// The archive library is found only when something else has loaded it.
TEST(LoadedLibraries, FindsOnlyWhatIsLoadedAndNeverLoads)
{
    using namespace OE::Platform;
    EXPECT_EQ(FindLoadedLibrary("oeTestPluginB.dll"), nullptr);
    EXPECT_EQ(FindLoadedLibrary("oeTestPluginB.dll"), nullptr);  // the first look loaded nothing
    EXPECT_EQ(FindLoadedLibrary(nullptr), nullptr);
    EXPECT_EQ(FindLoadedLibrary(""), nullptr);

    void* const hLibrary = OpenLibrary("oeTestPluginB.dll");
    ASSERT_NE(hLibrary, nullptr) << GetLastLibraryError();
    EXPECT_EQ(FindLoadedLibrary("OETESTPLUGINB.DLL"), hLibrary);
    char szPath[1024];
    ASSERT_TRUE(GetLibraryFileName(hLibrary, szPath, sizeof szPath));
    EXPECT_EQ(FindLoadedLibrary(szPath), hLibrary);
    EXPECT_NE(FindLibrarySymbol(FindLoadedLibrary("oeTestPluginB.dll"), "OrielDLL_Init"), nullptr);
    EXPECT_EQ(FindLoadedLibrary("oeTestPlugin.dll"), nullptr);
    CloseLibrary(hLibrary);
    // One CloseLibrary is enough to unload it, so the successful lookups above took no reference
    // of their own.
    EXPECT_EQ(FindLoadedLibrary("oeTestPluginB.dll"), nullptr);
}

#include "oeCore/resources/CResourceManager.h"

#include "oeCore/oeCommandLine.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeSystem.h"
#include "oeCore/oeXMLParser.h"
#include "oeCore/system/Config.h"

#include "AssertCapture.h"
#include "SystemRoot.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

std::vector<std::string> g_Calls;

// A provider that loads what it is told to, handing out the addresses of its
// own slots as resources.
class CFakeProvider final : public OE::IResourceProvider
{
public:
    explicit CFakeProvider(std::string name = "p") : m_Name(std::move(name)) {}

    oeResult getInterface(oeUInt, void**) override { return OE_F_NO_INTERFACE; }
    void release() override {}
    oeResult loadResource(oeConstStr szFileName, void* pArgA, void* pArgB, void** ppResource) override
    {
        g_Calls.push_back(m_Name + " load " + szFileName + (pArgA == &m_Name && pArgB == this ? " (args)" : ""));
        if (m_Action)
            m_Action();
        if (OE_FAILED(m_LoadResult))
            return m_LoadResult;
        *ppResource = &m_Slots[m_Next++ % 8];
        return m_LoadResult;
    }
    oeResult unloadResource(void* pResource) override
    {
        g_Calls.push_back(m_Name + " unload " + std::to_string(static_cast<char*>(pResource) - m_Slots));
        return m_UnloadResult;
    }

    std::string m_Name;
    // Run inside each load, before the answer.
    std::function<void()> m_Action;
    oeResult m_LoadResult = 0;
    oeResult m_UnloadResult = 0;
    char m_Slots[8] = {};
    oeUInt m_Next = 0;
};

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A running system in a root folder of its own, with two packages.
class ResourceManager : public ::testing::Test, protected OETest::CSystemRoot
{
protected:
    void SetUp() override
    {
        enterRoot("oeResources_", {"log", "packages"});
        pointSystemAtRoot("<Environment><Common><Packages>"
                          "<Package name='Base' path='base'/>"
                          "<Package name='Game' path='game'/>"
                          "</Packages></Common></Environment>");
        g_Calls.clear();
        ASSERT_EQ(CreateSystem(false), 0);
        void* pInterface = nullptr;
        ASSERT_EQ(GetComponentInstance("ResourceManager", OE_IID_RESOURCE_MANAGER, &pInterface), 0);
        m_pManager = static_cast<OE::IResourceManager*>(pInterface);
    }

    void TearDown() override
    {
        DestroySystem();
        leaveRoot();
    }

    fs::path package(const char* szName) const { return m_Root / "packages" / szName; }

    // Every name of a search, in order; the handle is ended.
    std::vector<std::string> findAll(bool bRecursive, const char* szCriteria, const std::string& folder,
                                     const char* szExcluded = nullptr)
    {
        std::vector<std::string> names;
        uint16_t hFind = 0;
        for (oeConstStr szName = m_pManager->findFile(bRecursive, szCriteria, folder.c_str(), szExcluded, &hFind);
             szName; szName = m_pManager->findNextFile(hFind))
            names.push_back(fs::path(Posix(szName)).lexically_relative(m_Root / "packages").generic_string());
        if (!names.empty())
            m_pManager->endFindFile(hFind);
        return names;
    }

    // A path the core wrote, as this platform spells it.
    static std::string Posix(std::string path)
    {
#if !defined(_WIN32)
        std::replace(path.begin(), path.end(), '\\', '/');
#endif
        return path;
    }
    OE::IResourceManager* m_pManager = nullptr;
};
}

// Start-up publishes the manager; it answers its two ids and goes with the
// system.
TEST_F(ResourceManager, IsPublishedForTheRun)
{
    void* pInterface = nullptr;
    EXPECT_EQ(m_pManager->getInterface(OE_IID_OBJECT, &pInterface), 0);
    EXPECT_EQ(pInterface, static_cast<void*>(static_cast<OE::IObject*>(m_pManager)));
    EXPECT_EQ(m_pManager->getInterface(OE_IID_FILE_MANAGER, &pInterface), OE_F_NO_INTERFACE);
    OE::CResourceManager::FACTORY* const pFactory = OE::CResourceManager::getFactory();
    EXPECT_STREQ(pFactory->getInfo()->szType, "ResourceManager");
    EXPECT_STREQ(pFactory->getInfo()->szDescription, "Resource Manager.");

    // A second request shares the instance.
    void* pAgain = nullptr;
    ASSERT_EQ(CreateComponent("ResourceManager", OE_IID_RESOURCE_MANAGER, &pAgain), 0);
    EXPECT_EQ(pAgain, static_cast<void*>(m_pManager));
    EXPECT_EQ(pFactory->getRefCount(), 2);
    static_cast<OE::IResourceManager*>(pAgain)->release();

    // File operations go to the file manager, under the package folder.
    OE::ITextStream* pStream = nullptr;
    ASSERT_EQ(m_pManager->openTextFile("notes.txt", OE::FILE_OPEN_WRITE, &pStream), 0);
    pStream->writeString("written");
    pStream->close();
    EXPECT_TRUE(fs::exists(package("notes.txt")));
    OE::IFile* pFile = nullptr;
    EXPECT_EQ(m_pManager->openFile("notes.txt", OE::FILE_OPEN_READ, &pFile), 0);
    pFile->close();
    EXPECT_EQ(m_pManager->getNumArchives(), 0u);
    EXPECT_EQ(m_pManager->getArchive(0), nullptr);

    PreDestroySystem();
    DestroySystem();
    EXPECT_EQ(GetComponentInstance("ResourceManager", OE_IID_RESOURCE_MANAGER, &pInterface),
              OE_F_UNKNOWN_COMPONENT_INSTANCE);
}

// A relative folder is searched under each package in turn; an absolute one
// alone; every package's search is ended before the next.
TEST_F(ResourceManager, SearchesThePackagesForARelativeFolder)
{
    WriteFile(package("base") / "templates" / "a.template", "");
    WriteFile(package("base") / "templates" / "b.txt", "");
    WriteFile(package("base") / "templates" / "deep" / "c.template", "");
    WriteFile(package("game") / "templates" / "d.template", "");

    std::vector<std::string> flat = findAll(false, "*.template", "templates");
    EXPECT_EQ(flat, (std::vector<std::string>{"base/templates/a.template", "game/templates/d.template"}));
    std::vector<std::string> deep = findAll(true, "*.template", "templates");
    std::sort(deep.begin(), deep.begin() + 2);
    EXPECT_EQ(deep, (std::vector<std::string>{"base/templates/a.template", "base/templates/deep/c.template",
                                              "game/templates/d.template"}));
    EXPECT_EQ(findAll(true, "*.template", "templates", "deep"),
              (std::vector<std::string>{"base/templates/a.template", "game/templates/d.template"}));
    EXPECT_EQ(findAll(false, "*.template", (package("game") / "templates").string()),
              std::vector<std::string>{"game/templates/d.template"});
    EXPECT_EQ(findAll(false, "*.none", "templates"), std::vector<std::string>{});

    // A handle freed by endFindFile is the next search's.
    uint16_t hFirst = 0;
    uint16_t hSecond = 0;
    ASSERT_NE(m_pManager->findFile(false, "*.template", "templates", nullptr, &hFirst), nullptr);
    ASSERT_NE(m_pManager->findFile(false, "*.template", "templates", nullptr, &hSecond), nullptr);
    EXPECT_NE(hFirst, hSecond);
    m_pManager->endFindFile(hFirst);
    uint16_t hThird = 0xFFFF;
    ASSERT_NE(m_pManager->findFile(false, "*.template", "templates", nullptr, &hThird), nullptr);
    EXPECT_EQ(hThird, hFirst);

    // Bad handles answer nothing and end nothing.
    EXPECT_EQ(m_pManager->findNextFile(999), nullptr);
    m_pManager->endFindFile(999);
    m_pManager->endFindFile(hThird);
    EXPECT_EQ(m_pManager->findNextFile(hThird), nullptr);
    m_pManager->endFindFile(hSecond);
    EXPECT_EQ(m_pManager->findFile(false, "*", "templates", nullptr, nullptr), nullptr);
    uint16_t hNone = 0;
    EXPECT_EQ(m_pManager->findFile(false, "*.none", "templates", nullptr, &hNone), nullptr);
    EXPECT_EQ(hNone, 0xFFFF);
}

// The file manager's searches of exhausted packages do not pile up: a
// thousand searches run dry leave it with the records of one at a time.
TEST_F(ResourceManager, EndsEachPackagesSearch)
{
    WriteFile(package("base") / "t" / "a.x", "");
    WriteFile(package("game") / "t" / "b.x", "");
    void* pInterface = nullptr;
    ASSERT_EQ(GetComponentInstance("FileManager", OE_IID_FILE_MANAGER, &pInterface), 0);
    OE::IFileManager* const pFileManager = static_cast<OE::IFileManager*>(pInterface);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(findAll(false, "*.x", "t").size(), 2u);
    // The file manager hands out its first free record: all of them are free.
    uint16_t hFind = 0xFFFF;
    ASSERT_NE(pFileManager->findFirstFile(false, "*.x", (package("base") / "t").string().c_str(), nullptr, &hFind),
              nullptr);
    EXPECT_EQ(hFind, 0);
    pFileManager->endFind(hFind);
}

// Providers by media type: the lower address first, duplicates refused, and
// the providers of a known extension only.
TEST_F(ResourceManager, LoadsThroughTheProvidersOfTheMediaType)
{
    CFakeProvider pair[2] = {CFakeProvider("low"), CFakeProvider("high")};
    CFakeProvider& low = pair[0];
    CFakeProvider& high = pair[1];
    CFakeProvider other("other");
    EXPECT_EQ(m_pManager->addProvider(&high, 2), 0);
    EXPECT_EQ(m_pManager->addProvider(&low, 2), 0);
    EXPECT_EQ(m_pManager->addProvider(&low, 2), OE_F_FAIL);
    EXPECT_EQ(m_pManager->addProvider(&other, 5), 0);
    EXPECT_EQ(m_pManager->addMediaTypeExtension(2, "tex"), 0);
    EXPECT_EQ(m_pManager->addMediaTypeExtension(2, "TEX"), OE_F_FAIL);  // the pair exists already

    low.m_LoadResult = OE_F_NOT_IMPLEMENTED;
    void* pResource = nullptr;
    EXPECT_EQ(m_pManager->loadResource("a.Tex", &low.m_Name, &low, &pResource), 0);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"low load a.Tex (args)", "high load a.Tex"}));
    EXPECT_EQ(pResource, &high.m_Slots[0]);

    // The last failure is the answer.
    g_Calls.clear();
    high.m_LoadResult = OE_F_INVALID_ARG;
    EXPECT_EQ(m_pManager->loadResource("b.tex", nullptr, nullptr, &pResource), OE_F_INVALID_ARG);
    EXPECT_EQ(g_Calls.size(), 2u);

    // An extension mapped to two media types tries both, in type order.
    g_Calls.clear();
    EXPECT_EQ(m_pManager->addMediaTypeExtension(5, "tex"), 0);
    EXPECT_EQ(m_pManager->loadResource("c.tex", nullptr, nullptr, &pResource), 0);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"low load c.tex", "high load c.tex", "other load c.tex"}));

    // Unloading goes to the provider that loaded it, once.
    g_Calls.clear();
    EXPECT_EQ(m_pManager->unloadResource(pResource), 0);
    EXPECT_EQ(m_pManager->unloadResource(pResource), OE_F_FAIL);
    EXPECT_EQ(g_Calls, std::vector<std::string>{"other unload 0"});
    void* pHigh = nullptr;
    high.m_LoadResult = 0;
    EXPECT_EQ(m_pManager->loadResource("d.tex", nullptr, nullptr, &pHigh), 0);
    high.m_UnloadResult = OE_F_INVALID_ARG;
    EXPECT_EQ(m_pManager->unloadResource(pHigh), OE_F_FAIL);  // kept
    high.m_UnloadResult = 3;
    EXPECT_EQ(m_pManager->unloadResource(pHigh), 3);
    EXPECT_EQ(m_pManager->unloadResource(pHigh), OE_F_FAIL);
    void* pHighResource = &high.m_Slots[0];
    EXPECT_EQ(m_pManager->unloadResource(pHighResource), 3);  // from the first load

    // Removing: the pair, then the provider, each once.
    EXPECT_EQ(m_pManager->removeMediaTypeExtension(2, "TEX"), 0);
    EXPECT_EQ(m_pManager->removeMediaTypeExtension(2, "tex"), OE_F_FAIL);
    g_Calls.clear();
    EXPECT_EQ(m_pManager->loadResource("e.tex", nullptr, nullptr, &pResource), 0);
    EXPECT_EQ(g_Calls, std::vector<std::string>{"other load e.tex"});
    EXPECT_EQ(m_pManager->unloadResource(pResource), 0);
    EXPECT_EQ(m_pManager->removeMediaTypeExtension(5, "tex"), 0);
    for (CFakeProvider* pProvider : {&low, &high})
        EXPECT_EQ(m_pManager->removeProvider(pProvider, 2), 0);
    EXPECT_EQ(m_pManager->removeProvider(&low, 2), OE_F_FAIL);
    EXPECT_EQ(m_pManager->removeProvider(&other, 5), 0);
}

// Providers that change the list while they are asked: the walk goes over
// the providers of its start, each asked once at most and none after its
// removal; newcomers wait for the next load.
TEST_F(ResourceManager, AWalkOverTheProvidersSeesThemAsTheyStoodAtItsStart)
{
    CFakeProvider providers[3] = {CFakeProvider("a"), CFakeProvider("b"), CFakeProvider("c")};
    CFakeProvider newcomer("new");
    for (CFakeProvider& provider : providers)
    {
        provider.m_LoadResult = OE_F_FAIL;
        ASSERT_EQ(m_pManager->addProvider(&provider, 4), 0);
    }
    ASSERT_EQ(m_pManager->addMediaTypeExtension(4, "snd"), 0);
    void* pResource = nullptr;
    providers[0].m_Action = [&] { m_pManager->removeProvider(&providers[0], 4); };
    EXPECT_EQ(m_pManager->loadResource("x.snd", nullptr, nullptr, &pResource), OE_F_FAIL);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"a load x.snd", "b load x.snd", "c load x.snd"}));

    g_Calls.clear();
    providers[0].m_Action = nullptr;
    providers[1].m_Action = [&] {
        m_pManager->removeProvider(&providers[2], 4);
        m_pManager->addProvider(&newcomer, 4);
        m_pManager->addProvider(&providers[0], 4);
    };
    EXPECT_EQ(m_pManager->loadResource("y.snd", nullptr, nullptr, &pResource), OE_F_FAIL);
    EXPECT_EQ(g_Calls, std::vector<std::string>{"b load y.snd"});
    for (CFakeProvider* pProvider : {&providers[0], &providers[1], &newcomer})
        EXPECT_EQ(m_pManager->removeProvider(pProvider, 4), 0);
    EXPECT_EQ(m_pManager->removeMediaTypeExtension(4, "snd"), 0);
}

// An extension no media type maps is tried with every media type from 0;
// the success is logged.
TEST_F(ResourceManager, TriesEveryMediaTypeForAnUnknownExtension)
{
    CFakeProvider first("first");
    CFakeProvider second("second");
    first.m_LoadResult = OE_F_FAIL;
    ASSERT_EQ(m_pManager->addProvider(&first, 1), 0);
    ASSERT_EQ(m_pManager->addProvider(&second, 7), 0);
    ASSERT_EQ(m_pManager->addMediaTypeExtension(1, "png"), 0);
    OETest::CLogCapture log;
    void* pResource = nullptr;
    EXPECT_EQ(m_pManager->loadResource("folder.v2\\file", nullptr, nullptr, &pResource), 0);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"first load folder.v2\\file", "second load folder.v2\\file"}));
    EXPECT_TRUE(log.has("_info",
                        "Successfully loaded resource with a provider that isn't designated to handle this media type"));
    EXPECT_EQ(m_pManager->unloadResource(pResource), 0);

    // Nothing loads it: the failure of the last media type's providers, or
    // OE_F_FAIL when that one has none.
    second.m_LoadResult = OE_F_NOT_IMPLEMENTED;
    EXPECT_EQ(m_pManager->loadResource("x.unknown", nullptr, nullptr, &pResource), OE_F_NOT_IMPLEMENTED);
    m_pManager->removeProvider(&first, 1);
    m_pManager->removeProvider(&second, 7);
    EXPECT_EQ(m_pManager->loadResource("x.unknown", nullptr, nullptr, &pResource), OE_F_FAIL);
    EXPECT_EQ(m_pManager->loadResource("x.png", nullptr, nullptr, &pResource), OE_F_FAIL);
    EXPECT_EQ(m_pManager->loadResource(nullptr, nullptr, nullptr, &pResource), OE_F_INVALID_ARG);
}

// Media types are 0 to 7; anything else is refused before it indexes a list.
TEST_F(ResourceManager, RefusesMediaTypesOutOfRange)
{
    CFakeProvider provider;
    for (oeUInt mediaType : {8u, 9u, 0xFFFFFFFFu})
    {
        EXPECT_EQ(m_pManager->addProvider(&provider, mediaType), OE_F_FAIL);
        EXPECT_EQ(m_pManager->removeProvider(&provider, mediaType), OE_F_FAIL);
        EXPECT_EQ(m_pManager->addMediaTypeExtension(mediaType, "x"), OE_F_FAIL);
        EXPECT_EQ(m_pManager->removeMediaTypeExtension(mediaType, "x"), OE_F_FAIL);
    }
    EXPECT_EQ(m_pManager->addProvider(nullptr, 0), OE_F_INVALID_ARG);
    EXPECT_EQ(m_pManager->addProvider(&provider, 7), 0);
    EXPECT_EQ(m_pManager->removeProvider(&provider, 7), 0);
    // Extensions compare over 256 characters.
    const std::string longer(300, 'e');
    EXPECT_EQ(m_pManager->addMediaTypeExtension(0, longer.c_str()), 0);
    EXPECT_EQ(m_pManager->addMediaTypeExtension(0, longer.substr(0, 256).c_str()), OE_F_FAIL);
    EXPECT_EQ(m_pManager->removeMediaTypeExtension(0, longer.substr(0, 256).c_str()), 0);
}

// A provider still registered when the manager goes is reported.
TEST_F(ResourceManager, ReportsProvidersLeftBehind)
{
    CFakeProvider provider;
    ASSERT_EQ(m_pManager->addProvider(&provider, 3), 0);
    OETest::CAssertCapture asserts;
    PreDestroySystem();
    DestroySystem();
    ASSERT_EQ(asserts.count(), 1u);
    EXPECT_EQ(asserts.reports()[0].expression, "m_Providers[i].size() == 0");
}

// The parser's parseFile reads through the manager, and says what failed.
TEST_F(ResourceManager, TheXMLParserReadsFilesThroughIt)
{
    WriteFile(package("base") / "a.xml", "<a><b/></a>");
    void* pInterface = nullptr;
    ASSERT_EQ(CreateComponent("SimpleXMLParser", OE_IID_XML_PARSER, &pInterface), 0);
    OE::IXMLParser* const pParser = static_cast<OE::IXMLParser*>(pInterface);
    oeConstStr szError = nullptr;
    EXPECT_EQ(pParser->parseFile("base/a.xml", &szError), 0);
    EXPECT_STREQ(szError, "");
    EXPECT_EQ(pParser->parseFile("base/none.xml", &szError), OE_F_FAIL);
    EXPECT_STREQ(szError, "Error around line: 1. Error opening XML file.");
    WriteFile(package("base") / "bad.xml", "<a>\n<b></a>");
    EXPECT_EQ(pParser->parseFile("base/bad.xml", &szError), OE_F_FAIL);
    EXPECT_STREQ(szError, "Error around line: 2. Start tag name: b does not match close tag name: a");
    pParser->release();
}

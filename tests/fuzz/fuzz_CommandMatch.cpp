// Completion of typed text: MatchCommand over a scene system with "Core" and
// two entities, its list checked for bounded names in case-insensitive order,
// each with the studio mark when the text had one.
#include "oeCore/Utils/TextCompare.h"
#include "oeCore/commands/CCommandMatch.h"
#include "oeCore/entities/CEntityTemplate.h"
#include "oeCore/entities/CEntityTemplateManager.h"
#include "oeCore/events/CEventManager.h"
#include "oeCore/oeCommandMatch.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeScene.h"
#include "oeCore/system/ModuleRegistry.h"

#include "FuzzCheck.h"
#include "SceneSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
// Made once for the whole run, as start-up makes it.
void StartWorld()
{
    OETest::StartSceneSystem();
    OE::CreateCommandMatchListPool();
    void* pCore = nullptr;
    CreateComponent("CoreScripting", OE_IID_OBJECT, &pCore);
    OE::CEntityTemplate* pTemplate = nullptr;
    OE::g_pEntityTemplateManager->createTemplate("Empty", nullptr, 0, &pTemplate);
    // A name of 255 characters beside the short "Ship" gives the length check on matches a long
    // entity name to work on.
    const std::string longName(255, 'S');
    for (const char* szName : {"Ship", longName.c_str()})
        GetActiveScene()->createEntity(szName, "Empty", OE::NULL_ENTITY_PRIORITY, 0, false, 0, false, nullptr);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The comma expression runs StartWorld on the first input only; later inputs reuse that world,
    // so nothing below may change it.
    static const bool s_bStarted = (StartWorld(), true);
    (void)s_bStarted;
    const std::string text(reinterpret_cast<const char*>(data), size);
    oeUInt numEntities = 0;
    OE::ICommandMatchList* const pList = MatchCommand(text.c_str(), false, &numEntities);
    FUZZ_CHECK(pList);
    // MatchCommand sees the text up to its first NUL. A NUL is not among the skipped characters,
    // so a '/' behind one does not count: " \t/Sh" gives start 2 and true, while a blank, a NUL
    // and '/' give start 1 and false.
    const size_t start = text.find_first_not_of(" \t\r");
    const bool bStudio = start != std::string::npos && text[start] == '/';
    const oeUInt count = pList->getNumMatches();
    FUZZ_CHECK(numEntities <= count);
    oeConstStr szPrevious = nullptr;
    for (oeUInt i = 0; i < count; ++i)
    {
        oeUInt kind = 99;
        // Both start as null so that a text getMatch leaves unset fails the check after the call.
        oeConstStr szDescription = nullptr;
        oeConstStr szValue = nullptr;
        const oeConstStr szName = pList->getMatch(i, &kind, &szDescription, &szValue);
        FUZZ_CHECK(szName && szDescription && szValue);
        FUZZ_CHECK(std::strlen(szName) <= OE::COMMAND_MATCH_NAME_LEN);
        FUZZ_CHECK(kind <= OE::COMMAND_MATCH_COMPONENT_COMMAND);
        FUZZ_CHECK(!bStudio || szName[0] == '/');
        // Equal neighbours pass, so duplicate names are allowed. szPrevious points at text
        // obtained from the list, which is why the list is released only after the loop.
        FUZZ_CHECK(!szPrevious || OE::StrICmp(szPrevious, szName) <= 0);
        szPrevious = szName;
    }
    // One past the last index must give null, even with no out pointers; for an empty list this is
    // index 0.
    FUZZ_CHECK(!pList->getMatch(count, nullptr, nullptr, nullptr));
    pList->release();
    return 0;
}

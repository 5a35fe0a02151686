// Template files of both syntaxes as a package or a peer may hand them over:
// the first byte picks the preprocessor symbols, the rest is the file. The
// file is loaded through the template manager, loaded again (the second load
// must give the same templates, all from that file) and every template is
// compiled.
#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/entities/CEntityTemplateManager.h"
#include "oeCore/oeComponents.h"
#include "oeCore/system/ModuleRegistry.h"

#include "CoreRegistries.h"
#include "FuzzCheck.h"
#include "ResourceManagerStub.h"
#include "xml/XMLRecorder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
const char FILE_NAME[] = "templates\\fuzz.template";

// A "ResourceManager" that opens the one file.
class COneFile final : public OETest::CResourceManagerStub
{
public:
    explicit COneFile(std::string text) : m_Text(std::move(text)) {}
    oeResult openTextFile(oeConstStr, oeUInt, OE::ITextStream** ppStream) override
    {
        // Small reads now and then, so that every scan crosses blocks.
        m_Streams.push_back(std::make_unique<OETest::CStringTextStream>(m_Text, m_Streams.size() % 2 ? 5u : 0xFFFFFFFFu));
        *ppStream = m_Streams.back().get();
        return 0;
    }

    std::vector<std::unique_ptr<OETest::CStringTextStream>> m_Streams;

private:
    std::string m_Text;
};

std::vector<std::string> Names(const OE::CEntityTemplateManager& manager)
{
    std::vector<std::string> names;
    for (oeUInt i = 0; i < manager.getNumTemplates(); ++i)
    {
        const OE::CEntityTemplate* pTemplate = manager.getTemplateFromIndex(i);
        FUZZ_CHECK(pTemplate->getFileName() && std::string(pTemplate->getFileName()) == FILE_NAME);
        names.push_back(pTemplate->getName());
    }
    return names;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const oeConstStr SYMBOLS[] = {nullptr, "PC", "pc;debug", "A,B"};
    const oeConstStr szSymbols = SYMBOLS[data[0] & 3];
    COneFile file(std::string(reinterpret_cast<const char*>(data + 1), size - 1));

    OETest::StartCoreRegistries();
    AddComponentInstance("ResourceManager", &file);
    OE::g_pEntityNameManager = new OE::CEntityNameManager();
    OE::CEntityTemplateManager::create();
    OE::CEntityTemplateManager& manager = *OE::g_pEntityTemplateManager;

    const oeResult first = manager.loadTemplateFile(FILE_NAME, szSymbols);
    const std::vector<std::string> names = Names(manager);
    const oeResult second = manager.loadTemplateFile(FILE_NAME, szSymbols);
    FUZZ_CHECK(second == first);
    FUZZ_CHECK(Names(manager) == names);
    for (const std::string& name : names)
        manager.getCompiledEntityTemplate(name.c_str(), 3, 0);
    for (const auto& pStream : file.m_Streams)
        FUZZ_CHECK(pStream->m_bClosed);

    OE::CEntityTemplateManager::destroy();
    delete OE::g_pEntityNameManager;
    OE::g_pEntityNameManager = nullptr;
    RemoveComponentInstance("ResourceManager");
    OETest::StopCoreRegistries();
    return 0;
}

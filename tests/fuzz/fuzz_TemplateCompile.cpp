// Template graphs as template files will describe them: any names, parents,
// selectors, mode lists, components and texts. Every template is compiled for
// every scene and network mode; compilation must end and never fault.
//
// Input: one command a line, its words separated by blanks:
//   T name            make the template (or take it again) as the current one
//   P name            add a parent            S name   set the selector
//   M comp key value  set a meta-property ("-" for the template itself)
//   C name type       add a component ("-" for no type)
//   V comp prop text  set a component's property text
//   R number          set the priority        G tag    add a tag      L layer
#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/entities/CEntityTemplateManager.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace
{
oeConstStr Word(const std::string& word)
{
    return word == "-" ? "" : word.c_str();
}

void Run(const std::string& text)
{
    OE::CEntityTemplateManager& manager = *OE::g_pEntityTemplateManager;
    OE::CEntityTemplate* pCurrent = nullptr;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string command, a, b, c;
        words >> command >> a >> b;
        std::getline(words, c);
        if (command == "T")
        {
            pCurrent = manager.findTemplate(a.c_str());
            if (!pCurrent)
                manager.createTemplate(a.c_str(), nullptr, 0, &pCurrent);
            continue;
        }
        if (!pCurrent)
            continue;
        if (command == "P")
            pCurrent->addParent(a.c_str());
        else if (command == "S")
            pCurrent->setMetaProperty("", "selector", a.c_str());
        else if (command == "M")
            pCurrent->setMetaProperty(Word(a), b.c_str(), c.c_str());
        else if (command == "C")
        {
            OE::IEntityTemplateComponent* pComponent = nullptr;
            if (OE_SUCCEEDED(pCurrent->createComponent(a.c_str(), &pComponent)) && b != "-")
                pComponent->setType(b.c_str());
        }
        else if (command == "V")
        {
            if (OE::IEntityTemplateComponent* pComponent = pCurrent->getComponent(a.c_str()))
                pComponent->setProperty(b.c_str(), c.c_str());
        }
        else if (command == "R")
            pCurrent->setPriority(static_cast<int16_t>(std::atoi(a.c_str())));
        else if (command == "G")
            pCurrent->addTag(a.c_str());
        else if (command == "L")
            pCurrent->setLayer(a.c_str());
    }
    for (oeUInt i = 0; i < manager.getNumTemplates(); ++i)
    {
        const oeConstStr szName = manager.getTemplateFromIndex(i)->getName();
        for (oeInt sceneMode = 0; sceneMode <= OE::SCENE_MODE_UNKNOWN; ++sceneMode)
            for (oeInt networkMode = 0; networkMode <= 5; ++networkMode)
            {
                OE::CCompiledEntityTemplate* pCompiled =
                    manager.getCompiledEntityTemplate(szName, sceneMode, networkMode);
                for (oeUInt n = 0; pCompiled && n < pCompiled->getNumComponents(); ++n)
                {
                    uint16_t count = 0;
                    const OE::PROPERTY_VALUE* pValues = nullptr;
                    pCompiled->componentAt(n)->getProperties(&count, &pValues);
                }
            }
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OE::g_pEntityNameManager = new OE::CEntityNameManager();
    OE::CEntityTemplateManager::create();
    Run(std::string(reinterpret_cast<const char*>(data), size));
    OE::CEntityTemplateManager::destroy();
    delete OE::g_pEntityNameManager;
    OE::g_pEntityNameManager = nullptr;
    return 0;
}

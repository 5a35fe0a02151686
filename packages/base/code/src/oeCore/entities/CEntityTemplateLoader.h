// The template file loader: opens a "*.template" file through the resource
// manager and reads it as XML when its first character other than white
// space is '<', as property-tree text otherwise.
#pragma once

#include "oeCore/entities/CPropTreeEntityTemplateLoader.h"
#include "oeCore/entities/CXMLEntityTemplateLoader.h"
#include "oeCore/oeFile.h"

namespace OE
{
class CEntityTemplateManager;

class CEntityTemplateLoader
{
public:
    explicit CEntityTemplateLoader(CEntityTemplateManager& manager) : m_XMLLoader(manager), m_PropTreeLoader(manager)
    {
    }
    CEntityTemplateLoader(const CEntityTemplateLoader&) = delete;
    CEntityTemplateLoader& operator=(const CEntityTemplateLoader&) = delete;

    // The templates of the file, created through the manager; a file that
    // cannot be opened or read is logged with its name. The symbols choose
    // the property-tree text's "@IF" blocks (null: none).
    oeResult loadTemplates(oeConstStr szFile, oeConstStr szSymbols);

private:
    // Open while a file is read.
    ITextStream* m_pStream = nullptr;
    CXMLEntityTemplateLoader m_XMLLoader;
    CPropTreeEntityTemplateLoader m_PropTreeLoader;
};
}

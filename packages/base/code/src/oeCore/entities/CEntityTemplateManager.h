// The one template manager: the templates by name, their compiled forms by
// (name, scene mode, network mode), and the files templates came from. The
// compiled forms are dropped as a whole at the first request after any
// change to a template or to the set.
#pragma once

#include "oeCore/Utils/CObjectSet.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/NameKeys.h"
#include "oeCore/entities/CCompiledEntityTemplate.h"
#include "oeCore/entities/CEntityTemplate.h"
#include "oeCore/entities/CEntityTemplateLoader.h"
#include "oeCore/foundation/CBTreeSet.h"

#include <cstdint>

namespace OE
{
class CTemplatesInFileResult;

class CEntityTemplateManager
{
public:
    // Makes the template pools and the manager (g_pEntityTemplateManager);
    // nothing when it exists.
    static oeResult create();
    // Deletes the manager, its templates and compiled templates, then the pools.
    static void destroy();
    // Marks the manager, when there is one, modified.
    static void markModified();

    CEntityTemplateManager() : m_Loader(*this) {}
    ~CEntityTemplateManager();
    CEntityTemplateManager(const CEntityTemplateManager&) = delete;
    CEntityTemplateManager& operator=(const CEntityTemplateManager&) = delete;

    // A new template with the name, the file (kept as the manager's copy) and
    // its line; ppTemplate may be null.
    oeResult createTemplate(oeConstStr szName, oeConstStr szFile, oeUInt sourceLine, CEntityTemplate** ppTemplate);
    oeResult destroyTemplate(oeConstStr szName);
    oeResult destroyTemplates();
    // Every "*.template" file under the folder (relative: in each active
    // package), one after the other; their results are not kept.
    oeResult loadTemplates(oeConstStr szLocation, oeConstStr szSymbols);
    // The file's templates replace those it gave before.
    oeResult loadTemplateFile(oeConstStr szFile, oeConstStr szSymbols);
    oeResult unloadTemplateFile(oeConstStr szFile);
    // A new result the caller releases.
    CTemplatesInFileResult* getTemplatesInFile(oeConstStr szFile) const;
    // Null for an unknown name and when the compilation fails (it logs why).
    CCompiledEntityTemplate* getCompiledEntityTemplate(oeConstStr szName, oeInt sceneMode, oeInt networkMode);

    oeUInt getNumTemplates() const
    {
        settle();
        return m_Templates.size();
    }
    // Null past the end or when absent.
    CEntityTemplate* getTemplateFromIndex(oeUInt index) const;
    CEntityTemplate* findTemplate(oeConstStr szName) const;
    bool isModified() const { return m_Modified != 0; }

private:
    typedef OrderByNameICase<CEntityTemplate*, &TemplateName> TEMPLATE_ORDER;
    typedef CObjectSet<CEntityTemplate, TEMPLATE_ORDER, 256> TEMPLATES;
    // In the order of the templates: a file out of name order finds and
    // places each pending one without moving the others. Each under its
    // name's folded first bytes, so that a descent reads packed keys and
    // reaches a template's name only on a tie.
    typedef KEYED_NAME<CEntityTemplate> PENDING_TEMPLATE;
    typedef NAME_LOOKUP PENDING_NAME;
    typedef CBTreeSet<PENDING_TEMPLATE, OrderKeyedNames<CEntityTemplate>> PENDING_TEMPLATES;

    struct FILE_NAME
    {
        CString path;
    };
    struct OrderFileNames
    {
        static int compare(oeConstStr szPath, const FILE_NAME* p);
        static int compare(const FILE_NAME* a, const FILE_NAME* b);
    };
    typedef CObjectSet<FILE_NAME, OrderFileNames, 32> FILE_NAMES;

    // The manager's copy of the path, made once.
    oeConstStr shareFileName(oeConstStr szFile);
    // The copy that compares equal to the path, or null when no template came
    // from it.
    const FILE_NAME* findFileName(oeConstStr szFile) const;
    void destroyTemplateAt(oeInt index);
    // A file's load holds back the templates that do not go after the last
    // one, in their own order, and joins them to the order in one merge when
    // it ends: each placed at once would move every template after it.
    // Every read of the order settles first.
    void settle() const;
    // Empties a template out of the order and keeps it for reuse (deletes it
    // when the free list cannot grow).
    void keepFreeTemplate(CEntityTemplate* pTemplate);
    void dropCompiledTemplates();

    // Mutable for the reads that settle the pending templates first.
    mutable TEMPLATES m_Templates;
    mutable PENDING_TEMPLATES m_Pending;
    bool m_bHoldingBack = false;
    // Destroyed templates kept for the next ones made: a file loaded again
    // reuses their storage.
    CArray<CEntityTemplate*> m_FreeTemplates;
    COMPILED_TEMPLATES m_CompiledTemplates;
    FILE_NAMES m_FileNames;
    // The last one found: a file's templates ask for it one after the other.
    mutable const FILE_NAME* m_pLastFileName = nullptr;
    uint8_t m_Modified = 1;
    CEntityTemplateLoader m_Loader;
};

// Null until the scene system starts, and again once it has shut down.
extern CEntityTemplateManager* g_pEntityTemplateManager;
}

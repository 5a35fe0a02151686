// The answer to "which templates came from this file": a copy of their names
// and source lines, made on request and deleted by its release.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/oeEntityTemplates.h"

namespace OE
{
class CTemplatesInFileResult final : public ITemplatesInFileResult
{
public:
    CTemplatesInFileResult() = default;
    CTemplatesInFileResult(const CTemplatesInFileResult&) = delete;
    CTemplatesInFileResult& operator=(const CTemplatesInFileResult&) = delete;

    oeUInt getCount() const override { return m_Templates.size(); }
    oeConstStr getTemplate(oeUInt index, oeUInt* pSourceLine) const override;
    void release() override { delete this; }

    // The name is a template name handle.
    void add(oeConstStr szName, oeUInt sourceLine) { m_Templates.pushBack(ENTRY{szName, sourceLine}); }

private:
    ~CTemplatesInFileResult() override = default;

    struct ENTRY
    {
        oeConstStr szName;
        oeUInt sourceLine;
    };
    CArray<ENTRY> m_Templates;
};
}

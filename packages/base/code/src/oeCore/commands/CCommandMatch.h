// The pooled match lists behind MatchCommand.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/oeCommandMatch.h"

namespace OE
{
class IEntity;
class IScene;
class IScriptable;

class CCommandMatchList final : public ICommandMatchList
{
public:
    CCommandMatchList() = default;
    ~CCommandMatchList() override = default;
    CCommandMatchList(const CCommandMatchList&) = delete;
    CCommandMatchList& operator=(const CCommandMatchList&) = delete;

    oeUInt getNumMatches() const override { return m_Sorted.size(); }
    oeConstStr getMatch(oeUInt index, oeUInt* pKind, oeConstStr* pszDescription, oeConstStr* pszValue) const override;
    void release() override;

    // Empties the list and fills it with the completions of the text.
    void match(oeConstStr szText, oeUInt* pNumEntities);

private:
    // A record for the next match, named from the studio mark and the parts
    // joined by '.', cut to the name's size.
    COMMAND_MATCH& add(oeUInt kind, oeConstStr szFirst, oeConstStr szSecond = nullptr, oeConstStr szThird = nullptr);
    void addMembers(IScriptable* pScriptable, oeConstStr szFirst, oeConstStr szSecond, oeConstStr szPrefix,
                    oeUInt propertyKind, oeUInt commandKind);
    void matchFirst(IScene& scene, oeConstStr szPrefix, oeUInt* pNumEntities);
    void matchSecond(IScene& scene, oeConstStr szFirst, oeConstStr szPrefix);
    void matchThird(IScene& scene, oeConstStr szFirst, oeConstStr szSecond, oeConstStr szPrefix);
    void sort();

    // Records are reused from one match to the next (the array never
    // shrinks); the first m_NumUsed belong to the current matches, which
    // m_Sorted orders by name.
    CArray<COMMAND_MATCH> m_Records;
    oeUInt m_NumUsed = 0;
    CArray<COMMAND_MATCH*> m_Sorted;
    // The working text of a description.
    CString m_Work;
    bool m_bStudio = false;
};

// The pool of match lists: made when absent, freed with the lists in it.
void CreateCommandMatchListPool();
void FreeCommandMatchListPool();
// A list from the pool (the pool is made when absent); null without memory.
CCommandMatchList* AcquireCommandMatchList();
}

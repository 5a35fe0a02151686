// The calls of scenes and studio scenes that hand control to a handler, a
// component or an updater, and the raises and sends of entities and their
// components, innermost first, for what must not run under any of them: the
// system's destruction would free the code and the state the calls return to.
#pragma once

#include "oeCore/oeTypes.h"

namespace OE
{
class CSceneCallMark
{
public:
    // A null name marks nothing: a call that only passes on another's.
    explicit CSceneCallMark(oeConstStr szName);
    ~CSceneCallMark();
    CSceneCallMark(const CSceneCallMark&) = delete;
    CSceneCallMark& operator=(const CSceneCallMark&) = delete;

    // The innermost call's name (its trace label), or null when none runs.
    static oeConstStr innermost();

private:
    oeConstStr m_szName;
    CSceneCallMark* m_pOuter;
};
}

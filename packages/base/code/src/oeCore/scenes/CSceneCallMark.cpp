/*
 * Keeps the running calls as a stack linked through the marks themselves: construction pushes,
 * destruction puts the outer mark back, so marks must end innermost first.
 */
#include "oeCore/scenes/CSceneCallMark.h"

namespace OE
{
namespace
{
// Scene calls belong to the frame's thread.
CSceneCallMark* g_pInnermost = nullptr;
}

CSceneCallMark::CSceneCallMark(oeConstStr szName) : m_szName(szName), m_pOuter(g_pInnermost)
{
    if (m_szName)
        g_pInnermost = this;
}

CSceneCallMark::~CSceneCallMark()
{
    if (m_szName)
        g_pInnermost = m_pOuter;
}

oeConstStr CSceneCallMark::innermost()
{
    return g_pInnermost ? g_pInnermost->m_szName : nullptr;
}
}

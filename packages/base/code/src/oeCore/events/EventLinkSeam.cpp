#include "oeCore/events/EventLinkSeam.h"

namespace OE
{
namespace
{
IEventLinkSeam g_DefaultLinks;
IEventLinkSeam* g_pEventLinkSeam = nullptr;
}

IEventLinkSeam& EventLinks()
{
    return g_pEventLinkSeam ? *g_pEventLinkSeam : g_DefaultLinks;
}

IEventLinkSeam* SetEventLinkSeam(IEventLinkSeam* pSeam)
{
    IEventLinkSeam* const pPrevious = g_pEventLinkSeam;
    g_pEventLinkSeam = pSeam;
    return pPrevious;
}
}

// Raised when a layer is created.
#pragma once

#include "oeCore/events/CoreEventBases.h"
#include "oeCore/oeEvents.h"

namespace OE
{
// Carries the new layer by name only; the base stores the name and the private pair offers it to
// scripts.
class CEvent_EntityLayerCreated final : public CLayerEventBase<CEvent_EntityLayerCreated>
{
public:
    static const EVENT_TYPE_INFO TYPE_INFO;
    static const CScriptingTable<CEvent_EntityLayerCreated>& scriptingTable();

    // The null default lets this serve as the default constructor too.
    explicit CEvent_EntityLayerCreated(oeConstStr szLayer = nullptr) { setLayerName(szLayer); }

private:
    oeConstStr getLayer() const { return getLayerName(); }
    // Answers 0 for every name, null included.
    oeResult setLayer(oeConstStr szLayer)
    {
        setLayerName(szLayer);
        return 0;
    }
};
}

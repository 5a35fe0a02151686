// Raised when a layer is destroyed.
#pragma once

#include "oeCore/events/CoreEventBases.h"
#include "oeCore/oeEvents.h"

namespace OE
{
// Names the destroyed layer by string, so the event itself holds no pointer to a layer object.
class CEvent_EntityLayerDestroyed final : public CLayerEventBase<CEvent_EntityLayerDestroyed>
{
public:
    static const EVENT_TYPE_INFO TYPE_INFO;
    static const CScriptingTable<CEvent_EntityLayerDestroyed>& scriptingTable();

    // Without an argument the name is set to null.
    explicit CEvent_EntityLayerDestroyed(oeConstStr szLayer = nullptr) { setLayerName(szLayer); }

private:
    oeConstStr getLayer() const { return getLayerName(); }
    // Has no failure path; the result exists for the property's setter form.
    oeResult setLayer(oeConstStr szLayer)
    {
        setLayerName(szLayer);
        return 0;
    }
};
}

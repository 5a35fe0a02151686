// Raised as the system is about to be destroyed.
#pragma once

#include "oeCore/Utils/CEmptyEventBase.h"
#include "oeCore/oeEvents.h"

namespace OE
{
class CEvent_DestroySystem final : public CEmptyEventBase
{
public:
    static const EVENT_TYPE_INFO TYPE_INFO;

    const EVENT_TYPE_INFO* getEventTypeInfo() override { return &TYPE_INFO; }
};
}

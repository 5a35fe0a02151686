// A value type that only names itself: every conversion answers
// OE_F_NOT_IMPLEMENTED, freeing answers 0, and it has no other face. Tests
// derive from it for a type that a module lists.
#pragma once

#include "oeCore/oeScriptValue.h"

namespace OETest
{
class CInertValueType : public OE::IScriptValueType
{
public:
    // The info is borrowed; null is a type without one.
    explicit CInertValueType(const OE::SCRIPT_VALUE_TYPE_INFO* pInfo) : m_pInfo(pInfo) {}
    const OE::SCRIPT_VALUE_TYPE_INFO* getTypeInfo() override { return m_pInfo; }
    oeResult initValue(OE::SCRIPT_VALUE*) override { return OE_F_NOT_IMPLEMENTED; }
    oeResult freeValue(OE::SCRIPT_VALUE*) override { return 0; }
    bool isEqual(const OE::SCRIPT_VALUE_DATA*, const OE::SCRIPT_VALUE_DATA*) override { return false; }
    oeResult fromRawData(OE::SCRIPT_VALUE*, const void*, oeUInt) override { return OE_F_NOT_IMPLEMENTED; }
    oeResult toRawData(OE::RAW_DATA*, const OE::SCRIPT_VALUE_DATA*) override { return OE_F_NOT_IMPLEMENTED; }
    oeResult fromString(OE::SCRIPT_VALUE*, oeConstStr) override { return OE_F_NOT_IMPLEMENTED; }
    oeResult toString(oeConstStr*, OE::SCRIPT_VALUE*) override { return OE_F_NOT_IMPLEMENTED; }
    oeResult serialize(OE::ISerializeBuffer*, const OE::SCRIPT_VALUE_DATA*) override { return OE_F_NOT_IMPLEMENTED; }
    oeResult deserialize(OE::SCRIPT_VALUE*, OE::ISerializeBuffer*) override { return OE_F_NOT_IMPLEMENTED; }
    oeResult copy(const OE::SCRIPT_VALUE_DATA*, OE::SCRIPT_VALUE*) override { return OE_F_NOT_IMPLEMENTED; }
    oeResult getInterface(oeUInt, void**) override { return OE_F_NO_INTERFACE; }

private:
    const OE::SCRIPT_VALUE_TYPE_INFO* m_pInfo;
};
}

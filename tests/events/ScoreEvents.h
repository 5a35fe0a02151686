// A plug-in's event types, as a module numbered 0x7E1 would declare them, for
// the event-message tests, benchmarks and fuzz harness: a score that travels
// as 4 bytes, under three types that differ in what may carry them.
#pragma once

#include "oeCore/Utils/CEventBase.h"
#include "oeCore/Utils/ScriptableTable.h"
#include "oeCore/oeEvents.h"

#include <cstdint>
#include <cstring>

namespace OETest
{
struct SCORE_DATA
{
    oeInt score;
};
}

namespace OE
{
template<>
struct EVENT_WIRE<OETest::SCORE_DATA>
{
    static constexpr oeUInt SIZE = 4;
    static void write(const OETest::SCORE_DATA& data, uint8_t* pBytes) { std::memcpy(pBytes, &data.score, 4); }
    static void read(OETest::SCORE_DATA& data, const uint8_t* pBytes) { std::memcpy(&data.score, pBytes, 4); }
};
}

namespace OETest
{
struct SCORE_TYPE
{
    static constexpr oeUInt ID = 0x7E10001;
    static constexpr const char* NAME = "Score";
    static constexpr uint8_t FLAGS = OE::EVENT_TYPE_FLAG_NETWORKED;
};
// Delivered even while a scene loads.
struct BEACON_TYPE
{
    static constexpr oeUInt ID = 0x7E10002;
    static constexpr const char* NAME = "Beacon";
    static constexpr uint8_t FLAGS = OE::EVENT_TYPE_FLAG_NETWORKED | OE::EVENT_TYPE_FLAG_LOAD_SAFE;
};
// Networked, but no module lists it.
struct STRAY_TYPE
{
    static constexpr oeUInt ID = 0x7E10003;
    static constexpr const char* NAME = "Stray";
    static constexpr uint8_t FLAGS = OE::EVENT_TYPE_FLAG_NETWORKED;
};

template<class TYPE>
class CTestEvent final : public OE::CEventBase<CTestEvent<TYPE>, SCORE_DATA>
{
public:
    static inline const OE::EVENT_TYPE_INFO TYPE_INFO = {TYPE::ID, TYPE::NAME, "A test event.", __FILE__, TYPE::FLAGS};
    static const OE::CScriptingTable<CTestEvent>& scriptingTable()
    {
        static const OE::CScriptingTable<CTestEvent> s_Table(
            "CTestEvent", {OE::Property<&CTestEvent::getScore, &CTestEvent::setScore>(
                              "score", "0", OE::PROPERTY_FLAGS_PERSISTENT, "The score it carries.")});
        return s_Table;
    }
    explicit CTestEvent(oeInt score = 0) { this->m_Data.score = score; }

    oeInt getScore() const { return this->m_Data.score; }
    oeResult setScore(oeInt score)
    {
        this->m_Data.score = score;
        return 0;
    }
};
typedef CTestEvent<SCORE_TYPE> CScoreEvent;
typedef CTestEvent<BEACON_TYPE> CBeaconEvent;
typedef CTestEvent<STRAY_TYPE> CStrayEvent;
}

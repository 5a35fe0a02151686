// The application of the kit's end-to-end run. It loads the plug-in unless the
// core has already loaded it, then reads the plug-in's component through the
// core: its properties as configuration keys "Kit.<property>", its command
// "bump" through the scriptable interface, once with a step the plug-in takes
// and once with one its assertion refuses (unless "KitGame.refusedBump" is
// false). It raises an event type of its own,
// built on the event bases, to a handler of its own. One frame, then it stops.
#include "oeCore/Utils/CEventBase.h"
#include "oeCore/Utils/CSerializeBuffer.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/oeApplication.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeLog.h"
#include "oeCore/oePlugins.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/oeSystem.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr const char* PROPERTIES[] = {"count", "mask", "ratio", "enabled", "name"};

// The first event type of the plug-in's module (0x4B1): a score that travels as 4 bytes.
constexpr oeUInt KIT_EVENT_TYPE = 0x4B10001;
struct KIT_EVENT_DATA
{
    oeInt score;
};
}

namespace OE
{
template<>
struct EVENT_WIRE<KIT_EVENT_DATA>
{
    static constexpr oeUInt SIZE = 4;
    static void write(const KIT_EVENT_DATA& data, uint8_t* pBytes) { std::memcpy(pBytes, &data.score, 4); }
    static void read(KIT_EVENT_DATA& data, const uint8_t* pBytes) { std::memcpy(&data.score, pBytes, 4); }
};
}

namespace
{
class CKitEvent final : public OE::CEventBase<CKitEvent, KIT_EVENT_DATA>
{
public:
    static const OE::EVENT_TYPE_INFO TYPE_INFO;
    static const OE::CScriptingTable<CKitEvent>& scriptingTable()
    {
        static const OE::CScriptingTable<CKitEvent> s_Table(
            "CKitEvent", {OE::Property<&CKitEvent::getScore, &CKitEvent::setScore>(
                             "score", "0", OE::PROPERTY_FLAGS_PERSISTENT, "The score it carries.")});
        return s_Table;
    }

private:
    oeInt getScore() const { return m_Data.score; }
    oeResult setScore(oeInt score)
    {
        m_Data.score = score;
        return 0;
    }
};
const OE::EVENT_TYPE_INFO CKitEvent::TYPE_INFO = {KIT_EVENT_TYPE, "KitEvent", "The kit's own event.", __FILE__, 0};

// Tells what it hears: the type, the score and the bytes it would travel in.
class CKitListener final : public OE::IEventHandler
{
public:
    virtual ~CKitListener() = default;
    oeResult handleEvent(oeUInt eventTypeId, const void* pData, const OE::IEvent* pEvent) override
    {
        OE::CSerializeBuffer buffer;
        OE::GetEventSerializable(const_cast<OE::IEvent*>(pEvent))->serialize(&buffer);
        char szLine[128];
        std::snprintf(szLine, sizeof szLine, "KitGame: event 0x%X with score %d travels in %u bytes", eventTypeId,
                      static_cast<const KIT_EVENT_DATA*>(pData)->score, buffer.getEndPos());
        LogString(OE::LOG_CHANNEL_INFO, szLine);
        return OE_S_EVENT_CONSUMED;
    }
};

// Sets the score by its property, then raises the event to the listener.
oeResult RaiseKitEvent()
{
    CKitListener listener;
    oeResult result = RegisterForEvent(KIT_EVENT_TYPE, &listener, 0);
    CKitEvent event;
    OE::PROPERTY_VALUE score = {};
    score.index = static_cast<uint16_t>(OE::FindPropertyIndex("score", event.getScriptingInfo()));
    if (OE_SUCCEEDED(result))
        result = OE::SetScriptValueFromString(&score.value, "INT", "42");
    if (OE_SUCCEEDED(result))
        result = event.loadProperties(1, &score);
    OE::FreeScriptValue(&score.value);
    if (OE_SUCCEEDED(result))
        result = RaiseEvent(&event, OE::EVENT_RAISE_LOCAL, nullptr) == OE_S_EVENT_CONSUMED ? 0 : OE_F_FAIL;
    UnregisterForAllEvents(&listener);
    return result;
}

void LogLine(const OE::CString& text)
{
    LogString(OE::LOG_CHANNEL_INFO, text.c_str());
}

void LogProperty(const char* szProperty)
{
    const OE::CString key = OE::CString("Kit.") + szProperty;
    const char* szValue = GetSystemConfigVal(key.c_str());
    LogLine(OE::CString("KitGame: ") + key + " = \"" + (szValue ? szValue : "(none)") + "\"");
}

// Runs "bump" with the step as a text of the command's argument type.
oeResult Bump(OE::IScriptable& counter, const char* szStep)
{
    const OE::SCRIPTING_INFO* pInfo = counter.getScriptingInfo();
    const int16_t index = OE::FindCommandIndex("bump", pInfo);
    if (index < 0)
        return OE_F_INVALID_COMMAND;
    const OE::COMMAND_INFO& command = pInfo->commands[index];
    OE::SCRIPT_VALUE step = {};
    oeResult result = OE::SetScriptValueFromString(&step, command.args[0].szType, szStep);
    OE::SCRIPT_VALUE count = {};
    if (OE_SUCCEEDED(result))
        result = counter.executeCommand(static_cast<uint16_t>(index), command.numArgs, &step, &count);
    char szResult[16];
    std::snprintf(szResult, sizeof szResult, "0x%08X", static_cast<unsigned>(result));
    const char* szCount = nullptr;
    if (count.pType)
        count.pType->toString(&szCount, &count);
    LogLine(OE::CString("KitGame: bump ") + szStep + " gives " + szResult + " and " + (szCount ? szCount : "nothing"));
    OE::FreeScriptValue(&count);
    OE::FreeScriptValue(&step);
    return result;
}

class CKitGame final : public OE::IRuntimeApplication, public OE::INetworkApplication
{
public:
    oeResult init() override
    {
        // The environment file lists the plug-in, so start-up has loaded it; a
        // run whose environment does not loads it here.
        const char* szConfigured = GetSystemConfigVal("KitGame.pluginFile");
        const OE::CString plugin(szConfigured && *szConfigured ? szConfigured : "oeKitPlugin.dll");
        if (!Win32_GetDLLHModule(plugin.c_str()))
        {
            const oeResult result = Win32_LoadDLL(plugin.c_str());
            if (OE_FAILED(result))
                return result;
        }
        for (const char* szProperty : PROPERTIES)
            LogProperty(szProperty);

        void* pInterface = nullptr;
        const oeResult result = GetComponentInstance("Kit", OE_IID_SCRIPTABLE, &pInterface);
        if (OE_FAILED(result))
            return result;
        OE::IScriptable& counter = *static_cast<OE::IScriptable*>(pInterface);
        if (OE_FAILED(Bump(counter, "5")))
            return OE_F_FAIL;
        // Refused inside the plug-in: its assertion report is a critical
        // error, which ends a start-up; "KitGame.refusedBump" false skips it.
        const char* szRefused = GetSystemConfigVal("KitGame.refusedBump");
        if (!(szRefused && std::strcmp(szRefused, "false") == 0) && OE_SUCCEEDED(Bump(counter, "-1")))
            return OE_F_FAIL;
        LogProperty("count");
        return RaiseKitEvent();
    }
    void activate() override {}
    void deactivate() override {}
    oeResult update() override
    {
        LogString(OE::LOG_CHANNEL_INFO, "KitGame: frame");
        return OE_S_EXIT_SYSTEM;
    }
    void release() override { LogString(OE::LOG_CHANNEL_INFO, "KitGame: released"); }
    oeUInt getNumThreads() override { return 0; }
    oeUInt getThreadID(oeUInt) override { return 0xFFFFFFFFu; }
    oeUInt getNetworkMode() override { return OE::NETWORK_MODE_NONE; }
};

CKitGame g_Game;
}

OE_PLUGIN_EXPORT const char* OrielDLL_GetOrielBuildType()
{
    return GetOrielBuildType();
}

OE_PLUGIN_EXPORT int OrielDLL_GetOrielVersion()
{
    return GetOrielVersion();
}

OE_PLUGIN_EXPORT OE::IRuntimeApplication* OrielDLL_GetRuntimeApplication()
{
    return &g_Game;
}

OE_PLUGIN_EXPORT OE::INetworkApplication* OrielDLL_GetNetworkApplication()
{
    return &g_Game;
}

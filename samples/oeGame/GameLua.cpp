/*
 * Creates the "Lua" component and a template for an entity that holds a Lua state, then runs one
 * script in that state whenever RunFieldScript is called. InitLua comes first, NoteFieldLua stores
 * the field scene's name, and ReleaseLua ends it. Until a name is stored, RunFieldScript returns
 * at once.
 */
#include "GameLua.h"

#include "oeCore/Utils/CString.h"
#include "oeCore/oeCommands.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeObject.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeScriptValue.h"
#include "oeCore/oeScriptable.h"

#include <cstdio>
#include <string>

namespace Game
{
namespace
{
constexpr const char* HOLDER_TEMPLATE = "game/FieldLua";
// Entity name, dot, component name: the second half must match the "State" that InitLua gives the
// template's component.
constexpr const char* STATE_COMPONENT = "PriLua.State";
constexpr const char* FIELD_SCRIPT = "base\\scripts\\Field.lua";

OE::IObject* g_pLua = nullptr;
// The field's scene, found by name each frame: it may be gone.
OE::CString g_FieldScene;

void LogLine(const std::string& line)
{
    LogString(OE::LOG_CHANNEL_INFO, line.c_str());
}
}

oeResult InitLua()
{
    void* pLua = nullptr;
    oeResult result = CreateComponent("Lua", OE_IID_OBJECT, &pLua);
    if (OE_FAILED(result))
        return result;
    // Stored before the template steps, so ReleaseLua can still release it if one of them fails.
    g_pLua = static_cast<OE::IObject*>(pLua);
    OE::IEntityTemplate* pTemplate = nullptr;
    result = CreateEntityTemplate(HOLDER_TEMPLATE, &pTemplate);
    OE::IEntityTemplateComponent* pComponent = nullptr;
    // Each step runs only after the one before succeeded, so the null pointers are not used and
    // the first failure code is returned.
    if (OE_SUCCEEDED(result))
        result = pTemplate->createComponent("State", &pComponent);
    if (OE_SUCCEEDED(result))
        result = pComponent->setType("LuaSceneState");
    return result;
}

void NoteFieldLua()
{
    const OE::IScene* const pScene = GetActiveScene();
    // Without an active scene the name is empty, which turns RunFieldScript off.
    g_FieldScene = pScene ? pScene->getName() : "";
    char szName[256] = {};
    oeUInt length = 0;
    const oeResult result = ExecuteCommand("PriLua.State.name", sizeof szName - 1, &length, szName);
    LogLine(std::string("Game: the field's Lua state is ") + (OE_SUCCEEDED(result) ? szName : "missing"));
}

void RunFieldScript()
{
    OE::IScene* pScene = nullptr;
    if (g_FieldScene.empty() || OE_FAILED(GetScene(g_FieldScene.c_str(), &pScene)) || !pScene)
        return;
    OE::IEntityComponent* pComponent = nullptr;
    // An acquired component has to be released again; the call at the end does so whether or not
    // the script ran.
    if (OE_FAILED(pScene->acquireEntityComponentFromFullName(STATE_COMPONENT, &pComponent, false)) || !pComponent)
        return;
    void* pInterface = nullptr;
    if (OE_SUCCEEDED(pComponent->getInterface(OE_IID_SCRIPTABLE, &pInterface)) && pInterface)
    {
        OE::IScriptable* const pState = static_cast<OE::IScriptable*>(pInterface);
        // A negative index means the command was not found, so it is tested before the cast to
        // unsigned.
        const int16_t index = OE::FindCommandIndex("executeScript", pState->getScriptingInfo());
        // Both values start zeroed because both are freed below, even when neither was filled.
        OE::SCRIPT_VALUE file = {};
        OE::SCRIPT_VALUE result = {};
        if (index >= 0 && OE_SUCCEEDED(OE::SetScriptValueFromString(&file, "STRING", FIELD_SCRIPT)))
            pState->executeCommand(static_cast<uint16_t>(index), 1, &file, &result);
        OE::FreeScriptValue(&result);
        OE::FreeScriptValue(&file);
    }
    pComponent->release();
}

void ReleaseLua()
{
    // The null check covers an InitLua that failed early, and a second call.
    if (g_pLua)
        g_pLua->release();
    g_pLua = nullptr;
    g_FieldScene = "";
}
}

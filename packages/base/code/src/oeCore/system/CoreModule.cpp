/*
 * Builds, registers and frees the core's own module, number 0, which lists the core's factories
 * and the names of its result codes. One global pointer holds the module from ConstructCoreModule
 * to FreeCoreModule, and the other steps reach it through that pointer. FillCoreModule passes it
 * to one filler for each kind of entry, and RegisterCoreModule hands it to the module registry.
 * The component and implementation fillers list each factory and then have the module adopt it
 * with a matching deleter. Deleting the module therefore frees the adopted objects too, the latest
 * adopted first.
 */
#include "oeCore/system/ModuleRegistry.h"

#include "oeCore/csv/CSimpleCSVParser.h"
#include "oeCore/diagnostics/CDiagnostics.h"
#include "oeCore/entities/CNetworkPropertySet.h"
#include "oeCore/lua/CLua.h"
#include "oeCore/lua/CLuaSceneState.h"
#include "oeCore/proptree/CSimplePropTreeParser.h"
#include "oeCore/resources/CResourceManager.h"
#include "oeCore/scenes/CSceneUpdater.h"
#include "oeCore/scripting/CCoreScripting.h"
#include "oeCore/studio/CUndoManager.h"
#include "oeCore/xml/CSimpleXMLParser.h"
#include "oeCore/xml/CXMLDocument.h"

namespace OE
{
namespace
{
// Owning pointer to the core module, null before ConstructCoreModule and again from the start of
// FreeCoreModule. It is a plain pointer with no lock around it, so building and freeing the module
// must not overlap with calls that read it.
CCoreModule* g_pCoreModule = nullptr;

// Module 0's names; codes 0x80000001 to 0x8000000A have none. Kept in code order.
const RESULT_INFO CORE_RESULT_NAMES[] = {
    {40, "OE_S_EOS"},
    {41, "OE_S_SIZE_MAY_BE_SMALLER"},
    {50, "OE_S_FILE_A_OLDER"},
    {51, "OE_S_FILE_B_OLDER"},
    {52, "OE_S_FILE_SAME_TIME"},
    {70, "OE_S_EXIT_SYSTEM"},
    {71, "OE_S_EVENT_CONSUMED"},
    {200, "OE_S_ENTITY_ALREADY_HAS_TAG"},
    {201, "OE_S_NETWORK_MESSAGE_CONSUMED"},
    {static_cast<oeResult>(0x80000014u), "OE_F_INVALID_MEM_STILL_ALLOCATED"},
    {static_cast<oeResult>(0x80000015u), "OE_F_AGED_MEMORY_NOT_DEFINED"},
    {static_cast<oeResult>(0x8000001Eu), "OE_F_INVALID_HSTRING"},
    {static_cast<oeResult>(0x8000001Fu), "OE_F_NULL_DESTINATION_BUFFER"},
    {static_cast<oeResult>(0x80000020u), "OE_F_DESTINATION_BUFFER_TOO_SMALL"},
    {static_cast<oeResult>(0x80000023u), "OE_F_TIMER_NAME_ALREADY_EXISTS"},
    {static_cast<oeResult>(0x80000028u), "OE_F_STREAM_SIZE_UNKNOWN"},
    {static_cast<oeResult>(0x80000032u), "OE_F_NO_WRITE_PERMISSION"},
    {static_cast<oeResult>(0x80000033u), "OE_F_FILE_NOT_FOUND"},
    {static_cast<oeResult>(0x8000003Cu), "OE_F_XML_OPERATION_NOT_SUPPORTED"},
    {static_cast<oeResult>(0x8000003Du), "OE_F_XML_INVALID_NODE_TYPE"},
    {static_cast<oeResult>(0x80000046u), "OE_F_UNKNOWN_SYSTEM_CONFIG_VAL"},
    {static_cast<oeResult>(0x80000047u), "OE_F_COMPONENT_TYPE_ALIAS_ALREADY_EXISTS"},
    {static_cast<oeResult>(0x80000048u), "OE_F_SYSTEM_PROPERTY_ALREADY_EXISTS"},
    {static_cast<oeResult>(0x80000049u), "OE_F_UNKNOWN_SYSTEM_PROPERTY"},
    {static_cast<oeResult>(0x8000004Au), "OE_F_MODULE_NAME_ALREADY_REGISTERED"},
    {static_cast<oeResult>(0x8000004Bu), "OE_F_SCRIPT_VALUE_TYPE_ALREADY_REGISTERED"},
    {static_cast<oeResult>(0x8000004Cu), "OE_F_EVENT_FACTORY_ALREADY_REGISTERED"},
    {static_cast<oeResult>(0x8000004Du), "OE_F_EVENT_HANDLER_ALREADY_REGISTERED"},
    {static_cast<oeResult>(0x8000004Eu), "OE_F_UNKNOWN_EVENT_TYPE"},
    {static_cast<oeResult>(0x8000004Fu), "OE_F_COMPONENT_FACTORY_ALREADY_REGISTERED"},
    {static_cast<oeResult>(0x80000050u), "OE_F_UNKNOWN_COMPONENT_TYPE"},
    {static_cast<oeResult>(0x80000051u), "OE_F_COMPONENT_INSTANCE_ALREADY_EXISTS"},
    {static_cast<oeResult>(0x80000052u), "OE_F_UNKNOWN_COMPONENT_INSTANCE"},
    {static_cast<oeResult>(0x80000054u), "OE_F_ENTITY_COMPONENT_FACTORY_ALREADY_REGISTERED"},
    {static_cast<oeResult>(0x80000055u), "OE_F_INCOMPATIBLE_BUILD_TYPE"},
    {static_cast<oeResult>(0x80000056u), "OE_F_DLL_COULD_NOT_BE_FOUND"},
    {static_cast<oeResult>(0x80000057u), "OE_F_SYSTEM_VALIDATION_FAILED"},
    {static_cast<oeResult>(0x80000058u), "OE_F_MODULE_ID_ALREADY_REGISTERED"},
    {static_cast<oeResult>(0x80000059u), "OE_F_EVENT_TYPE_NOT_NETWORKED"},
    {static_cast<oeResult>(0x8000005Au), "OE_F_SERIALIZE_READ_TOO_LARGE"},
    {static_cast<oeResult>(0x8000005Bu), "OE_F_SERIALIZE_WRITE_TOO_LARGE"},
    {static_cast<oeResult>(0x80000064u), "OE_F_UNKNOWN_SCRIPT_VALUE_TYPE"},
    {static_cast<oeResult>(0x80000065u), "OE_F_SCRIPT_VALUE_TYPE_ALREADY_EXISTS"},
    {static_cast<oeResult>(0x80000066u), "OE_F_UNKNOWN_SCRIPT_VALUE_INTERFACE"},
    {static_cast<oeResult>(0x80000067u), "OE_F_UNKNOWN_PROPERTY_INTERFACE"},
    {static_cast<oeResult>(0x80000068u), "OE_F_INVALID_PROPERTY"},
    {static_cast<oeResult>(0x80000069u), "OE_F_INVALID_PROPERTY_TYPE"},
    {static_cast<oeResult>(0x8000006Au), "OE_F_INVALID_PROPERTY_VALUE"},
    {static_cast<oeResult>(0x8000006Bu), "OE_F_PROPERTY_OUT_OF_RANGE"},
    {static_cast<oeResult>(0x8000006Cu), "OE_F_PROPERTY_SET_NOT_SUPPORTED"},
    {static_cast<oeResult>(0x8000006Du), "OE_F_PROPERTY_GET_NOT_SUPPORTED"},
    {static_cast<oeResult>(0x8000006Eu), "OE_F_PROPERTY_LOAD_NOT_SUPPORTED"},
    {static_cast<oeResult>(0x8000006Fu), "OE_F_PROPERTY_SAVE_NOT_SUPPORTED"},
    {static_cast<oeResult>(0x80000070u), "OE_F_INVALID_PROPERTY_NAME"},
    {static_cast<oeResult>(0x80000071u), "OE_F_INVALID_PROPERTY_OPERATION"},
    {static_cast<oeResult>(0x80000072u), "OE_F_INVALID_COMMAND"},
    {static_cast<oeResult>(0x80000073u), "OE_F_INCORRECT_NUMBER_OF_COMMAND_ARGS"},
    {static_cast<oeResult>(0x80000074u), "OE_F_INVALID_COMMAND_ARG"},
    {static_cast<oeResult>(0x80000075u), "OE_F_PARSE_ERROR_UNMATCHED_BRACKET"},
    {static_cast<oeResult>(0x80000076u), "OE_F_PARSE_ERROR_UNMATCHED_QUOTE"},
    {static_cast<oeResult>(0x80000077u), "OE_F_PARSE_ERROR_UNKNOWN_ESCAPE_SEQUENCE"},
    {static_cast<oeResult>(0x80000078u), "OE_F_PARSE_ERROR_INVALID_CHARACTER"},
    {static_cast<oeResult>(0x80000079u), "OE_F_PARSE_ERROR_INVALID_IDENTIFIER"},
    {static_cast<oeResult>(0x8000007Au), "OE_F_PARSE_ERROR_UNFINISHED_IDENTIFIER"},
    {static_cast<oeResult>(0x8000007Bu), "OE_F_PARSE_ERROR_INVALID_STATEMENT"},
    {static_cast<oeResult>(0x8000007Cu), "OE_F_PARSE_ERROR_UNKNOWN_COMMAND"},
    {static_cast<oeResult>(0x80000096u), "OE_F_LUA_EXECUTE_ERROR"},
    {static_cast<oeResult>(0x80000097u), "OE_F_LUA_STATE_NAME_ALREADY_EXISTS"},
    {static_cast<oeResult>(0x80000098u), "OE_F_LUA_NO_DEFAULT_STATE"},
    {static_cast<oeResult>(0x800000C8u), "OE_F_NO_ACTIVE_SCENE"},
    {static_cast<oeResult>(0x800000C9u), "OE_F_INVALID_SCENE_NAME"},
    {static_cast<oeResult>(0x800000CAu), "OE_F_SCENE_NAME_ALREADY_EXISTS"},
    {static_cast<oeResult>(0x800000CBu), "OE_F_RECURSIVE_ENTITY_TEMPLATE"},
    {static_cast<oeResult>(0x800000CCu), "OE_F_UNKNOWN_ENTITY_TEMPLATE"},
    {static_cast<oeResult>(0x800000CDu), "OE_F_INVALID_ENTITY_TEMPLATE_NAME"},
    {static_cast<oeResult>(0x800000CEu), "OE_F_ENTITY_TEMPLATE_FILE_PARSE_ERROR"},
    {static_cast<oeResult>(0x800000CFu), "OE_F_ENTITY_TEMPLATE_NAME_ALREADY_EXISTS"},
    {static_cast<oeResult>(0x800000D0u), "OE_F_ENTITY_COMPONENT_TEMPLATE_NAME_ALREADY_EXISTS"},
    {static_cast<oeResult>(0x800000D1u), "OE_F_ENTITY_TEMPLATE_PARENT_ALREADY_PROCESSED"},
    {static_cast<oeResult>(0x800000D2u), "OE_F_UNKNOWN_ENTITY_TEMPLATE_COMPONENT"},
    {static_cast<oeResult>(0x800000D3u), "OE_F_UNKNOWN_ENTITY_TEMPLATE_PROPERTY"},
    {static_cast<oeResult>(0x800000D4u), "OE_F_INVALID_LAYER_NAME"},
    {static_cast<oeResult>(0x800000D5u), "OE_F_UNKNOWN_LAYER_NAME"},
    {static_cast<oeResult>(0x800000D6u), "OE_F_LAYER_NAME_ALREADY_EXISTS"},
    {static_cast<oeResult>(0x800000D7u), "OE_F_UNKNOWN_PARENT_LAYER_NAME"},
    {static_cast<oeResult>(0x800000D8u), "OE_F_UNABLE_TO_DESTROY_DEFAULT_LAYER"},
    {static_cast<oeResult>(0x800000D9u), "OE_F_UNABLE_TO_RENAME_DEFAULT_LAYER"},
    {static_cast<oeResult>(0x800000DAu), "OE_F_INVALID_ENTITY_COMPONENT"},
    {static_cast<oeResult>(0x800000DBu), "OE_F_UNKNOWN_ENTITY_COMPONENT_TYPE"},
    {static_cast<oeResult>(0x800000DCu), "OE_F_INVALID_ENTITY_COMPONENT_TYPE"},
    {static_cast<oeResult>(0x800000DDu), "OE_F_INVALID_ENTITY_COMPONENT_NAME"},
    {static_cast<oeResult>(0x800000DEu), "OE_F_UNKNOWN_ENTITY_COMPONENT_NAME"},
    {static_cast<oeResult>(0x800000DFu), "OE_F_INVALID_ENTITY_COMPONENT_INDEX"},
    {static_cast<oeResult>(0x800000E0u), "OE_F_ENTITY_COMPONENT_NAME_ALREADY_EXISTS"},
    {static_cast<oeResult>(0x800000E1u), "OE_F_UNKNOWN_ENTITY_PROPERTY_NAME"},
    {static_cast<oeResult>(0x800000E2u), "OE_F_INVALID_ENTITY_PROPERTY_NAME"},
    {static_cast<oeResult>(0x800000E3u), "OE_F_UNKNOWN_ENTITY_COMMAND_NAME"},
    {static_cast<oeResult>(0x800000E4u), "OE_F_INVALID_ENTITY"},
    {static_cast<oeResult>(0x800000E5u), "OE_F_INVALID_ENTITY_NAME"},
    {static_cast<oeResult>(0x800000E6u), "OE_F_UNKNOWN_ENTITY_NAME"},
    {static_cast<oeResult>(0x800000E7u), "OE_F_ENTITY_NAME_ALREADY_EXISTS"},
    {static_cast<oeResult>(0x800000E8u), "OE_F_ENTITY_UNSUPPORTED_MODE"},
    {static_cast<oeResult>(0x800000E9u), "OE_F_ENTITY_OPTIMIZED"},
    {static_cast<oeResult>(0x800000EAu), "OE_F_ENTITY_COMPONENT_UNSUPPORTED_MODE"},
    {static_cast<oeResult>(0x800000EBu), "OE_F_ENTITY_COMPONENT_OPTIMIZED"},
    {static_cast<oeResult>(0x800000ECu), "OE_F_INVALID_ENTITY_PROPERTY"},
    {static_cast<oeResult>(0x800000EDu), "OE_F_INVALID_ENTITY_COMMAND"},
    {static_cast<oeResult>(0x800000EEu), "OE_F_UNKNOWN_LEVEL_COMPONENT_TYPE"},
    {static_cast<oeResult>(0x800000EFu), "OE_F_UNKNOWN_LEVEL_COMPONENT"},
    {static_cast<oeResult>(0x800000F0u), "OE_F_INVALID_LEVEL_COMPONENT_NAME"},
    {static_cast<oeResult>(0x800000F1u), "OE_F_LEVEL_COMPONENT_NAME_ALREADY_EXISTS"},
    {static_cast<oeResult>(0x800000F2u), "OE_F_SCENE_CLEARING"},
    {static_cast<oeResult>(0x800000F3u), "OE_F_SCENE_SAVING"},
    {static_cast<oeResult>(0x800000F4u), "OE_F_SCENE_UPDATING"},
    {static_cast<oeResult>(0x800000F5u), "OE_F_UNABLE_TO_REMOVE_TEMPLATE_COMPONENT_FROM_ENTITY"},
    {static_cast<oeResult>(0x800000F6u), "OE_F_UNKNOWN_ENTITY_TAG"},
    {static_cast<oeResult>(0x800000F7u), "OE_F_INVALID_ENTITY_TAG_NAME"},
    {static_cast<oeResult>(0x800000F8u), "OE_F_ENTITY_TAG_NAME_ALREADY_EXISTS"},
    {static_cast<oeResult>(0x800000F9u), "OE_F_IGNORE_ENTITY_COMPONENT"},
    {static_cast<oeResult>(0x800000FAu), "OE_F_UNKNOWN_REFERENCE_SCENE_NAME"},
    {static_cast<oeResult>(0x800000FBu), "OE_F_REFERENCE_SCENE_NAME_ALREADY_EXISTS"},
    {static_cast<oeResult>(0x800000FCu), "OE_F_INVALID_REFERENCE_SCENE_ID"},
    {static_cast<oeResult>(0x800000FDu), "OE_F_UNKNOWN_TEMPLATE_META_PROPERTY"},
    {static_cast<oeResult>(0x800000FEu), "OE_F_INVALID_ENTITY_COMPONENT_NETWORK_ID"},
    {static_cast<oeResult>(0x800000FFu), "OE_F_INVALID_ENTITY_NETWORK_ID"},
    {static_cast<oeResult>(0x80000100u), "OE_F_NOT_SUPPORTED_BY_NETWORK_MODE"},
    {static_cast<oeResult>(0x80000101u), "OE_F_ENTITY_NOT_NETWORKED"},
    {static_cast<oeResult>(0x80000102u), "OE_F_SCENE_COMPONENT_NAME_ALREADY_EXISTS"},
    {static_cast<oeResult>(0x80000103u), "OE_F_UNKNOWN_SCENE_COMPONENT"},
    {static_cast<oeResult>(0x80000104u), "OE_F_ALREADY_IN_SCENE_UPDATER"},
    {static_cast<oeResult>(0x8000012Cu), "OE_F_WINDOWS_REGISTRY_INVALID_KEY"},
    {static_cast<oeResult>(0x8000012Du), "OE_F_WINDOWS_REGISTRY_INVALID_VALUE"},
    {static_cast<oeResult>(0x8000012Eu), "OE_F_WINDOWS_REGISTRY_VALUE_NOT_FOUND"},
    {static_cast<oeResult>(0x800001F4u), "OE_F_UNKNOWN_UPDATE_SET"},
};
}

// A new module starts with an empty list of adopted objects; only its description is set here.
// Factories follow through adopt once the object exists.
COwningModule::COwningModule(uint16_t id, oeConstStr szName, oeConstStr szDescription)
{
    // The file name and the package are the same for each module built through this constructor,
    // while id, name and description come from the derived class. CCoreModule, for example, passes
    // id 0 and "oeCore".
    m_Info.szFilename = CORE_MODULES_HEADER;
    m_Info.id = id;
    m_Info.szName = szName;
    m_Info.szDescription = szDescription;
    m_Info.szPackage = "Base";
}

// Runs after the body of the derived destructor, so the deleters must not count on any part of the
// derived module. When FreeCoreModule started the deletion, GetCoreModule already returns null
// here, and a deleter that wants the module will not find it.
COwningModule::~COwningModule()
{
    // Newest first, so an object may rely on those adopted before it until its own deleter has
    // run. The test compares before it decrements, which keeps the unsigned counter from wrapping:
    // with 3 entries the body sees 2, 1 and 0, and with none it is not entered.
    for (oeUInt i = m_Owned.size(); i-- > 0;)
        m_Owned[static_cast<oeInt>(i)].pDelete(m_Owned[static_cast<oeInt>(i)].pObject);
}

// Takes ownership of pObject: pDelete gets the same address back when the module dies. The type is
// lost in between, so the deleter must cast the void pointer to exactly the pointer type that was
// passed in. Duplicates are not looked for, and an object adopted twice would reach its deleter
// twice.
void COwningModule::adopt(void* pObject, DELETER pDelete)
{
    // With a null deleter nothing is recorded and the object stays the caller's to free; this
    // keeps the destructor from calling through a null pointer. A null pObject is not checked and
    // would be handed to its deleter as it is.
    if (OE_VERIFY_TEXT(pDelete, "pDelete"))
        m_Owned.pushBack(OWNED{pObject, pDelete});
}

// Id 0 is the module number that the codes in CORE_RESULT_NAMES belong to. The module is still
// without entries after this; FillCoreModule adds them.
CCoreModule::CCoreModule()
    : COwningModule(0, "oeCore", "This module provides functionality for low level operations and the entity framework.")
{
}

// Lends the module without giving up ownership. Callers must allow for null, and must not keep the
// pointer past FreeCoreModule.
CCoreModule* GetCoreModule() { return g_pCoreModule; }

// First of the module's steps: filling does nothing and registering fails until this has run.
// After FreeCoreModule it can be called again and makes a fresh, empty module.
void ConstructCoreModule()
{
    // A second call keeps the existing module, with whatever has been filled in or registered. If
    // construction throws, the pointer stays null, as it is assigned only afterwards.
    if (!g_pCoreModule)
        g_pCoreModule = new CCoreModule();
}

// Meant to run once for each constructed module. Nothing here remembers an earlier fill, so a
// second call would list the factories again and also adopt them again, giving each one two
// deletions.
void FillCoreModule()
{
    // Without a module this returns silently; the caller learns of it from RegisterCoreModule,
    // which then fails.
    if (!g_pCoreModule)
        return;
    // The order of these calls also settles the order of destruction, since adopted objects go in
    // reverse. Implementation factories are deleted before component factories, and whatever the
    // first two fillers adopt goes after both. Moving a call changes the shut-down order as well.
    FillCoreScriptValueTypes(*g_pCoreModule);
    FillCoreEventFactories(*g_pCoreModule);
    FillCoreComponentFactories(*g_pCoreModule);
    FillCoreEntityComponentImplFactories(*g_pCoreModule);
    // Adopts nothing, so its place among the fillers has no effect on destruction.
    FillCoreResultNames(*g_pCoreModule);
}

// Passes on the registry's result unchanged, or gives OE_F_FAIL when no module was constructed.
// The registry gets the same pointer that g_pCoreModule holds, and ownership stays here, which is
// why FreeCoreModule has to take the module out of the registry before deleting it.
oeResult RegisterCoreModule() { return g_pCoreModule ? RegisterModule(g_pCoreModule) : OE_F_FAIL; }

// Does nothing when there is no module, so a repeated call is harmless. It does not ask whether
// RegisterCoreModule ran or succeeded: UnregisterModule is called for any module that was
// constructed.
void FreeCoreModule()
{
    // The global is cleared before the teardown starts, so code reached from UnregisterModule or
    // from a factory's deleter gets null from GetCoreModule instead of a half-destroyed module.
    CCoreModule* const pModule = g_pCoreModule;
    g_pCoreModule = nullptr;
    if (!pModule)
        return;
    // Registered modules are not unregistered at shut-down, but the registries
    // outlive this step and must not point at a deleted module.
    UnregisterModule(pModule);
    // Runs the adopted deleters through ~COwningModule, so the core's factories end here together
    // with the module that lists them.
    delete pModule;
}

// The component factories and implementation factories of the core join here
// as they are built, each adopted by the module. The value types are filled in
// values/CoreScriptValueTypes.cpp, the event factories in events/CoreEventFactories.cpp.
void FillCoreComponentFactories(CCoreModule& module)
{
    // In the list's order: "ResourceManager", "XMLDocument", "SimpleXMLParser",
    // "SimplePropTreeParser", "UndoManager", "SimpleCSVParser", "Diagnostics",
    // "Lua", "CoreScripting".
    module.addComponentFactory(CResourceManager::getFactory());
    // Each pair calls getFactory twice, once to list the factory and once to adopt it. Both calls
    // must return the same object, or the module would delete one factory and leave another in its
    // list. A new factory needs both lines, as listing alone does not free it.
    module.adopt(CResourceManager::getFactory(), &CResourceManager::deleteFactory);
    module.addComponentFactory(CXMLDocument::getFactory());
    module.adopt(CXMLDocument::getFactory(), &CXMLDocument::deleteFactory);
    module.addComponentFactory(CSimpleXMLParser::getFactory());
    module.adopt(CSimpleXMLParser::getFactory(), &CSimpleXMLParser::deleteFactory);
    module.addComponentFactory(CSimplePropTreeParser::getFactory());
    module.adopt(CSimplePropTreeParser::getFactory(), &CSimplePropTreeParser::deleteFactory);
    module.addComponentFactory(CUndoManager::getFactory());
    module.adopt(CUndoManager::getFactory(), &CUndoManager::deleteFactory);
    module.addComponentFactory(CSimpleCSVParser::getFactory());
    module.adopt(CSimpleCSVParser::getFactory(), &CSimpleCSVParser::deleteFactory);
    module.addComponentFactory(CDiagnostics::getFactory());
    module.adopt(CDiagnostics::getFactory(), &CDiagnostics::deleteFactory);
    module.addComponentFactory(Lua::CLua::getFactory());
    module.adopt(Lua::CLua::getFactory(), &Lua::CLua::deleteFactory);
    // Last of the list.
    module.addComponentFactory(CCoreScripting::getFactory());
    // Adopted after the other eight, so this factory is deleted before them, though after the
    // three implementation factories that FillCoreModule adds later.
    module.adopt(CCoreScripting::getFactory(), &CCoreScripting::deleteFactory);
}

// Works with the same list-and-adopt pairs as the component factories, but lists into the module's
// separate set of implementation factories.
void FillCoreEntityComponentImplFactories(CCoreModule& module)
{
    // In the list's order: "SceneUpdater", "LuaSceneState", "NetworkPropertySet".
    module.addEntityComponentImplFactory(CSceneUpdater::getFactory());
    module.adopt(CSceneUpdater::getFactory(), &CSceneUpdater::deleteFactory);
    module.addEntityComponentImplFactory(Lua::CLuaSceneState::getFactory());
    module.adopt(Lua::CLuaSceneState::getFactory(), &Lua::CLuaSceneState::deleteFactory);
    module.addEntityComponentImplFactory(CNetworkPropertySet::getFactory());
    // Last object adopted during FillCoreModule, and so the first one deleted, unless something is
    // adopted after the fill.
    module.adopt(CNetworkPropertySet::getFactory(), &CNetworkPropertySet::deleteFactory);
}

// Takes the plain CModule because it only lists names and hands over no ownership. The names are
// string literals in a constant table, so they stay valid for the whole run and need no deleter.
void FillCoreResultNames(CModule& module)
{
    // Entries go in as the table has them, from 40 with "OE_S_EOS" to 0x800001F4 with
    // "OE_F_UNKNOWN_UPDATE_SET". That order rises only when codes are read as unsigned: as signed
    // 32-bit numbers, those from 0x80000014 on are negative and would sort before 40.
    for (const RESULT_INFO& info : CORE_RESULT_NAMES)
        module.addResultInfo(info.code, info.szName);
}
}

/*
 * Publishes the engine's editing operations to scripts as one object registered under the name
 * "Core". A static table ties command and property names to handlers; a handler takes its
 * arguments out of the SCRIPT_VALUE array, calls an operation that works on plain texts and flags,
 * and writes a result value where the table declares one. The operations look up the active scene,
 * the active template or a named instance at each call, and give back the entities they acquire.
 * Between commands the object keeps the active template's name and a list of the component
 * instances it made. setUp has to follow construction to register the object; the destructor
 * undoes that and releases the instances still on the list.
 */
#include "oeCore/scripting/CCoreScripting.h"

#include "oeCore/Utils/TextCompare.h"
#include "oeCore/commands/CCommandMatch.h"
#include "oeCore/entities/Entities.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeCommands.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeRemoteControl.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeUndo.h"
#include "oeCore/scripting/CoreScriptingLinks.h"
#include "oeCore/system/CModuleInfoGenerator.h"
#include "oeCore/system/Components.h"
#include "oeCore/system/System.h"

#include <cmath>
#include <cstring>
#include <new>

namespace OE
{
namespace Scripting
{
// How a CORE_TEXT travels into and out of a script value, so that getters returning one can stand
// in the property table. A put that succeeds leaves a text that is not null.
template <> struct CValue<CORE_TEXT>
{
    static constexpr PROPERTY_KIND KIND = PROPERTY_KIND_STRING;
    static oeResult put(SCRIPT_VALUE* p, const CORE_TEXT& v)
    {
        // Leaves at once in two cases: PutText failed, or it already stored a text. What goes on
        // is a success with a null text, which is replaced below by a one-character allocation
        // holding just the terminator.
        const oeResult result = PutText(p, v.szText);
        if (OE_FAILED(result) || p->data.szText)
            return result;
        // The STRING type frees it with delete[].
        char* const szEmpty = new (std::nothrow) char[1];
        if (!szEmpty)
            return OE_F_OUT_OF_MEMORY;
        szEmpty[0] = 0;
        p->data.szText = szEmpty;
        return 0;
    }
    // Hands out the value's own pointer without a copy, so the text lasts no longer than the value
    // does.
    static oeConstStr read(const SCRIPT_VALUE* p) { return p->data.szText; }
};
}

namespace
{
// The answer of help in every case without a description: a null item, no match list, no exact
// match, or an exception on the way.
constexpr oeConstStr NO_HELP = "No help for item.";

// Shared by getFactory, which fills it on first use, and deleteFactory. It is null until then.
CCoreScripting::FACTORY* s_pFactory = nullptr;

// Reads the text member of the value's union without testing the index or the type. It therefore
// fits arguments that the command's ARGS table declares as STRING, at the position they have
// there; the BOOL and the FILENAME argument are read in other ways.
oeConstStr Arg(const SCRIPT_VALUE* args, oeUInt index)
{
    return args[index].data.szText;
}

// A STRING result: a heap copy of the text, null for a null text.
oeResult PutStringResult(SCRIPT_VALUE* pResult, oeConstStr szText)
{
    // A caller may pass no result value when it does not want the answer; nothing is allocated
    // then.
    if (!pResult)
        return 0;
    // Type and null text are set before the allocation, so the value is a well-formed STRING on
    // each way out, also when memory runs out.
    pResult->pType = Scripting::GetKindType(PROPERTY_KIND_STRING);
    pResult->data.szText = nullptr;
    if (!szText)
        return 0;
    // The terminator is counted and copied with the rest: "abc" takes 4 bytes.
    const size_t size = std::strlen(szText) + 1;
    // Array new, to match the delete[] with which the STRING type frees its text.
    char* const szCopy = new (std::nothrow) char[size];
    if (!szCopy)
        return OE_F_OUT_OF_MEMORY;
    std::memcpy(szCopy, szText, size);
    pResult->data.szText = szCopy;
    return 0;
}

// The class keeps the active template's name and no pointer, so a template destroyed between two
// commands is noticed as a failed look-up. Callers test for null and do not release what they get.
IEntityTemplate* FindActiveTemplate(const CString& activeTemplate)
{
    return GetEntityTemplate(activeTemplate.c_str());
}

// These tables give each argument's name and type. The order is a contract with the handlers,
// which read by position: here Arg(args, 0) is the entity, 1 the component and 2 its type.
// Changing a row means changing the handler that reads it.
const COMMAND_ARG_INFO ARGS_ENTITY_COMPONENT_TYPE[] = {
    {"entityName", "STRING"}, {"componentName", "STRING"}, {"componentType", "STRING"}};
const COMMAND_ARG_INFO ARGS_ENTITY_TAG[] = {{"entityName", "STRING"}, {"tag", "STRING"}};
const COMMAND_ARG_INFO ARGS_COMPONENT_TYPE[] = {{"componentName", "STRING"}, {"componentType", "STRING"}};
const COMMAND_ARG_INFO ARGS_NAME[] = {{"name", "STRING"}};
const COMMAND_ARG_INFO ARGS_EXISTING_NEW[] = {{"existingName", "STRING"}, {"newName", "STRING"}};
const COMMAND_ARG_INFO ARGS_NAME_TYPE[] = {{"name", "STRING"}, {"type", "STRING"}};
const COMMAND_ARG_INFO ARGS_ENTITY_TEMPLATE[] = {{"entityName", "STRING"}, {"template", "STRING"}};
const COMMAND_ARG_INFO ARGS_FILE[] = {{"file", "STRING"}};
// The second argument is a BOOL, which cmdCreateScene reads from data.boolValue and not through
// Arg.
const COMMAND_ARG_INFO ARGS_NAME_PREVIEW[] = {{"name", "STRING"}, {"previewMode", "BOOL"}};
const COMMAND_ARG_INFO ARGS_ENTITY[] = {{"entityName", "STRING"}};
const COMMAND_ARG_INFO ARGS_TEMPLATE_NAME[] = {{"templateName", "STRING"}};
// A FILENAME is not read as a plain text: cmdGenerateModuleInfo asks the value's own type to
// convert it.
const COMMAND_ARG_INFO ARGS_LOCATION_FILENAME[] = {{"Location", "FILENAME"}};
const COMMAND_ARG_INFO ARGS_ITEM[] = {{"item", "STRING"}};
const COMMAND_ARG_INFO ARGS_LOCATION[] = {{"location", "STRING"}};
const COMMAND_ARG_INFO ARGS_ENTITY_COMPONENT[] = {{"entityName", "STRING"}, {"componentName", "STRING"}};
const COMMAND_ARG_INFO ARGS_COMPONENT[] = {{"componentName", "STRING"}};
const COMMAND_ARG_INFO ARGS_COMPONENT_PROPERTY[] = {{"componentName", "STRING"}, {"propertyName", "STRING"}};
const COMMAND_ARG_INFO ARGS_OLD_NEW[] = {{"oldName", "STRING"}, {"newName", "STRING"}};
const COMMAND_ARG_INFO ARGS_ENTITY_PROPERTY[] = {{"entityProperty", "STRING"}};
const COMMAND_ARG_INFO ARGS_NAME_VALUE[] = {{"name", "STRING"}, {"value", "STRING"}};
const COMMAND_ARG_INFO ARGS_COMPONENT_PROPERTY_VALUE[] = {
    {"componentName", "STRING"}, {"propertyName", "STRING"}, {"propertyValue", "STRING"}};
const COMMAND_ARG_INFO ARGS_PROPERTY_NAME[] = {{"propertyName", "STRING"}};
}

// The undo commands without arguments: one operation on the undo manager of
// the active studio scene, when there is one.
template <auto OPERATION> oeResult CCoreScripting::cmdUndoOperation(oeUInt, const SCRIPT_VALUE*, SCRIPT_VALUE*)
{
    // OPERATION is a member pointer fixed at compile time, so each undo entry of the table gets
    // its own instantiation with the handler signature. Without a manager the command does nothing
    // and still answers 0.
    if (IUndoManager* const pUndo = CoreLink_GetActiveStudioUndoManager())
        (pUndo->*OPERATION)();
    return 0;
}

// The one description of the object's script interface: the factory takes its info from here, and
// the load and save methods go through it with the object they act on. A new command needs an
// entry here, an ARGS table that matches how its handler reads the arguments, and a result type if
// it fills pResult.
const CScriptingTable<CCoreScripting>& CCoreScripting::scriptingTable()
{
    typedef CCoreScripting C;
    // Built on the first call and kept until the program ends, so the reference returned stays
    // good for the factory info made from it. The entries hold member functions and no object,
    // which lets all instances share the table.
    static const CScriptingTable<CCoreScripting> s_Table(
        "OE::CCoreScripting",
        {Property<&C::getActiveTemplate, &C::setActiveTemplate>("activeTemplate", nullptr, PROPERTY_FLAGS_GET_SET,
                                                                "The current active entity template."),
         ReadOnlyProperty<&C::getBuildIdText>("buildId",
                                              "An identifier that represents the build version of the system."),
         Property<&C::getCommandPrefix, &C::setCommandPrefix>(
             "commandPrefix", nullptr, PROPERTY_FLAGS_GET_SET, "Value to prepend commands starting with the '.' token.")},
        {Command<&C::cmdAddEntityComponent>("addEntityComponent", "Adds the specified entity component to an entity.",
                                            ARGS_ENTITY_COMPONENT_TYPE),
         Command<&C::cmdAddEntityTag>("addEntityTag", "Adds a tag to the specified entity.", ARGS_ENTITY_TAG),
         Command<&C::cmdAddEntityTemplateComponent>(
             "addEntityTemplateComponent",
             "Adds an entity template component with the specified name and type to the active template.",
             ARGS_COMPONENT_TYPE),
         Command<&C::cmdBeginUndoEditGroup>("beginUndoEditGroup", "Begins a new undo edit group.", ARGS_NAME),
         Command<&C::cmdUndoOperation<&IUndoManager::cancelUndoGroup>>(
             "cancelUndoEditGroup", "Cancels the current undo edit group."),
         Command<&C::cmdUndoOperation<&IUndoManager::clearHistory>>(
             "clearUndoRedo", "Clears the undo amd redo lists on the current studio scene"),
         Command<&C::cmdCloneEntity>("cloneEntity", "Creates a copy of the specified entity.", ARGS_EXISTING_NEW),
         Command<&C::cmdCreateComponentInstance>("createComponentInstance",
                                                 "Creates a component instance using the specified name and type.",
                                                 ARGS_NAME_TYPE),
         Command<&C::cmdCreateEntity>("createEntity", "Creates an entity with the specified name and template.",
                                      ARGS_ENTITY_TEMPLATE),
         Command<&C::cmdCreateEntityTemplate>("createEntityTemplate",
                                              "Creates a new entity template and sets it to the active template.",
                                              ARGS_NAME),
         Command<&C::cmdNothing>("createEntityTemplateFile", "Creates a new entity template file.", ARGS_FILE),
         Command<&C::cmdCreateScene>("createScene", "Creates a new scene with the specified name.", ARGS_NAME_PREVIEW),
         Command<&C::cmdDestroyComponentInstance>("destroyComponentInstance",
                                                  "Destroys the specified component instance.", ARGS_NAME),
         Command<&C::cmdDestroyEntity>("destroyEntity", "Destroys the specified entity.", ARGS_ENTITY),
         Command<&C::cmdDestroyEntityTemplate>("destroyEntityTemplate", "Destroys the specified template.",
                                               ARGS_TEMPLATE_NAME),
         Command<&C::cmdDestroyScene>("destroyScene", "Destroys the specified level.", ARGS_NAME),
         Command<&C::cmdUndoOperation<&IUndoManager::endUndoGroup>>(
             "endUndoEditGroup", "Ends the current undo edit group."),
         Command<&C::cmdExecuteCommandFile>("executeCommandFile", "Executes the specified command file.", ARGS_FILE,
                                            "RESULT"),
         Command<&C::cmdExit>("exit", "Causes the application to exit immediately."),
         Command<&C::cmdGenerateModuleInfo>(
             "generateModuleInfo",
             "Generates an XML file at the specified location describing all currently loaded modules.",
             ARGS_LOCATION_FILENAME),
         Command<&C::cmdGetConfigVal>("getConfigVal", "Gets the specified config value.", ARGS_NAME, "STRING"),
         Command<&C::cmdHelp>("help", "Returns description of specified item.", ARGS_ITEM, "STRING"),
         Command<&C::cmdListEntityTags>("listEntityTags", "Displays the tags on the specified entity.", ARGS_ENTITY,
                                        "STRING"),
         Command<&C::cmdLoad>("load", "Loads the current level from the specified location.", ARGS_LOCATION),
         Command<&C::cmdLoadConfig>("loadConfig", "Loads the specified config file.", ARGS_FILE),
         Command<&C::cmdLoadEntityTemplates>("loadEntityTemplates",
                                             "Loads entity templates from the specified location.", ARGS_LOCATION),
         Command<&C::cmdUndoOperation<&IUndoManager::redo>>(
             "redoEdit", "Redoes the next redoable edit on the current studio scene."),
         Command<&C::cmdRemoveEntityComponent>("removeEntityComponent",
                                               "Removes the specified entity component from an entity.",
                                               ARGS_ENTITY_COMPONENT),
         Command<&C::cmdRemoveEntityTag>("removeEntityTag", "Removes a tag from the specified entity.",
                                         ARGS_ENTITY_TAG),
         Command<&C::cmdRemoveEntityTemplateComponent>(
             "removeEntityTemplateComponent", "Removes the named entity template component from the active template.",
             ARGS_COMPONENT),
         Command<&C::cmdRemoveEntityTemplateProperty>(
             "removeEntityTemplateProperty", "Removes the specified component property value from the active template.",
             ARGS_COMPONENT_PROPERTY),
         Command<&C::cmdRenameEntity>("renameEntity",
                                      "Renames the specified entity. Note this creates a clone of the entity with the "
                                      "old name and then destroys that entity.",
                                      ARGS_OLD_NEW),
         Command<&C::cmdResetEntityProperty>("resetEntityProperty", "Reverts an entity property to its template value.",
                                             ARGS_ENTITY_PROPERTY),
         Command<&C::cmdSave>("save", "Saves the current level to the specified location.", ARGS_LOCATION),
         Command<&C::cmdNothing>("saveConfig", "Saves the current config to the specified file.", ARGS_FILE),
         Command<&C::cmdSetConfigVal>("setConfigVal", "Sets the specified config value.", ARGS_NAME_VALUE),
         Command<&C::cmdSetEntityTemplateProperty>("setEntityTemplateProperty",
                                                   "Sets the specified component property value on the active template.",
                                                   ARGS_COMPONENT_PROPERTY_VALUE),
         Command<&C::cmdToggle>("toggle", "Changes the state of the specified boolean property.", ARGS_PROPERTY_NAME),
         Command<&C::cmdUndoOperation<&IUndoManager::undo>>(
             "undoEdit", "Undoes the last undoable edit on the current studio scene."),
         Command<&C::cmdVersion>("version", "Returns the current build version number.")});
    return s_Table;
}

// The build id is cut out of the revision text once, so getBuildId can hand out a pointer into
// m_BuildId instead of a copy. Registration is left to setUp, which can report a failure.
CCoreScripting::CCoreScripting(FACTORY& factory) : m_BuildId(ExtractBuildId(REVISION_TEXT)), m_pFactory(&factory) {}

CCoreScripting::~CCoreScripting()
{
    // What createComponentInstance made goes with it.
    for (CREATED_INSTANCE& created : m_CreatedInstances)
    {
        // The name may by now lead to another object, for instance one that a type published
        // itself while it was made. The registration is removed just when it still points at the
        // instance on the list.
        void* pInterface = nullptr;
        if (OE_SUCCEEDED(GetComponentInstance(created.name.c_str(), OE_IID_OBJECT, &pInterface)) &&
            pInterface == created.pInstance)
            RemoveComponentInstance(created.name.c_str());
        // Releases the reference kept since createComponentInstance, whoever holds the name now.
        // It comes after the removal, so that the registry is not left pointing at an instance
        // given up here.
        created.pInstance->release();
    }
    // Only our own registration: a failed one must not take another "Core" away.
    if (m_bRegistered)
        RemoveComponentInstance("Core");
}

oeResult CCoreScripting::setUp()
{
    CTraceScope trace("OE::CCoreScripting::setUp");
    // The class has more than one interface base; the cast chooses the ICoreScripting one, the
    // same that getInterface gives for OE_IID_OBJECT.
    const oeResult result = AddComponentInstance("Core", static_cast<ICoreScripting*>(this));
    // Remembered for the destructor, which removes "Core" only if this call put it there.
    m_bRegistered = OE_SUCCEEDED(result);
    return result;
}

CCoreScripting::FACTORY* CCoreScripting::getFactory()
{
    // The lambda makes the factory when there is none yet. Its info comes from scriptingTable, so
    // the table is built at the latest here.
    return FactoryOnFirstUse(s_pFactory, [] {
        return new FACTORY(
            COMPONENT_FACTORY_INFO{"CoreScripting", "Core Scripting.", __FILE__, scriptingTable().getInfo()});
    });
}

void CCoreScripting::deleteFactory(void* pFactory)
{
    DeleteAdoptedFactory(s_pFactory, pFactory);
}

oeResult CCoreScripting::getInterface(oeUInt id, void** ppInterface)
{
    if (!ppInterface)
        return OE_F_INVALID_ARG;
    // Each interface is cast to its own base before it becomes a void pointer, because the bases
    // can lie at different addresses and the caller casts back to exactly the interface it asked
    // for. No reference is added here, and an unknown id leaves *ppInterface as it was.
    if (id == OE_IID_SCRIPTABLE)
        *ppInterface = static_cast<IScriptable*>(this);
    else if (id == OE_IID_OBJECT || id == OE_IID_CORE_SCRIPTING)
        *ppInterface = static_cast<ICoreScripting*>(this);
    else
        return OE_F_NO_INTERFACE;
    return 0;
}

void CCoreScripting::release()
{
    // There is no count kept here: the object goes straight back to the factory it was made with,
    // so it must not be used after this call.
    m_pFactory->releaseInstance(this);
}

oeConstStr CCoreScripting::getBuildId()
{
    // Points into m_BuildId, so the text lasts as long as this object.
    return m_BuildId.c_str();
}

oeResult CCoreScripting::loadProperty_NoSet(PROPERTY_VALUE* pValue)
{
    return scriptingTable().loadPropertyNoSet(*this, pValue);
}

oeResult CCoreScripting::saveProperty_NoGet(PROPERTY_VALUE* pValue)
{
    return scriptingTable().savePropertyNoGet(*this, pValue);
}

oeResult CCoreScripting::loadProperties(uint16_t count, PROPERTY_VALUE* values)
{
    CTraceScope trace("OE::CCoreScripting::loadProperties");
    // No load flag is asked for: none of the three has one.
    return scriptingTable().setProperties(*this, count, values);
}

oeResult CCoreScripting::saveProperties(uint16_t*, PROPERTY_VALUE*)
{
    // Neither argument is touched; saving goes property by property through saveProperty_NoGet.
    return OE_F_NOT_IMPLEMENTED;
}

oeResult CCoreScripting::setActiveTemplate(oeConstStr szText)
{
    // The name is stored without a look-up. An unknown one is accepted here and shows later, when
    // a template operation answers OE_F_UNKNOWN_ENTITY_TEMPLATE. A null text is replaced before
    // the assignment.
    m_ActiveTemplate = szText ? szText : "";
    return 0;
}

oeResult CCoreScripting::setCommandPrefix(oeConstStr szText)
{
    m_CommandPrefix = szText ? szText : "";
    return 0;
}

// Takes the first run of digits after a leading keyword: "$Rev: 1234 $" loses "$Rev: ", and the
// digits end at the next space, which gives "1234". With "Rev: abc" the scan stops at the "a",
// finds no digit there and gives an empty id.
CString CCoreScripting::ExtractBuildId(oeConstStr szRevision)
{
    const char* p = szRevision ? szRevision : "";
    // The text given to strchr is a set of single characters, not a word, so they are skipped in
    // any order. The test of *p must come first: strchr also finds the terminator, and the loop
    // would run past the end.
    while (*p && std::strchr("\t $*:Rev", *p))
        ++p;
    const char* pEnd = p;
    while (*pEnd >= '0' && *pEnd <= '9')
        ++pEnd;
    CString id;
    // pEnd is one past the last digit; when it equals p the range is empty and nothing is
    // inserted.
    id.insert(id.end(), p, pEnd);
    return id;
}

// Inverts the value in place, by the kind it holds. Each refusal comes before the write, so a
// value that cannot be toggled is left as it was.
oeResult CCoreScripting::ToggleValue(SCRIPT_VALUE* pValue)
{
    if (Scripting::IsOfKind(pValue, PROPERTY_KIND_BOOL))
    {
        // Any value other than 0 counts as true and becomes 0; 0 becomes exactly 1.
        pValue->data.boolValue = pValue->data.boolValue ? 0 : 1;
        return 0;
    }
    if (Scripting::IsOfKind(pValue, PROPERTY_KIND_FLOAT))
    {
        // Not above 1.0, and a number.
        if (!(pValue->data.floatValue <= 1.0f))
            return OE_F_INVALID_PROPERTY_TYPE;
        // Mirrors the number about one half, so that toggling also works for a level between off
        // and on: 0.25 becomes 0.75, and the next toggle brings 0.25 back.
        pValue->data.floatValue = 1.0f - pValue->data.floatValue;
        return 0;
    }
    if (Scripting::IsOfKind(pValue, PROPERTY_KIND_UINT) || Scripting::IsOfKind(pValue, PROPERTY_KIND_INT))
    {
        // INT shares this branch by being read through the unsigned member: a negative one appears
        // as a very large number and is refused along with 2 and above. For the remaining 0 and 1
        // both kinds have the same bits.
        if (pValue->data.uintValue > 1)
            return OE_F_INVALID_PROPERTY_TYPE;
        pValue->data.uintValue = 1 - pValue->data.uintValue;
        return 0;
    }
    return OE_F_INVALID_PROPERTY_TYPE;
}

// The operations.

oeResult CCoreScripting::addEntityComponent(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szType)
{
    // Without a component name there is nothing to add, which counts as success; a name without a
    // type is an error.
    if (!szComponent)
        return 0;
    if (!szType)
        return OE_F_FAIL;
    IScene* const pScene = GetActiveScene();
    if (!pScene)
        return OE_F_NO_ACTIVE_SCENE;
    IEntity* pEntity = nullptr;
    // A successful acquire hands over a reference, which each path below has to release. Success
    // without an entity is possible as far as this code is concerned, and is turned into
    // OE_F_FAIL.
    oeResult result = pScene->acquireEntity(szEntity, &pEntity, false);
    if (OE_FAILED(result) || !pEntity)
        return OE_FAILED(result) ? result : OE_F_FAIL;
    // The state is just the carrier of name and type into addEntityComponent. The reference from
    // its creation is given up right after that call, whether or not it succeeded.
    IEntityComponentState* const pState = CreateEntityComponentState();
    if (pState)
    {
        pState->setName(szComponent);
        pState->setType(szType);
        result = pEntity->addEntityComponent(pState, nullptr);
        pState->release();
    }
    else
    {
        result = OE_F_OUT_OF_MEMORY;
    }
    // Both branches meet here, so the entity is also released when no state could be made.
    pEntity->release();
    return result;
}

oeResult CCoreScripting::addEntityTemplateComponent(oeConstStr szComponent, oeConstStr szType)
{
    IEntityTemplate* const pTemplate = FindActiveTemplate(m_ActiveTemplate);
    if (!pTemplate)
        return OE_F_UNKNOWN_ENTITY_TEMPLATE;
    IEntityTemplateComponent* pComponent = nullptr;
    oeResult result = pTemplate->createComponent(szComponent, &pComponent);
    if (OE_FAILED(result) || !pComponent)
        return OE_FAILED(result) ? result : OE_F_FAIL;
    // The component must exist before it can be given a type. If the type is refused the new
    // component is taken out again, so that the template does not keep one without a type; the
    // caller gets setType's error, not the outcome of the removal.
    result = pComponent->setType(szType);
    if (OE_FAILED(result))
        pTemplate->removeComponent(szComponent);
    return result;
}

oeResult CCoreScripting::cloneEntity(oeConstStr szExisting, oeConstStr szNewName)
{
    IScene* const pScene = GetActiveScene();
    if (!pScene)
        return OE_F_NO_ACTIVE_SCENE;
    IEntity* pEntity = nullptr;
    const oeResult acquired = pScene->acquireEntity(szExisting, &pEntity, false);
    if (OE_FAILED(acquired) || !pEntity)
        return OE_FAILED(acquired) ? acquired : OE_F_FAIL;
    // The outcome is kept in a variable because the acquired entity still has to be released
    // before returning.
    const oeResult result = pScene->cloneEntity(pEntity, szNewName, true, nullptr);
    pEntity->warmUp();
    pEntity->release();
    return result;
}

oeResult CCoreScripting::createComponentInstance(oeConstStr szName, oeConstStr szType)
{
    void* pExisting = nullptr;
    // Tested before anything is made, so a name already in use costs no component and the existing
    // instance is not disturbed.
    if (OE_SUCCEEDED(GetComponentInstance(szName, OE_IID_OBJECT, &pExisting)))
        return OE_F_COMPONENT_INSTANCE_ALREADY_EXISTS;
    void* pInterface = nullptr;
    oeResult result = CreateComponent(szType, OE_IID_OBJECT, &pInterface);
    if (OE_FAILED(result))
        return result;
    IObject* const pObject = static_cast<IObject*>(pInterface);
    // Some types publish themselves while they are made.
    if (OE_FAILED(GetComponentInstance(szName, OE_IID_OBJECT, &pExisting)))
    {
        // Reached when making the component did not already publish the name. If registering
        // fails, the reference from CreateComponent is the one thing held, and it is released so
        // that nothing is left over.
        result = AddComponentInstance(szName, pObject);
        if (OE_FAILED(result))
        {
            pObject->release();
            return result;
        }
    }
    // The list takes over the reference from CreateComponent. destroyComponentInstance or the
    // destructor gives it up, and the name is kept beside it to find the registration again.
    CREATED_INSTANCE created;
    created.name = szName;
    created.pInstance = pObject;
    m_CreatedInstances.pushBack(created);
    return 0;
}

oeResult CCoreScripting::createScene(oeConstStr szName, bool bPreviewMode)
{
    IScene* pScene = nullptr;
    const oeResult result = CreateScene(szName, &pScene);
    // When no scene comes back there is nothing to set a mode on, and CreateScene's own code is
    // passed on, even if it is a success.
    if (OE_FAILED(result) || !pScene)
        return result;
    return pScene->setSceneMode(bPreviewMode ? 0 : 3);
}

oeResult CCoreScripting::destroyComponentInstance(oeConstStr szName)
{
    void* pInterface = nullptr;
    // A name that is not registered has nothing to end, so this answers success and a script may
    // repeat the command.
    if (OE_FAILED(GetComponentInstance(szName, OE_IID_OBJECT, &pInterface)))
        return 0;
    // The registry alone does not tell who owns an instance; being on this list does. A registered
    // name that is not found here falls through to the warning and OE_F_FAIL.
    for (oeUInt i = 0; i < m_CreatedInstances.size(); ++i)
    {
        CREATED_INSTANCE& created = m_CreatedInstances[static_cast<oeInt>(i)];
        if (StrICmp(created.name.c_str(), szName) != 0)
            continue;
        // Copied out first: created refers to an element of the array, which eraseAt below takes
        // away.
        IObject* const pInstance = created.pInstance;
        // As in the destructor, the registration goes only if it leads to this very object;
        // another one under the same name stays.
        if (pInterface == pInstance)
            RemoveComponentInstance(szName);
        // The entry leaves the list before the release, so the destructor cannot release the same
        // instance a second time.
        m_CreatedInstances.eraseAt(static_cast<oeInt>(i));
        pInstance->release();
        return 0;
    }
    // The registry borrows its instances: only their owners may end them.
    LogLine(LOG_CHANNEL_WARNING, {"destroyComponentInstance: not made by createComponentInstance, kept: ", szName});
    return OE_F_FAIL;
}

oeResult CCoreScripting::generateModuleInfo(oeConstStr szFileName)
{
    return CModuleInfoGenerator().generateInfo(szFileName);
}

CString CCoreScripting::help(oeConstStr szItem)
{
    // Starts as the fallback text, so the early returns and a search without an exact match need
    // no handling of their own.
    CString answer(NO_HELP);
    if (!szItem)
        return answer;
    CCommandMatchList* const pList = AcquireCommandMatchList();
    if (!pList)
        return answer;
    // The list was acquired and has to be released below. Catching everything here keeps an
    // exception from the matching or from a string copy from skipping that release.
    try
    {
        pList->match(szItem, nullptr);
        // The exact name, also when it begins other names ("Core.load").
        for (oeUInt i = 0; i < pList->getNumMatches(); ++i)
        {
            oeConstStr szDescription = nullptr;
            if (StrICmp(pList->getMatch(i, nullptr, &szDescription, nullptr), szItem) == 0)
            {
                // Copies the description while the list is still held, so the answer does not
                // depend on the list after its release.
                answer = szDescription;
                break;
            }
        }
    }
    catch (...)
    {
        answer = NO_HELP;
    }
    pList->release();
    return answer;
}

// Returns a pointer into m_TagList, which the next call overwrites; a caller that wants to keep
// the text must copy it, as cmdListEntityTags does.
oeConstStr CCoreScripting::listEntityTags(oeConstStr szEntity)
{
    m_TagList = "";
    IScene* const pScene = GetActiveScene();
    if (!pScene)
        return m_TagList.c_str();
    IEntity* pEntity = nullptr;
    // Null tells a missing entity apart from one without tags, which gives an empty text. So does
    // a missing active scene, handled above.
    if (OE_FAILED(pScene->acquireEntity(szEntity, &pEntity, false)) || !pEntity)
        return nullptr;
    for (const ENTITY_TAG* pTag = pEntity->getTagList(); pTag; pTag = pTag->next)
    {
        // The comma goes before every name but the first, so the tags red and blue give "red,blue"
        // with no comma at the end.
        if (!m_TagList.empty())
            m_TagList += ",";
        m_TagList += pTag->name;
    }
    // The names have been copied into m_TagList by now, so the tag list is no longer needed when
    // the entity is let go.
    pEntity->release();
    return m_TagList.c_str();
}

oeResult CCoreScripting::removeEntityComponent(oeConstStr szEntity, oeConstStr szComponent)
{
    IScene* const pScene = GetActiveScene();
    if (!pScene)
        return OE_F_NO_ACTIVE_SCENE;
    IEntity* pEntity = nullptr;
    oeResult result = pScene->acquireEntity(szEntity, &pEntity, false);
    if (OE_FAILED(result) || !pEntity)
        return OE_FAILED(result) ? result : OE_F_FAIL;
    result = pEntity->removeEntityComponent(szComponent, true);
    pEntity->release();
    return result;
}

oeResult CCoreScripting::removeEntityTemplateComponent(oeConstStr szComponent)
{
    IEntityTemplate* const pTemplate = FindActiveTemplate(m_ActiveTemplate);
    if (!pTemplate)
        return OE_F_UNKNOWN_ENTITY_TEMPLATE;
    return pTemplate->removeComponent(szComponent);
}

oeResult CCoreScripting::removeEntityTemplateProperty(oeConstStr szComponent, oeConstStr szProperty)
{
    IEntityTemplate* const pTemplate = FindActiveTemplate(m_ActiveTemplate);
    if (!pTemplate)
        return OE_F_UNKNOWN_ENTITY_TEMPLATE;
    IEntityTemplateComponent* const pComponent = pTemplate->getComponent(szComponent);
    // A separate code from the one above, so the caller can tell a missing component from a
    // missing active template.
    if (!pComponent)
        return OE_F_UNKNOWN_ENTITY_TEMPLATE_COMPONENT;
    return pComponent->removeProperty(szProperty);
}

oeResult CCoreScripting::renameEntity(oeConstStr szOldName, oeConstStr szNewName)
{
    IScene* const pScene = GetActiveScene();
    if (!pScene)
        return OE_F_NO_ACTIVE_SCENE;
    IEntity* pEntity = nullptr;
    const oeResult acquired = pScene->acquireEntity(szOldName, &pEntity, false);
    if (OE_FAILED(acquired) || !pEntity)
        return OE_FAILED(acquired) ? acquired : OE_F_FAIL;
    // The outcome is kept, since it decides further down whether the rename is announced to the
    // transmitter.
    const oeResult renamed = pScene->renameEntity(pEntity, szNewName, nullptr);

    void* pInterface = nullptr;
    oeResult result = GetComponentInstance("Studio", OE_IID_STUDIO, &pInterface);
    // Looked up anew at each rename and set to null when there is none, so the member does not
    // hold on to a studio object from an earlier call.
    m_pStudio = OE_SUCCEEDED(result) ? static_cast<IObject*>(pInterface) : nullptr;
    if (OE_FAILED(result))
    {
        pEntity->release();
        return result;
    }
    pInterface = nullptr;
    result = GetComponentInstance("RemoteControlTransmitter", OE_IID_REMOTE_CONTROL_TRANSMITTER, &pInterface);
    m_pTransmitter = OE_SUCCEEDED(result) ? static_cast<IRemoteControlTransmitter*>(pInterface) : nullptr;
    // Running games follow only a rename that happened.
    if (m_pTransmitter && OE_SUCCEEDED(renamed))
    {
        // The message has a fixed size and carries both names inside it, so it needs no memory of
        // its own and can live on the stack for the length of the call.
        RC_RENAME_ENTITY_MESSAGE message;
        // The size given is that of the whole message, not of the header: send below receives just
        // the header's address.
        SetRCHeader(message.header, RC_MESSAGE_RENAME_ENTITY, sizeof message);
        SetRCText(message.szOldName, szOldName);
        SetRCText(message.szNewName, szNewName);
        m_pTransmitter->send(&message.header);
    }
    pEntity->release();
    return result;
}

oeResult CCoreScripting::resetEntityProperty(oeConstStr szEntityProperty)
{
    IScene* const pScene = GetActiveScene();
    if (!pScene)
        return OE_F_NO_ACTIVE_SCENE;
    char szEntity[ENTITY_NAME_SIZE];
    char szComponent[ENTITY_COMPONENT_NAME_SIZE];
    char szProperty[ENTITY_COMPONENT_NAME_SIZE];
    // One text is split into three names. Mind the order of the buffers: component, entity,
    // property here, but entity, component, property in the call below. All are character arrays,
    // so the compiler would not notice a swap.
    SplitEntityComponentPropertyName(szEntityProperty ? szEntityProperty : "", szComponent, szEntity, szProperty);
    return pScene->resetEntityProperty(szEntity, szComponent, szProperty);
}

oeResult CCoreScripting::setEntityTemplateProperty(oeConstStr szComponent, oeConstStr szProperty,
                                                   oeConstStr szValue)
{
    IEntityTemplate* const pTemplate = FindActiveTemplate(m_ActiveTemplate);
    if (!pTemplate)
        return OE_F_UNKNOWN_ENTITY_TEMPLATE;
    IEntityTemplateComponent* const pComponent = pTemplate->getComponent(szComponent);
    if (!pComponent)
        return OE_F_UNKNOWN_ENTITY_TEMPLATE_COMPONENT;
    // The value goes on as text; nothing here checks it against the property's type.
    return pComponent->setProperty(szProperty, szValue);
}

// Reads the property, inverts the copy with ToggleValue and writes it back. The name is resolved
// once, into an object with a property index and, for a property that belongs to a scene, the
// scene with the three names that lead to it.
oeResult CCoreScripting::toggle(oeConstStr szPropertyName)
{
    IScene* pScene = nullptr;
    IScriptable* pScriptable = nullptr;
    uint16_t index = NULL_PROPERTY_INDEX;
    CString entity;
    CString component;
    CString property;
    oeResult result = OE_F_OUT_OF_MEMORY;
    try
    {
        // The parser is borrowed from the pool for this one call. Its results go to the locals
        // above, so it can be returned before they are used.
        CCommandParser* const pParser = m_ParserPool.allocate();
        result = pParser->parseProperty(szPropertyName, &pScene, &pScriptable, &index, &entity, &component, &property);
        m_ParserPool.free(pParser);
    }
    catch (const std::bad_alloc&)
    {
        return OE_F_OUT_OF_MEMORY;
    }
    if (OE_FAILED(result))
        return result;
    // A name can parse without leading to an object, which leaves nothing to read.
    if (!pScriptable)
        return OE_F_FAIL;
    PROPERTY_VALUE value;
    // Cleared as a whole, because ResetPropertyValue also runs after a failed getProperty and must
    // not meet uninitialised bytes.
    std::memset(&value, 0, sizeof value);
    value.index = index;
    result = pScriptable->getProperty(&value);
    if (OE_FAILED(result))
    {
        ResetPropertyValue(&value);
        return result;
    }
    result = ToggleValue(&value.value);
    if (OE_SUCCEEDED(result))
    {
        // With a scene the new value is written through it by entity, component and property name;
        // without one it goes straight to the object, by the index already in value.
        if (pScene)
            result = pScene->setEntityProperty(entity.c_str(), component.c_str(), property.c_str(), &value.value);
        else
            result = pScriptable->setProperty(&value);
    }
    // Frees what the value may hold on both outcomes, and after the write, which still reads from
    // it.
    ResetPropertyValue(&value);
    return result;
}

// The commands: every one answers 0 whatever its operation gave, but for
// generateModuleInfo's conversion of its argument.

oeResult CCoreScripting::cmdAddEntityComponent(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    addEntityComponent(Arg(args, 0), Arg(args, 1), Arg(args, 2));
    return 0;
}

oeResult CCoreScripting::cmdAddEntityTag(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    if (IScene* const pScene = GetActiveScene())
        pScene->addEntityTag(Arg(args, 0), Arg(args, 1));
    return 0;
}

oeResult CCoreScripting::cmdAddEntityTemplateComponent(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    addEntityTemplateComponent(Arg(args, 0), Arg(args, 1));
    return 0;
}

oeResult CCoreScripting::cmdBeginUndoEditGroup(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    if (IUndoManager* const pUndo = CoreLink_GetActiveStudioUndoManager())
        pUndo->beginUndoGroup(Arg(args, 0));
    return 0;
}

oeResult CCoreScripting::cmdCloneEntity(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    cloneEntity(Arg(args, 0), Arg(args, 1));
    return 0;
}

oeResult CCoreScripting::cmdCreateComponentInstance(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    createComponentInstance(Arg(args, 0), Arg(args, 1));
    return 0;
}

oeResult CCoreScripting::cmdCreateEntity(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    // Queued: made when the scene's threadSynchCreateEntities runs.
    if (IScene* const pScene = GetActiveScene())
        pScene->createEntity(Arg(args, 0), Arg(args, 1), NULL_ENTITY_PRIORITY, 0, true, 0, true,
                             nullptr);
    return 0;
}

oeResult CCoreScripting::cmdCreateEntityTemplate(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    // The active template changes only if the creation succeeded; after a failure the template
    // commands go on working on the former one.
    if (OE_SUCCEEDED(CreateEntityTemplate(Arg(args, 0), nullptr)))
        m_ActiveTemplate = Arg(args, 0) ? Arg(args, 0) : "";
    return 0;
}

oeResult CCoreScripting::cmdCreateScene(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    // The flag is a BOOL argument, so it is taken from the union's boolValue; Arg would read it as
    // a text pointer.
    createScene(Arg(args, 0), args[1].data.boolValue != 0);
    return 0;
}

oeResult CCoreScripting::cmdDestroyComponentInstance(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    destroyComponentInstance(Arg(args, 0));
    return 0;
}

oeResult CCoreScripting::cmdDestroyEntity(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    if (IScene* const pScene = GetActiveScene())
        pScene->destroyEntity(Arg(args, 0), true);
    return 0;
}

oeResult CCoreScripting::cmdDestroyEntityTemplate(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    DestroyEntityTemplate(Arg(args, 0));
    return 0;
}

oeResult CCoreScripting::cmdDestroyScene(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    // The studio is asked first. If it says it destroyed the scene, the look-up by name below must
    // not run; otherwise the name is tried among the scenes in general.
    if (CoreLink_DestroyStudioScene(Arg(args, 0)))
        return 0;
    IScene* pScene = nullptr;
    if (OE_SUCCEEDED(GetScene(Arg(args, 0), &pScene)) && pScene)
        DestroyScene(pScene);
    return 0;
}

oeResult CCoreScripting::cmdExecuteCommandFile(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE* pResult)
{
    // The file's outcome travels in the result value, while the command itself answers 0. A script
    // that wants to know whether the file ran has to look at the RESULT.
    const oeResult result = ExecuteCommandFile(Arg(args, 0));
    if (pResult)
    {
        pResult->pType = GetScriptValueType("RESULT");
        pResult->data.resultValue = result;
    }
    return 0;
}

oeResult CCoreScripting::cmdExit(oeUInt, const SCRIPT_VALUE*, SCRIPT_VALUE*)
{
    SetSystemQuit();
    return 0;
}

oeResult CCoreScripting::cmdGenerateModuleInfo(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    // The conversion is a method of the value's type, so an argument without a type cannot be read
    // and is refused before anything is written.
    IScriptValueType* const pType = args[0].pType;
    if (!pType)
        return OE_F_INVALID_COMMAND_ARG;
    RAW_DATA raw = {nullptr, 0};
    const oeResult result = pType->toRawData(&raw, &args[0].data);
    if (OE_FAILED(result))
        return result;
    // The raw data is the value's text pointer.
    if (!raw.pData || raw.size < sizeof(oeConstStr))
        return OE_F_INVALID_COMMAND_ARG;
    oeConstStr szFileName = nullptr;
    // Copies the pointer, not the characters. memcpy avoids reading the raw bytes as a type they
    // may not be declared or aligned as. The text itself is still the argument's, which lasts for
    // this call.
    std::memcpy(&szFileName, raw.pData, sizeof szFileName);
    generateModuleInfo(szFileName);
    return 0;
}

oeResult CCoreScripting::cmdGetConfigVal(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE* pResult)
{
    // The text is copied for the result, so it does not depend on the configuration afterwards. A
    // null text becomes a STRING whose text is null.
    PutStringResult(pResult, GetSystemConfigVal(Arg(args, 0)));
    return 0;
}

oeResult CCoreScripting::cmdHelp(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE* pResult)
{
    // Holds the text until PutStringResult has made its copy.
    const CString answer = help(Arg(args, 0));
    PutStringResult(pResult, answer.c_str());
    return 0;
}

oeResult CCoreScripting::cmdListEntityTags(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE* pResult)
{
    // The copy is made before another call can overwrite m_TagList; the null for a missing entity
    // arrives in the script as a STRING with a null text.
    PutStringResult(pResult, listEntityTags(Arg(args, 0)));
    return 0;
}

oeResult CCoreScripting::cmdLoad(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    // Clear first, warm up, merge referenced scene files.
    if (IScene* const pScene = GetActiveScene())
        pScene->load(Arg(args, 0), SCENE_LOAD_CLEAR | SCENE_LOAD_WARM_UP | SCENE_LOAD_REFERENCE_SCENES, nullptr);
    return 0;
}

oeResult CCoreScripting::cmdLoadConfig(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    LoadSystemConfig(Arg(args, 0), false);
    return 0;
}

oeResult CCoreScripting::cmdLoadEntityTemplates(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    // The symbols are read from the configuration at each call, so a value set beforehand with
    // setConfigVal applies to the templates loaded now.
    LoadEntityTemplates(Arg(args, 0), GetSystemConfigVal("Core.PreProcessorSymbols"));
    return 0;
}

oeResult CCoreScripting::cmdRemoveEntityComponent(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    removeEntityComponent(Arg(args, 0), Arg(args, 1));
    return 0;
}

oeResult CCoreScripting::cmdRemoveEntityTag(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    if (IScene* const pScene = GetActiveScene())
        pScene->removeEntityTag(Arg(args, 0), Arg(args, 1));
    return 0;
}

oeResult CCoreScripting::cmdRemoveEntityTemplateComponent(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    removeEntityTemplateComponent(Arg(args, 0));
    return 0;
}

oeResult CCoreScripting::cmdRemoveEntityTemplateProperty(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    removeEntityTemplateProperty(Arg(args, 0), Arg(args, 1));
    return 0;
}

oeResult CCoreScripting::cmdRenameEntity(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    renameEntity(Arg(args, 0), Arg(args, 1));
    return 0;
}

oeResult CCoreScripting::cmdResetEntityProperty(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    resetEntityProperty(Arg(args, 0));
    return 0;
}

oeResult CCoreScripting::cmdSave(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    if (IScene* const pScene = GetActiveScene())
        pScene->save(Arg(args, 0), 0);
    return 0;
}

oeResult CCoreScripting::cmdNothing(oeUInt, const SCRIPT_VALUE*, SCRIPT_VALUE*)
{
    return 0;
}

oeResult CCoreScripting::cmdSetConfigVal(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    SetSystemConfigVal(Arg(args, 0), Arg(args, 1));
    return 0;
}

oeResult CCoreScripting::cmdSetEntityTemplateProperty(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    setEntityTemplateProperty(Arg(args, 0), Arg(args, 1), Arg(args, 2));
    return 0;
}

oeResult CCoreScripting::cmdToggle(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    // The operation's code is dropped, so a property that cannot be toggled simply keeps its value
    // as far as the script can see.
    toggle(Arg(args, 0));
    return 0;
}

oeResult CCoreScripting::cmdVersion(oeUInt, const SCRIPT_VALUE*, SCRIPT_VALUE*)
{
    // Three pairs of a text and a number: round i fills places 2i and 2i + 1, so the last round, i
    // = 2, fills 4 and 5. Read in order they end in "v0.90.1694".
    LOG_ARG version[6];
    const oeConstStr texts[3] = {"Oriel Studio v", ".", "."};
    const oeUInt numbers[3] = {0, 90, 1694};
    for (int i = 0; i < 3; ++i)
    {
        version[2 * i].type = LOG_ARG_TEXT;
        version[2 * i].value.sz = texts[i];
        version[2 * i + 1].type = LOG_ARG_UINT;
        version[2 * i + 1].value.u = numbers[i];
    }
    // The count must match the entries filled above. The version goes to the log; the command
    // leaves the result value alone, and its table entry declares none.
    Log(LOG_CHANNEL_INFO, 6, version);
    LOG_ARG date[2];
    date[0].type = LOG_ARG_TEXT;
    date[0].value.sz = "Build Date: ";
    date[1].type = LOG_ARG_TEXT;
    date[1].value.sz = "$WCNOW$";
    Log(LOG_CHANNEL_INFO, 2, date);
    return 0;
}
}

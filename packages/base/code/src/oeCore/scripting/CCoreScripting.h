// The component instance "Core": the core's own verbs for the command
// language, command files and scripts (entities, components, templates,
// scenes, component instances, configuration, the studio's undo history,
// help, version and exit).
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CObjectPool.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/Utils/ScriptableTable.h"
#include "oeCore/commands/CCommandParser.h"
#include "oeCore/oeObject.h"

namespace OE
{
class IRemoteControlTransmitter;

// The main face, after getInterface and release.
class ICoreScripting : public IObject
{
public:
    virtual oeConstStr getBuildId() = 0;
    virtual oeResult loadProperty_NoSet(PROPERTY_VALUE* pValue) = 0;
    virtual oeResult saveProperty_NoGet(PROPERTY_VALUE* pValue) = 0;

protected:
    ~ICoreScripting() = default;
};

// The text of a STRING property of "Core": handed out as a heap copy even
// when empty (one byte), where the table's own text gives null.
struct CORE_TEXT
{
    oeConstStr szText;
};

class CCoreScripting final : public ICoreScripting, public CScriptable<CCoreScripting>
{
public:
    typedef CSingletonComponentFactory<CCoreScripting> FACTORY;
    // This build's revision text.
    static constexpr oeConstStr REVISION_TEXT = "NoRevisionID";

    explicit CCoreScripting(FACTORY& factory);
    ~CCoreScripting();
    CCoreScripting(const CCoreScripting&) = delete;
    CCoreScripting& operator=(const CCoreScripting&) = delete;

    // The factory's set-up step: publishes the object as "Core".
    oeResult setUp();

    oeResult getInterface(oeUInt id, void** ppInterface) override;
    void release() override;
    oeConstStr getBuildId() override;
    oeResult loadProperty_NoSet(PROPERTY_VALUE* pValue) override;
    oeResult saveProperty_NoGet(PROPERTY_VALUE* pValue) override;

    // IScriptable's, where the table's generated ones do not fit.
    oeResult loadProperties(uint16_t count, PROPERTY_VALUE* values) override;
    oeResult saveProperties(uint16_t* pNumProperties, PROPERTY_VALUE* values) override;

    static const CScriptingTable<CCoreScripting>& scriptingTable();

    // The factory of "CoreScripting", made on first use; the core module
    // adopts it with deleteFactory, which also forgets it.
    static FACTORY* getFactory();
    static void deleteFactory(void* pFactory);

    // The build identifier of a revision text: the leading digits after a
    // run of the characters of "\t $*:Rev" ("$Rev: 2183 $" gives "2183").
    static CString ExtractBuildId(oeConstStr szRevision);
    // toggle's new value: a BOOL negated, a FLOAT of at most 1.0 taken from
    // 1.0, an INT or UINT of 0 or 1 taken from 1; OE_F_INVALID_PROPERTY_TYPE
    // for anything else, the value unchanged.
    static oeResult ToggleValue(SCRIPT_VALUE* pValue);

    // The operations behind the commands, with their own results (the
    // commands answer 0 whatever these give).
    oeResult addEntityComponent(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szType);
    oeResult addEntityTemplateComponent(oeConstStr szComponent, oeConstStr szType);
    oeResult cloneEntity(oeConstStr szExisting, oeConstStr szNewName);
    oeResult createComponentInstance(oeConstStr szName, oeConstStr szType);
    oeResult createScene(oeConstStr szName, bool bPreviewMode);
    oeResult destroyComponentInstance(oeConstStr szName);
    oeResult generateModuleInfo(oeConstStr szFileName);
    CString help(oeConstStr szItem);
    oeConstStr listEntityTags(oeConstStr szEntity);
    oeResult removeEntityComponent(oeConstStr szEntity, oeConstStr szComponent);
    oeResult removeEntityTemplateComponent(oeConstStr szComponent);
    oeResult removeEntityTemplateProperty(oeConstStr szComponent, oeConstStr szProperty);
    oeResult renameEntity(oeConstStr szOldName, oeConstStr szNewName);
    oeResult resetEntityProperty(oeConstStr szEntityProperty);
    oeResult setEntityTemplateProperty(oeConstStr szComponent, oeConstStr szProperty, oeConstStr szValue);
    oeResult toggle(oeConstStr szPropertyName);

private:
    CORE_TEXT getActiveTemplate() const { return {m_ActiveTemplate.c_str()}; }
    oeResult setActiveTemplate(oeConstStr szText);
    CORE_TEXT getBuildIdText() const { return {m_BuildId.c_str()}; }
    CORE_TEXT getCommandPrefix() const { return {m_CommandPrefix.c_str()}; }
    oeResult setCommandPrefix(oeConstStr szText);

    // The command rows' entries.
    typedef oeResult COMMAND(oeUInt numArgs, const SCRIPT_VALUE* args, SCRIPT_VALUE* pResult);
    COMMAND cmdAddEntityComponent, cmdAddEntityTag, cmdAddEntityTemplateComponent, cmdBeginUndoEditGroup,
        cmdCloneEntity, cmdCreateComponentInstance, cmdCreateEntity, cmdCreateEntityTemplate, cmdCreateScene,
        cmdDestroyComponentInstance, cmdDestroyEntity, cmdDestroyEntityTemplate, cmdDestroyScene,
        cmdExecuteCommandFile, cmdExit, cmdGenerateModuleInfo, cmdGetConfigVal, cmdHelp, cmdListEntityTags, cmdLoad,
        cmdLoadConfig, cmdLoadEntityTemplates, cmdRemoveEntityComponent, cmdRemoveEntityTag,
        cmdRemoveEntityTemplateComponent, cmdRemoveEntityTemplateProperty, cmdRenameEntity, cmdResetEntityProperty,
        cmdSave, cmdNothing, cmdSetConfigVal, cmdSetEntityTemplateProperty, cmdToggle, cmdVersion;
    // The undo commands without arguments.
    template <auto OPERATION>
    oeResult cmdUndoOperation(oeUInt numArgs, const SCRIPT_VALUE* args, SCRIPT_VALUE* pResult);

    struct CREATED_INSTANCE
    {
        CString name;
        IObject* pInstance;
    };

    CString m_ActiveTemplate;
    CString m_CommandPrefix;
    CString m_BuildId;
    // listEntityTags' result, overwritten by the next call.
    CString m_TagList;
    // toggle's parsers, one a block: toggle runs commands of its own only
    // through the properties it sets.
    CObjectPool<CCommandParser, 1> m_ParserPool;
    // Filled by renameEntity; borrowed from the registry.
    IObject* m_pStudio = nullptr;
    IRemoteControlTransmitter* m_pTransmitter = nullptr;
    // The instances createComponentInstance made, with the reference it holds:
    // the only ones destroyComponentInstance removes.
    CArray<CREATED_INSTANCE> m_CreatedInstances;
    FACTORY* m_pFactory;
    bool m_bRegistered = false;
};
}

/*
 * Turns the module registry into indented XML, gathered in memory and handed to a text stream in
 * blocks. generateInfo opens the stream, walks the modules and closes the stream again; the write
 * methods go down from module to factory to property, command and argument. They build an element
 * in a fixed order: openElement, its attributes, then either endChildless or beginChildren, the
 * children and endChildren. The pieces add to m_Work, and the two element endings pass it on once
 * it is large enough. m_pStream is set only while generateInfo runs, so the other methods depend
 * on it.
 */
#include "oeCore/system/CModuleInfoGenerator.h"

#include "oeCore/Utils/CModule.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeEntityComponentFactory.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeFile.h"
#include "oeCore/oeFileManager.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeScriptValue.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/oeTrace.h"
#include "oeCore/xml/XMLEscape.h"

#include <cstring>
#include <new>

namespace OE
{
namespace
{
// Attribute lines stand this much deeper than their element's tag. It is added by hand in
// attribute, so m_Indent moves only for children.
constexpr oeConstStr INDENT_STEP = "    ";
// Pending text is written once it passes this size.
constexpr oeUInt WRITE_BLOCK = 8192;
}

CModuleInfoGenerator::CModuleInfoGenerator() : m_pStream(nullptr), m_WriteResult(0) {}

oeResult CModuleInfoGenerator::generateInfo(oeConstStr szFileName)
{
    CTraceScope trace("OE::CModuleInfoGenerator::generateInfo");
    void* pInterface = nullptr;
    // The manager is looked up by instance name on each call, so it must have been published
    // before this runs.
    oeResult result = GetComponentInstance("FileManager", OE_IID_FILE_MANAGER, &pInterface);
    if (OE_FAILED(result))
        return result;
    IFileManager* const pManager = static_cast<IFileManager*>(pInterface);
    ITextStream* pStream = nullptr;
    result = pManager ? pManager->openTextFile(szFileName, FILE_OPEN_WRITE, &pStream) : OE_F_FAIL;
    if (OE_FAILED(result))
        return result;
    // A success that brings no stream counts as a failure. Past this point a single path leads to
    // the close below.
    if (!pStream)
        return OE_F_FAIL;

    // The members start afresh, so neither text nor a write failure from an earlier call carries
    // over into this file.
    m_pStream = pStream;
    m_WriteResult = 0;
    m_Indent.m_Text.resize(0);
    m_Work.resize(0);
    bool bOutOfMemory = false;
    // Running out of memory while the text grows must not skip closing the stream, so it is caught
    // here and turned into a result further down.
    try
    {
        // Text is flushed only when an element ends, so it can pass WRITE_BLOCK by the size of the
        // last one. With 8100 characters pending, an element of 300 brings it to 8400, which still
        // fits the 9216 reserved.
        m_Work.reserve(WRITE_BLOCK + 1024);
        put("<ModuleInfo version=\"1.0\">\n");
        m_Indent.push();
        const uint16_t numModules = GetNumModules();
        for (uint16_t i = 0; i < numModules; ++i)
        {
            // Modules are reached by index through their name; an index that leads to no module is
            // passed over.
            CModule* const pModule = GetModule(GetModuleNameFromIndex(i));
            if (pModule)
                writeModule(*pModule);
        }
        m_Indent.pop();
        put("</ModuleInfo>\n");
        // Writes the remainder that never reached WRITE_BLOCK. After an out-of-memory exception
        // this is skipped and the pending text is dropped.
        flush();
    }
    catch (const std::bad_alloc&)
    {
        bOutOfMemory = true;
    }
    // The member is cleared before the stream closes, so it never points to a closed one.
    m_pStream = nullptr;
    pStream->close();

    // A failed write leaves the file incomplete. The result stays success, as
    // the command's callers expect; the log tells what happened.
    result = bOutOfMemory ? OE_F_OUT_OF_MEMORY : 0;
    // Logged after the close, so the stream is finished with before the log code runs. Memory
    // exhaustion takes precedence over an earlier write failure in the logged result.
    if (bOutOfMemory || OE_FAILED(m_WriteResult))
    {
        LOG_ARG texts[2];
        texts[0].type = LOG_ARG_TEXT;
        texts[0].value.sz = "Unable to write the module description: ";
        texts[1].type = LOG_ARG_TEXT;
        texts[1].value.sz = szFileName ? szFileName : "";
        LogResult(bOutOfMemory ? OE_F_OUT_OF_MEMORY : m_WriteResult, 1, __FILE__, __LINE__, 2, texts);
    }
    // Both texts become empty again on the failure path too, where m_Work may still hold unwritten
    // text and m_Indent may not have been popped back.
    m_Work = CString();
    m_Indent.m_Text = CString();
    return result;
}

// A module without info still gets its element, with null values and no children. The counts come
// from the info while the objects come from the module, so an index that yields no object is
// skipped.
void CModuleInfoGenerator::writeModule(CModule& module)
{
    const MODULE_INFO* const pInfo = module.getInfo();
    openElement("Module");
    attribute("name", pInfo ? pInfo->szName : nullptr);
    attribute("description", pInfo ? pInfo->szDescription : nullptr);
    attribute("filename", pInfo ? pInfo->szFilename : nullptr);
    attribute("package", pInfo ? pInfo->szPackage : nullptr);
    beginChildren();
    if (pInfo)
    {
        for (oeUInt i = 0; i < pInfo->numScriptValueTypes; ++i)
        {
            IScriptValueType* const pType = module.getScriptValueType(i);
            if (!pType)
                continue;
            // A type without info is still listed, so the file shows that it exists; the factories
            // below are treated the same way.
            const SCRIPT_VALUE_TYPE_INFO* const pTypeInfo = pType->getTypeInfo();
            openElement("ScriptValueType");
            attribute("name", pTypeInfo ? pTypeInfo->szName : nullptr);
            attribute("description", pTypeInfo ? pTypeInfo->szDescription : nullptr);
            attribute("filename", pTypeInfo ? pTypeInfo->szFilename : nullptr);
            attribute("format", pTypeInfo ? pTypeInfo->szFormat : nullptr);
            endChildless("/>\n\n");
        }
        for (oeUInt i = 0; i < pInfo->numEventFactories; ++i)
        {
            IEventFactory* const pFactory = module.getEventFactory(i);
            if (!pFactory)
                continue;
            const EVENT_TYPE_INFO* const pTypeInfo = pFactory->getEventTypeInfo();
            openElement("EventFactory");
            attribute("type", pTypeInfo ? pTypeInfo->szName : nullptr);
            attribute("description", pTypeInfo ? pTypeInfo->szDescription : nullptr);
            attribute("filename", pTypeInfo ? pTypeInfo->szFilename : nullptr);
            endChildless("/>\n\n");
        }
        for (oeUInt i = 0; i < pInfo->numComponentFactories; ++i)
        {
            IComponentFactory* const pFactory = module.getComponentFactory(i);
            if (!pFactory)
                continue;
            const COMPONENT_FACTORY_INFO* const pFactoryInfo = pFactory->getInfo();
            openElement("ComponentFactory");
            attribute("type", pFactoryInfo ? pFactoryInfo->szType : nullptr);
            attribute("description", pFactoryInfo ? pFactoryInfo->szDescription : nullptr);
            attribute("filename", pFactoryInfo ? pFactoryInfo->szFilename : nullptr);
            beginChildren();
            // Null scripting info leaves the factory element empty, but endChildren still writes
            // its closing tag.
            writeScriptingInfo(pFactoryInfo ? pFactoryInfo->pScriptingInfo : nullptr);
            endChildren("ComponentFactory");
        }
        for (oeUInt i = 0; i < pInfo->numEntityComponentImplFactories; ++i)
        {
            IEntityComponentImplFactory* const pFactory = module.getEntityComponentImplFactory(i);
            if (!pFactory)
                continue;
            const ENTITY_COMPONENT_INFO* const pFactoryInfo = pFactory->getInfo();
            openElement("EntityComponentImplFactory");
            attribute("type", pFactoryInfo ? pFactoryInfo->szType : nullptr);
            attribute("description", pFactoryInfo ? pFactoryInfo->szDescription : nullptr);
            attribute("filename", pFactoryInfo ? pFactoryInfo->szFilename : nullptr);
            beginChildren();
            writeScriptingInfo(pFactoryInfo ? pFactoryInfo->pScriptingInfo : nullptr);
            endChildren("EntityComponentImplFactory");
        }
    }
    endChildren("Module");
}

// Properties come before commands. A null array is skipped whatever its count says.
void CModuleInfoGenerator::writeScriptingInfo(const SCRIPTING_INFO* pInfo)
{
    if (!pInfo)
        return;
    if (pInfo->properties)
        for (uint16_t i = 0; i < pInfo->numProperties; ++i)
            writeProperty(pInfo->properties[i]);
    if (pInfo->commands)
        for (uint16_t i = 0; i < pInfo->numCommands; ++i)
            writeCommand(pInfo->commands[i]);
}

// The six flags are written whether set or not, so a reader finds "0" rather than a missing
// attribute.
void CModuleInfoGenerator::writeProperty(const PROPERTY_INFO& info)
{
    openElement("Property");
    attribute("name", info.szName);
    attribute("description", info.szDescription);
    attribute("type", info.szType);
    attribute("validation", info.szValidation);
    flagAttribute("get", info.flags, PROPERTY_FLAG_GET);
    flagAttribute("set", info.flags, PROPERTY_FLAG_SET);
    flagAttribute("load", info.flags, PROPERTY_FLAG_LOAD);
    flagAttribute("save", info.flags, PROPERTY_FLAG_SAVE);
    flagAttribute("advanced", info.flags, PROPERTY_FLAG_ADVANCED);
    flagAttribute("diagnostic", info.flags, PROPERTY_FLAG_DIAGNOSTIC);
    endChildless("/>\n\n");
}

void CModuleInfoGenerator::writeCommand(const COMMAND_INFO& info)
{
    openElement("Command");
    attribute("name", info.szName);
    attribute("description", info.szDescription);
    attribute("returnType", info.szReturnType);
    // A command keeps its closing tag even without arguments, as factories do.
    beginChildren();
    // A null argument array is passed over even if numArgs is not 0.
    if (info.args)
        for (uint8_t i = 0; i < info.numArgs; ++i)
        {
            openElement("Arg");
            attribute("name", info.args[i].szName);
            attribute("type", info.args[i].szType);
            endChildless("/>\n");
        }
    endChildren("Command");
}

// Leaves the tag open on its own line. Attributes may follow, and then beginChildren or
// endChildless has to close it, or the XML is broken.
void CModuleInfoGenerator::openElement(oeConstStr szName)
{
    put(m_Indent.getText());
    put("<");
    put(szName);
    put("\n");
}

void CModuleInfoGenerator::attribute(oeConstStr szName, oeConstStr szValue)
{
    put(m_Indent.getText());
    put(INDENT_STEP);
    put(szName);
    put("=\"");
    putEscaped(szValue);
    put("\"\n");
}

void CModuleInfoGenerator::flagAttribute(oeConstStr szName, unsigned flags, unsigned flag)
{
    attribute(szName, (flags & flag) ? "1" : "0");
}

// The bracket is written before the push, so it lines up with the element's name and only the
// children move in. Each call needs its endChildren to take the level back.
void CModuleInfoGenerator::beginChildren()
{
    put(m_Indent.getText());
    put(">\n");
    m_Indent.push();
}

// The pop comes first, so the closing tag lines up with the opening one. szName must be the name
// given to openElement; nothing checks that.
void CModuleInfoGenerator::endChildren(oeConstStr szName)
{
    m_Indent.pop();
    put(m_Indent.getText());
    put("</");
    put(szName);
    put(">\n\n");
    // Testing the size only at element ends keeps the checks few. A childless element is tested in
    // endChildless instead.
    if (m_Work.length() >= WRITE_BLOCK)
        flush();
}

// There is no pop here, because an element without children never pushed a level. The caller gives
// the ending, so arguments can go without the blank line that follows other elements.
void CModuleInfoGenerator::endChildless(oeConstStr szEnd)
{
    put(m_Indent.getText());
    put(szEnd);
    if (m_Work.length() >= WRITE_BLOCK)
        flush();
}

// The text must not be null, since its length is measured. Values that may be null go through
// putEscaped instead.
void CModuleInfoGenerator::put(oeConstStr szText)
{
    put(szText, szText + std::strlen(szText));
}

void CModuleInfoGenerator::put(const char* pFirst, const char* pLast)
{
    m_Work.append(pFirst, static_cast<oeUInt>(pLast - pFirst));
}

// Only attribute values are escaped; the names and markup passed to put are literals of this code.
void CModuleInfoGenerator::putEscaped(oeConstStr szValue)
{
    AppendEscapedXML(m_Work, szValue);
}

// The pending text is dropped even when it was not written, so after a failure m_Work does not
// keep growing through the remaining modules. The first failure stays in m_WriteResult for
// generateInfo to log.
void CModuleInfoGenerator::flush()
{
    if (OE_SUCCEEDED(m_WriteResult) && !m_Work.empty())
        m_WriteResult = m_pStream->writeString(m_Work.c_str());
    m_Work.resize(0);
}
}

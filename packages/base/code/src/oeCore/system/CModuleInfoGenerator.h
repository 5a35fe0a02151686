// Writes an XML description of every registered module: its value types, event
// types, component factories and implementation factories, with each
// factory's properties, commands and their arguments. Tools read it to learn
// what can be made and set.
#pragma once

#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/oeResult.h"

namespace OE
{
class CModule;
class ITextStream;
struct SCRIPTING_INFO;
struct PROPERTY_INFO;
struct COMMAND_INFO;

class CModuleInfoGenerator
{
public:
    CModuleInfoGenerator();
    CModuleInfoGenerator(const CModuleInfoGenerator&) = delete;
    CModuleInfoGenerator& operator=(const CModuleInfoGenerator&) = delete;

    // Writes the file through the "FileManager" instance. Not finding it, or
    // not opening the file, is returned and nothing is written. A failed
    // write is logged and still answers 0.
    oeResult generateInfo(oeConstStr szFileName);

private:
    void writeModule(CModule& module);
    void writeScriptingInfo(const SCRIPTING_INFO* pInfo);
    void writeProperty(const PROPERTY_INFO& info);
    void writeCommand(const COMMAND_INFO& info);

    // The pieces of an element: "<name", one line per attribute, then either
    // ">" with children and "</name>", or "/>".
    void openElement(oeConstStr szName);
    void attribute(oeConstStr szName, oeConstStr szValue);
    void flagAttribute(oeConstStr szName, unsigned flags, unsigned flag);
    void beginChildren();
    void endChildren(oeConstStr szName);
    void endChildless(oeConstStr szEnd);

    void put(oeConstStr szText);
    void put(const char* pFirst, const char* pLast);
    void putEscaped(oeConstStr szValue);
    // Hands what is pending to the stream; after the first failure nothing
    // more is written.
    void flush();

    ITextStream* m_pStream;
    // The text not yet written: attribute lines and whole elements gather
    // here, so the file gets a few large writes instead of one per piece.
    CString m_Work;
    CIndent m_Indent;
    oeResult m_WriteResult;
};
}

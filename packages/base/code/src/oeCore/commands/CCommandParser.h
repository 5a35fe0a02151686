// The command language's tokenizer, recursive-descent parser and executor.
// A parser is reused: its token array, parse nodes and value list keep their
// storage between commands. ExecuteCommand takes one from a pool for each
// call, so a command that runs commands gets a parser of its own.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CObjectPool.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/oeCommands.h"
#include "oeCore/oeScriptValue.h"

#include <cstdint>

namespace OE
{
class IScene;
class IScriptable;
struct COMMAND_INFO;

enum COMMAND_TOKEN_KIND : uint8_t
{
    COMMAND_TOKEN_DOT,
    COMMAND_TOKEN_SLASH,
    COMMAND_TOKEN_SEMICOLON,
    COMMAND_TOKEN_COLON,
    COMMAND_TOKEN_NUMBER,
    COMMAND_TOKEN_STRING,
    COMMAND_TOKEN_WHITESPACE,
    COMMAND_TOKEN_IDENTIFIER,
    COMMAND_TOKEN_PAREN_GROUP,
    COMMAND_TOKEN_BRACKET_GROUP,
    COMMAND_TOKEN_BRACE_GROUP,
};

struct COMMAND_TOKEN
{
    COMMAND_TOKEN_KIND kind = COMMAND_TOKEN_WHITESPACE;
    CString text;
};

enum COMMAND_NODE_KIND : uint8_t
{
    // Text "/" for a statement that began with '/'.
    COMMAND_NODE_STATEMENT,
    COMMAND_NODE_COMMAND_OBJECT,
    COMMAND_NODE_ARGUMENT,
    // Text: the scene name.
    COMMAND_NODE_LEVEL,
    COMMAND_NODE_OBJECT_METHOD,
    // Text: one name; the next name of a chain is its child.
    COMMAND_NODE_IDENTIFIER,
};

struct COMMAND_PARSE_NODE
{
    CArray<COMMAND_PARSE_NODE*> children;
    CString text;
    COMMAND_NODE_KIND kind = COMMAND_NODE_STATEMENT;
};

// The pools that init makes and shutdown frees.
constexpr oeUInt COMMAND_NODE_POOL_BLOCK = 256;
constexpr oeUInt COMMAND_TEXT_POOL_BLOCK = 256;
constexpr oeUInt COMMAND_PARSER_POOL_BLOCK = 4;

class CCommandParser
{
public:
    CCommandParser() = default;
    ~CCommandParser();
    CCommandParser(const CCommandParser&) = delete;
    CCommandParser& operator=(const CCommandParser&) = delete;

    // The parse-node and argument-text pools, each when missing.
    static void init();
    static void shutdown();
    static bool isInitialized();

    // Gives the parse trees back and clears the studio flag.
    void reset();

    // ExecuteCommand's work without the warning; see oeCommands.h.
    oeResult executeCommand(oeConstStr szCommand, oeUInt resultSize, oeUInt* pResultLength, char* szResult);

    // Resolves a property path as a statement would run it, running nothing:
    // an instance's property (no scene, empty names) or the property of an
    // entity's component in the level's, the studio's or the active scene.
    // The scriptable face is borrowed: no reference is kept, so it is for use
    // at once. Every out may be null.
    oeResult parseProperty(oeConstStr szText, IScene** ppScene, IScriptable** ppScriptable, uint16_t* pIndex,
                           CString* pEntity, CString* pComponentName, CString* pProperty);

    // For tests and tools: the tokens and statements of the last command.
    oeUInt getNumTokens() const { return m_NumTokens; }
    const COMMAND_TOKEN& getToken(oeUInt index) const { return m_Tokens[static_cast<oeInt>(index)]; }
    oeUInt getNumStatements() const { return m_Statements.size(); }
    const COMMAND_PARSE_NODE* getStatement(oeUInt index) const { return m_Statements[static_cast<oeInt>(index)]; }
    oeResult tokenize(oeConstStr szText);
    oeResult parse();

private:
    // The names of a statement's object and its arguments, read off its tree.
    struct STATEMENT_VIEW
    {
        static constexpr oeUInt MAX_NAMES = 3;
        const CString* pLevel = nullptr;
        const CString* names[MAX_NAMES] = {};
        // All names of the chain, also those past the third.
        oeUInt numNames = 0;
        const COMMAND_PARSE_NODE* pStatement = nullptr;
        oeUInt firstArg = 1;
        oeUInt numArgs() const { return pStatement->children.size() - firstArg; }
        oeConstStr arg(oeUInt i) const { return pStatement->children[static_cast<oeInt>(firstArg + i)]->text.c_str(); }
    };

    void freeStatements();
    COMMAND_TOKEN& addToken(COMMAND_TOKEN_KIND kind);
    oeConstStr applyCommandPrefix(oeConstStr szText);
    oeResult tokenizeString(const char*& p, COMMAND_TOKEN& token);
    oeResult tokenizeGroup(const char*& p, COMMAND_TOKEN& token);
    oeResult parseStatement(oeUInt& pos);
    oeResult parseCommandObject(oeUInt& pos, COMMAND_PARSE_NODE* pStatement);
    void parseArgument(oeUInt& pos, COMMAND_PARSE_NODE* pStatement);
    static COMMAND_PARSE_NODE* newNode(COMMAND_NODE_KIND kind, COMMAND_PARSE_NODE* pParent);
    static void readStatement(const COMMAND_PARSE_NODE* pStatement, STATEMENT_VIEW& view);

    oeResult executeStatement(const COMMAND_PARSE_NODE* pStatement);
    oeResult executeStudioCommand(const STATEMENT_VIEW& view, bool* pHandled);
    oeResult executeInstanceMember(IScriptable* pScriptable, const STATEMENT_VIEW& view, oeConstStr szMember);
    oeResult executeEntityMember(IScene* pScene, const STATEMENT_VIEW& view);
    oeResult readProperty(IScriptable* pScriptable, uint16_t index);
    oeResult parseCommandArgs(const COMMAND_INFO& command, const STATEMENT_VIEW& view);
    void freeCommandArgs();
    void handOutResult(SCRIPT_VALUE* pValue);
    void handOutText(oeConstStr szText);
    IScene* chooseScene() const;

    CArray<COMMAND_TOKEN> m_Tokens;
    // The slots of m_Tokens in use: the rest keep their text buffers.
    oeUInt m_NumTokens = 0;
    CArray<COMMAND_PARSE_NODE*> m_Statements;
    // Scratch for giving trees back.
    CArray<COMMAND_PARSE_NODE*> m_FreeList;
    CString m_PrefixedCommand;
    CString m_FullName;
    CArray<SCRIPT_VALUE> m_Args;
    bool m_bStudio = false;

    // Where the current command hands its result text.
    oeUInt m_ResultSize = 0;
    oeUInt* m_pResultLength = nullptr;
    char* m_szResult = nullptr;
};

// The pool ExecuteCommand takes its parsers from.
typedef CObjectPool<CCommandParser, COMMAND_PARSER_POOL_BLOCK> COMMAND_PARSER_POOL;
void CreateCommandParserPool();
void FreeCommandParserPool();
COMMAND_PARSER_POOL* GetCommandParserPool();
}

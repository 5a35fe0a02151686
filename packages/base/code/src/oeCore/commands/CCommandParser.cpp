/*
 * Turns command text into tokens, then into trees of pooled nodes, one per statement between
 * semicolons, and runs each statement against a component instance, the studio scene or an
 * entity's component in a scene. executeCommand drives tokenize, parse and executeStatement in
 * that order, so a text that fails in the first two runs nothing. parseProperty shares those two
 * stages but only looks up the property that the text names. The node and scratch text pools are
 * shared between parsers, and both entry points fail until init has made them. Tokens, trees,
 * argument values and the studio mark belong to the parser and are overwritten by its next text.
 */
#include "oeCore/commands/CCommandParser.h"

#include "oeCore/Utils/TextCompare.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeObject.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/oeTrace.h"
#include "oeCore/studio/StudioSceneSeam.h"
#include "oePlatform/File.h"

#include <cstring>
#include <initializer_list>

namespace OE
{
namespace
{
typedef CObjectPool<COMMAND_PARSE_NODE, COMMAND_NODE_POOL_BLOCK> NODE_POOL;
typedef CObjectPool<CString, COMMAND_TEXT_POOL_BLOCK> TEXT_POOL;

// Holds the nodes of the statement trees. newNode and parseArgument use their pools without a null
// check, which is why both entry points test isInitialized before they tokenize anything.
NODE_POOL* g_pCommandNodePool = nullptr;
// Scratch texts for arguments while they are put together.
TEXT_POOL* g_pCommandTextPool = nullptr;
// Has its own create and free functions; init and shutdown leave it alone.
COMMAND_PARSER_POOL* g_pCommandParserPool = nullptr;

// Space, tab, line feed and carriage return.
inline bool IsCommandBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Plain ASCII ranges, independent of the locale. A byte above 127, as in UTF-8 text, is neither
// letter nor digit, so tokenize accepts it only inside quotes or a bracket group.
inline bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The range must lie in another string, because the text is emptied before the range is read.
inline void Assign(CString& text, const char* first, const char* last)
{
    text.resize(0);
    text.insert(text.end(), first, last);
}

inline void Append(CString& text, const char* first, const char* last)
{
    text.insert(text.end(), first, last);
}

inline void Append(CString& text, char c)
{
    text.insert(text.end(), c);
}

// The built-in studio commands: name and argument count.
enum STUDIO_COMMAND
{
    STUDIO_CREATE_ENTITY,
    STUDIO_CLONE_ENTITY,
    STUDIO_RENAME_ENTITY,
    STUDIO_DESTROY_ENTITY,
    STUDIO_ADD_ENTITY_COMPONENT,
    STUDIO_REMOVE_ENTITY_COMPONENT,
    STUDIO_RESET_ENTITY_PROPERTY,
    STUDIO_ADD_ENTITY_TAG,
    STUDIO_REMOVE_ENTITY_TAG,
    STUDIO_SAVE,
};

// numArgs is an exact count, not a minimum: executeStudioCommand compares it before it reads any
// argument.
struct STUDIO_COMMAND_INFO
{
    oeConstStr szName;
    oeUInt numArgs;
    STUDIO_COMMAND command;
};

// Each row carries its own command value, so the order of the rows need not follow the enum. The
// search takes the first row whose name matches.
const STUDIO_COMMAND_INFO STUDIO_COMMANDS[] = {
    {"createEntity", 2, STUDIO_CREATE_ENTITY},
    {"cloneEntity", 2, STUDIO_CLONE_ENTITY},
    {"renameEntity", 2, STUDIO_RENAME_ENTITY},
    {"destroyEntity", 1, STUDIO_DESTROY_ENTITY},
    {"addEntityComponent", 3, STUDIO_ADD_ENTITY_COMPONENT},
    {"removeEntityComponent", 2, STUDIO_REMOVE_ENTITY_COMPONENT},
    {"resetEntityProperty", 3, STUDIO_RESET_ENTITY_PROPERTY},
    {"addEntityTag", 2, STUDIO_ADD_ENTITY_TAG},
    {"removeEntityTag", 2, STUDIO_REMOVE_ENTITY_TAG},
    {"save", 1, STUDIO_SAVE},
};
}

// executeCommand leaves its trees in place when it returns, so a parser can still hold pooled
// nodes here and has to give them back.
CCommandParser::~CCommandParser()
{
    freeStatements();
    freeCommandArgs();
}

// Calling it again is harmless: a pool that exists is kept, along with the nodes or texts handed
// out from it.
void CCommandParser::init()
{
    CTraceScope trace("OE::CCommandParser::init");
    if (!g_pCommandNodePool)
        g_pCommandNodePool = new NODE_POOL;
    if (!g_pCommandTextPool)
        g_pCommandTextPool = new TEXT_POOL;
}

// Parsers must have given up their statements before this call. freeStatements reads the nodes
// themselves, and those belong to the pool deleted here. Both pointers go back to null so that
// isInitialized turns false and a later init can start afresh.
void CCommandParser::shutdown()
{
    CTraceScope trace("OE::CCommandParser::shutdown");
    delete g_pCommandTextPool;
    g_pCommandTextPool = nullptr;
    delete g_pCommandNodePool;
    g_pCommandNodePool = nullptr;
}

// Both pools are needed: the trees take nodes from one, and every argument is put together in a
// text from the other.
bool CCommandParser::isInitialized()
{
    return g_pCommandNodePool && g_pCommandTextPool;
}

// Gives the trees back without waiting for the next command or the destructor. The token array
// keeps its records for reuse.
void CCommandParser::reset()
{
    freeStatements();
    m_bStudio = false;
}

// Every tree goes back to the pool children first, without recursion: a
// chain of names is as deep as the command is long.
void CCommandParser::freeStatements()
{
    if (m_Statements.empty())
        return;
    // The list serves first as a queue and then, read backwards, as the order of freeing.
    m_FreeList.erase(m_FreeList.begin(), m_FreeList.end());
    for (COMMAND_PARSE_NODE* pStatement : m_Statements)
        m_FreeList.pushBack(pStatement);
    // The list grows while it is walked, so it is read by index and its size is asked for on each
    // pass; an iterator could be left dangling by pushBack. Parents land before their children: a
    // statement S with object O and argument A gives S, O, A, followed by whatever hangs below O.
    for (oeUInt i = 0; i < m_FreeList.size(); ++i)
    {
        COMMAND_PARSE_NODE* const pNode = m_FreeList[static_cast<oeInt>(i)];
        for (COMMAND_PARSE_NODE* pChild : pNode->children)
            m_FreeList.pushBack(pChild);
    }
    // Backwards, each child comes before its parent, so no node is read after it has been freed.
    for (oeUInt i = m_FreeList.size(); i-- > 0;)
    {
        COMMAND_PARSE_NODE* const pNode = m_FreeList[static_cast<oeInt>(i)];
        // The links are dropped first so that a node waiting in the pool holds no pointers to
        // nodes that are already back there.
        pNode->children.erase(pNode->children.begin(), pNode->children.end());
        if (g_pCommandNodePool)
            g_pCommandNodePool->free(pNode);
    }
    m_FreeList.erase(m_FreeList.begin(), m_FreeList.end());
    m_Statements.erase(m_Statements.begin(), m_Statements.end());
}

// Statements run in order, and a failed one does not stop those after it; the last failure is what
// the caller gets. With "a.b; c.d; e.f" where only the first two fail, the result is that of c.d.
// The result buffer is shared too, so a later statement's text replaces an earlier one's. Null or
// blank text runs nothing and succeeds.
oeResult CCommandParser::executeCommand(oeConstStr szCommand, oeUInt resultSize, oeUInt* pResultLength,
                                        char* szResult)
{
    CTraceScope trace("OE::CCommandParser::executeCommand");
    freeStatements();
    m_bStudio = false;
    m_ResultSize = resultSize;
    m_pResultLength = pResultLength;
    m_szResult = szResult;
    // Length and buffer are cleared before the first possible return, so that after a failure the
    // caller finds an empty text and not old contents.
    if (pResultLength)
        *pResultLength = 0;
    if (szResult && resultSize)
        szResult[0] = 0;
    if (!isInitialized())
        return OE_F_FAIL;

    oeResult result = tokenize(szCommand);
    if (OE_FAILED(result))
        return result;
    result = parse();
    if (OE_FAILED(result))
        return result;

    // From here on the result stands for the statements alone: zero unless one of them fails.
    result = 0;
    for (oeUInt i = 0; i < m_Statements.size(); ++i)
    {
        const oeResult statementResult = executeStatement(m_Statements[static_cast<oeInt>(i)]);
        if (OE_FAILED(statementResult))
            result = statementResult;
    }
    m_bStudio = false;
    return result;
}

// Token records are reused from one text to the next. m_NumTokens, not the array's size, says how
// many are current, and records past it hold leftovers. The returned reference lasts until the
// next call, which may grow the array.
COMMAND_TOKEN& CCommandParser::addToken(COMMAND_TOKEN_KIND kind)
{
    if (m_NumTokens == m_Tokens.size())
        m_Tokens.pushBack(COMMAND_TOKEN());
    COMMAND_TOKEN& token = m_Tokens[static_cast<oeInt>(m_NumTokens++)];
    token.kind = kind;
    token.text.resize(0);
    return token;
}

// ".load x" reads as "<prefix>.load x" when "Core" has a readable prefix.
oeConstStr CCommandParser::applyCommandPrefix(oeConstStr szText)
{
    // Each step that fails hands back the text unchanged. It then still begins with '.', and since
    // a statement has to begin with an identifier, parse reports an invalid statement.
    IScriptable* pCore = nullptr;
    if (OE_FAILED(GetComponentInstance("Core", OE_IID_SCRIPTABLE, reinterpret_cast<void**>(&pCore))) || !pCore)
        return szText;
    const int16_t index = FindPropertyIndex("commandPrefix", pCore->getScriptingInfo());
    if (index < 0)
        return szText;
    PROPERTY_VALUE value = {};
    value.index = static_cast<uint16_t>(index);
    if (OE_FAILED(pCore->getProperty(&value)))
    {
        ResetPropertyValue(&value);
        return szText;
    }
    const oeConstStr szPrefix = PropertyValueToString(&value);
    if (!szPrefix)
    {
        ResetPropertyValue(&value);
        return szText;
    }
    // The prefix is copied before the value is reset, as its text may belong to the value. The
    // returned pointer is into m_PrefixedCommand and holds until the next prefixed command.
    m_PrefixedCommand = szPrefix;
    m_PrefixedCommand += szText;
    ResetPropertyValue(&value);
    return m_PrefixedCommand.c_str();
}

// Splits the text into m_Tokens. For example, Core.load "a b"; becomes identifier, dot,
// identifier, whitespace, string and semicolon, with the string's text being a b without its
// quotes. On failure the tokens read so far stay behind, so the caller must not go on to parse.
oeResult CCommandParser::tokenize(oeConstStr szText)
{
    CTraceScope trace("OE::CCommandParser::tokenize");
    m_NumTokens = 0;
    if (!szText)
        return 0;
    // Leading blanks are dropped here because parse expects the first token to start a statement.
    const char* p = szText;
    while (IsCommandBlank(*p))
        ++p;
    if (!*p)
        return 0;
    // Only the start of the whole text can take the prefix; a '.' that opens a later statement
    // after ';' gets none.
    if (*p == '.')
        p = applyCommandPrefix(p);

    while (const char c = *p)
    {
        if (IsCommandBlank(c))
        {
            // A run of blanks becomes one token with empty text. The parser relies on this, as it
            // takes one whitespace token as the gap before one argument.
            addToken(COMMAND_TOKEN_WHITESPACE);
            while (IsCommandBlank(*p))
                ++p;
            continue;
        }
        COMMAND_TOKEN_KIND kind;
        switch (c)
        {
        case '.':
            kind = COMMAND_TOKEN_DOT;
            break;
        case '/':
            kind = COMMAND_TOKEN_SLASH;
            break;
        case ';':
            kind = COMMAND_TOKEN_SEMICOLON;
            break;
        case ':':
            kind = COMMAND_TOKEN_COLON;
            break;
        case '"':
        {
            // p is passed by reference and comes back just past the closing quote, hence the
            // continue that skips the shared step at the end of the loop.
            const oeResult result = tokenizeString(p, addToken(COMMAND_TOKEN_STRING));
            if (OE_FAILED(result))
                return result;
            continue;
        }
        case '(':
        case '[':
        case '{':
        {
            const COMMAND_TOKEN_KIND group = c == '(' ? COMMAND_TOKEN_PAREN_GROUP
                                             : c == '[' ? COMMAND_TOKEN_BRACKET_GROUP
                                                        : COMMAND_TOKEN_BRACE_GROUP;
            // The whole group is one token, so blanks and semicolons inside it do not split an
            // argument or end the statement.
            const oeResult result = tokenizeGroup(p, addToken(group));
            if (OE_FAILED(result))
                return result;
            continue;
        }
        default:
        {
            const char* const pStart = p;
            if (c == '-' || IsDigit(c))
            {
                // A second '.' ends the number: 1.2.3 gives the number 1.2, a dot and the number
                // 3, which parseArgument joins back into 1.2.3. A '-' needs no digit after it, so
                // -fast is read as "-" and "fast" and also ends up as one argument.
                bool bDot = false;
                for (++p; IsDigit(*p) || (*p == '.' && !bDot); ++p)
                    bDot = bDot || *p == '.';
                Assign(addToken(COMMAND_TOKEN_NUMBER).text, pStart, p);
                continue;
            }
            // A backslash can start an identifier but not continue one. The argument C:\data\x is
            // read as C, a colon, \data and \x, and joining the tokens restores the path.
            if (IsLetter(c) || c == '_' || c == '\\')
            {
                for (++p; IsLetter(*p) || IsDigit(*p) || *p == '_'; ++p)
                {
                }
                Assign(addToken(COMMAND_TOKEN_IDENTIFIER).text, pStart, p);
                continue;
            }
            // Outside quotes and groups, characters such as ',' or '=' are refused, and the whole
            // text fails with them.
            return OE_F_PARSE_ERROR_INVALID_CHARACTER;
        }
        }
        // The single-character tokens keep their character as text, so that parseArgument can
        // rebuild what was written.
        Append(addToken(kind).text, c);
        ++p;
    }
    return 0;
}

// p is on the opening quote; the token's text is the content, unescaped.
oeResult CCommandParser::tokenizeString(const char*& p, COMMAND_TOKEN& token)
{
    ++p;
    for (;;)
    {
        // Plain characters are copied a run at a time; the loop stops only at a quote, a backslash
        // or the end of the text.
        const char* const pRun = p;
        while (*p && *p != '"' && *p != '\\')
            ++p;
        Append(token.text, pRun, p);
        if (*p == '"')
        {
            ++p;
            return 0;
        }
        if (!*p)
            return OE_F_PARSE_ERROR_UNMATCHED_QUOTE;
        // A backslash: one of the five escapes.
        switch (p[1])
        {
        case '"':
            Append(token.text, '"');
            break;
        case '\\':
            Append(token.text, '\\');
            break;
        case 'n':
            Append(token.text, '\n');
            break;
        case 'r':
            Append(token.text, '\r');
            break;
        case 't':
            Append(token.text, '\t');
            break;
        // The text ends right after the backslash. It is caught here because stepping over two
        // characters would move past the terminator.
        case 0:
            return OE_F_PARSE_ERROR_UNMATCHED_QUOTE;
        default:
            return OE_F_PARSE_ERROR_UNKNOWN_ESCAPE_SEQUENCE;
        }
        // Steps over the backslash and the character it escapes.
        p += 2;
    }
}

// p is on the opening bracket; the token's text is the group, raw, brackets
// included. Only brackets of the group's own kind nest; quoted parts are
// copied as they are and may hold any bracket.
oeResult CCommandParser::tokenizeGroup(const char*& p, COMMAND_TOKEN& token)
{
    const char open = *p;
    const char close = open == '(' ? ')' : open == '[' ? ']' : '}';
    const char* const pStart = p;
    // The first character read is the opening bracket, so the depth is 1 before any closing one
    // can lower it. For "(a (b) c)" it goes 1, 2, 1, 0 and the token ends at the last bracket; "(a
    // ] b)" is one group too, since ']' is not of its kind.
    size_t depth = 0;
    for (;;)
    {
        const char c = *p;
        if (!c)
            return OE_F_PARSE_ERROR_UNMATCHED_BRACKET;
        ++p;
        if (c == open)
        {
            ++depth;
        }
        else if (c == close)
        {
            if (--depth == 0)
                break;
        }
        else if (c == '"')
        {
            for (;;)
            {
                const char q = *p;
                if (!q)
                    return OE_F_PARSE_ERROR_UNMATCHED_QUOTE;
                ++p;
                if (q == '"')
                    break;
                // The character after a backslash is skipped unread, so an escaped quote does not
                // end the quoted part. The escapes are neither translated nor checked here, as the
                // group is kept raw.
                if (q == '\\')
                {
                    if (!*p)
                        return OE_F_PARSE_ERROR_UNMATCHED_QUOTE;
                    ++p;
                }
            }
        }
    }
    Assign(token.text, pStart, p);
    return 0;
}

// Takes a node from the pool and, given a parent, appends it as the last child. The order of calls
// therefore fixes the order of children that readStatement depends on. Without a parent, the
// caller has to store the node where freeStatements will find it.
COMMAND_PARSE_NODE* CCommandParser::newNode(COMMAND_NODE_KIND kind, COMMAND_PARSE_NODE* pParent)
{
    COMMAND_PARSE_NODE* const pNode = g_pCommandNodePool->allocate();
    pNode->kind = kind;
    // A pooled node may come back with the text and children of its last use.
    pNode->text.resize(0);
    pNode->children.erase(pNode->children.begin(), pNode->children.end());
    if (pParent)
    {
        try
        {
            pParent->children.pushBack(pNode);
        }
        catch (...)
        {
            // Without a parent to hold it, the node would be out of reach of freeStatements, so it
            // goes back to the pool before the exception travels on.
            g_pCommandNodePool->free(pNode);
            throw;
        }
    }
    return pNode;
}

// Builds m_Statements from the tokens, all or nothing: one bad statement frees the trees already
// built. The loop always advances, because a statement that succeeds has consumed at least one
// identifier.
oeResult CCommandParser::parse()
{
    CTraceScope trace("OE::CCommandParser::parse");
    freeStatements();
    oeUInt pos = 0;
    while (pos < m_NumTokens)
    {
        const oeResult result = parseStatement(pos);
        if (OE_FAILED(result))
        {
            freeStatements();
            return result;
        }
        if (pos < m_NumTokens && m_Tokens[static_cast<oeInt>(pos)].kind == COMMAND_TOKEN_WHITESPACE)
            ++pos;
        // A run of semicolons closes a single statement, so "a.b;;c.d" gives two statements with
        // no empty one between them.
        while (pos < m_NumTokens && m_Tokens[static_cast<oeInt>(pos)].kind == COMMAND_TOKEN_SEMICOLON)
            ++pos;
        if (pos < m_NumTokens && m_Tokens[static_cast<oeInt>(pos)].kind == COMMAND_TOKEN_WHITESPACE)
            ++pos;
    }
    return 0;
}

// Reads an optional '/', the object and then the arguments, leaving pos on the token that ended
// the statement. The caller guarantees that pos is a valid index on entry.
oeResult CCommandParser::parseStatement(oeUInt& pos)
{
    CTraceScope trace("OE::CCommandParser::parseStatement");
    COMMAND_PARSE_NODE* const pStatement = newNode(COMMAND_NODE_STATEMENT, nullptr);
    try
    {
        // Once the node is in m_Statements, freeStatements reaches everything below it, so the
        // error returns further down need no cleanup of their own.
        m_Statements.pushBack(pStatement);
    }
    catch (...)
    {
        g_pCommandNodePool->free(pStatement);
        throw;
    }
    if (m_Tokens[static_cast<oeInt>(pos)].kind == COMMAND_TOKEN_SLASH)
    {
        // The '/' is kept as the statement's text, and a text that is not empty is what later sets
        // m_bStudio.
        Append(pStatement->text, '/');
        ++pos;
    }
    const oeResult result = parseCommandObject(pos, pStatement);
    if (OE_FAILED(result))
        return result;
    // One stray token right after the object goes unread.
    if (pos < m_NumTokens)
    {
        const COMMAND_TOKEN_KIND kind = m_Tokens[static_cast<oeInt>(pos)].kind;
        if (kind != COMMAND_TOKEN_WHITESPACE && kind != COMMAND_TOKEN_SEMICOLON)
            ++pos;
    }
    while (pos < m_NumTokens && m_Tokens[static_cast<oeInt>(pos)].kind == COMMAND_TOKEN_WHITESPACE)
    {
        ++pos;
        // May add no argument at all, as with blanks before a ';' or at the end of the text.
        parseArgument(pos, pStatement);
    }
    return 0;
}

// Builds the tree of a dotted name, with an optional level in front. For "main:door.light.color"
// the object gets a level node "main" and a method node; below the method, "door" holds "light",
// which holds "color". Each further name is the child of the one before it, so the depth equals
// the number of names.
oeResult CCommandParser::parseCommandObject(oeUInt& pos, COMMAND_PARSE_NODE* pStatement)
{
    CTraceScope trace("OE::CCommandParser::parseCommandObject");
    const auto isIdentifier = [this](oeUInt at) {
        return at < m_NumTokens && m_Tokens[static_cast<oeInt>(at)].kind == COMMAND_TOKEN_IDENTIFIER;
    };
    const auto isKind = [this](oeUInt at, COMMAND_TOKEN_KIND kind) {
        return at < m_NumTokens && m_Tokens[static_cast<oeInt>(at)].kind == kind;
    };
    if (!isIdentifier(pos))
        return OE_F_PARSE_ERROR_INVALID_STATEMENT;
    COMMAND_PARSE_NODE* const pObject = newNode(COMMAND_NODE_COMMAND_OBJECT, pStatement);
    // A name counts as a level only when the colon follows it at once, and another identifier must
    // come straight after the colon.
    if (isKind(pos + 1, COMMAND_TOKEN_COLON))
    {
        {
            const CString& name = m_Tokens[static_cast<oeInt>(pos)].text;
            Assign(newNode(COMMAND_NODE_LEVEL, pObject)->text, name.begin(), name.end());
        }
        pos += 2;
        if (!isIdentifier(pos))
            return OE_F_PARSE_ERROR_INVALID_STATEMENT;
    }
    COMMAND_PARSE_NODE* pName = newNode(COMMAND_NODE_OBJECT_METHOD, pObject);
    pName = newNode(COMMAND_NODE_IDENTIFIER, pName);
    {
        const CString& name = m_Tokens[static_cast<oeInt>(pos)].text;
        Assign(pName->text, name.begin(), name.end());
    }
    ++pos;
    // A dot is consumed only together with an identifier behind it; a trailing dot stays where it
    // is for parseStatement to deal with.
    while (isKind(pos, COMMAND_TOKEN_DOT) && isIdentifier(pos + 1))
    {
        pName = newNode(COMMAND_NODE_IDENTIFIER, pName);
        const CString& name = m_Tokens[static_cast<oeInt>(pos + 1)].text;
        Assign(pName->text, name.begin(), name.end());
        pos += 2;
    }
    return 0;
}

// The tokens up to the next whitespace or ';', joined; nothing joined is no
// argument. A '/' adds nothing, except where a leading '/' roots a path
// (Linux): there it is the path's separator, so that an absolute path stays
// one. Slashes alone are still no argument.
void CCommandParser::parseArgument(oeUInt& pos, COMMAND_PARSE_NODE* pStatement)
{
    CTraceScope trace("OE::CCommandParser::parseArgument");
    // The text is put together in a scratch string so that a node is made only once it is known
    // that there is an argument. Both ways out hand the string back to the pool.
    CString* const pText = g_pCommandTextPool->allocate();
    pText->resize(0);
    const bool bKeepSlashes = Platform::IsSlashRooted();
    bool bContent = false;
    try
    {
        for (; pos < m_NumTokens; ++pos)
        {
            const COMMAND_TOKEN& token = m_Tokens[static_cast<oeInt>(pos)];
            if (token.kind == COMMAND_TOKEN_WHITESPACE || token.kind == COMMAND_TOKEN_SEMICOLON)
                break;
            if (token.kind == COMMAND_TOKEN_SLASH)
            {
                if (bKeepSlashes)
                    Append(*pText, '/');
                continue;
            }
            bContent = bContent || !token.text.empty();
            // Neighbouring tokens merge whatever their kind, so ab"c d"e is the single argument
            // abc de.
            Append(*pText, token.text.begin(), token.text.end());
        }
        if (bContent)
            Assign(newNode(COMMAND_NODE_ARGUMENT, pStatement)->text, pText->begin(), pText->end());
    }
    catch (...)
    {
        g_pCommandTextPool->free(pText);
        throw;
    }
    g_pCommandTextPool->free(pText);
}

// Flattens the tree into pointers to its texts; nothing is copied, so the view is good only until
// freeStatements runs. It counts on the shape parseCommandObject builds: the object as the
// statement's first child, an optional level first inside it, and at least one name.
void CCommandParser::readStatement(const COMMAND_PARSE_NODE* pStatement, STATEMENT_VIEW& view)
{
    view.pStatement = pStatement;
    const COMMAND_PARSE_NODE* const pObject = pStatement->children[0];
    oeInt child = 0;
    if (pObject->children[0]->kind == COMMAND_NODE_LEVEL)
    {
        view.pLevel = &pObject->children[0]->text;
        child = 1;
    }
    const COMMAND_PARSE_NODE* pName = pObject->children[child]->children[0];
    while (pName)
    {
        // Names past the array's end are counted but not stored, so numNames can be larger than
        // the number of valid entries.
        if (view.numNames < STATEMENT_VIEW::MAX_NAMES)
            view.names[view.numNames] = &pName->text;
        ++view.numNames;
        pName = pName->children.empty() ? nullptr : pName->children[0];
    }
}

// A '/' statement prefers the active studio scene but falls back on the active scene when there is
// none. m_bStudio must be set before this is called.
IScene* CCommandParser::chooseScene() const
{
    if (m_bStudio)
    {
        if (IScene* const pStudioScene = Seam_GetActiveStudioScene())
            return pStudioScene;
    }
    return GetActiveScene();
}

// Decides what the name refers to. A level picks the scene directly and skips the component
// instances; two names are tried as instance and member; the rest goes to an entity's component in
// the chosen scene.
oeResult CCommandParser::executeStatement(const COMMAND_PARSE_NODE* pStatement)
{
    CTraceScope trace("OE::CCommandParser::executeStatement");
    m_bStudio = !pStatement->text.empty();
    STATEMENT_VIEW view;
    readStatement(pStatement, view);

    if (view.pLevel)
    {
        IScene* pScene = nullptr;
        const oeResult result = GetScene(view.pLevel->c_str(), &pScene);
        if (OE_FAILED(result))
            return result;
        if (!pScene)
            return OE_F_NO_ACTIVE_SCENE;
        return executeEntityMember(pScene, view);
    }

    if (view.numNames == 2)
    {
        IScriptable* pInstance = nullptr;
        if (OE_SUCCEEDED(GetComponentInstance(view.names[0]->c_str(), OE_IID_SCRIPTABLE,
                                              reinterpret_cast<void**>(&pInstance))) &&
            pInstance)
        {
            // The built-in studio commands come before Core's own members, but only for a
            // statement with '/'. When the command is not handled, its return value is ignored.
            if (m_bStudio && StrICmp(view.names[0]->c_str(), "Core") == 0)
            {
                bool bHandled = false;
                const oeResult result = executeStudioCommand(view, &bHandled);
                if (bHandled)
                    return result;
            }
            const oeResult result = executeInstanceMember(pInstance, view, view.names[1]->c_str());
            // Only an unknown member lets the search go on; a known one that failed reports its
            // own error. Two names are too few for an entity member, so the statement then ends as
            // an unknown command or, without a scene, as lacking an active scene.
            if (result != OE_F_PARSE_ERROR_UNKNOWN_COMMAND)
                return result;
        }
    }

    IScene* const pScene = chooseScene();
    if (!pScene)
        return OE_F_NO_ACTIVE_SCENE;
    return executeEntityMember(pScene, view);
}

// Handled: a built-in name with a studio scene to work on. Without one the
// statement goes on as the "Core" member of that name.
oeResult CCommandParser::executeStudioCommand(const STATEMENT_VIEW& view, bool* pHandled)
{
    CTraceScope trace("OE::CCommandParser::executeStudioCommand");
    *pHandled = false;
    const STUDIO_COMMAND_INFO* pCommand = nullptr;
    for (const STUDIO_COMMAND_INFO& command : STUDIO_COMMANDS)
    {
        if (StrICmp(command.szName, view.names[1]->c_str()) == 0)
        {
            pCommand = &command;
            break;
        }
    }
    if (!pCommand)
        return OE_F_FAIL;
    IScene* pStudio = nullptr;
    // A failure to get the studio scene counts as handled, so its error reaches the caller and
    // Core is not tried.
    const oeResult sceneResult = Seam_GetStudioScene(nullptr, &pStudio);
    if (OE_FAILED(sceneResult))
    {
        *pHandled = true;
        return sceneResult;
    }
    if (!pStudio)
        return OE_F_FAIL;
    *pHandled = true;
    // This check makes the argument reads in the switch valid, since each case uses exactly as
    // many arguments as its row states.
    if (view.numArgs() != pCommand->numArgs)
        return OE_F_INCORRECT_NUMBER_OF_COMMAND_ARGS;

    switch (pCommand->command)
    {
    case STUDIO_CREATE_ENTITY:
        return pStudio->createEntity(view.arg(0), view.arg(1), NULL_ENTITY_PRIORITY, 0, true, 0, false, nullptr);
    case STUDIO_CLONE_ENTITY:
    case STUDIO_RENAME_ENTITY:
    {
        IEntity* pEntity = nullptr;
        // The entity is acquired here and must be released once the clone or rename is done,
        // whether or not that worked.
        oeResult result = pStudio->acquireEntity(view.arg(0), &pEntity, false);
        if (OE_FAILED(result))
            return result;
        if (!pEntity)
            return OE_F_UNKNOWN_ENTITY_NAME;
        result = pCommand->command == STUDIO_CLONE_ENTITY ? pStudio->cloneEntity(pEntity, view.arg(1), true, nullptr)
                                                          : pStudio->renameEntity(pEntity, view.arg(1), nullptr);
        pEntity->release();
        return result;
    }
    case STUDIO_DESTROY_ENTITY:
        return pStudio->destroyEntity(view.arg(0), false);
    case STUDIO_ADD_ENTITY_COMPONENT:
        return pStudio->addEntityComponent(view.arg(0), view.arg(1), view.arg(2), NULL_ENTITY_COMPONENT_PRIORITY, 0,
                                           nullptr);
    case STUDIO_REMOVE_ENTITY_COMPONENT:
        return pStudio->removeEntityComponent(view.arg(0), view.arg(1), false);
    case STUDIO_RESET_ENTITY_PROPERTY:
        return pStudio->resetEntityProperty(view.arg(0), view.arg(1), view.arg(2));
    case STUDIO_ADD_ENTITY_TAG:
        return pStudio->addEntityTag(view.arg(0), view.arg(1));
    case STUDIO_REMOVE_ENTITY_TAG:
        return pStudio->removeEntityTag(view.arg(0), view.arg(1));
    case STUDIO_SAVE:
        return pStudio->save(view.arg(0), 0);
    }
    return OE_F_FAIL;
}

// Looks the member up as a property first, so a property hides a command of the same name. A
// property is read with no argument and set with one; a command needs exactly its declared count.
// An unknown member has a result of its own, which executeStatement takes as the sign to look
// elsewhere.
oeResult CCommandParser::executeInstanceMember(IScriptable* pScriptable, const STATEMENT_VIEW& view,
                                               oeConstStr szMember)
{
    CTraceScope trace("OE::CCommandParser::executeInstanceMember");
    const SCRIPTING_INFO* const pInfo = pScriptable->getScriptingInfo();
    const int16_t propertyIndex = FindPropertyIndex(szMember, pInfo);
    if (propertyIndex >= 0)
    {
        const uint16_t index = static_cast<uint16_t>(propertyIndex);
        if (view.numArgs() == 0)
            return readProperty(pScriptable, index);
        if (view.numArgs() > 1)
            return OE_F_INCORRECT_NUMBER_OF_COMMAND_ARGS;
        // The value starts zeroed and is reset on both outcomes, so a conversion that fails leaves
        // nothing behind.
        PROPERTY_VALUE value = {};
        value.index = index;
        oeResult result = SetScriptValueFromString(&value.value, pInfo->properties[index].szType, view.arg(0));
        if (OE_FAILED(result))
            result = OE_F_UNKNOWN_SCRIPT_VALUE_TYPE;
        else
            result = pScriptable->setProperty(&value);
        ResetPropertyValue(&value);
        return result;
    }
    const int16_t commandIndex = FindCommandIndex(szMember, pInfo);
    if (commandIndex < 0)
        return OE_F_PARSE_ERROR_UNKNOWN_COMMAND;
    const COMMAND_INFO& command = pInfo->commands[commandIndex];
    oeResult result = parseCommandArgs(command, view);
    if (OE_SUCCEEDED(result))
    {
        SCRIPT_VALUE value = {};
        result = pScriptable->executeCommand(static_cast<uint16_t>(commandIndex), command.numArgs,
                                             command.numArgs ? m_Args.begin() : nullptr, &value);
        // The result is turned into text and copied out before the value is freed, as the text may
        // belong to the value.
        if (OE_SUCCEEDED(result))
            handOutResult(&value);
        FreeScriptValue(&value);
    }
    // Needed after a failure as well: parseCommandArgs may have converted some arguments before it
    // met a bad one.
    freeCommandArgs();
    return result;
}

// Runs "entity.component.member" in the given scene. Reading a property goes straight to the
// component, but with m_bStudio set, a change or a command goes through the scene by name.
oeResult CCommandParser::executeEntityMember(IScene* pScene, const STATEMENT_VIEW& view)
{
    CTraceScope trace("OE::CCommandParser::executeEntityMember");
    if (view.numNames < 3)
        return OE_F_PARSE_ERROR_UNKNOWN_COMMAND;
    oeConstStr const szEntity = view.names[0]->c_str();
    oeConstStr const szComponent = view.names[1]->c_str();
    oeConstStr const szMember = view.names[2]->c_str();

    IEntity* pEntity = nullptr;
    // A missing entity or component is reported as an unknown command, just like a missing member.
    if (OE_FAILED(pScene->acquireEntity(szEntity, &pEntity, false)) || !pEntity)
        return OE_F_PARSE_ERROR_UNKNOWN_COMMAND;
    IEntityComponent* pComponent = nullptr;
    if (OE_FAILED(pEntity->acquireEntityComponent(szComponent, &pComponent, false)) || !pComponent)
    {
        pEntity->release();
        return OE_F_PARSE_ERROR_UNKNOWN_COMMAND;
    }
    IScriptable* pScriptable = nullptr;
    // The interface pointer is not released on its own; it is used only while the component is
    // held, which is why the component and the entity are released last.
    oeResult result = pComponent->getInterface(OE_IID_SCRIPTABLE, reinterpret_cast<void**>(&pScriptable));
    if (OE_FAILED(result) || !pScriptable)
    {
        pComponent->release();
        pEntity->release();
        return OE_F_NO_INTERFACE;
    }

    const SCRIPTING_INFO* const pInfo = pScriptable->getScriptingInfo();
    const int16_t propertyIndex = FindPropertyIndex(szMember, pInfo);
    // The command is looked up only when no property has the name, so at most one of the two
    // indices is valid.
    const int16_t commandIndex = propertyIndex < 0 ? FindCommandIndex(szMember, pInfo) : -1;
    if (propertyIndex >= 0)
    {
        const uint16_t index = static_cast<uint16_t>(propertyIndex);
        if (view.numArgs() == 0)
        {
            result = readProperty(pScriptable, index);
        }
        else if (view.numArgs() > 1)
        {
            result = OE_F_INCORRECT_NUMBER_OF_COMMAND_ARGS;
        }
        else if (m_bStudio)
        {
            // The scene gets the argument as text, so no value is converted here on this path.
            result = pScene->setEntityProperty(szEntity, szComponent, szMember, view.arg(0));
        }
        else
        {
            // Finding the type separately keeps two failures apart: a type that is not known, and
            // a text that the type refuses, whose own result is passed on.
            IScriptValueType* const pType = GetScriptValueType(pInfo->properties[index].szType);
            PROPERTY_VALUE value = {};
            value.index = index;
            if (!pType)
            {
                result = OE_F_UNKNOWN_SCRIPT_VALUE_TYPE;
            }
            else
            {
                value.value.pType = pType;
                result = pType->fromString(&value.value, view.arg(0));
                if (OE_SUCCEEDED(result))
                    result = pScriptable->setProperty(&value);
            }
            ResetPropertyValue(&value);
        }
    }
    else if (commandIndex >= 0)
    {
        const COMMAND_INFO& command = pInfo->commands[commandIndex];
        result = parseCommandArgs(command, view);
        if (OE_SUCCEEDED(result))
        {
            const SCRIPT_VALUE* const pArgs = command.numArgs ? m_Args.begin() : nullptr;
            SCRIPT_VALUE value = {};
            result = m_bStudio ? pScene->executeEntityCommand(szEntity, szComponent, szMember, command.numArgs, pArgs,
                                                              &value)
                               : pScriptable->executeCommand(static_cast<uint16_t>(commandIndex), command.numArgs,
                                                             pArgs, &value);
            if (OE_SUCCEEDED(result))
                handOutResult(&value);
            FreeScriptValue(&value);
        }
        freeCommandArgs();
    }
    else
    {
        result = OE_F_PARSE_ERROR_UNKNOWN_COMMAND;
    }
    pComponent->release();
    pEntity->release();
    return result;
}

// Also used for entity members. The text is handed out before the reset because it may belong to
// the value; if the read fails, the result buffer is not touched.
oeResult CCommandParser::readProperty(IScriptable* pScriptable, uint16_t index)
{
    PROPERTY_VALUE value = {};
    value.index = index;
    const oeResult result = pScriptable->getProperty(&value);
    if (OE_SUCCEEDED(result))
        handOutText(PropertyValueToString(&value));
    ResetPropertyValue(&value);
    return result;
}

// Converts the statement's arguments into m_Args by the types the command declares. On a bad
// argument it returns with the earlier ones still converted, and the callers run freeCommandArgs
// whatever the result.
oeResult CCommandParser::parseCommandArgs(const COMMAND_INFO& command, const STATEMENT_VIEW& view)
{
    if (view.numArgs() != command.numArgs)
        return OE_F_INCORRECT_NUMBER_OF_COMMAND_ARGS;
    freeCommandArgs();
    // The array is empty at this point, so each entry starts as a blank value. After a failure at
    // the second of three arguments, the third is still blank and freeCommandArgs can go over all
    // of them alike.
    m_Args.resize(command.numArgs, SCRIPT_VALUE{});
    for (oeUInt i = 0; i < command.numArgs; ++i)
    {
        if (OE_FAILED(SetScriptValueFromString(&m_Args[static_cast<oeInt>(i)], command.args[i].szType, view.arg(i))))
            return OE_F_INVALID_COMMAND_ARG;
    }
    return 0;
}

// The entries are freed one by one before the array is emptied, because erasing them alone would
// not call FreeScriptValue.
void CCommandParser::freeCommandArgs()
{
    for (SCRIPT_VALUE& value : m_Args)
        FreeScriptValue(&value);
    m_Args.erase(m_Args.begin(), m_Args.end());
}

void CCommandParser::handOutResult(SCRIPT_VALUE* pValue)
{
    // No type means the command gave no result; the buffer then keeps what an earlier statement
    // may have put there.
    if (!pValue->pType)
        return;
    // Starts as null so that handOutText writes an empty text if toString sets nothing.
    oeConstStr szText = nullptr;
    pValue->pType->toString(&szText, pValue);
    handOutText(szText);
}

void CCommandParser::handOutText(oeConstStr szText)
{
    if (!szText)
        szText = "";
    // The length is that of the full text without its terminator, whatever the buffer holds:
    // "hello" with a buffer of 4 reports 5, so the caller can tell that it was too small. Length
    // and buffer are each optional.
    if (m_pResultLength)
        *m_pResultLength = static_cast<oeUInt>(std::strlen(szText));
    if (m_szResult && m_ResultSize)
        CopyStringN(m_ResultSize, m_szResult, szText);
}

// Finds the property a text names without reading or setting it. An instance property yields only
// the scriptable and the index; a scene property also yields the scene and the three names, so a
// null scene on success tells the two apart. Every output may be null, and arguments in the text
// are ignored.
oeResult CCommandParser::parseProperty(oeConstStr szText, IScene** ppScene, IScriptable** ppScriptable,
                                       uint16_t* pIndex, CString* pEntity, CString* pComponentName, CString* pProperty)
{
    CTraceScope trace("OE::CCommandParser::parseProperty");
    if (ppScene)
        *ppScene = nullptr;
    if (ppScriptable)
        *ppScriptable = nullptr;
    if (pIndex)
        *pIndex = NULL_PROPERTY_INDEX;
    // The outputs are cleared before the first possible return and filled only on success, so a
    // failure leaves no partial answer.
    for (CString* pName : {pEntity, pComponentName, pProperty})
    {
        if (pName)
            pName->resize(0);
    }
    freeStatements();
    m_bStudio = false;
    if (!isInitialized())
        return OE_F_FAIL;
    oeResult result = tokenize(szText);
    if (OE_FAILED(result))
        return result;
    result = parse();
    if (OE_FAILED(result))
        return result;
    // Blank text gives no statement and "a.b; c.d" gives two; both are refused, since the outputs
    // describe a single property.
    if (m_Statements.size() != 1)
        return OE_F_FAIL;
    const COMMAND_PARSE_NODE* const pStatement = m_Statements[0];
    if (pStatement->children.empty() || pStatement->children[0]->kind != COMMAND_NODE_COMMAND_OBJECT)
        return OE_F_PARSE_ERROR_INVALID_STATEMENT;
    // Has to be set before chooseScene, which reads it. It stays set after the return, until reset
    // or the next text.
    m_bStudio = !pStatement->text.empty();
    STATEMENT_VIEW view;
    readStatement(pStatement, view);

    IScene* pScene = nullptr;
    if (view.pLevel)
    {
        result = GetScene(view.pLevel->c_str(), &pScene);
        if (OE_FAILED(result))
            return result;
    }
    else
    {
        if (view.numNames == 2)
        {
            IScriptable* pInstance = nullptr;
            if (OE_SUCCEEDED(GetComponentInstance(view.names[0]->c_str(), OE_IID_SCRIPTABLE,
                                                  reinterpret_cast<void**>(&pInstance))) &&
                pInstance)
            {
                const int16_t index = FindPropertyIndex(view.names[1]->c_str(), pInstance->getScriptingInfo());
                // If the instance lacks the property, the search goes on to the scene, where two
                // names are too few and the result is an error.
                if (index >= 0)
                {
                    if (ppScriptable)
                        *ppScriptable = pInstance;
                    if (pIndex)
                        *pIndex = static_cast<uint16_t>(index);
                    return 0;
                }
            }
        }
        pScene = chooseScene();
    }
    if (!pScene)
        return OE_F_NO_ACTIVE_SCENE;
    if (view.numNames < 3)
        return OE_F_PARSE_ERROR_UNKNOWN_COMMAND;

    // The scene looks the component up by its joined name: for "door.light.color" that is
    // "door.light", and "color" is left as the property.
    m_FullName = view.names[0]->c_str();
    m_FullName += ".";
    m_FullName += view.names[1]->c_str();
    IEntityComponent* pComponent = nullptr;
    if (OE_FAILED(pScene->acquireEntityComponentFromFullName(m_FullName.c_str(), &pComponent, false)) || !pComponent)
        return OE_F_PARSE_ERROR_UNKNOWN_COMMAND;
    IScriptable* pScriptable = nullptr;
    result = pComponent->getInterface(OE_IID_SCRIPTABLE, reinterpret_cast<void**>(&pScriptable));
    // The implementation lives as long as its component: the caller uses it at once.
    pComponent->release();
    if (OE_FAILED(result) || !pScriptable)
        return OE_F_NO_INTERFACE;
    const int16_t index = FindPropertyIndex(view.names[2]->c_str(), pScriptable->getScriptingInfo());
    if (index < 0)
        return OE_F_PARSE_ERROR_UNKNOWN_COMMAND;
    if (ppScene)
        *ppScene = pScene;
    if (ppScriptable)
        *ppScriptable = pScriptable;
    if (pIndex)
        *pIndex = static_cast<uint16_t>(index);
    if (pEntity)
        *pEntity = view.names[0]->c_str();
    if (pComponentName)
        *pComponentName = view.names[1]->c_str();
    if (pProperty)
        *pProperty = view.names[2]->c_str();
    return 0;
}

// Calling it again keeps the existing pool, so parsers already taken from it stay valid.
void CreateCommandParserPool()
{
    if (!g_pCommandParserPool)
        g_pCommandParserPool = new COMMAND_PARSER_POOL;
}

// Deleting a null pool does nothing, so this may run without a matching create. Setting the
// pointer to null lets CreateCommandParserPool make a new one later.
void FreeCommandParserPool()
{
    delete g_pCommandParserPool;
    g_pCommandParserPool = nullptr;
}

// Null before CreateCommandParserPool and after FreeCommandParserPool; the pool is not made on
// demand here.
COMMAND_PARSER_POOL* GetCommandParserPool()
{
    return g_pCommandParserPool;
}
}

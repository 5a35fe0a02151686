// Completions of a partly typed command, for consoles that show hints: the
// instance and entity names of the first name, the properties, commands and
// components of the second, an entity component's properties and commands
// of the third.
#pragma once

#include "oeCore/Utils/CString.h"
#include "oeCore/oeTypes.h"

#include <cstddef>

namespace OE
{
enum COMMAND_MATCH_KIND : oeUInt
{
    COMMAND_MATCH_COMPONENT_INSTANCE = 0,
    COMMAND_MATCH_INSTANCE_PROPERTY = 1,
    COMMAND_MATCH_INSTANCE_COMMAND = 2,
    COMMAND_MATCH_ENTITY = 3,
    COMMAND_MATCH_ENTITY_COMPONENT = 4,
    COMMAND_MATCH_COMPONENT_PROPERTY = 5,
    COMMAND_MATCH_COMPONENT_COMMAND = 6,
};

// How many names a typed command has reached: the last is being completed.
// "Co" is at the first, "Core." and "Core.lo" at the second, "Ship.body." at
// the third; an empty text is at none, and a fourth name gives no matches.
enum COMMAND_MATCH_LEVEL : oeUInt
{
    COMMAND_MATCH_LEVEL_NONE = 0,
    COMMAND_MATCH_LEVEL_FIRST = 1,
    COMMAND_MATCH_LEVEL_SECOND = 2,
    COMMAND_MATCH_LEVEL_THIRD = 3,
};

// The longest completion text kept, and the longest part of a typed command.
constexpr size_t COMMAND_MATCH_NAME_LEN = 255;
constexpr size_t COMMAND_MATCH_PART_LEN = 63;

// One completion: the whole text to put on the command line, what it is, and
// for properties the value they hold now.
struct COMMAND_MATCH
{
    oeUInt kind;
    char name[COMMAND_MATCH_NAME_LEN + 1];
    CString description;
    CString value;
};

// The matches of one MatchCommand, by name ignoring case; given back with
// release.
class ICommandMatchList
{
public:
    virtual oeUInt getNumMatches() const = 0;
    // The match's name, with its kind, description and value where the places
    // are given; null past the end. The texts live as long as the list.
    virtual oeConstStr getMatch(oeUInt index, oeUInt* pKind, oeConstStr* pszDescription,
                                oeConstStr* pszValue) const = 0;
    // Back to the pool of lists.
    virtual void release() = 0;

protected:
    virtual ~ICommandMatchList() = default;
};
}

// The completions of the text (a leading '/' puts '/' before every name);
// null for a null text. bUnused has no effect. pNumEntities, when given,
// receives the number of entity names among them.
OE_C_API OE::ICommandMatchList* MatchCommand(oeConstStr szText, bool bUnused, oeUInt* pNumEntities);

// The command language: one line reads or writes a property, or runs a
// command, of a component instance ("Core.activeTemplate") or of an entity's
// component in a scene ("Ship.Engine.thrust 5"); a leading '/' makes the
// change through the studio so that it can be undone. Statements are joined
// with ';'. Commands run on the main thread.
#pragma once

#include "oeCore/oeResult.h"
#include "oeCore/oeTypes.h"

// Failures of the command language.
constexpr oeResult OE_F_INVALID_COMMAND_ARG = static_cast<oeResult>(0x80000074u);
constexpr oeResult OE_F_PARSE_ERROR_UNMATCHED_BRACKET = static_cast<oeResult>(0x80000075u);
constexpr oeResult OE_F_PARSE_ERROR_UNMATCHED_QUOTE = static_cast<oeResult>(0x80000076u);
constexpr oeResult OE_F_PARSE_ERROR_UNKNOWN_ESCAPE_SEQUENCE = static_cast<oeResult>(0x80000077u);
constexpr oeResult OE_F_PARSE_ERROR_INVALID_CHARACTER = static_cast<oeResult>(0x80000078u);
constexpr oeResult OE_F_PARSE_ERROR_INVALID_IDENTIFIER = static_cast<oeResult>(0x80000079u);
constexpr oeResult OE_F_PARSE_ERROR_UNFINISHED_IDENTIFIER = static_cast<oeResult>(0x8000007Au);
constexpr oeResult OE_F_PARSE_ERROR_INVALID_STATEMENT = static_cast<oeResult>(0x8000007Bu);
constexpr oeResult OE_F_PARSE_ERROR_UNKNOWN_COMMAND = static_cast<oeResult>(0x8000007Cu);

// Runs every statement of the text, in order, whatever the others give; the
// result is the last failure, or 0. A text that does not tokenize or parse
// runs nothing. A failure is logged on "_warning" as "Command failed: " and
// the text.
// The result text (a property read, a command's result) goes to szResult when
// it is given: at most resultSize characters and a terminator, so the buffer
// holds resultSize + 1 characters (pass sizeof(buffer) - 1). Its full length
// goes to pResultLength when that is given, also when resultSize is 0 (then
// nothing is copied). Before anything runs the length is set to 0 and, for a
// resultSize above 0, the buffer to the empty text; with several statements
// the last result text stays.
OE_C_API oeResult ExecuteCommand(oeConstStr szCommand, oeUInt resultSize, oeUInt* pResultLength, char* szResult);

// Runs each line of the file that is not empty and does not start with '#';
// each line's failure is logged by ExecuteCommand and the file goes on. A
// relative name is taken in the package folder. OE_F_FAIL when the file
// cannot be opened or its name is too long, and for a file reached through
// more than 16 command files that run one another (logged on "_warning");
// otherwise 0.
OE_C_API oeResult ExecuteCommandFile(oeConstStr szFileName);

// File paths in the core's form: backslash separators (a slash is accepted
// wherever separators are searched), compared ignoring case.
// The functions live in the core alone: they follow its platform's path rules
// and its package folder. Plug-ins use the constants.
#pragma once

#include "oeCore/oeTypes.h"

namespace OE
{
// Path buffers hold this many characters and the terminator.
constexpr oeUInt MAX_PATH_LENGTH = 256;
constexpr oeUInt PATH_BUFFER_SIZE = MAX_PATH_LENGTH + 1;

// Not empty, not starting with "\\", holding no ':' and, where the platform
// roots paths at '/', not starting with '/'. A single leading '\' is relative.
// Null is not relative.
bool IsRelativePath(oeConstStr szPath);

// In place: every '/' or '\' becomes '\', a separator absorbs one separator
// right behind it, and the text is cut after MAX_PATH_LENGTH characters. A
// leading '/' stays where the platform roots paths at it.
void NormalizePath(char* szPath);

// The part after the last separator; the whole text when the only separator
// is the first character, or there is none.
oeConstStr GetPathFileName(oeConstStr szPath);

// The text after the last '.' of the file name, or the terminating NUL.
oeConstStr GetExtension(oeConstStr szPath);

// In place: cuts at the last '.' of the file name, when there is one.
void RemoveExtension(char* szPath);

// In place: cuts after the last separator, when there is one.
void RemoveFileName(char* szPath);

// Appends '\' to a non-empty text that does not end in a separator, when the
// buffer of `size` characters has room; null stays as it is.
void AddTrailingSeparator(char* szPath, oeUInt size = PATH_BUFFER_SIZE);

// Rewrites the path in a path buffer relative to szBase ("." for inside it,
// "..\" steps above it). Only used to make two paths comparable.
void MakeRelativePath(char* szPath, oeConstStr szBase);

// Orders paths so that two spellings of one file compare equal: separators
// normalised, made relative to the package folder, case ignored.
int ComparePaths(oeConstStr szPathA, oeConstStr szPathB);
}

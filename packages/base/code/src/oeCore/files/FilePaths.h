// The file names of the file classes and the file manager: disk names
// resolved under the package folder, and the canonical names of archives.
#pragma once

#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/PathUtils.h"

namespace OE
{
// A relative name loses its leading characters up to the first letter and
// goes under the package folder, unless it starts with ".."; an absolute one
// stays as it is. Then the separators are normalised; a network name keeps
// the "\\" it starts with. False, with an empty text, for a null name and for
// one whose resolved form would not fit the buffer: it is refused rather than
// cut into the name of another file.
bool ResolveFilePath(oeConstStr szName, char (&szPath)[PATH_BUFFER_SIZE]);

// The name inside an archive: every leading '.', '/' and '\' dropped, then
// each '\' made '/'. Case is kept. Null gives "".
void MakeArchiveName(oeConstStr szName, CString& name);

// In place, ASCII letters only, as archive names are compared.
void LowerCaseText(char* szText);

// What the archive names of a search must hold: the folder pattern
// ("folder\*") made canonical and lower-cased, without its '*', and the part
// of the criteria after its '*' (all of it without one), lower-cased.
void MakeArchiveSearchPrefix(oeConstStr szFolderPattern, CString& prefix);
void MakeArchiveSearchTail(oeConstStr szCriteria, CString& tail);

// A lower-cased archive name matches when it is longer than the prefix,
// holds it, and holds the tail after it.
bool MatchArchiveName(oeConstStr szName, oeUInt nameLength, const CString& prefix, const CString& tail);
}

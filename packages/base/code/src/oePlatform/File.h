// Files as the core names them: backslash separators and case-blind names,
// as content written on Windows has them.
#pragma once

#include <cstdio>
#include <string>

namespace OE
{
namespace Platform
{
// The operating system's name for a path in the core's form. Where the exact
// name does not exist, each component is matched ignoring case; components that
// match nothing are kept as given, so that new files can be created.
std::string TranslatePath(const char* szPath);

// fopen of the translated path; null on failure or for a null path.
std::FILE* OpenFile(const char* szPath, const char* szMode);

// Whether a name starting with '/' is absolute here (Linux), besides the
// drive-letter and "\\" forms that are absolute everywhere.
bool IsSlashRooted();

// Tests of the core's path rules use this to give either platform's answer:
// 0 or 1 forces it, -1 restores the platform's own.
void SetSlashRootedForTests(int iAnswer);
}
}

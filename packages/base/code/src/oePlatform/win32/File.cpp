/*
 * Opens C streams with the path unchanged, and answers whether paths are slash-rooted: false
 * unless a test has set another answer.
 */
#include "oePlatform/File.h"

namespace OE
{
namespace Platform
{
std::string TranslatePath(const char* szPath)
{
    return szPath ? szPath : "";
}

std::FILE* OpenFile(const char* szPath, const char* szMode)
{
    if (!szPath || !szMode)
        return nullptr;
    return std::fopen(szPath, szMode);
}

namespace
{
// Negative means no answer was set, 0 forces false and a positive value forces true.
int g_iSlashRootedForTests = -1;
}

bool IsSlashRooted()
{
    return g_iSlashRootedForTests < 0 ? false : g_iSlashRootedForTests != 0;
}

void SetSlashRootedForTests(int iAnswer)
{
    g_iSlashRootedForTests = iAnswer;
}
}
}

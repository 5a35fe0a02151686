#include "CrashFilter.h"

namespace OE
{
void LauncherCrashFilter(unsigned code, void* pInfo)
{
    (void)code;
    (void)pInfo;
}
}

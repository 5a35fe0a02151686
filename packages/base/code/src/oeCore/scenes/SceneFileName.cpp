/*
 * Measures the finished name before copying, so it is written whole or not at all.
 */
#include "oeCore/scenes/SceneFileName.h"

#include "oeCore/Utils/PathUtils.h"
#include "oeCore/Utils/TextUtils.h"

#include <cstring>

namespace OE
{
namespace
{
constexpr char SCENE_EXTENSION[] = ".scene";
}

bool MakeSceneFileName(char (&szName)[SCENE_FILE_NAME_SIZE], oeConstStr szFileName)
{
    szName[0] = 0;
    if (!szFileName || !*szFileName)
        return false;
    size_t length = std::strlen(szFileName);
    const bool bExtension = *GetExtension(szFileName) != 0;
    // Less one for the ending zero: "level" becomes 5 + 6 = 11 long, and a name without extension
    // may have 249 characters.
    if (!bExtension)
        length += sizeof SCENE_EXTENSION - 1;
    if (length >= SCENE_FILE_NAME_SIZE)
        return false;
    CopyString(szName, szFileName);
    if (!bExtension)
        AppendString(szName, sizeof szName, SCENE_EXTENSION);
    return true;
}
}

/*
 * Two pieces of state sit behind the C calls, a started flag and a comment text. SteamAPI_Init
 * sets the flag from the environment, and SteamFriends hands out the one static object only while
 * it is set. SteamAPI_WriteMiniDump prints the comment stored last, whether or not the flag is
 * set.
 */
#include "SteamStandin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
bool g_bStarted = false;
std::string g_Comment;

class CSteamFriends final : public ISteamFriends
{
public:
    const char* GetPersonaName() override
    {
        const char* szName = std::getenv("OE_STEAM_STANDIN_PERSONA");
        // Kept in the member so that the returned pointer stays good until the next call, which
        // reads the environment again.
        m_Name = szName ? szName : "Player";
        return m_Name.c_str();
    }

private:
    std::string m_Name;
};

CSteamFriends g_Friends;
}

OE_STEAM_API bool SteamAPI_Init()
{
    const char* szFail = std::getenv("OE_STEAM_STANDIN_FAIL");
    // Only the exact text "1" fails; "0", an empty text or an unset variable starts.
    g_bStarted = !(szFail && std::strcmp(szFail, "1") == 0);
    return g_bStarted;
}

OE_STEAM_API void SteamAPI_Shutdown()
{
    g_bStarted = false;
}

OE_STEAM_API ISteamFriends* SteamFriends()
{
    return g_bStarted ? &g_Friends : nullptr;
}

OE_STEAM_API void SteamAPI_SetMiniDumpComment(const char* szComment)
{
    g_Comment = szComment ? szComment : "";
}

OE_STEAM_API void SteamAPI_WriteMiniDump(uint32_t code, void* /*pExceptionInfo*/, uint32_t buildNumber)
{
    std::fprintf(stderr, "SteamAPI_WriteMiniDump: code 0x%08lx, build %lu, comment \"%s\"\n",
                 static_cast<unsigned long>(code), static_cast<unsigned long>(buildNumber), g_Comment.c_str());
    std::fflush(stderr);
}

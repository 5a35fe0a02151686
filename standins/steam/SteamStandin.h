// Our stand-in for the Steam client library: the calls the launcher makes, with
// C names. It starts unless OE_STEAM_STANDIN_FAIL is "1", and names the player
// from OE_STEAM_STANDIN_PERSONA ("Player" when unset).
#pragma once

#include <cstdint>

#if defined(_WIN32)
#  if defined(OE_STEAM_STANDIN_EXPORTS)
#    define OE_STEAM_API extern "C" __declspec(dllexport)
#  else
#    define OE_STEAM_API extern "C" __declspec(dllimport)
#  endif
#else
#  define OE_STEAM_API extern "C" __attribute__((visibility("default")))
#endif

// The friends interface; its first operation gives the player's persona name.
class ISteamFriends
{
public:
    virtual const char* GetPersonaName() = 0;

protected:
    ~ISteamFriends() = default;
};

// True when the client interface started.
OE_STEAM_API bool SteamAPI_Init();
OE_STEAM_API void SteamAPI_Shutdown();
// Null before SteamAPI_Init succeeded.
OE_STEAM_API ISteamFriends* SteamFriends();
OE_STEAM_API void SteamAPI_SetMiniDumpComment(const char* szComment);
// Records the request on standard error: the stand-in writes no dump.
OE_STEAM_API void SteamAPI_WriteMiniDump(uint32_t code, void* pExceptionInfo, uint32_t buildNumber);

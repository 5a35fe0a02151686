// The current user's registry. Key names use backslashes
// ("Software\\Company\\Product"). Where there is no system registry it is a
// folder tree under $XDG_CONFIG_HOME (or ~/.config), one folder per key.
#pragma once

namespace OE
{
namespace Platform
{
// False for a name that could reach outside the tree: null, or with an empty
// or ".." component.
bool IsValidRegistryKeyName(const char* szKey);
// Creates the key and the keys above it. False when refused or not made.
bool CreateUserRegistryKey(const char* szKey);
bool UserRegistryKeyExists(const char* szKey);
// Deletes the key with all its sub-keys. True when it is gone afterwards
// (also when it never existed); false when refused or not removed.
bool DeleteUserRegistryTree(const char* szKey);
}
}

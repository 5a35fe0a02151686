// Configuration values: named texts "Scope.Name", compared ignoring case. A key
// whose scope names a live component instance and whose name one of its
// properties reads and writes that property instead of a table entry.
#pragma once

#include "oeCore/oeTypes.h"

// The value text, "" for a stored empty value, or null when the key is absent.
// The text stays owned by the core: copy it. A stored value stays valid until
// its key is written again; a property's text until this thread reads another.
OE_C_API oeConstStr GetSystemConfigVal(oeConstStr szName);
// Replaces the value of an existing key or adds the key; 0, or the result of
// the property write for a key routed to a property.
OE_C_API oeResult SetSystemConfigVal(oeConstStr szName, oeConstStr szValue);
// Reads "name value" lines; without override only keys that are absent or ""
// take the file's value. OE_F_FAIL when the file cannot be opened.
OE_C_API oeResult LoadSystemConfig(oeConstStr szFileName, bool bOverride);
// Always OE_F_NOT_IMPLEMENTED.
OE_C_API oeResult SaveSystemConfig();

// The scopes that the core's typed readers try before the bare key, each ended
// by '.': "Client.Test." tries "Client." and then "Test.". At most 15
// characters are kept and a '.' is appended when missing; null or "" empties
// it. True when the text was shorter than 16 characters (not cut).
OE_C_API bool SetSystemConfigValuePrefix(oeConstStr szPrefix);
// The prefix with its trailing '.', or null when empty. The text belongs to the
// calling thread and stays as it is until that thread asks again.
OE_C_API oeConstStr GetSystemConfigValuePrefix();

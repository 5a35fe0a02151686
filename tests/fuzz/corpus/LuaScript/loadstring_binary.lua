return loadstring("\027Lua")

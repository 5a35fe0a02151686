local lua = oe.acquire("Lua") lua:collectGarbage() lua:collectGarbage(1) lua:executeScript() pcall(lua.executeScript, lua, {})
lua:executeScriptInState("x.lua", "Nowhere") lua:executeScriptInState("x.lua") lua:executeScriptInState("x.lua", "_Default")
depth = (depth or 0) + 1
if depth < 40 then lua:executeScript("again.lua") end
local mt = getmetatable(lua) mt.collectGarbage(oe.acquire("Keeper.gadget")) mt.__tostring({})
return depth, tostring(lua)

-- Runs itself twice at every level, under the nesting bound.
local lua = oe.acquire('Lua')
lua:executeScript('twice.lua')
lua:executeScript('twice.lua')

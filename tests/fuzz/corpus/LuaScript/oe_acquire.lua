pcall(oe.acquire) pcall(oe.acquire, {}) pcall(oe.acquire, nil, true) pcall(oe.acquire, function() end)
local k = oe.acquire("Keeper") local k2 = oe.acquire("keeper", 1) local k3 = oe.acquire("Keeper", true, "x", 4)
assert(rawequal(k, k2) and rawequal(k, k3))
local g = oe.acquire("Keeper.gadget") local u = oe.acquire("Link.updater")
local lua = oe.acquire("Lua") local none = oe.acquire(string.rep("x", 300)) local ref = oe.acquire("Later", true)
local a = oe.acquire(12345) local b = oe.acquire("Keeper.") local c = oe.acquire(".gadget") local d = oe.acquire("")
return k, g, u, lua, none, ref, a, b, c, d, k.gadget, k.updater, k.nothing, k[1], k[k], k.getName, k.getTemplate

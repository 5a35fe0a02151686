local g = oe.acquire("Keeper.gadget") local ku = oe.acquire("Keeper.updater") local other = oe.acquire("Link.updater")
local sync = oe.acquire("Link.sync")
g:setCount(3) g:setCount("7") g:setCount({}) g:setCount() g:setLabel(5) g:setOn("yes") g:setRatio("x") g:setTarget("Link")
pcall(g.setLabel, g, {}) pcall(g.setTarget, g, string.rep("e", 600)) pcall(g.setTarget, g, {})
local r = {g:getCount(), g:getLabel(), g:getOn(), g:getRatio(), g:getTarget(), g:add(2), g:add(), g:add(1, 2),
    g:echo("hi", 2), g:echo("hi"), g:aim("Keeper", true, 0.5), g:aim("Keeper", true)}
pcall(g.echo, g, {}, 1) pcall(g.aim, g, {}, 1, 2) pcall(g.add, g, "x")
other:getPriority() other:setActive(false) ku:setPriority(3) ku:getSize() pcall(ku.setSize, ku, 1) sync:setSyncRate(3) sync:getSyncRate() sync:setSyncRate("fast")
local mt = getmetatable(g)
mt.getCount(42) mt.getCount(other) mt.getCount(oe.acquire("Keeper")) mt.add(nil, 1) mt.__tostring(5) mt.__gc(7)
mt.__gc(oe.acquire("Link.sync")) mt.__gc(g) mt.__gc(g) r[#r + 1] = g:getCount() r[#r + 1] = tostring(g)
local again = oe.acquire("Keeper.gadget") r[#r + 1] = again:getCount()
local emt = getmetatable(oe.acquire("Keeper")) emt.__index(1, 2) emt.__index(oe.acquire("Keeper"), {}) emt.__gc(g)
local k = oe.acquire("Keeper") emt.__gc(k) emt.__gc(k) r[#r + 1] = tostring(k) r[#r + 1] = k.gadget
r[#r + 1] = oe.acquire("Keeper"):getName() collectgarbage("collect")
return unpack(r)

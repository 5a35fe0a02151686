-- Every push under a collector that steps at each allocation gives its object.
collectgarbage('setpause', 0) collectgarbage('setstepmul', 1000)
local held = oe.acquire('Link')
for i = 1, 2000 do
  assert(oe.acquire('Keeper'), 'entity')
  assert(oe.acquire('Keeper.gadget'), 'component')
  assert(oe.acquire('Keeper').updater, 'component of an entity')
  assert(rawequal(oe.acquire('Link'), held) and held.sync, 'held')
  if i % 50 == 0 then
    local made = oe.createEntity('Thing') assert(made and made.gadget, 'made')
    oe.destroyEntity(made)
  end
end

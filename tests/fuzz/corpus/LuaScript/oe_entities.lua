local made = oe.createEntity("Thing") local named = oe.createEntity("Made", "Thing") local again = oe.createEntity("Made", "Thing")
oe.createEntity() oe.createEntity(1) oe.createEntity({}, "Thing") oe.createEntity("x", 2) oe.createEntity("a", "b", "c")
oe.createEntity("Bad Name!", "Thing") oe.createEntity("NoTemplate") oe.createEntity(string.rep("n", 400), "Thing")
oe.destroyEntity() oe.destroyEntity("Made") oe.destroyEntity(made) oe.destroyEntity(made) oe.destroyEntity({})
oe.destroyEntity(1, 2) oe.destroyEntity(oe.acquire("Keeper.gadget")) oe.destroyEntity("Nobody")
if named then assert(named:getName() == "Made") end
return made, named, again

# "Core" commands that load back what a run before saved
# (-Game.coreCommandFile base/commands/LoadSaved.cmd): the saved field, then
# the scene it played, into the scene being played; the last ends the game.
Core.load "base\\levels\\Field.saved.scene"
Core.load "base\\levels\\Played"
Core.exit

# The sample game's commands, run once its entities are made: each write is
# read back through Game.report, which logs what the command gives.
Game.report "Scout.engine.label"
Scout.engine.speed 4
Game.report "Scout.engine.speed"
_Rock_0.drift.position 2.5; _Rock_0.drift.speed 0.25
Game.report "_Rock_0.drift.position"
Game.report "_Rock_0.drift.speed"

# Comet is still on its way: its line fails and is logged.
Comet.drift.speed 1
Game.report "Comet.drift.speed"

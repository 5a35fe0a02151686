# "Core" commands, run in the game's last frame (or in "Game.commandFrame"); the last ends the game.
Core.version
Core.setConfigVal Game.greeting hello
# Stops recording frame times: the game's table goes to env/benchmarks.
Diagnostics.logFrameTimes false
# The scene being played, as the scene file levels/Played.scene of the package.
Core.save "base\\levels\\Played"
Core.exit

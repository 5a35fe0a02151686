# The sample studio's edits of the yard, one a frame, each mirrored to the
# game it drives: the '/' built-ins and a property set through the studio
# scene are undoable edits; Core.renameEntity renames in the scene at hand
# and tells the game. A template's name is quoted: outside a string a '/'
# starts a path only where the platform roots paths at it.
/Core.createEntity Sign "Game/Sign"
/Sign.board.picture "textures\\signs\\yard.png"
/Core.cloneEntity Sign Sign2
/Core.destroyEntity Sign2
Core.undoEdit
Core.redoEdit
Core.renameEntity Sign Notice

# The studio's edits of the yard, each line beginning with "/" an undoable
# edit of the active studio scene; "Studio.report" tells what the studio
# scene holds to undo and redo and whether it differs from its file. The
# crate _Crate_0 was made just before, without a name.
Studio.report
/_Crate_0.mesh.file crate_red.mesh
/Core.renameEntity _Crate_0 SpareCrate
/Core.destroyEntity YardCrate
Studio.report
Core.undoEdit
Core.undoEdit
Studio.report
Core.redoEdit
Studio.report
Core.beginUndoEditGroup "Light the gate"
/GateLamp.light.range 45
/Core.addEntityTag GateLamp lit
Core.endUndoEditGroup
Core.undoEdit
Core.redoEdit
Studio.report
# Saved: the studio scene is as its file again.
/Core.save base/levels/YardStudio
Studio.report

// The game's Lua: the "Lua" component, made before the levels load, and the
// field's own Lua state, which its entity PriLua holds in the component
// "State" ("LuaSceneState"). The field's script runs in it every frame.
#pragma once

#include "oeCore/oeResult.h"

namespace Game
{
// Before the levels load: "Lua" and the template of the field's state holder.
oeResult InitLua();
// Right after the field loaded, its scene active: logs the state's name.
void NoteFieldLua();
// Once a frame: base\scripts\Field.lua in the field's state.
void RunFieldScript();
// When the system is about to go, its scenes gone: lets "Lua" go.
void ReleaseLua();
}

-- Run in the field's own Lua state once a frame: the state keeps its
-- globals from run to run. The third run fails on purpose, and the game goes on.
fieldRuns = (fieldRuns or 0) + 1
if fieldRuns == 3 then
    error("the field script gives up on its third run")
end

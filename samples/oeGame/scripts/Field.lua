-- Run in the field's own Lua state once a frame: the rock "_Rock_0" of the
-- scene being played drifts a quarter faster each frame and is pushed on by
-- its new speed; "Core" tells its command prefix.
local rock = oe.acquire("_Rock_0")
if rock then
    local drift = rock.drift
    local speed = drift:getSpeed()
    drift:setSpeed(speed + 0.25)
    drift:setPosition(drift:getPosition() + drift:getSpeed())
    oe.log("Field.lua: ", rock:getName(), ".drift speed ", speed, " raised to ", drift:getSpeed(),
           ", pushed to ", drift:getPosition(), "; Core's command prefix is '",
           oe.acquire("Core"):getCommandPrefix(), "'")
else
    oe.log("Field.lua: no _Rock_0 to move")
end

setmetatable({}, {__gc = function() error("in gc") end}) collectgarbage("collect")

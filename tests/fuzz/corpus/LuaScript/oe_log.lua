oe.log() oe.log(nil) oe.log("a", 1, nil, true, false, 1e300, -0.0, 0/0, {}, print, oe.acquire("Keeper"), coroutine.create(function() end))
oe.log(string.rep("long ", 10000)) oe.log("embedded\0nul")
oe.logStack() oe.logStack(1, "two", nil, true, {}, oe.acquire("Keeper"), function() end, coroutine.create(function() end))
return oe.toBoolean(), oe.toBoolean(1e-11), oe.toBoolean(0.001), oe.toBoolean("TRUE"), oe.toBoolean("1"),
    oe.toBoolean("true"), oe.toBoolean(true), oe.toBoolean({}), oe.toBoolean(nil), oe.toBoolean(0/0), oe.toBoolean("1\0")

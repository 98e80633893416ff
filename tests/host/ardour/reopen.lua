-- Reopens the session, reads BRULE as the host holds it, saves what the plug-ins hold under a
-- snapshot of its own (the session itself stays as created) and exports.

dofile (os.getenv ("BRULATOR_SCRIPTS") .. "/common.lua")

if not load_session (brulator.dir, "brulator") then
    brulator.say ("no-engine")
    os.exit (0)
end

brulator.settle ()
brulator.say ("reopened", brulator.readBrule (brulator.track ("VST3")), brulator.readBrule (brulator.track ("LV2")))
brulator.expect (Session:save_state ("reopened", false, false, false, false, false) == 0, "save failed")
brulator.say ("saved")
brulator.export ("reopened")
close_session ()
brulator.say ("closed")

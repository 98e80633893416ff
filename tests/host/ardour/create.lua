-- Creates the session: one track per format, each a sine generator into The Brulator; chooses
-- a program on both, exports, sets BRULE to 25 %, exports again and saves.

dofile (os.getenv ("BRULATOR_SCRIPTS") .. "/common.lua")

if not create_session (brulator.dir, "brulator", 48000) then
    brulator.say ("no-engine")
    os.exit (0)
end

local formats = {
    { name = "VST3", id = brulator.vst3, type = ARDOUR.PluginType.VST3, pan = 0 },
    { name = "LV2", id = brulator.lv2, type = ARDOUR.PluginType.LV2, pan = 1 },
}

for _, format in ipairs (formats) do
    local track = Session:new_audio_track (2, 2, nil, 1, format.name, ARDOUR.PresentationInfo.max_order,
                                           ARDOUR.TrackMode.Normal, true, false):front ()
    local sine = ARDOUR.LuaAPI.new_luaproc (Session, "SinGen")
    brulator.expect (not sine:isnil (), "no sine generator")
    track:add_processor_by_index (sine, 0, nil, true)

    local processor = ARDOUR.LuaAPI.new_plugin (Session, format.id, format.type, "")
    brulator.expect (not processor:isnil (), "Ardour cannot load the " .. format.name)
    brulator.expect (track:add_processor_by_index (processor, 1, nil, true) == 0, "the " .. format.name .. " does not fit its track")

    -- Each format's track on one side of the master bus (a stereo track's panner is a
    -- balance): the VST3 left, the LV2 right.
    local balance = track:pan_azimuth_control ()
    brulator.expect (not balance:isnil (), "no panner on the " .. format.name .. " track")
    balance:set_value (format.pan, PBD.GroupControlDisposition.NoGroup)

    local plugin = processor:to_insert ():plugin (0)
    local program = plugin:preset_by_label (brulator.program)
    brulator.expect (program, format.name .. " lists no program " .. brulator.program)
    brulator.expect (plugin:load_preset (program), format.name .. " did not load " .. brulator.program)
end

brulator.settle ()
brulator.say ("program", brulator.readBrule (brulator.track ("VST3")))
brulator.export ("program")

for _, format in ipairs (formats) do
    brulator.setBrule (brulator.track (format.name), 25)
end

brulator.settle ()
brulator.say ("edited", brulator.readBrule (brulator.track ("VST3")), brulator.readBrule (brulator.track ("LV2")))
brulator.export ("edited")

brulator.expect (Session:save_state ("", false, false, false, false, false) == 0, "save failed")
brulator.say ("saved")
close_session ()
brulator.say ("closed")

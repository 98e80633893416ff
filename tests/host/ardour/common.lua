-- Shared by the session scripts of the Ardour test. Everything they need comes from the
-- environment the test sets; every line the test reads starts with "brulator:".

brulator = {
    dir = os.getenv ("BRULATOR_SESSION_DIR"),
    vst3 = os.getenv ("BRULATOR_VST3_ID"),
    lv2 = os.getenv ("BRULATOR_LV2_URI"),
    preset = os.getenv ("BRULATOR_EXPORT_PRESET"),
    exports = os.getenv ("BRULATOR_EXPORT_DIR"),
    program = "Burnt to a Crisp",
}

-- Ardour prints through a buffer that a crash would lose: each line goes out at once.
function brulator.say (...)
    io.stdout:write ("brulator: " .. table.concat ({ ... }, " ") .. "\n")
    io.stdout:flush ()
end

function brulator.fail (why)
    brulator.say ("fail", why)
    os.exit (1)
end

function brulator.expect (condition, why)
    if not condition then brulator.fail (why) end
    return condition
end

-- The track of each format, found by its name.
function brulator.track (name)
    local route = Session:route_by_name (name)
    brulator.expect (not route:isnil (), "no track " .. name)
    return route:to_track ()
end

function brulator.plugin (track)
    local processor = track:nth_plugin (1)
    brulator.expect (not processor:isnil (), "no plug-in on " .. track:name ())
    return processor
end

-- BRULE as the host holds it: the VST3's first parameter (normalised), the LV2's property.
function brulator.bruleControl (processor)
    local automatable = processor:to_automatable ()

    for parameter in automatable:all_automatable_params ():iter () do
        local control = automatable:automation_control (parameter, false)

        if not control:isnil () and string.sub (control:name (), -6) == ":brule" then
            return control
        end
    end
end

function brulator.readBrule (track)
    local processor = brulator.plugin (track)

    if track:name () == "VST3" then
        return ARDOUR.LuaAPI.get_processor_param (processor, 0) * 100
    end

    return brulator.expect (brulator.bruleControl (processor), "no BRULE property"):get_value ()
end

function brulator.setBrule (track, percent)
    local processor = brulator.plugin (track)

    if track:name () == "VST3" then
        brulator.expect (ARDOUR.LuaAPI.set_processor_param (processor, 0, percent / 100), "VST3 BRULE not set")
    else
        brulator.expect (brulator.bruleControl (processor), "no BRULE property"):set_value (percent, PBD.GroupControlDisposition.NoGroup)
    end
end

-- Two seconds of the master bus into <name>.wav: the VST3's track on the left, the LV2's on
-- the right.
function brulator.export (name)
    brulator.say ("exporting", name)
    local export = Session:simple_export ()
    brulator.expect (export:set_preset (brulator.preset), "no export preset")
    export:set_folder (brulator.exports)
    export:set_name (name)
    export:set_range (0, 2 * Session:nominal_sample_rate ())
    brulator.expect (export:run_export (), "export " .. name .. " failed")
    brulator.say ("exported", name)
end

function brulator.settle ()
    ARDOUR.LuaAPI.usleep (1500000)
end

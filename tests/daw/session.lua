-- One phase of the DAW test, run by ardour7-lua (Ardour's Lua session tool,
-- "None (Dummy)" backend) from tests/daw/run-ardour-test. The phase and its
-- figures come from the environment:
--   DAW_PHASE   create | run | reload
--   DAW_DIR, DAW_NAME, DAW_RATE    the session folder, its name and rate
--   DAW_FRAMES  the voice's length, DAW_TAIL the samples exported after it
--   DAW_TRACKS  "name:channels:format:kind,..."   format lv2|vst3,
--               kind plain|step|ramp (see run_track)
--   DAW_EVENTS  "T1,T2,T3,T4,T5" sample positions of the automation events
--   DAW_OUT     the folder each track's export goes to (OUT/<track>/export.wav)
--   DAW_MANIFEST (create) where the list of source files is written
--   DAW_REPORT  (run, reload) where the parameter values Ardour reports go;
--               DAW_REPORT.insert (run) and DAW_REPORT.generic every control
--               of each LV2 on a plain track, as its generic panel reads it;
--               DAW_REPORT.presets (run) the presets Ardour offers for it;
--               DAW_REPORT.outputs (reload) its output controls, read while
--               the session plays
--   DAW_LV2_URI the LV2's URI
--
-- create: a session with one track per entry, each output wired to the master
--         explicitly (a new track's automatic connection may come too late for
--         the save), and one whole-file region per track made by bouncing a
--         silent range of the voice's length: the shell then writes the voice
--         into those source files (Ardour 7.3's Lua has no import call).
-- run:    inserts the built LV2 or VST3 on each track, sets the setting and the
--         automation, exports every track alone, saves.
-- reload: a fresh process loads the saved session, reports the parameters,
--         exports every track again, then plays and reads the LV2's outputs.

local function env (name)
	local v = os.getenv (name)
	assert (v ~= nil and v ~= "", "missing " .. name)
	return v
end

local phase = env ("DAW_PHASE")
local dir, name, rate = env ("DAW_DIR"), env ("DAW_NAME"), tonumber (env ("DAW_RATE"))
local LV2_URI = env ("DAW_LV2_URI")

local tracks = {}
for entry in env ("DAW_TRACKS"):gmatch ("[^,]+") do
	local n, ch, fmt, kind = entry:match ("^([^:]+):(%d):(%w+):(%w+)$")
	assert (n, "bad track entry " .. entry)
	tracks[#tracks + 1] = { name = n, channels = tonumber (ch), format = fmt, kind = kind }
end

-- The parameters the test touches: ID, the label the VST3 and the LV2 show, range.
local PARAMS = {
	mainBypass = { "Main Bypass", 0, 1 },
	lowGain = { "Low", -18, 18 },
	midGain = { "Mid", -18, 18 },
	airGain = { "Air", -18, 18 },
	compThresh = { "Comp Threshold", -60, 0 },
	compMakeup = { "Comp Makeup", 0, 24 },
	characterBypass = { "Character Bypass", 0, 1 },
	deEssFreq = { "De-Esser Freq", 3000, 10000 },
	deEssAmount = { "De-Esser Amount", 0, 100 },
	width = { "Width", 0, 200 },
	reverbMix = { "Reverb Mix", 0, 100 },
	outputGain = { "Output Gain", -48, 48 },
	limiterOn = { "Limiter", 0, 1 },
	limiterCeiling = { "Limiter Ceiling", -12, 0 },
}
-- The setting: every section touched, the Character section switched off.
-- Each value is an exact binary fraction of its range, so that the VST3's
-- normalised value carries it exactly.
local SETTING = {
	{ "lowGain", -4.5 }, { "midGain", 4.5 }, { "airGain", -4.5 },
	{ "compThresh", -30 }, { "compMakeup", 6 },
	{ "characterBypass", 1 },
	{ "width", 150 }, { "reverbMix", 25 },
}
local STEP_GAIN = -12 -- dB, outputGain after the step and at the ramp's start
-- The limiting track's additions: 12 dB more output into a -3 dBTP ceiling.
local LIMITING = { { "outputGain", 12 }, { "limiterOn", 1 }, { "limiterCeiling", -3 } }

-- The controls of an inserted Ondrel by parameter ID, the designated bypass
-- control Ardour's own bypass button drives ("Bypass" in the VST3, the LV2
-- "Enabled" port), and every plug-in control by its label.
local function controls (proc, format)
	local a = proc:to_automatable ()
	local byId, hostBypass, all = {}, nil, {}
	local labels = {}
	for id, p in pairs (PARAMS) do labels[p[1]] = id end
	for param in a:all_automatable_params ():iter () do
		local ac = a:automation_control (param, false)
		if not ac:isnil () and param:type () == ARDOUR.AutomationType.PluginAutomation then
			local n = ac:name ()
			all[#all + 1] = { n, ac }
			if labels[n] then byId[labels[n]] = ac end
			if format == "lv2" then
				if n == "Enabled" or proc:to_insert ():plugin (0):parameter_label (param:id ()) == "Enabled" then hostBypass = ac end
			elseif n == "Bypass" then
				hostBypass = ac
			end
		end
	end
	return byId, hostBypass, all
end

-- Plug-in units to what the control takes: the LV2's control ports take
-- plug-in units, the VST3's parameters 0..1.
local function toControl (format, id, value)
	if format == "lv2" then return value end
	local p = PARAMS[id]
	return (value - p[2]) / (p[3] - p[2])
end
local function fromControl (format, id, value)
	if format == "lv2" then return value end
	local p = PARAMS[id]
	return p[2] + value * (p[3] - p[2])
end

local function insert (track, format)
	local proc
	if format == "lv2" then
		proc = ARDOUR.LuaAPI.new_plugin (Session, LV2_URI, ARDOUR.PluginType.LV2, "")
	else
		proc = ARDOUR.LuaAPI.new_plugin (Session, "Ondrel", ARDOUR.PluginType.VST3, "")
	end
	assert (not proc:isnil (), "cannot load the " .. format)
	assert (track:add_processor_by_index (proc, 0, nil, true) == 0, "cannot insert the " .. format)
	return proc
end

local function ondrel_of (track)
	local proc = track:nth_plugin (0)
	assert (not proc:isnil (), track:name () .. " has no plug-in")
	return proc
end

-- A lane of automation, played back: points {sample, value in plug-in units}.
-- BeatTime (Ardour's default for plug-in lanes) keeps the positions used here
-- exactly: they are whole multiples of 1/60 s at 120 bpm.
local function automate (ac, format, id, points, discrete)
	local al = ac:alist ()
	al:clear_list ()
	if discrete then al:set_interpolation (Evoral.InterpolationStyle.Discrete) end
	for _, pt in ipairs (points) do
		al:add (Temporal.timepos_t (pt[1]), toControl (format, id, pt[2]), false, false)
	end
	ac:set_automation_state (ARDOUR.AutoState.Play)
end

local function events ()
	local t = {}
	for v in env ("DAW_EVENTS"):gmatch ("[^,]+") do t[#t + 1] = tonumber (v) end
	return t
end

-- The kinds of track:
--   plain  the setting
--   step   the setting; outputGain steps 0 -> STEP_GAIN dB at T1 (a discrete
--          lane), mainBypass on at T4 and off at T5 (a discrete lane)
--   ramp   the setting; outputGain ramps STEP_GAIN -> 0 dB from T2 to T3 (a
--          linear lane); Ardour's own bypass on at T4 and off at T5
--   limit  the setting and LIMITING: the limiter on, reporting its latency
local function run_track (track, plan)
	local proc = ondrel_of (track)
	local byId, hostBypass = controls (proc, plan.format)
	local function set (list)
		for _, s in ipairs (list) do
			assert (byId[s[1]], "no control for " .. s[1])
			byId[s[1]]:set_value (toControl (plan.format, s[1], s[2]), PBD.GroupControlDisposition.NoGroup)
		end
	end
	set (SETTING)
	if plan.kind == "limit" then set (LIMITING) end
	local T = events ()
	if plan.kind == "step" then
		automate (byId.outputGain, plan.format, "outputGain", { { 0, 0 }, { T[1], STEP_GAIN } }, true)
		automate (byId.mainBypass, plan.format, "mainBypass", { { 0, 0 }, { T[4], 1 }, { T[5], 0 } }, true)
	elseif plan.kind == "ramp" then
		automate (byId.outputGain, plan.format, "outputGain", { { 0, STEP_GAIN }, { T[2], STEP_GAIN }, { T[3], 0 } }, false)
		assert (hostBypass, "no host bypass control")
		-- Ardour's bypass switch sets this control (inverted for the LV2's
		-- "Enabled" port); here its lane switches it during the export.
		local on, off = 1, 0
		if plan.format == "lv2" then on, off = 0, 1 end
		local al = hostBypass:alist ()
		al:clear_list ()
		al:set_interpolation (Evoral.InterpolationStyle.Discrete)
		al:add (Temporal.timepos_t (0), off, false, false)
		al:add (Temporal.timepos_t (T[4]), on, false, false)
		al:add (Temporal.timepos_t (T[5]), off, false, false)
		hostBypass:set_automation_state (ARDOUR.AutoState.Play)
	end
end

local function report (file)
	local out = assert (io.open (file, "w"))
	for _, plan in ipairs (tracks) do
		local proc = ondrel_of (Session:route_by_name (plan.name))
		local byId = controls (proc, plan.format)
		for _, s in ipairs (SETTING) do
			local ac = byId[s[1]]
			out:write (string.format ("%s %s %s %.6f %.6f\n", plan.name, plan.format, s[1], s[2],
				fromControl (plan.format, s[1], ac:get_value ())))
		end
	end
	out:close ()
end

-- The LV2s on plain tracks, as (plan, plug-in processor) pairs: what the
-- reports on the LV2's own face look at.
local function plain_lv2s ()
	local i = 0
	return function ()
		repeat
			i = i + 1
			local plan = tracks[i]
			if plan and plan.format == "lv2" and plan.kind == "plain" then
				return plan, ondrel_of (Session:route_by_name (plan.name))
			end
		until plan == nil
	end
end

-- Every control of each LV2 on a plain track, as Ardour's generic panel reads
-- it: "track value label" lines.
local function report_generic (file)
	local out = assert (io.open (file, "w"))
	for plan, proc in plain_lv2s () do
		local _, _, all = controls (proc, plan.format)
		for _, c in ipairs (all) do
			out:write (string.format ("%s %.6f %s\n", plan.name, c[2]:get_value (), c[1]))
		end
	end
	out:close ()
end

-- The presets Ardour offers for each LV2 on a plain track (its plug-in window's
-- preset menu): "track label" lines.
local function report_presets (file)
	local out = assert (io.open (file, "w"))
	for plan, proc in plain_lv2s () do
		for pr in proc:to_insert ():plugin (0):get_info ():get_presets (false):iter () do
			out:write (string.format ("%s %s\n", plan.name, pr.label))
		end
	end
	out:close ()
end

-- The output controls of each LV2 on a plain track, which Ardour's generic
-- panel draws as meters, read as the transport plays the voice: "track
-- largest-value label" lines, the largest of 60 readings 50 ms apart. The
-- Character section (off in the setting) is switched on first, its de-esser
-- at 4 kHz and 60 %, so that it works on the voice's sibilants (1.7 dB at
-- most in ondrel-render's meters).
local DE_ESSING = { { "characterBypass", 0 }, { "deEssFreq", 4000 }, { "deEssAmount", 60 } }
local function report_outputs (file)
	local outputs = {}
	for plan, proc in plain_lv2s () do
		local byId = controls (proc, plan.format)
		for _, s in ipairs (DE_ESSING) do
			assert (byId[s[1]], "no control for " .. s[1])
			byId[s[1]]:set_value (toControl (plan.format, s[1], s[2]), PBD.GroupControlDisposition.NoGroup)
		end
		local plugin = proc:to_insert ():plugin (0)
		-- Ardour reads a control by its place among the control ports.
		local nth = 0
		for i = 0, plugin:parameter_count () - 1 do
			if plugin:parameter_is_control (i) then
				if plugin:parameter_is_output (i) then
					outputs[#outputs + 1] = { plan.name, proc, nth, -1e9, plugin:parameter_label (i) }
				end
				nth = nth + 1
			end
		end
	end
	Session:request_locate (0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (200000)
	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	for _ = 1, 60 do
		ARDOUR.LuaAPI.usleep (50000)
		for _, o in ipairs (outputs) do
			local value, refs = ARDOUR.LuaAPI.get_processor_param (o[2], o[3], false)
			assert (refs[3], "Ardour cannot read " .. o[5])
			o[4] = math.max (o[4], value)
		end
	end
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	local out = assert (io.open (file, "w"))
	for _, o in ipairs (outputs) do
		out:write (string.format ("%s %.6f %s\n", o[1], o[4], o[5]))
	end
	out:close ()
end

local function export_all ()
	local frames = tonumber (env ("DAW_FRAMES")) + tonumber (env ("DAW_TAIL"))
	local out = env ("DAW_OUT")
	for _, plan in ipairs (tracks) do
		for _, other in ipairs (tracks) do
			local r = Session:route_by_name (other.name)
			r:mute_control ():set_value (other.name == plan.name and 0 or 1, PBD.GroupControlDisposition.NoGroup)
		end
		ARDOUR.LuaAPI.usleep (50000)
		local e = Session:simple_export ()
		assert (e:set_preset ("5a0e4f0c-6b1d-4e57-9d2a-0e0d7e1a0002"), "no float WAV export preset")
		e:set_folder (out .. "/" .. plan.name)
		e:set_range (0, frames)
		assert (e:run_export (), "export of " .. plan.name .. " failed")
		print ("exported " .. plan.name)
	end
end

if phase == "create" then
	assert (create_session (dir, name, rate), "cannot create the session")
	local master = Session:master_out ()
	local manifest = assert (io.open (env ("DAW_MANIFEST"), "w"))
	local frames = tonumber (env ("DAW_FRAMES"))
	for _, plan in ipairs (tracks) do
		local tl = Session:new_audio_track (plan.channels, 2, nil, 1, plan.name,
			ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
		local track = tl:front ()
		local outs = track:output ()
		outs:disconnect_all (nil)
		for c = 0, 1 do
			outs:audio (c):connect (master:input ():audio (c):name ())
		end
		local region = track:bounce_range (0, frames, ARDOUR.InterThreadInfo (), track:main_outs (), false, plan.name)
		assert (not region:isnil (), "bounce failed")
		local ar = region:to_audioregion ()
		ar:set_fade_in_active (false)
		ar:set_fade_out_active (false)
		track:playlist ():add_region (region, Temporal.timepos_t (0), 1, false, 0, 0, false)
		assert (ar:n_channels () == plan.channels, "the bounce has " .. ar:n_channels () .. " channels")
		for c = 0, plan.channels - 1 do
			manifest:write (string.format ("%s %d %s\n", plan.name, c, ar:source (c):to_filesource ():path ()))
		end
	end
	manifest:close ()
	Session:save_state ("", false, false, false, false, false)
elseif phase == "run" then
	assert (load_session (dir, name), "cannot load the session")
	local f = assert (io.open (env ("DAW_OUT") .. "/block-size", "w"))
	f:write (string.format ("%d\n", Session:get_block_size ()))
	f:close ()
	for _, plan in ipairs (tracks) do
		insert (Session:route_by_name (plan.name), plan.format)
	end
	ARDOUR.LuaAPI.usleep (100000)
	report_generic (env ("DAW_REPORT") .. ".insert")
	report_presets (env ("DAW_REPORT") .. ".presets")
	for _, plan in ipairs (tracks) do
		run_track (Session:route_by_name (plan.name), plan)
	end
	ARDOUR.LuaAPI.usleep (100000)
	report (env ("DAW_REPORT"))
	report_generic (env ("DAW_REPORT") .. ".generic")
	export_all ()
	-- Saved unmuted, as a person would leave it.
	for _, plan in ipairs (tracks) do
		Session:route_by_name (plan.name):mute_control ():set_value (0, PBD.GroupControlDisposition.NoGroup)
	end
	Session:save_state ("", false, false, false, false, false)
elseif phase == "reload" then
	assert (load_session (dir, name), "cannot load the session")
	ARDOUR.LuaAPI.usleep (100000)
	report (env ("DAW_REPORT"))
	report_generic (env ("DAW_REPORT") .. ".generic")
	export_all ()
	-- Last, so that the playing moves nothing the exports are checked on.
	report_outputs (env ("DAW_REPORT") .. ".outputs")
else
	error ("unknown phase " .. phase)
end
close_session ()
print ("phase " .. phase .. " done")

// Writes the LV2 bundle's Turtle at build time from the parameter table, the
// factory presets and the port layout, so that the description hosts read
// can never disagree with the binary.
//
//   ondrel-lv2ttl <bundle folder> <minor version> <micro version> <company>
//                 <website> <email> <with-ui: 0|1>
#include "../../source/lv2/Lv2Ports.h"
#include "../../source/lv2/Lv2Uris.h"
#include "../../source/parameters/FactoryPresets.h"
#include "../../source/parameters/ParameterTable.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace
{
using Lv2Ports::Variant;

struct Maker
{
    std::string company, website, email;
};

// The shortest fixed-point decimal that reads back as the same float, always
// with a point (a Turtle decimal, never an integer or an exponent).
std::string decimal (float value)
{
    char text[64] = {};
    for (int places = 1; places <= 9; ++places)
    {
        std::snprintf (text, sizeof (text), "%.*f", places, (double) value);
        if (std::strtof (text, nullptr) == value)
            break;
    }
    return text;
}

// A Turtle string literal (the names are plain text, but quote them safely).
std::string literal (const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string uri (const std::string& u) { return "<" + u + ">"; }

std::string presetUri (const FactoryPreset& preset)
{
    std::string name;
    for (const char* c = preset.name; *c != 0; ++c)
        if (*c != ' ')
            name += *c;
    return Lv2Uris::presetPrefix + name;
}

const char* unitOf (Readout readout)
{
    switch (readout)
    {
        case Readout::decibels: return "units:db";
        case Readout::hertz: return "units:hz";
        case Readout::milliseconds: return "units:ms";
        case Readout::percent: return "units:pc";
        case Readout::ratio:
        case Readout::onOff: break;
    }
    return nullptr;
}

// Frequencies and times are heard (and set) on a logarithmic scale.
bool isLogarithmic (Readout readout) { return readout == Readout::hertz || readout == Readout::milliseconds; }

const char* prefixes =
    "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n"
    "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n\n";

const char* appliesToBoth()
{
    static const std::string text = "lv2:appliesTo " + uri (Lv2Uris::stereo) + " , " + uri (Lv2Uris::mono);
    return text.c_str();
}

// What the editor needs from a host: the instance (the editor is the
// processor's own), a parent window and the host's idle calls to run its
// event loop; resizing and gestures where the host offers them. In the
// manifest, so that the bundle's files are the same with or without it.
void userInterface (std::ostringstream& t)
{
    t << uri (Lv2Uris::ui) << "\n"
      << "    a ui:X11UI ;\n"
      << "    ui:binary <" << Lv2Uris::binary << "> ;\n"
      << "    lv2:requiredFeature ui:idleInterface , ui:parent , <http://lv2plug.in/ns/ext/instance-access> ;\n"
      << "    lv2:optionalFeature ui:resize , ui:touch ;\n"
      << "    lv2:extensionData ui:idleInterface , ui:resize .\n\n";
}

std::string manifest (bool withUi)
{
    std::ostringstream t;
    t << prefixes;
    for (const char* plugin : { Lv2Uris::stereo, Lv2Uris::mono })
        t << uri (plugin) << "\n    a lv2:Plugin ;\n    lv2:binary <" << Lv2Uris::binary
          << "> ;\n    rdfs:seeAlso <Ondrel.ttl> .\n\n";
    if (withUi)
        userInterface (t);
    for (const auto& preset : FactoryPresets::presets)
        t << uri (presetUri (preset)) << "\n    a pset:Preset ;\n    " << appliesToBoth() << " ;\n    rdfs:label "
          << literal (preset.name) << " ;\n    rdfs:seeAlso <presets.ttl> .\n\n";
    return t.str();
}

void controlPort (std::ostringstream& t, uint32_t index, const ParameterInfo& p)
{
    t << "    [\n        a lv2:InputPort , lv2:ControlPort ;\n"
      << "        lv2:index " << index << " ;\n"
      << "        lv2:symbol " << literal (p.id) << " ;\n"
      << "        lv2:name " << literal (p.hostName) << " ;\n"
      << "        lv2:default " << decimal (p.defaultValue) << " ;\n"
      << "        lv2:minimum " << decimal (p.minimum) << " ;\n"
      << "        lv2:maximum " << decimal (p.maximum);
    if (p.isSwitch())
        t << " ;\n        lv2:portProperty lv2:toggled , lv2:integer";
    else if (isLogarithmic (p.readout))
        t << " ;\n        lv2:portProperty pprop:logarithmic";
    if (const char* unit = unitOf (p.readout))
        t << " ;\n        units:unit " << unit;
    t << "\n    ]";
}

void enabledPort (std::ostringstream& t)
{
    t << "    [\n        a lv2:InputPort , lv2:ControlPort ;\n"
      << "        lv2:index " << Lv2Ports::enabled << " ;\n"
      << "        lv2:symbol \"enabled\" ;\n"
      << "        lv2:name \"Enabled\" ;\n"
      << "        lv2:designation lv2:enabled ;\n"
      << "        lv2:default 1 ;\n        lv2:minimum 0 ;\n        lv2:maximum 1 ;\n"
      << "        lv2:portProperty lv2:toggled , lv2:integer\n    ]";
}

// An output control in dB, as Ardour's generic panel draws it (a meter).
void reductionPort (std::ostringstream& t, uint32_t index, const char* symbol, const char* name, int maximum)
{
    t << "    [\n        a lv2:OutputPort , lv2:ControlPort ;\n"
      << "        lv2:index " << index << " ;\n"
      << "        lv2:symbol " << literal (symbol) << " ;\n"
      << "        lv2:name " << literal (name) << " ;\n"
      << "        lv2:default 0 ;\n        lv2:minimum 0 ;\n        lv2:maximum " << maximum << " ;\n"
      << "        lv2:portProperty lv2:connectionOptional ;\n"
      << "        units:unit units:db\n    ]";
}

// The look-ahead the limiter adds, in samples, for the host to compensate.
void latencyPort (std::ostringstream& t, uint32_t index)
{
    t << "    [\n        a lv2:OutputPort , lv2:ControlPort ;\n"
      << "        lv2:index " << index << " ;\n"
      << "        lv2:symbol \"latency\" ;\n"
      << "        lv2:name \"Latency\" ;\n"
      << "        lv2:designation lv2:latency ;\n"
      << "        lv2:portProperty lv2:reportsLatency , lv2:integer , lv2:connectionOptional , pprop:notOnGUI ;\n"
      << "        lv2:default 0 ;\n        lv2:minimum 0 ;\n        lv2:maximum 1024 ;\n"
      << "        units:unit units:frame\n    ]";
}

// An output control in LUFS, a unit LV2 does not name: described here.
void loudnessPort (std::ostringstream& t, uint32_t index, const char* symbol, const char* name)
{
    t << "    [\n        a lv2:OutputPort , lv2:ControlPort ;\n"
      << "        lv2:index " << index << " ;\n"
      << "        lv2:symbol " << literal (symbol) << " ;\n"
      << "        lv2:name " << literal (name) << " ;\n"
      << "        lv2:default " << Lv2Ports::lowestLoudness << " ;\n"
      << "        lv2:minimum " << Lv2Ports::lowestLoudness << " ;\n"
      << "        lv2:maximum " << Lv2Ports::highestLoudness << " ;\n"
      << "        lv2:portProperty lv2:connectionOptional ;\n"
      << "        units:unit [\n"
      << "            a units:Unit ;\n"
      << "            rdfs:label \"loudness units relative to full scale\" ;\n"
      << "            units:symbol \"LUFS\" ;\n"
      << "            units:render \"%.1f LUFS\"\n"
      << "        ]\n    ]";
}

// The audio ports' groups, so that hosts know the channels (left and right,
// or the one centre channel) and route a stereo track to the stereo plug-in.
std::string groupUri (Variant v, bool input)
{
    return std::string (Lv2Uris::stereo) + (v == Variant::mono ? "#mono-" : "#") + (input ? "input" : "output");
}

const char* designation (Variant v, uint32_t channel)
{
    return v == Variant::mono ? "pg:center" : (channel == 0 ? "pg:left" : "pg:right");
}

void audioPort (std::ostringstream& t, Variant v, bool input, uint32_t channel)
{
    const bool mono = v == Variant::mono;
    const std::string direction = input ? (mono ? "Input" : "In") : (mono ? "Output" : "Out");
    const std::string name = mono ? direction : std::string (channel == 0 ? "Left " : "Right ") + direction;
    t << "    [\n        a lv2:AudioPort , " << (input ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n"
      << "        lv2:index " << (input ? Lv2Ports::audioIn (v, channel) : Lv2Ports::audioOut (v, channel)) << " ;\n"
      << "        lv2:symbol " << literal (input ? Lv2Ports::audioInSymbol (v, channel) : Lv2Ports::audioOutSymbol (v, channel)) << " ;\n"
      << "        lv2:name " << literal (name) << " ;\n"
      << "        pg:group " << uri (groupUri (v, input)) << " ;\n"
      << "        lv2:designation " << designation (v, channel) << "\n    ]";
}

void group (std::ostringstream& t, Variant v, bool input)
{
    t << uri (groupUri (v, input)) << "\n"
      << "    a " << (input ? "pg:InputGroup" : "pg:OutputGroup") << " , "
      << (v == Variant::mono ? "pg:MonoGroup" : "pg:StereoGroup") << " ;\n"
      << "    lv2:name " << literal (input ? "Input" : "Output") << " ;\n"
      << "    lv2:symbol " << literal (input ? "input" : "output") << " .\n\n";
}

void plugin (std::ostringstream& t, Variant v, int minor, int micro, const Maker& maker, bool withUi)
{
    const bool mono = v == Variant::mono;
    t << uri (mono ? Lv2Uris::mono : Lv2Uris::stereo) << "\n"
      << "    a lv2:Plugin , lv2:DynamicsPlugin , doap:Project ;\n"
      << "    doap:name " << literal (mono ? "Ondrel Mono" : "Ondrel") << " ;\n"
      << "    doap:license <https://spdx.org/licenses/GPL-3.0-only> ;\n"
      << "    doap:maintainer [\n"
      << "        foaf:name " << literal (maker.company) << " ;\n"
      << "        foaf:homepage " << uri (maker.website) << " ;\n"
      << "        foaf:mbox " << uri ("mailto:" + maker.email) << "\n    ] ;\n"
      << "    lv2:minorVersion " << minor << " ;\n"
      << "    lv2:microVersion " << micro << " ;\n"
      << "    lv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options ;\n"
      << "    lv2:extensionData state:interface ;\n"
      << "    pg:mainInput " << uri (groupUri (v, true)) << " ;\n"
      << "    pg:mainOutput " << uri (groupUri (v, false)) << " ;\n";
    if (withUi)
        t << "    ui:ui " << uri (Lv2Uris::ui) << " ;\n";
    t << "    lv2:port\n";

    for (size_t i = 0; i < Lv2Ports::numFirstRelease; ++i)
    {
        controlPort (t, Lv2Ports::parameter (v, (int) i), ParameterTable::all[i]);
        t << " ,\n";
    }
    enabledPort (t);

    const auto channels = Lv2Ports::numChannels (v);
    for (bool input : { true, false })
        for (uint32_t ch = 0; ch < channels; ++ch)
        {
            t << " ,\n";
            audioPort (t, v, input, ch);
        }
    // The compressor's reduction can go beyond 40 dB with a loud input, a low
    // threshold and ratio 20; the de-esser's never beyond its floor (9.1 dB).
    t << " ,\n";
    reductionPort (t, Lv2Ports::gainReduction (v), "gainReduction", "Gain Reduction", 40);
    t << " ,\n";
    reductionPort (t, Lv2Ports::deEssReduction (v), "deEssReduction", "De-Esser Reduction", 10);
    for (size_t i = Lv2Ports::numFirstRelease; i < ParameterTable::all.size(); ++i)
    {
        t << " ,\n";
        controlPort (t, Lv2Ports::parameter (v, (int) i), ParameterTable::all[i]);
    }
    // The limiter never takes more than its ceiling's range and a loud input
    // allow; 24 dB is beyond anything usable.
    t << " ,\n";
    reductionPort (t, Lv2Ports::limiterReduction (v), "limiterReduction", "Limiter Reduction", 24);
    t << " ,\n";
    latencyPort (t, Lv2Ports::latency (v));
    t << " ,\n";
    loudnessPort (t, Lv2Ports::momentaryLoudness (v), "momentaryLoudness", "Momentary Loudness");
    t << " ,\n";
    loudnessPort (t, Lv2Ports::shortTermLoudness (v), "shortTermLoudness", "Short-Term Loudness");
    t << " ,\n";
    loudnessPort (t, Lv2Ports::integratedLoudness (v), "integratedLoudness", "Integrated Loudness");
    t << " .\n\n";
    group (t, v, true);
    group (t, v, false);
}

std::string plugins (int minor, int micro, const Maker& maker, bool withUi)
{
    std::ostringstream t;
    t << prefixes;
    plugin (t, Variant::stereo, minor, micro, maker, withUi);
    plugin (t, Variant::mono, minor, micro, maker, withUi);
    return t.str();
}

std::string presets()
{
    std::ostringstream t;
    t << prefixes << uri (Lv2Uris::factoryPreset) << "\n"
      << "    a rdf:Property ;\n"
      << "    rdfs:label \"factory preset\" ;\n"
      << "    rdfs:comment \"The name of the factory preset to load, as the editor's preset menu loads it.\" ;\n"
      << "    rdfs:range xsd:string .\n\n";
    for (const auto& preset : FactoryPresets::presets)
    {
        t << uri (presetUri (preset)) << "\n    a pset:Preset ;\n    " << appliesToBoth() << " ;\n"
          << "    rdfs:label " << literal (preset.name) << " ;\n"
          << "    state:state [ " << uri (Lv2Uris::factoryPreset) << " " << literal (preset.name) << " ] ;\n"
          << "    lv2:port";
        // The ports a preset sets, in host order; the gains and the main
        // switch are not among them, as loading a preset never changes them.
        bool first = true;
        for (const auto& p : ParameterTable::all)
            for (const auto& [id, value] : preset.values)
                if (std::string (id) == p.id)
                {
                    t << (first ? "\n" : " ,\n") << "        [ lv2:symbol " << literal (id) << " ; pset:value "
                      << decimal (value) << " ]";
                    first = false;
                }
        t << " .\n\n";
    }
    return t.str();
}

bool write (const std::string& folder, const char* name, const std::string& text)
{
    std::ofstream out (folder + "/" + name, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (! out)
        std::cerr << "ondrel-lv2ttl: cannot write " << folder << "/" << name << "\n";
    return static_cast<bool> (out);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 8)
    {
        std::cerr << "usage: ondrel-lv2ttl <bundle folder> <minor> <micro> <company> <website> <email> <with-ui 0|1>\n";
        return 2;
    }

    const std::string folder = argv[1];
    const int minor = std::atoi (argv[2]), micro = std::atoi (argv[3]);
    const Maker maker { argv[4], argv[5], argv[6] };
    const bool withUi = std::string (argv[7]) == "1";

    const bool ok = write (folder, "manifest.ttl", manifest (withUi))
                    && write (folder, "Ondrel.ttl", plugins (minor, micro, maker, withUi))
                    && write (folder, "presets.ttl", presets());
    return ok ? 0 : 1;
}

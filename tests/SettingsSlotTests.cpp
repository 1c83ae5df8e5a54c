// The A/B settings slots: switching and copying, undo, the audio across a
// switch, the host chunk with B shown and a chunk from before the slots.
// (The renderer on a state with B shown: RendererTests.)
#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "XmlLimits.h"
#include "parameters/ParameterTable.h"

#include <map>

using namespace test;

namespace
{
// Every host parameter's value, by ID, read from the parameter table.
std::map<juce::String, float> valuesOf (OndrelAudioProcessor& p)
{
    std::map<juce::String, float> v;
    for (const auto& info : ParameterTable::all)
        v[info.id] = p.apvts.getRawParameterValue (info.id)->load();
    return v;
}

// What makes one slot: every parameter, "HQ saturation" and the preset record.
struct Slot
{
    std::map<juce::String, float> values;
    bool hq;
    juce::String preset;

    explicit Slot (OndrelAudioProcessor& p)
        : values (valuesOf (p)), hq (p.isHqSaturationOn()), preset (p.getCurrentPresetDisplayName()) {}

    bool operator== (const Slot& o) const { return values == o.values && hq == o.hq && preset == o.preset; }
};

// Slot A: a factory preset, one dial moved, HQ on. Slot B, shown: A's
// settings with a section switch, both gains and two dials moved and HQ off.
void fillBothSlots (OndrelAudioProcessor& p)
{
    p.applyFactoryPreset ("Warm");
    setReal (p, ParamIDs::hpfFreq, 123.0f);
    p.setHqSaturation (true);
    p.switchSlot();
    setReal (p, ParamIDs::compBypass, 1.0f);
    setReal (p, ParamIDs::outputGain, -6.5f);
    setReal (p, ParamIDs::inputGain, 3.0f);
    setReal (p, ParamIDs::reverbMix, 40.0f);
    setReal (p, ParamIDs::width, 150.0f);
    p.setHqSaturation (false);
}

juce::MemoryBlock chunkOf (OndrelAudioProcessor& p)
{
    juce::MemoryBlock m;
    p.getStateInformation (m);
    return m;
}

void restore (OndrelAudioProcessor& p, const juce::MemoryBlock& m)
{
    p.setStateInformation (m.getData(), (int) m.getSize());
}

// The XML of a chunk, parsed by the framework's reader alone.
std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& m)
{
    return juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (m.getData()) + 8, (int) m.getSize() - 9));
}

juce::MemoryBlock chunkFromText (const juce::String& xml)
{
    juce::MemoryBlock m;
    juce::MemoryOutputStream out (m, false);
    const auto utf8 = xml.toUTF8();
    const auto n = (int) std::strlen (utf8);
    out.writeInt (0x21324356);
    out.writeInt (n);
    out.write (utf8, (size_t) n);
    out.writeByte (0);
    return m;
}

// A chunk as the build before the slots wrote it ("Warm", HPF at 123.45 Hz,
// reverb mix 17 %, HQ saturation on), byte for byte.
const char* const kChunkBeforeSlots =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS uiCurrentPresetName=\"Warm\" uiCurrentPresetIsUser=\"0\" "
    "uiCurrentPresetModified=\"1\" uiSavedWindowWidth=\"1200.0\" uiSavedWindowHeight=\"600.0\" uiSavedWindowSizeSet=\"0\" "
    "hqSaturation=\"1\"><PARAM id=\"airGain\" value=\"-1.80000114440918\"/><PARAM id=\"characterBypass\" value=\"0.0\"/>"
    "<PARAM id=\"compAttack\" value=\"14.0\"/><PARAM id=\"compBypass\" value=\"0.0\"/><PARAM id=\"compMakeup\" value=\"2.5\"/>"
    "<PARAM id=\"compRatio\" value=\"2.599999904632568\"/><PARAM id=\"compRelease\" value=\"95.0\"/>"
    "<PARAM id=\"compThresh\" value=\"-18.0\"/><PARAM id=\"deEssAmount\" value=\"14.0\"/><PARAM id=\"deEssFreq\" value=\"5800.0\"/>"
    "<PARAM id=\"highGain\" value=\"-1.0\"/><PARAM id=\"hpfFreq\" value=\"123.4499969482422\"/><PARAM id=\"inputGain\" value=\"0.0\"/>"
    "<PARAM id=\"lowGain\" value=\"1.0\"/><PARAM id=\"lpfFreq\" value=\"16500.0\"/><PARAM id=\"mainBypass\" value=\"0.0\"/>"
    "<PARAM id=\"midGain\" value=\"0.6000003814697266\"/><PARAM id=\"outputGain\" value=\"0.0\"/>"
    "<PARAM id=\"reverbDamping\" value=\"50.0\"/><PARAM id=\"reverbMix\" value=\"17.0\"/><PARAM id=\"reverbSize\" value=\"9.0\"/>"
    "<PARAM id=\"satDrive\" value=\"6.5\"/><PARAM id=\"satMix\" value=\"24.0\"/><PARAM id=\"spaceBypass\" value=\"0.0\"/>"
    "<PARAM id=\"toneBypass\" value=\"0.0\"/><PARAM id=\"width\" value=\"102.0\"/></PARAMETERS>";
} // namespace

TEST (SettingsSlots, SwitchShowsTheOtherCompleteSlotAndCopyMakesThemEqual)
{
    OndrelAudioProcessor p;
    EXPECT_FALSE (p.isSlotBShown());

    p.applyFactoryPreset ("Warm");
    setReal (p, ParamIDs::hpfFreq, 123.0f);
    p.setHqSaturation (true);
    const Slot a (p);

    // Until B is first used it is A: the first switch shows A's settings
    // as B, nothing changes but the letter.
    p.switchSlot();
    EXPECT_TRUE (p.isSlotBShown());
    EXPECT_TRUE (Slot (p) == a);

    // The host's automation and a preset act on the shown slot alone.
    setReal (p, ParamIDs::compBypass, 1.0f);
    setReal (p, ParamIDs::outputGain, -6.5f);
    p.applyFactoryPreset ("Podcast");
    setReal (p, ParamIDs::width, 150.0f);
    const Slot b (p);
    EXPECT_EQ (b.preset, "Podcast *");

    p.switchSlot();
    EXPECT_FALSE (p.isSlotBShown());
    EXPECT_TRUE (Slot (p) == a);
    p.switchSlot();
    EXPECT_TRUE (Slot (p) == b);

    // Copy: B's settings become A's too; B stays shown.
    p.copyShownSlotToOther();
    EXPECT_TRUE (p.isSlotBShown());
    EXPECT_TRUE (Slot (p) == b);
    p.switchSlot();
    EXPECT_FALSE (p.isSlotBShown());
    EXPECT_TRUE (Slot (p) == b);

    // A user preset saved from a slot holds that slot alone.
    ASSERT_TRUE (p.saveUserPreset ("SlotTest"));
    const auto xml = juce::parseXML (p.presetManager.getPresetFile ("SlotTest"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("OTHERSLOT"), nullptr);
    EXPECT_FALSE (xml->hasAttribute ("uiShownSlot"));
    p.presetManager.getPresetFile ("SlotTest").deleteFile();
}

TEST (SettingsSlots, SwitchAndCopyAreOneUndoStepEach)
{
    OndrelAudioProcessor p;
    fillBothSlots (p); // B shown
    const Slot b (p);
    p.switchSlot();
    const Slot a (p);
    p.switchSlot();

    // Undo the last switch: A shown again; redo: B.
    p.performUndo();
    EXPECT_FALSE (p.isSlotBShown());
    EXPECT_TRUE (Slot (p) == a);
    p.performRedo();
    EXPECT_TRUE (p.isSlotBShown());
    EXPECT_TRUE (Slot (p) == b);

    // Copy B to A, then undo it: A is what it was.
    p.copyShownSlotToOther();
    ASSERT_TRUE (p.canUndo());
    p.performUndo();
    EXPECT_TRUE (p.isSlotBShown());
    EXPECT_TRUE (Slot (p) == b);
    p.switchSlot();
    EXPECT_TRUE (Slot (p) == a);

    // Copying onto an equal slot changes nothing and files no step: two
    // undos take back the one copy and the switch before it.
    p.copyShownSlotToOther();
    p.copyShownSlotToOther();
    p.performUndo();
    p.performUndo();
    EXPECT_TRUE (p.isSlotBShown());
    EXPECT_TRUE (Slot (p) == b);
}

TEST (SettingsSlots, SwitchingGlidesAndCrossfadesAsTheHostsChangesDo)
{
    // The same change made by a switch and by the host at the same block
    // boundary gives the same audio, sample for sample; and it is no jump.
    auto run = [] (bool bySwitch)
    {
        Harness h (48000.0, 256);
        auto& p = *h.proc;
        p.switchSlot();
        setReal (p, ParamIDs::compBypass, 1.0f);
        setReal (p, ParamIDs::outputGain, -24.0f);
        setReal (p, ParamIDs::reverbMix, 30.0f);
        p.switchSlot(); // A (the defaults) shown
        h.prepare();

        auto audio = sine (2, 48000 / 4, 440.0, 48000.0, 0.5f);
        auto first = juce::AudioBuffer<float> (2, 4800);
        auto second = juce::AudioBuffer<float> (2, audio.getNumSamples() - 4800);
        for (int ch = 0; ch < 2; ++ch)
        {
            first.copyFrom (ch, 0, audio, ch, 0, 4800);
            second.copyFrom (ch, 0, audio, ch, 4800, second.getNumSamples());
        }
        h.process (first);
        if (bySwitch)
            p.switchSlot();
        else
        {
            setReal (p, ParamIDs::compBypass, 1.0f);
            setReal (p, ParamIDs::outputGain, -24.0f);
            setReal (p, ParamIDs::reverbMix, 30.0f);
        }
        h.process (second);
        return std::make_pair (first.getMagnitude (0, 4800 - 480, 480), second);
    };

    const auto [before, switched] = run (true);
    const auto set = run (false).second;
    EXPECT_EQ (maxAbsDiff (switched, set, 0, 0, switched.getNumSamples()), 0.0f);
    EXPECT_EQ (maxAbsDiff (switched, set, 1, 0, switched.getNumSamples()), 0.0f);

    // 24 dB down (the compressor's 8 dB or so given back) reached by a
    // glide: the first samples are still near the old level.
    EXPECT_GT (switched.getMagnitude (0, 0, 24), 0.8f * before);
    EXPECT_LT (switched.getMagnitude (0, switched.getNumSamples() - 4800, 4800), 0.3f * before);
}

TEST (SettingsSlots, AChunkWithBShownReloadsBothAndKeepsTheOldLayoutForB)
{
    OndrelAudioProcessor p;
    fillBothSlots (p);
    p.savedWindowWidth = 1000.0f;
    p.savedWindowHeight = 540.0f;
    p.savedWindowSizeSet = true;
    const Slot b (p);
    p.switchSlot();
    const Slot a (p);
    p.switchSlot();
    const auto chunk = chunkOf (p);

    // Into a fresh instance: B shown, A behind it, the window size as saved.
    OndrelAudioProcessor q;
    restore (q, chunk);
    EXPECT_TRUE (q.isSlotBShown());
    EXPECT_TRUE (Slot (q) == b);
    EXPECT_FALSE (q.canUndo());
    EXPECT_EQ (q.savedWindowWidth.load(), 1000.0f);
    EXPECT_TRUE (q.savedWindowSizeSet.load());
    const auto again = chunkOf (q);
    EXPECT_EQ (again, chunk);
    q.switchSlot();
    EXPECT_TRUE (Slot (q) == a);

    // The text, as any reader sees it: the shown slot (B) where a state has
    // always kept its values, one root attribute and one extra element for
    // the rest, within the shape the tolerant reader accepts.
    const auto* text = static_cast<const char*> (chunk.getData()) + 8;
    EXPECT_TRUE (XmlLimits::isSimpleXml (text, chunk.getSize() - 9));
    const auto xml = xmlOf (chunk);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("uiShownSlot"), "B");
    EXPECT_EQ (xml->getStringAttribute ("uiCurrentPresetName"), "Warm");
    EXPECT_FALSE (xml->hasAttribute ("hqSaturation"));

    int params = 0;
    for (auto* e : xml->getChildWithTagNameIterator ("PARAM"))
    {
        ++params;
        EXPECT_FLOAT_EQ ((float) e->getDoubleAttribute ("value"), b.values.at (e->getStringAttribute ("id")))
            << e->getStringAttribute ("id");
    }
    EXPECT_EQ (params, ParamIDs::count);

    auto* other = xml->getChildByName ("OTHERSLOT");
    ASSERT_NE (other, nullptr);
    EXPECT_EQ (other->getStringAttribute ("uiCurrentPresetName"), "Warm");
    EXPECT_TRUE (other->getBoolAttribute ("uiCurrentPresetModified"));
    EXPECT_TRUE (other->getBoolAttribute ("hqSaturation"));
    int otherParams = 0;
    for (auto* e : other->getChildWithTagNameIterator ("PARAM"))
    {
        ++otherParams;
        EXPECT_FLOAT_EQ ((float) e->getDoubleAttribute ("value"), a.values.at (e->getStringAttribute ("id")));
    }
    EXPECT_EQ (otherParams, ParamIDs::count);
}

TEST (SettingsSlots, AChunkFromBeforeTheSlotsLoadsIntoAWithBEqualToIt)
{
    const auto old = chunkFromText (kChunkBeforeSlots);
    OndrelAudioProcessor p;
    restore (p, old);
    EXPECT_FALSE (p.isSlotBShown());
    EXPECT_FLOAT_EQ (real (p, ParamIDs::hpfFreq), 123.45f);
    EXPECT_FLOAT_EQ (real (p, ParamIDs::reverbMix), 17.0f);
    EXPECT_TRUE (p.isHqSaturationOn());
    const Slot a (p);

    // Unchanged, it is written back as it came: A shown and B equal to it
    // add nothing to the chunk (a parameter added since would add its node).
    {
        const auto fixture = xmlOf (old), written = xmlOf (chunkOf (p));
        ASSERT_NE (written, nullptr);
        ASSERT_EQ (written->getNumAttributes(), fixture->getNumAttributes());
        for (int i = 0; i < fixture->getNumAttributes(); ++i)
            EXPECT_EQ (written->getAttributeValue (i), fixture->getAttributeValue (i)) << fixture->getAttributeName (i);
        EXPECT_EQ (written->getChildByName ("OTHERSLOT"), nullptr);
        for (auto* e : fixture->getChildIterator())
        {
            auto* mine = written->getChildByAttribute ("id", e->getStringAttribute ("id"));
            ASSERT_NE (mine, nullptr);
            EXPECT_TRUE (mine->isEquivalentTo (e, false));
        }
        if (ParamIDs::count == 26)
        {
            EXPECT_EQ (chunkOf (p), old);
        }
    }

    p.switchSlot();
    EXPECT_TRUE (p.isSlotBShown());
    EXPECT_TRUE (Slot (p) == a);

    // A slot lacking a parameter (saved before it existed) takes the shown
    // slot's value for it, not whatever was last shown.
    auto xml = xmlOf (chunkOf (p));
    ASSERT_NE (xml, nullptr);
    auto* other = xml->getChildByName ("OTHERSLOT");
    ASSERT_NE (other, nullptr);
    other->removeChildElement (other->getChildByAttribute ("id", "width"), true);
    for (auto* e : xml->getChildWithTagNameIterator ("PARAM"))
        if (e->getStringAttribute ("id") == "width")
            e->setAttribute ("value", 180.0);
    OndrelAudioProcessor q;
    restore (q, chunkFromText (xml->toString (juce::XmlElement::TextFormat().singleLine())));
    setReal (q, ParamIDs::width, 60.0f);
    q.switchSlot();
    EXPECT_FALSE (q.isSlotBShown());
    EXPECT_FLOAT_EQ (real (q, ParamIDs::width), 180.0f);
}

// The built LV2 library, loaded from disk and driven as an LV2 host drives it:
// control ports, the enabled port, any block length, options, state.
#include <gtest/gtest.h>

#include "ChildRun.h"
#include "Lv2TestHost.h"
#include "TestHelpers.h"

#include "dsp/TruePeakLimiter.h"
#include "lv2/Lv2Uris.h"
#include "parameters/ParameterTable.h"
#include "state/FullState.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace
{
using lv2test::Instance;
using Variant = Lv2Ports::Variant;
using Properties = std::map<LV2_URID, lv2test::StoredProperty>;

juce::AudioBuffer<float> voice (int channels, int numSamples)
{
    auto audio = test::noise (channels, numSamples, 0.2f, 7);
    const auto tone = test::sine (channels, numSamples, 220.0, 48000.0, 0.3f);
    for (int ch = 0; ch < channels; ++ch)
        audio.addFrom (ch, 0, tone, ch, 0, numSamples);
    return audio;
}

// What a saved chunk holds for one parameter (NaN when it is missing).
float savedValue (const juce::MemoryBlock& chunk, const char* id)
{
    const auto tree = FullState::readChunk (chunk.getData(), (int) chunk.getSize());
    const auto node = tree.getChildWithProperty ("id", juce::String (id));
    return node.isValid() ? (float) node.getProperty ("value") : std::numeric_limits<float>::quiet_NaN();
}

// The same settings in the processor itself, set before it is prepared.
juce::AudioBuffer<float> processorRender (const std::vector<std::pair<const char*, float>>& settings,
                                          const juce::AudioBuffer<float>& input, std::vector<int> blocks)
{
    test::Harness h (48000.0, 1024, input.getNumChannels(), false);
    for (const auto& [id, value] : settings)
        h.set (id, value);
    h.prepare();
    auto out = input;
    juce::MidiBuffer midi;
    size_t next = 0;
    for (int start = 0; start < out.getNumSamples();)
    {
        const int n = std::min (blocks[next++ % blocks.size()], out.getNumSamples() - start);
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), out.getNumChannels(), start, n);
        h.proc->processBlock (view, midi);
        start += n;
    }
    return out;
}

float maxDiff (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float d = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        d = std::max (d, test::maxAbsDiff (a, b, ch, 0, a.getNumSamples()));
    return d;
}

const std::vector<std::pair<const char*, float>> someSettings {
    { ParamIDs::inputGain, 4.5f }, { ParamIDs::hpfFreq, 120.0f }, { ParamIDs::midGain, 6.0f },
    { ParamIDs::compRatio, 5.0f }, { ParamIDs::compMakeup, 4.0f }, { ParamIDs::satDrive, 12.0f },
    { ParamIDs::satMix, 40.0f }, { ParamIDs::width, 160.0f }, { ParamIDs::reverbMix, 30.0f },
    { ParamIDs::outputGain, -2.0f }
};
} // namespace

TEST (Lv2Plugin, OffersBothVariantsByUri)
{
    ASSERT_NE (lv2test::descriptor (0), nullptr) << "cannot load " << ONDREL_LV2_BINARY;
    EXPECT_STREQ (lv2test::descriptor (0)->URI, "https://quilletaudio.com/plugins/ondrel");
    ASSERT_NE (lv2test::descriptor (1), nullptr);
    EXPECT_STREQ (lv2test::descriptor (1)->URI, "https://quilletaudio.com/plugins/ondrel#mono");
    EXPECT_EQ (lv2test::descriptor (2), nullptr);
    EXPECT_NE (lv2test::descriptor (0)->extension_data (LV2_STATE__interface), nullptr);
    EXPECT_EQ (lv2test::descriptor (0)->extension_data ("urn:nothing"), nullptr);
}

// Ports set before activation, blocks of many lengths (none, one sample,
// beyond anything prepared), separate or shared buffers: the audio is the
// processor's own with those settings, sample for sample.
TEST (Lv2Plugin, ControlPortsDriveTheProcessorInAnyBlockLength)
{
    struct Case
    {
        Variant variant;
        std::vector<int> blocks;
        bool inPlace;
        bool setAfterActivation; // as ffmpeg and lv2file do: only for the first run
    };
    const Case cases[] = {
        { Variant::stereo, { 512 }, false, false },
        { Variant::stereo, { 1024 }, false, true },
        { Variant::stereo, { 0, 1, 17, 20000, 300 }, false, true },
        { Variant::stereo, { 64, 0, 4096 }, true, false },
        { Variant::mono, { 512 }, false, true },
        { Variant::mono, { 1, 20000, 0, 333 }, true, false },
    };

    for (const auto& c : cases)
    {
        const int channels = c.variant == Variant::stereo ? 2 : 1;
        SCOPED_TRACE (juce::String (channels) + " channel(s), first block " + juce::String (c.blocks[0])
                      + (c.inPlace ? ", in place" : "") + (c.setAfterActivation ? ", set after activation" : ""));
        Instance lv2 (c.variant);
        ASSERT_TRUE (lv2.isValid());
        if (c.setAfterActivation)
            lv2.activate();
        for (const auto& [id, value] : someSettings)
            lv2.control (id) = value;
        if (! c.setAfterActivation)
            lv2.activate();

        const auto input = voice (channels, 48000);
        const auto got = lv2.process (input, c.blocks, c.inPlace);
        // The processor chunks long blocks itself as the library does.
        std::vector<int> processorBlocks;
        for (int b : c.blocks)
            if (b > 0)
                processorBlocks.push_back (b);
        const auto expected = processorRender (someSettings, input, processorBlocks);

        EXPECT_EQ (maxDiff (got, expected), 0.0f);
        EXPECT_GT (maxDiff (got, input), 0.05f);
    }
}

// Ports that change while running reach the audio from the block in which
// they change, and the state records them.
TEST (Lv2Plugin, PortChangesWhileRunningReachAudioAndState)
{
    Instance lv2;
    ASSERT_TRUE (lv2.isValid());
    lv2.activate();
    const auto input = voice (2, 4800);
    const auto first = lv2.process (input, { 480 });
    lv2.control (ParamIDs::outputGain) = -12.0f;
    const auto second = lv2.process (input, { 480 });
    EXPECT_FLOAT_EQ (savedValue (lv2.saveChunk(), ParamIDs::outputGain), -12.0f);

    // The same history in the processor: the defaults, then the new gain.
    test::Harness h (48000.0, 1024, 2);
    auto a = input, b = input;
    h.process (a, 480);
    h.set (ParamIDs::outputGain, -12.0f);
    h.process (b, 480);
    EXPECT_EQ (maxDiff (first, a), 0.0f);
    EXPECT_EQ (maxDiff (second, b), 0.0f);
    EXPECT_GT (maxDiff (first, second), 0.05f);
}

// Out of range values are clamped, switches read from 0.5, and NaN or an
// infinity changes nothing.
TEST (Lv2Plugin, PortValuesAreClampedAndNonFiniteIgnored)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Step
    {
        const char* id;
        float port, expected;
    };
    const Step steps[] = {
        { ParamIDs::hpfFreq, 1.0e9f, 500.0f },   { ParamIDs::hpfFreq, nan, 500.0f },
        { ParamIDs::hpfFreq, -inf, 500.0f },     { ParamIDs::hpfFreq, 5.0f, 20.0f },
        { ParamIDs::lowGain, inf, 0.0f },        { ParamIDs::lowGain, -18.5f, -18.0f },
        { ParamIDs::mainBypass, 0.7f, 1.0f },    { ParamIDs::mainBypass, 0.2f, 0.0f },
        { ParamIDs::compBypass, 7.0f, 1.0f },    { ParamIDs::compBypass, -3.0f, 0.0f },
        { ParamIDs::compAttack, 0.0f, 0.1f },    { ParamIDs::compRatio, 3.333f, 3.33f },
        // NaN after a value inside the range keeps that value (not a limit).
        { ParamIDs::hpfFreq, 123.45f, 123.45f }, { ParamIDs::hpfFreq, nan, 123.45f },
        { ParamIDs::lowGain, -7.25f, -7.25f },   { ParamIDs::lowGain, nan, -7.25f },
        { ParamIDs::compRatio, -nan, 3.33f },
    };

    Instance lv2;
    ASSERT_TRUE (lv2.isValid());
    lv2.activate();
    const auto input = voice (2, 256);
    for (const auto& s : steps)
    {
        SCOPED_TRACE (juce::String (s.id) + " = " + juce::String (s.port));
        lv2.control (s.id) = s.port;
        const auto out = lv2.process (input, { 256 });
        EXPECT_NEAR (savedValue (lv2.saveChunk(), s.id), s.expected, 1.0e-4f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (out.getSample (ch, i)));
    }
}

// A host may leave audio ports unconnected (or connect them later): the
// block passes through where it can, silence goes where there is no input,
// nothing is processed, and once every port is connected the processor
// starts as if nothing had come before.
TEST (Lv2Plugin, UnconnectedAudioPortsPassThrough)
{
    Instance lv2;
    ASSERT_TRUE (lv2.isValid());
    for (const auto& [id, value] : someSettings)
        lv2.control (id) = value;
    lv2.activate();
    float reductions[2] = { -1.0f, -1.0f };
    lv2.connectPort (Lv2Ports::gainReduction (Variant::stereo), &reductions[0]);
    lv2.connectPort (Lv2Ports::deEssReduction (Variant::stereo), &reductions[1]);

    const int n = 1024;
    const auto input = voice (2, n);
    juce::AudioBuffer<float> out (2, n);
    struct Case
    {
        const char* what;
        bool inLeft, inRight, outLeft, outRight;
    };
    for (const auto& c : { Case { "right input missing", true, false, true, true },
                           Case { "left output missing", true, true, false, true },
                           Case { "nothing connected", false, false, false, false } })
    {
        SCOPED_TRACE (c.what);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (out.getWritePointer (ch), 7.0f, n);
        const float* in[2] = { c.inLeft ? input.getReadPointer (0) : nullptr, c.inRight ? input.getReadPointer (1) : nullptr };
        float* o[2] = { c.outLeft ? out.getWritePointer (0) : nullptr, c.outRight ? out.getWritePointer (1) : nullptr };
        lv2.connectAudio (in, o);
        lv2.run ((uint32_t) n);
        for (int ch = 0; ch < 2; ++ch)
        {
            const bool hasIn = ch == 0 ? c.inLeft : c.inRight, hasOut = ch == 0 ? c.outLeft : c.outRight;
            if (! hasOut)
                EXPECT_EQ (out.getSample (ch, 0), 7.0f) << "channel " << ch << ": written though not connected";
            else if (hasIn)
                EXPECT_EQ (test::maxAbsDiff (out, input, ch, 0, n), 0.0f) << "channel " << ch;
            else
                EXPECT_EQ (out.getMagnitude (ch, 0, n), 0.0f) << "channel " << ch;
        }
        EXPECT_EQ (reductions[0], 0.0f);
        EXPECT_EQ (reductions[1], 0.0f);
    }

    // Connected at last: what a fresh processor with the settings gives.
    const auto got = lv2.process (input, { 512 });
    EXPECT_EQ (maxDiff (got, processorRender (someSettings, input, { 512 })), 0.0f);
    EXPECT_GT (maxDiff (got, input), 0.05f);
}

// A host deactivates and activates again (a transport reset, a new session):
// what was still sounding, the reverb's tail above all, is gone.
TEST (Lv2Plugin, ActivatingAgainStartsFromSilence)
{
    Instance lv2;
    ASSERT_TRUE (lv2.isValid());
    lv2.control (ParamIDs::reverbMix) = 60.0f;
    lv2.control (ParamIDs::reverbSize) = 90.0f;
    lv2.activate();
    lv2.process (voice (2, 24000), { 512 });
    juce::AudioBuffer<float> silence (2, 4096);
    silence.clear();
    const auto tail = lv2.process (silence, { 512 });
    ASSERT_GT (tail.getMagnitude (0, 4096), 1.0e-3f); // there is a tail to clear

    // Silence, then the voice: silence comes out, then the voice as a fresh
    // instance plays it.
    juce::AudioBuffer<float> input (2, 4096 + 4800);
    input.clear();
    const auto v = voice (2, 4800);
    for (int ch = 0; ch < 2; ++ch)
        input.copyFrom (ch, 4096, v, ch, 0, 4800);
    lv2.deactivate();
    lv2.activate();
    const auto after = lv2.process (input, { 512 });
    EXPECT_EQ (after.getMagnitude (0, 0, 4096), 0.0f);
    EXPECT_EQ (after.getMagnitude (1, 0, 4096), 0.0f);
    EXPECT_EQ (maxDiff (after, processorRender ({ { ParamIDs::reverbMix, 60.0f }, { ParamIDs::reverbSize, 90.0f } }, input, { 512 })),
               0.0f);
}

// A port the host leaves alone never overrides a value set another way (a
// restored state here, the editor likewise).
TEST (Lv2Plugin, AnUnchangedPortNeverOverridesTheParameter)
{
    Instance a, b;
    ASSERT_TRUE (a.isValid() && b.isValid());
    a.control (ParamIDs::hpfFreq) = 300.0f;
    a.activate();
    a.process (voice (2, 64), { 64 });
    Properties saved;
    ASSERT_EQ (a.save (saved), LV2_STATE_SUCCESS);

    b.control (ParamIDs::hpfFreq) = 100.0f;
    b.activate();
    b.process (voice (2, 64), { 64 });
    ASSERT_EQ (b.restore (saved), LV2_STATE_SUCCESS);
    b.process (voice (2, 64), { 64 });
    EXPECT_FLOAT_EQ (savedValue (b.saveChunk(), ParamIDs::hpfFreq), 300.0f);

    b.control (ParamIDs::hpfFreq) = 120.0f;
    b.process (voice (2, 64), { 64 });
    EXPECT_FLOAT_EQ (savedValue (b.saveChunk(), ParamIDs::hpfFreq), 120.0f);
}

// The enabled port is the processor's host bypass: the same crossfade, and
// fully off the input passes untouched.
TEST (Lv2Plugin, EnabledPortIsTheHostBypass)
{
    Instance lv2;
    ASSERT_TRUE (lv2.isValid());
    for (const auto& [id, value] : someSettings)
        lv2.control (id) = value;
    lv2.activate();

    test::Harness h (48000.0, 1024, 2, false);
    for (const auto& [id, value] : someSettings)
        h.set (id, value);
    h.prepare();

    const auto input = voice (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 40; ++block)
    {
        const bool off = block >= 10 && block < 25;
        lv2.enabled() = off ? 0.0f : 1.0f;
        const auto got = lv2.process (input, { 512 });
        auto expected = input;
        if (off)
            h.proc->processBlockBypassed (expected, midi);
        else
            h.proc->processBlock (expected, midi);
        ASSERT_EQ (maxDiff (got, expected), 0.0f) << "block " << block;
        if (block == 20)
        {
            EXPECT_EQ (maxDiff (got, input), 0.0f);
        }
        if (block == 35)
        {
            EXPECT_GT (maxDiff (got, input), 0.05f);
        }
    }
}

// The state is the processor's own chunk, byte for byte, and comes back
// byte for byte.
TEST (Lv2Plugin, ReductionOutputsReadTheCompressorAndTheDeEsser)
{
    // A 100 Hz sine peaking at 0.5 into threshold -30 dB at 4:1: the peak
    // detector rides the crests, 23.98 dB over, 3/4 of it off = 17.98 dB
    // (ReductionMeterTests.cpp works it out). An 8 kHz sine at the
    // de-esser's full amount reaches its floor of 0.35: 9.12 dB.
    const double worked = (20.0 * std::log10 (0.5) + 30.0) * 0.75;
    const double floorDb = -20.0 * std::log10 (0.35);

    for (const auto v : { Variant::stereo, Variant::mono })
    {
        SCOPED_TRACE (v == Variant::stereo ? "stereo" : "mono");

        struct Case
        {
            double frequency;
            const char* keep;
            double gainReduction, deEssReduction;
        };
        const Case cases[] = { { 100.0, ParamIDs::compBypass, worked, 0.0 },
                               { 8000.0, ParamIDs::characterBypass, 0.0, floorDb } };

        for (const auto& c : cases)
        {
            lv2test::Instance inst (v);
            ASSERT_TRUE (inst.isValid());
            for (auto* id : { ParamIDs::toneBypass, ParamIDs::compBypass, ParamIDs::characterBypass, ParamIDs::spaceBypass })
                inst.control (id) = juce::String (id) == c.keep ? 0.0f : 1.0f;
            inst.control (ParamIDs::compThresh) = -30.0f;
            inst.control (ParamIDs::compRatio) = 4.0f;
            inst.control (ParamIDs::compAttack) = 0.1f;
            inst.control (ParamIDs::compRelease) = 500.0f;
            inst.control (ParamIDs::deEssAmount) = 100.0f;

            float gainReduction = -1.0f, deEssReduction = -1.0f;
            inst.connectPort (Lv2Ports::gainReduction (v), &gainReduction);
            inst.connectPort (Lv2Ports::deEssReduction (v), &deEssReduction);
            inst.activate();
            inst.process (test::sine (inst.numChannels(), 72000, c.frequency, 48000.0, 0.5f), { 512 });

            EXPECT_NEAR (gainReduction, c.gainReduction, 0.02) << c.frequency;
            EXPECT_NEAR (deEssReduction, c.deEssReduction, 0.02) << c.frequency;
        }
    }
}

TEST (Lv2Plugin, StateIsTheProcessorsChunk)
{
    Instance a;
    ASSERT_TRUE (a.isValid());
    for (const auto& [id, value] : someSettings)
        a.control (id) = value;
    a.activate();
    a.process (voice (2, 512), { 512 });

    test::Harness h (48000.0, 512, 2, false);
    for (const auto& [id, value] : someSettings)
        h.set (id, value);
    juce::MemoryBlock expected;
    h.proc->getStateInformation (expected);

    Properties saved;
    ASSERT_EQ (a.save (saved), LV2_STATE_SUCCESS);
    ASSERT_EQ (saved.size(), 1u);
    const auto& property = saved.at (a.uridMap.map (Lv2Uris::state));
    EXPECT_EQ (property.type, a.uridMap.map (LV2_ATOM__Chunk));
    EXPECT_EQ (juce::MemoryBlock (property.value.data(), property.value.size()), expected);

    // Into a fresh instance and saved again: the same bytes.
    Instance b;
    ASSERT_TRUE (b.isValid());
    ASSERT_EQ (b.restore (saved), LV2_STATE_SUCCESS);
    EXPECT_EQ (b.saveChunk(), expected);
}

// A state from a host is untrusted: whatever is wrong with it, nothing changes.
TEST (Lv2Plugin, UntrustedStateChangesNothing)
{
    Instance lv2;
    ASSERT_TRUE (lv2.isValid());
    lv2.control (ParamIDs::midGain) = 5.0f;
    lv2.activate();
    lv2.process (voice (2, 64), { 64 });
    const auto before = lv2.saveChunk();
    ASSERT_FALSE (before.isEmpty());

    Instance other;
    other.control (ParamIDs::midGain) = -7.0f;
    other.activate();
    other.process (voice (2, 64), { 64 });
    const auto good = other.saveChunk();
    const auto* goodBytes = static_cast<const char*> (good.getData());

    auto& map = lv2.uridMap;
    const auto stateKey = map.map (Lv2Uris::state), legacyKey = map.map (Lv2Uris::legacyState);
    const auto presetKey = map.map (Lv2Uris::factoryPreset);
    const auto chunkType = map.map (LV2_ATOM__Chunk), stringType = map.map (LV2_ATOM__String);
    auto bytes = [] (const std::string& s) { return std::vector<char> (s.begin(), s.end()); };
    auto legacyOf = [] (const juce::MemoryBlock& m) { auto t = m.toBase64Encoding().toStdString(); return std::vector<char> (t.begin(), t.end() + 1); };

    std::vector<char> oversized (goodBytes, goodBytes + good.getSize());
    oversized.resize ((1 << 20) + 1, ' ');
    std::vector<char> noise (4000);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = (char) ((i * 7919u) >> 3);

    struct Case
    {
        const char* what;
        Properties properties;
        LV2_State_Status expected;
    };
    const std::vector<Case> cases {
        { "nothing stored", {}, LV2_STATE_ERR_NO_PROPERTY },
        { "chunk stored as a string", { { stateKey, { std::vector<char> (goodBytes, goodBytes + good.getSize()), stringType } } }, LV2_STATE_ERR_BAD_TYPE },
        { "empty chunk", { { stateKey, { {}, chunkType } } }, LV2_STATE_ERR_UNKNOWN },
        { "truncated chunk", { { stateKey, { std::vector<char> (goodBytes, goodBytes + good.getSize() / 2), chunkType } } }, LV2_STATE_ERR_UNKNOWN },
        { "oversized chunk", { { stateKey, { oversized, chunkType } } }, LV2_STATE_ERR_UNKNOWN },
        { "random bytes", { { stateKey, { noise, chunkType } } }, LV2_STATE_ERR_UNKNOWN },
        { "old text as a chunk", { { legacyKey, { legacyOf (good), chunkType } } }, LV2_STATE_ERR_BAD_TYPE },
        { "old text, size beyond its characters", { { legacyKey, { bytes ("999999999.ABCD"), stringType } } }, LV2_STATE_ERR_UNKNOWN },
        { "old text without a size", { { legacyKey, { bytes ("ABCDEFGH"), stringType } } }, LV2_STATE_ERR_UNKNOWN },
        { "old text, negative size", { { legacyKey, { bytes ("-5.ABCDEFGH"), stringType } } }, LV2_STATE_ERR_UNKNOWN },
        { "old text of random bytes", { { legacyKey, { legacyOf (juce::MemoryBlock (noise.data(), noise.size())), stringType } } }, LV2_STATE_ERR_UNKNOWN },
        { "an unknown factory preset", { { presetKey, { bytes ("Airy2"), stringType } } }, LV2_STATE_ERR_UNKNOWN },
        { "a factory preset's name cut short", { { presetKey, { bytes ("Air"), stringType } } }, LV2_STATE_ERR_UNKNOWN },
        { "a factory preset as a chunk", { { presetKey, { bytes ("Airy"), chunkType } } }, LV2_STATE_ERR_BAD_TYPE },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (lv2.restore (c.properties), c.expected);
        lv2.process (voice (2, 64), { 64 });
        EXPECT_EQ (lv2.saveChunk(), before);
    }

    // The same old text intact is accepted: the cases above fail for what
    // is wrong with them.
    EXPECT_EQ (lv2.restore ({ { legacyKey, { legacyOf (good), stringType } } }), LV2_STATE_SUCCESS);
    EXPECT_FLOAT_EQ (savedValue (lv2.saveChunk(), ParamIDs::midGain), -7.0f);
}

// Without a URID map (an optional feature) the plug-in still runs; it keeps
// no state.
TEST (Lv2Plugin, RunsWithoutAnyHostFeature)
{
    Instance lv2 (Variant::stereo, 44100.0, false);
    ASSERT_TRUE (lv2.isValid());
    lv2.control (ParamIDs::midGain) = 9.0f;
    lv2.activate();
    const auto input = voice (2, 4096);
    EXPECT_GT (maxDiff (lv2.process (input, { 4096 }), input), 0.05f);
    Properties saved;
    EXPECT_EQ (lv2.save (saved), LV2_STATE_ERR_NO_FEATURE);
}

// Options are read by their type whatever size the host declares; one that
// cannot be read is ignored, never a reason to refuse.
TEST (Lv2Plugin, InstantiatesWhateverTheOptions)
{
    const int32_t int32Block = 2048;
    const int64_t int64Block = 4096;
    const float floatBlock = 1024.0f;
    const char text[] = "512";

    struct Case
    {
        const char* what;
        uint32_t size;
        const char* type;
        const void* value;
    };
    const Case cases[] = {
        { "Int declared 8 bytes long (Audacity)", 8, LV2_ATOM__Int, &int64Block },
        { "Int", 4, LV2_ATOM__Int, &int32Block },
        { "Long", 8, LV2_ATOM__Long, &int64Block },
        { "Float", 4, LV2_ATOM__Float, &floatBlock },
        { "Int declared too short", 2, LV2_ATOM__Int, &int32Block },
        { "a string", sizeof (text), LV2_ATOM__String, text },
        { "no value", 4, LV2_ATOM__Int, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& m = lv2test::hostMap();
        const LV2_Options_Option options[] = {
            { LV2_OPTIONS_INSTANCE, 0, m.map (LV2_BUF_SIZE__maxBlockLength), c.size, m.map (c.type), c.value },
            { LV2_OPTIONS_INSTANCE, 0, m.map (LV2_BUF_SIZE__nominalBlockLength), 4, m.map (LV2_ATOM__Int), &int32Block },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        Instance lv2 (Variant::stereo, 48000.0, true, options);
        ASSERT_TRUE (lv2.isValid());
        lv2.control (ParamIDs::midGain) = 9.0f;
        lv2.activate();
        const auto input = voice (2, 10000);
        const auto out = lv2.process (input, { 10000 });
        EXPECT_GT (maxDiff (out, input), 0.05f);
    }
}

namespace
{
// The triples of one of the bundle's Turtle files, as sordi reads them.
struct Triple
{
    std::string subject, predicate, object;
};

std::vector<Triple> readTurtle (const juce::File& file)
{
    std::vector<Triple> triples;
    const auto sordi = test::runChild ({ "sordi", "-i", "turtle", "-o", "ntriples", file.getFullPathName() });
    if (sordi.exitCode != 0)
        return triples;
    const auto lines = juce::StringArray::fromLines (sordi.output);
    for (auto line : lines)
    {
        line = line.trim();
        if (! line.endsWith (" ."))
            continue;
        line = line.dropLastCharacters (2);
        const auto s = line.upToFirstOccurrenceOf (" ", false, false);
        const auto rest = line.fromFirstOccurrenceOf (" ", false, false);
        const auto p = rest.upToFirstOccurrenceOf (" ", false, false);
        auto o = rest.fromFirstOccurrenceOf (" ", false, false);
        if (o.startsWith ("\""))
            o = o.fromFirstOccurrenceOf ("\"", false, false).upToLastOccurrenceOf ("\"", false, false);
        triples.push_back ({ s.toStdString(), p.toStdString(), o.toStdString() });
    }
    return triples;
}

// What lilv hands the plug-in for a preset of the bundle: its name.
LV2_State_Status restoreFactoryPreset (Instance& lv2, const std::string& name)
{
    Properties state;
    state[lv2.uridMap.map (Lv2Uris::factoryPreset)] = { std::vector<char> (name.c_str(), name.c_str() + name.size() + 1),
                                                        lv2.uridMap.map (LV2_ATOM__String) };
    return lv2.restore (state);
}

bool presetModified (Instance& lv2)
{
    const auto chunk = lv2.saveChunk();
    return FullState::readChunk (chunk.getData(), (int) chunk.getSize()).getProperty ("uiCurrentPresetModified");
}

const std::string rdfsLabel = "<http://www.w3.org/2000/01/rdf-schema#label>";
const std::string lv2Port = "<http://lv2plug.in/ns/lv2core#port>";
const std::string lv2Symbol = "<http://lv2plug.in/ns/lv2core#symbol>";
const std::string psetValue = "<http://lv2plug.in/ns/ext/presets#value>";
const std::string appliesTo = "<http://lv2plug.in/ns/lv2core#appliesTo>";
const std::string stateState = "<http://lv2plug.in/ns/ext/state#state>";
} // namespace

// Each factory preset as a host reads it from the bundle (parsed by sordi,
// not by the code that wrote it) equals the processor's own, value by value:
// a host loading it sets the ports it lists, and the plug-in then holds what
// the editor's preset menu gives, the gains and the main switch untouched.
TEST (Lv2Plugin, BundlePresetsEqualTheFactoryPresets)
{
    const juce::File bundle (ONDREL_LV2_BUNDLE);
    const auto presets = readTurtle (bundle.getChildFile ("presets.ttl"));
    const auto manifest = readTurtle (bundle.getChildFile ("manifest.ttl"));
    ASSERT_FALSE (presets.empty()) << "sordi cannot read presets.ttl";

    std::map<std::string, std::string> labels;            // preset URI -> label
    std::map<std::string, std::vector<std::string>> ports; // preset URI -> port nodes
    std::map<std::string, std::string> symbols, values;    // port node -> symbol, value
    std::map<std::string, std::string> stateNodes, stateNames; // preset URI -> state node -> preset name
    for (const auto& t : presets)
    {
        if (t.predicate == stateState)
            stateNodes[t.subject] = t.object;
        else if (t.predicate == "<" + std::string (Lv2Uris::factoryPreset) + ">")
            stateNames[t.subject] = t.object;
        else if (t.predicate == rdfsLabel && t.subject.rfind ("<", 0) == 0 && t.subject.find ("#preset-") != std::string::npos)
            labels[t.subject] = t.object;
        else if (t.predicate == lv2Port)
            ports[t.subject].push_back (t.object);
        else if (t.predicate == lv2Symbol)
            symbols[t.subject] = t.object;
        else if (t.predicate == psetValue)
            values[t.subject] = t.object;
    }

    std::vector<std::string> listed; // presets the manifest lists for the stereo plug-in
    for (const auto& t : manifest)
        if (t.predicate == appliesTo && t.object == "<https://quilletaudio.com/plugins/ondrel>")
            listed.push_back (t.subject);

    test::Harness reference (48000.0, 512, 2);
    ASSERT_EQ (labels.size(), (size_t) reference.proc->getFactoryPresetNames().size());
    EXPECT_EQ (listed.size(), labels.size());

    for (const auto& name : reference.proc->getFactoryPresetNames())
    {
        SCOPED_TRACE (name);
        std::string uri;
        for (const auto& [u, label] : labels)
            if (label == name.toStdString())
                uri = u;
        ASSERT_FALSE (uri.empty()) << "no preset labelled " << name;
        EXPECT_NE (std::find (listed.begin(), listed.end(), uri), listed.end()) << "not in the manifest";

        // The editor's way: from a session with its own gains and main switch.
        test::Harness h (48000.0, 512, 2);
        h.set (ParamIDs::inputGain, 3.0f);
        h.set (ParamIDs::outputGain, -4.0f);
        h.set (ParamIDs::mainBypass, 1.0f);
        h.proc->applyFactoryPreset (name);

        // The host's way: the same session, then the preset's state (as
        // lilv restores it, before the ports) and its ports.
        Instance lv2;
        ASSERT_TRUE (lv2.isValid());
        lv2.control (ParamIDs::inputGain) = 3.0f;
        lv2.control (ParamIDs::outputGain) = -4.0f;
        lv2.control (ParamIDs::mainBypass) = 1.0f;
        lv2.activate();
        lv2.process (voice (2, 64), { 64 });

        const auto stateName = stateNames[stateNodes[uri]];
        EXPECT_EQ (stateName, name.toStdString());
        EXPECT_EQ (restoreFactoryPreset (lv2, stateName), LV2_STATE_SUCCESS);

        std::set<std::string> set;
        for (const auto& node : ports[uri])
        {
            const auto& symbol = symbols[node];
            ASSERT_GE (ParameterTable::indexOf (symbol), 0) << symbol;
            const float value = std::stof (values[node]);
            // The processor snaps to its 0.01 step in float arithmetic.
            EXPECT_NEAR (value, h.get (symbol.c_str()), 1.0e-5f) << symbol;
            lv2.control (symbol.c_str()) = value;
            set.insert (symbol);
        }
        // Every control but the gains, the main switch and the limiter.
        EXPECT_EQ (set.size(), ParameterTable::all.size() - 5);
        for (auto* untouched : { ParamIDs::inputGain, ParamIDs::outputGain, ParamIDs::mainBypass, ParamIDs::limiterOn,
                                 ParamIDs::limiterCeiling })
            EXPECT_EQ (set.count (untouched), 0u) << untouched;

        lv2.process (voice (2, 64), { 64 });
        const auto chunk = lv2.saveChunk();
        for (const auto& p : ParameterTable::all)
            EXPECT_FLOAT_EQ (savedValue (chunk, p.id), h.get (p.id)) << p.id;

        // The editor's preset menu shows it as loaded, unmodified.
        const auto tree = FullState::readChunk (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (tree.getProperty ("uiCurrentPresetName").toString(), name);
        EXPECT_FALSE ((bool) tree.getProperty ("uiCurrentPresetModified"));
    }
}

// The parameters' listeners hear of a port's edit later, on the message
// thread (30 times a second): a preset loaded in between stays unmodified,
// and an edit after it marks it.
TEST (Lv2Plugin, APortEditMarksThePresetModifiedOnlyWhenItComesAfterIt)
{
    Instance lv2;
    ASSERT_TRUE (lv2.isValid());
    lv2.control (ParamIDs::inputGain) = 3.0f;
    lv2.activate();
    lv2.process (voice (2, 64), { 64 });
    ASSERT_EQ (restoreFactoryPreset (lv2, "Warm"), LV2_STATE_SUCCESS);
    juce::Thread::sleep (250);
    EXPECT_FALSE (presetModified (lv2));

    lv2.control (ParamIDs::satDrive) = 9.0f;
    lv2.process (voice (2, 64), { 64 });
    EXPECT_TRUE (presetModified (lv2));
    juce::Thread::sleep (250);
    EXPECT_TRUE (presetModified (lv2));
}

TEST (Lv2Plugin, RunNeverAllocates)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "allocation functions belong to the sanitizer in this build";
#endif
    Instance lv2;
    ASSERT_TRUE (lv2.isValid());
    {
        // The counter sees the library's own allocations (activation prepares).
        test::AllocationCounter counter;
        lv2.activate();
        ASSERT_GT (counter.count(), 0);
    }
    auto audio = voice (2, 20000);
    auto out = audio;
    const float* in[2] { audio.getReadPointer (0), audio.getReadPointer (1) };
    float* outs[2] { out.getWritePointer (0), out.getWritePointer (1) };
    lv2.connectAudio (in, outs);

    // The first run after activation with new controls prepares again.
    lv2.control (ParamIDs::reverbMix) = 30.0f;
    lv2.control (ParamIDs::width) = 150.0f;
    long total = 0;
    {
        test::AllocationCounter counter;
        lv2.run (256);
        total += counter.count();
    }

    for (int round = 0; round < 60; ++round)
    {
        lv2.control (ParamIDs::hpfFreq) = 40.0f + (float) round * 7.0f;
        lv2.control (ParamIDs::midGain) = (float) (round % 9) - 4.0f;
        lv2.control (ParamIDs::reverbSize) = (float) round;
        lv2.control (ParamIDs::width) = round % 2 == 0 ? 40.0f : 180.0f;
        lv2.control (ParamIDs::compBypass) = (float) ((round / 4) % 2);
        lv2.enabled() = (round / 7) % 3 == 1 ? 0.0f : 1.0f;
        const uint32_t n = round == 30 ? 20000u : (round == 31 ? 0u : 256u);

        test::AllocationCounter counter;
        lv2.run (n);
        total += counter.count();
    }
    EXPECT_EQ (total, 0);
}

// A session saved with the framework's LV2 client (tests/lv2/legacy-state: the
// state directory lilv wrote for it, as Ardour and jalv do, from the build
// before this client replaced it; the framework stored the chunk as base-64
// text) comes back with every setting. The host sets the new control ports
// to their defaults, having no saved values for them: they must not undo
// the restored settings.
TEST (Lv2Plugin, RestoresASessionSavedWithTheFrameworksClient)
{
    const auto triples = readTurtle (juce::File (ONDREL_SOURCE_DIR "/tests/lv2/legacy-state/state.ttl"));
    std::string text;
    for (const auto& t : triples)
        if (t.predicate == "<" + std::string (Lv2Uris::legacyState) + ">")
            text = t.object;
    ASSERT_FALSE (text.empty()) << "no state in the saved session";

    Instance lv2;
    ASSERT_TRUE (lv2.isValid());
    lv2.activate();
    lv2.process (voice (2, 512), { 512 });
    Properties session;
    session[lv2.uridMap.map (Lv2Uris::legacyState)] = { std::vector<char> (text.c_str(), text.c_str() + text.size() + 1),
                                                        lv2.uridMap.map (LV2_ATOM__String) };
    ASSERT_EQ (lv2.restore (session), LV2_STATE_SUCCESS);
    lv2.process (voice (2, 512), { 512 });

    // What was set in that session: Warm, then edited.
    const std::pair<const char*, float> expected[] = {
        { "mainBypass", 0.0f }, { "inputGain", -3.5f }, { "outputGain", 2.25f }, { "toneBypass", 0.0f },
        { "hpfFreq", 110.0f }, { "lpfFreq", 16500.0f }, { "lowGain", 1.0f }, { "midGain", 0.6f },
        { "highGain", -1.0f }, { "airGain", -1.8f }, { "compBypass", 0.0f }, { "compThresh", -18.0f },
        { "compRatio", 2.6f }, { "compAttack", 14.0f }, { "compRelease", 95.0f }, { "compMakeup", 2.5f },
        { "characterBypass", 0.0f }, { "deEssFreq", 5800.0f }, { "deEssAmount", 14.0f }, { "satDrive", 7.5f },
        { "satMix", 24.0f }, { "spaceBypass", 1.0f }, { "width", 150.0f }, { "reverbSize", 9.0f },
        { "reverbDamping", 50.0f }, { "reverbMix", 12.0f } };
    const auto chunk = lv2.saveChunk();
    for (const auto& [id, value] : expected)
        EXPECT_NEAR (savedValue (chunk, id), value, 1.0e-5f) << id;

    const auto tree = FullState::readChunk (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (tree.getProperty ("uiCurrentPresetName").toString(), "Warm");
    EXPECT_TRUE ((bool) tree.getProperty ("uiCurrentPresetModified"));
    EXPECT_FALSE ((bool) tree.getProperty ("uiCurrentPresetIsUser"));
    EXPECT_TRUE ((bool) tree.getProperty ("uiSavedWindowSizeSet"));
    EXPECT_EQ ((double) tree.getProperty ("uiSavedWindowWidth"), 1500.0);
    EXPECT_EQ ((double) tree.getProperty ("uiSavedWindowHeight"), 750.0);
}

// The ports as a host reads them from the bundle (sordi, not the code that
// wrote it): those of the first release where they always were (the numbers
// written out here are the ones saved sessions hold), the limiter's after
// them, and the latency output designated so that hosts compensate it.
TEST (Lv2Plugin, TheBundleKeepsEveryPortWhereSessionsHaveIt)
{
    const auto triples = readTurtle (juce::File (ONDREL_LV2_BUNDLE).getChildFile ("Ondrel.ttl"));
    ASSERT_FALSE (triples.empty());
    const std::string lv2 = "<http://lv2plug.in/ns/lv2core#";

    struct Plugin
    {
        const char* uri;
        std::map<std::string, int> expected;
    };
    std::map<std::string, int> common;
    for (int i = 0; i < ParamIDs::numFirstRelease; ++i)
        common[ParamIDs::all[i]] = i;
    common["enabled"] = 26;

    auto with = [&] (std::map<std::string, int> extra)
    {
        auto all = common;
        all.insert (extra.begin(), extra.end());
        return all;
    };
    const Plugin plugins[] = {
        { Lv2Uris::stereo, with ({ { "in_l", 27 }, { "in_r", 28 }, { "out_l", 29 }, { "out_r", 30 }, { "gainReduction", 31 },
                                   { "deEssReduction", 32 }, { "limiterOn", 33 }, { "limiterCeiling", 34 },
                                   { "limiterReduction", 35 }, { "latency", 36 }, { "momentaryLoudness", 37 },
                                   { "shortTermLoudness", 38 }, { "integratedLoudness", 39 } }) },
        { Lv2Uris::mono, with ({ { "in", 27 }, { "out", 28 }, { "gainReduction", 29 }, { "deEssReduction", 30 },
                                 { "limiterOn", 31 }, { "limiterCeiling", 32 }, { "limiterReduction", 33 }, { "latency", 34 },
                                 { "momentaryLoudness", 35 }, { "shortTermLoudness", 36 }, { "integratedLoudness", 37 } }) },
    };

    for (const auto& plugin : plugins)
    {
        SCOPED_TRACE (plugin.uri);
        std::map<std::string, int> found;
        std::string latencyNode;
        for (const auto& t : triples)
        {
            if (t.subject != "<" + std::string (plugin.uri) + ">" || t.predicate != lv2Port)
                continue;
            std::string symbol;
            int index = -1;
            for (const auto& p : triples)
                if (p.subject == t.object && p.predicate == lv2Symbol)
                    symbol = p.object;
                else if (p.subject == t.object && p.predicate == lv2 + "index>")
                    index = std::stoi (p.object);
            found[symbol] = index;
            if (symbol == "latency")
                latencyNode = t.object;
        }
        EXPECT_EQ (found, plugin.expected);

        bool designated = false, reports = false;
        for (const auto& p : triples)
            if (p.subject == latencyNode)
            {
                designated |= p.predicate == lv2 + "designation>" && p.object == lv2 + "latency>";
                reports |= p.predicate == lv2 + "portProperty>" && p.object == lv2 + "reportsLatency>";
            }
        EXPECT_TRUE (designated && reports);
    }
}

// The limiter through the LV2's ports: its latency output reads the delay the
// audio has (0 while it is off), its reduction output what it takes off.
TEST (Lv2Plugin, TheLimiterReportsItsLatencyAndReduction)
{
    for (const auto v : { Variant::stereo, Variant::mono })
    {
        SCOPED_TRACE (v == Variant::stereo ? "stereo" : "mono");
        const auto quiet = test::sine (v == Variant::stereo ? 2 : 1, 24000, 440.0, 48000.0, 0.05f);

        lv2test::Instance off (v), on (v);
        float latencyOff = -1.0f, latencyOn = -1.0f, reduction = -1.0f;
        off.connectPort (Lv2Ports::latency (v), &latencyOff);
        on.connectPort (Lv2Ports::latency (v), &latencyOn);
        on.connectPort (Lv2Ports::limiterReduction (v), &reduction);
        on.control (ParamIDs::limiterOn) = 1.0f;
        on.control (ParamIDs::limiterCeiling) = 0.0f;
        off.activate();
        on.activate();
        const auto a = off.process (quiet, { 256 }), b = on.process (quiet, { 256 });
        EXPECT_EQ (latencyOff, 0.0f);
        ASSERT_EQ (latencyOn, (float) TruePeakLimiter::latencySamplesFor (48000.0));
        const int lag = (int) latencyOn;
        float worst = 0.0f;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = lag; i < a.getNumSamples(); ++i)
                worst = juce::jmax (worst, std::abs (b.getSample (ch, i) - a.getSample (ch, i - lag)));
        EXPECT_EQ (worst, 0.0f);
        EXPECT_EQ (reduction, 0.0f);

        on.control (ParamIDs::limiterCeiling) = -12.0f;
        on.control (ParamIDs::outputGain) = 12.0f;
        on.process (test::sine (a.getNumChannels(), 24000, 440.0, 48000.0, 0.9f), { 256 });
        EXPECT_GT (reduction, 6.0f);
    }
}

TEST (Lv2Plugin, LoudnessOutputsReadTheOutputsLoudness)
{
    // A 1 kHz sine at -18 dBFS through the switched-off sections: BS.1770
    // gives -18 - 3.01 + 0.698 (K-weighting at 1 kHz) - 0.691 = -21.004
    // LUFS per channel, -17.993 for two (R128MeterTests.cpp works it out
    // from the standard's coefficients). Silence reads the ports' floor.
    // Integrated: after 0.5 s of silence, 5 s of tone make 47 gating blocks
    // of tone alone and 3 across the start with 1, 2 and 3 of their 4 steps
    // of tone (all above the gates): 48.5 blocks' worth of energy in 50.
    for (const auto v : { Variant::stereo, Variant::mono })
    {
        SCOPED_TRACE (v == Variant::stereo ? "stereo" : "mono");
        lv2test::Instance inst (v);
        ASSERT_TRUE (inst.isValid());
        for (auto* id : { ParamIDs::toneBypass, ParamIDs::compBypass, ParamIDs::characterBypass, ParamIDs::spaceBypass })
            inst.control (id) = 1.0f;

        float loudness[3] = { 1.0f, 1.0f, 1.0f };
        inst.connectPort (Lv2Ports::momentaryLoudness (v), &loudness[0]);
        inst.connectPort (Lv2Ports::shortTermLoudness (v), &loudness[1]);
        inst.connectPort (Lv2Ports::integratedLoudness (v), &loudness[2]);
        inst.activate();

        inst.process (test::constant (inst.numChannels(), 24000, 0.0f), { 512 });
        for (const float l : loudness)
            EXPECT_EQ (l, Lv2Ports::lowestLoudness);

        inst.process (test::sine (inst.numChannels(), 48000 * 5, 1000.0, 48000.0, juce::Decibels::decibelsToGain (-18.0f)), { 512 });
        const double expected = v == Variant::stereo ? -17.993 : -21.004;
        EXPECT_NEAR (loudness[0], expected, 0.02);
        EXPECT_NEAR (loudness[1], expected, 0.02);
        EXPECT_NEAR (loudness[2], expected + 10.0 * std::log10 (48.5 / 50.0), 0.02);
    }
}

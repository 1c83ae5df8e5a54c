// The assistant's analysis on voices made with known truth.
#include <gtest/gtest.h>

#include "assist/VoiceAnalysis.h"
#include "SyntheticVoice.h"
#include "TestHelpers.h"

using namespace test;

namespace
{
VoiceAnalysis::Result analyse (const juce::AudioBuffer<float>& audio, double sampleRate, VoiceAnalysis::Context context = {})
{
    std::vector<float> mono ((size_t) audio.getNumSamples());
    VoiceAnalysis::mixToMono (audio.getArrayOfReadPointers(), audio.getNumChannels(), audio.getNumSamples(), mono.data());
    return VoiceAnalysis::analyse (mono.data(), mono.size(), sampleRate, context);
}

float value (const VoiceAnalysis::Result& r, const char* id)
{
    const auto v = r.valueOf (id);
    EXPECT_TRUE (v.has_value()) << id << " was not chosen";
    return v.value_or (-1000.0f);
}

// The processor set as the assistant says, on top of the defaults.
void applyChoices (Harness& h, const VoiceAnalysis::Result& r)
{
    for (auto& c : r.choices)
        h.set (c.parameterID, c.value);
}

// Median over the louder half of the speech of the compression stage's
// reduction, measured from its output over its input in 20 ms blocks: the
// chain as assisted, up to the compressor, with and without it.
double measuredLoudHalfReduction (const SyntheticVoice& synth, const SyntheticVoice::Made& voice, const VoiceAnalysis::Result& r)
{
    auto render = [&] (bool compressed)
    {
        Harness h (synth.sampleRate, 512, voice.audio.getNumChannels(), false);
        applyChoices (h, r);
        h.set (ParamIDs::compMakeup, 0.0f);
        h.set (ParamIDs::compBypass, compressed ? 0.0f : 1.0f);
        h.set (ParamIDs::characterBypass, 1.0f);
        h.set (ParamIDs::spaceBypass, 1.0f);
        h.prepare();
        return h.render (voice.audio);
    };
    const auto before = render (false), after = render (true);

    const int block = (int) std::lround (0.02 * synth.sampleRate);
    std::vector<double> reductions;
    for (int b : louderHalfBlocks (before, voice.phrases, block))
    {
        double in = 0, out = 0;
        for (int i = b; i < b + block; ++i)
        {
            in += (double) before.getSample (0, i) * before.getSample (0, i);
            out += (double) after.getSample (0, i) * after.getSample (0, i);
        }
        reductions.push_back (10.0 * std::log10 (in / out));
    }
    std::sort (reductions.begin(), reductions.end());
    return reductions[reductions.size() / 2];
}

juce::String describe (const VoiceAnalysis::Result& r)
{
    juce::String s = r.error + "\n";
    for (auto& c : r.choices)
        s << c.parameterID << " = " << c.value << ": " << c.reason << "\n";
    s << "f0 low " << r.measured.lowestFundamentalHz << ", voice " << r.measured.voiceSeconds << " s";
    return s;
}
} // namespace

TEST (VoiceAnalysis, SyntheticVoicesGetTheirOwnSettings)
{
    struct Case
    {
        double rate, f0Low, f0High, sibilanceLow, sibilanceHigh;
        int channels;
    };
    const Case cases[] = {
        { 48000.0, 110.0, 160.0, 5000.0, 8000.0, 1 },  // a low voice, sibilance around 6.5 kHz
        { 44100.0, 190.0, 260.0, 6500.0, 9500.0, 2 },  // a high voice in stereo, brighter sibilance
        { 48000.0, 85.0, 120.0, 3500.0, 5500.0, 1 },   // a deep voice with low, lisping sibilance
    };

    for (const auto& c : cases)
    {
        SyntheticVoice synth;
        synth.sampleRate = c.rate;
        synth.f0Low = c.f0Low;
        synth.f0High = c.f0High;
        synth.sibilanceLow = c.sibilanceLow;
        synth.sibilanceHigh = c.sibilanceHigh;
        synth.channels = c.channels;
        const auto voice = synth.make();
        const auto r = analyse (voice.audio, c.rate);
        SCOPED_TRACE (describe (r).toStdString());
        ASSERT_TRUE (r.ok());

        // 0.7 times the lowest pitch the voice sustains, known from how it
        // was made; the pitch tracker's frames leave a few per cent.
        const float hpf = value (r, ParamIDs::hpfFreq);
        const double lowest = synth.lowestSustainedFundamental (voice);
        EXPECT_NEAR (hpf / (0.7 * lowest), 1.0, 0.04) << "the lowest sustained fundamental is " << lowest << " Hz";

        EXPECT_NEAR (value (r, ParamIDs::deEssFreq), synth.sibilanceCentre(), 0.15 * synth.sibilanceCentre());
        EXPECT_GT (value (r, ParamIDs::deEssAmount), 0.0f);

        // The threshold is set for a median of 4.5 dB off the louder half:
        // measured on the audio (4.44 to 4.63 dB here), within a band that a
        // model 1 dB off would leave.
        const double reduction = measuredLoudHalfReduction (synth, voice, r);
        EXPECT_NEAR (reduction, 4.5, 0.5);
        std::printf ("[ assist   ] %.0f Hz, %d ch, fundamental %.0f-%.0f Hz, sibilance %.0f-%.0f Hz: hpfFreq %.0f (%.3f of the "
                     "lowest sustained), deEssFreq %.0f (%+.1f %% of the centre), deEssAmount %.0f, compThresh %.1f, compRatio %.1f, "
                     "compMakeup %.1f, loud-half reduction measured %.2f dB\n",
                     c.rate, c.channels, c.f0Low, c.f0High, c.sibilanceLow, c.sibilanceHigh, hpf, hpf / lowest,
                     value (r, ParamIDs::deEssFreq), 100.0 * (value (r, ParamIDs::deEssFreq) / synth.sibilanceCentre() - 1.0),
                     value (r, ParamIDs::deEssAmount), value (r, ParamIDs::compThresh), value (r, ParamIDs::compRatio),
                     value (r, ParamIDs::compMakeup), reduction);

        // Threshold, ratio and makeup are inside their ranges and plausible.
        EXPECT_LT (value (r, ParamIDs::compThresh), -16.0f); // the loudest phrase is at -16 dBFS RMS
        EXPECT_GE (value (r, ParamIDs::compRatio), 2.0f);
        EXPECT_GT (value (r, ParamIDs::compMakeup), 1.0f);
    }
}

TEST (VoiceAnalysis, TheToneBandThatCoversAFaultMovesTheRightWay)
{
    SyntheticVoice plain;
    const auto neutral = analyse (plain.make().audio, plain.sampleRate);
    ASSERT_TRUE (neutral.ok()) << neutral.error;
    SCOPED_TRACE ("neutral: " + describe (neutral).toStdString());

    // A +8 dB resonance at 2.5 kHz (a honky room or microphone).
    SyntheticVoice honky;
    honky.resonanceHz = 2500.0;
    honky.resonanceDB = 8.0;
    const auto mid = analyse (honky.make().audio, honky.sampleRate);
    SCOPED_TRACE (describe (mid).toStdString());
    ASSERT_TRUE (mid.ok());
    EXPECT_LE (value (mid, ParamIDs::midGain), -3.0f);
    EXPECT_LE (value (mid, ParamIDs::midGain), value (neutral, ParamIDs::midGain) - 3.0f);

    // Highs rolled off (a dull microphone): High and Air come up.
    SyntheticVoice dull;
    dull.lowPassHz = 3000.0;
    const auto highs = analyse (dull.make().audio, dull.sampleRate);
    SCOPED_TRACE (describe (highs).toStdString());
    ASSERT_TRUE (highs.ok());
    EXPECT_GT (value (highs, ParamIDs::highGain), 0.0f);
    EXPECT_GT (value (highs, ParamIDs::airGain), 0.0f);
    EXPECT_GE (value (highs, ParamIDs::highGain), value (neutral, ParamIDs::highGain) + 3.0f);

    // Too much low end (a boomy proximity effect): heard above the reference,
    // so Low is not raised and comes down from where the plain voice has it.
    SyntheticVoice boomy;
    boomy.lowShelfHz = 250.0;
    boomy.lowShelfDB = 12.0;
    const auto lows = analyse (boomy.make().audio, boomy.sampleRate);
    SCOPED_TRACE (describe (lows).toStdString());
    ASSERT_TRUE (lows.ok());
    EXPECT_GT (lows.measured.lowDepartureDB.value_or (-100.0), 0.0);
    EXPECT_LE (value (lows, ParamIDs::lowGain), 0.0f);
    EXPECT_LE (value (lows, ParamIDs::lowGain), value (neutral, ParamIDs::lowGain) - 3.0f);

    const std::pair<const char*, const VoiceAnalysis::Result*> voices[] = {
        { "neutral", &neutral }, { "+8 dB at 2.5 kHz", &mid }, { "low-passed at 3 kHz", &highs }, { "+12 dB shelf at 250 Hz", &lows }
    };
    for (auto [name, r] : voices)
        std::printf ("[ assist   ] %s: lowGain %.1f, midGain %.1f, highGain %.1f, airGain %.1f\n", name,
                     r->valueOf (ParamIDs::lowGain).value_or (0.0f), r->valueOf (ParamIDs::midGain).value_or (0.0f),
                     r->valueOf (ParamIDs::highGain).value_or (0.0f), r->valueOf (ParamIDs::airGain).value_or (0.0f));

    for (auto* r : { &neutral, &mid, &highs, &lows })
        for (auto* id : { ParamIDs::lowGain, ParamIDs::midGain, ParamIDs::highGain, ParamIDs::airGain })
        {
            if (auto v = r->valueOf (id))
            {
                EXPECT_LE (std::abs (*v), 6.0f) << id;
            }
        }
}

TEST (VoiceAnalysis, AVoiceWithoutSibilanceIsNotDeEssed)
{
    SyntheticVoice synth;
    synth.sibilanceLevel.reset();
    const auto r = analyse (synth.make().audio, synth.sampleRate);
    ASSERT_TRUE (r.ok()) << r.error;
    EXPECT_EQ (value (r, ParamIDs::deEssAmount), 0.0f);
    EXPECT_FALSE (r.valueOf (ParamIDs::deEssFreq).has_value()); // stays as it was
    EXPECT_FALSE (r.measured.sibilanceHz.has_value());
}

TEST (VoiceAnalysis, WhatIsNotEnoughVoiceIsRefusedWithAReason)
{
    const double fs = 48000.0;
    SyntheticVoice shortVoice;
    shortVoice.seconds = 2.9; // one phrase and a bit: under 3 s of voice
    SyntheticVoice quiet;     // a voice that is all below the silence floor
    quiet.phraseLevels = { -85.0 };
    quiet.sibilanceLevel = -95.0;

    struct Case
    {
        const char* name;
        juce::AudioBuffer<float> audio;
        const char* says;
    };
    Case cases[] = {
        { "silence", constant (2, 10 * 48000, 0.0f), "silent" },
        { "white noise", noise (1, 10 * 48000, 0.3f), "no voice" },
        { "a quiet hiss", noise (2, 10 * 48000, 0.001f), "no voice" },
        { "under 3 s of voice", shortVoice.make().audio, "only" },
        { "a voice below -70 dBFS", quiet.make().audio, "silent" },
        { "a tenth of a second", noise (1, 4800, 0.3f), "too short" },
    };
    for (auto& c : cases)
    {
        const auto r = analyse (c.audio, fs);
        EXPECT_FALSE (r.ok()) << c.name;
        EXPECT_TRUE (r.error.contains (c.says)) << c.name << ": " << r.error;
        EXPECT_TRUE (r.choices.empty()) << c.name;
    }
}

TEST (VoiceAnalysis, TheSameSamplesGiveTheSameSettings)
{
    SyntheticVoice synth;
    const auto voice = synth.make();
    const auto a = analyse (voice.audio, synth.sampleRate);
    const auto b = analyse (voice.audio, synth.sampleRate);
    ASSERT_TRUE (a.ok());
    ASSERT_EQ (a.choices.size(), b.choices.size());
    for (size_t i = 0; i < a.choices.size(); ++i)
    {
        EXPECT_STREQ (a.choices[i].parameterID, b.choices[i].parameterID);
        EXPECT_EQ (a.choices[i].value, b.choices[i].value);
        EXPECT_EQ (a.choices[i].reason, b.choices[i].reason);
    }

    // Cut a second later: the same voice, so nearly the same settings.
    const int cut = (int) synth.sampleRate;
    juce::AudioBuffer<float> later (1, voice.audio.getNumSamples() - cut);
    later.copyFrom (0, 0, voice.audio, 0, cut, later.getNumSamples());
    const auto c = analyse (later, synth.sampleRate);
    ASSERT_TRUE (c.ok()) << c.error;
    EXPECT_NEAR (value (c, ParamIDs::hpfFreq), value (a, ParamIDs::hpfFreq), 0.1f * value (a, ParamIDs::hpfFreq));
    EXPECT_NEAR (value (c, ParamIDs::compThresh), value (a, ParamIDs::compThresh), 1.5f);
    EXPECT_NEAR (value (c, ParamIDs::deEssFreq), value (a, ParamIDs::deEssFreq), 0.1f * value (a, ParamIDs::deEssFreq));
}

// The sections and the crossfaded switch, driven directly: what the
// whole chain would blur (a switch's ramp, the change rule of one band).
#include <gtest/gtest.h>

#include "dsp/CrossfadeSwitch.h"
#include "dsp/ToneSection.h"

#include "TestHelpers.h"

using namespace test;

TEST (Sections, SwitchFadesLinearlyAndResetsOnceWhenOff)
{
    // The stage silences everything, so while the switch goes to bypass the
    // output is the dry signal times the distance travelled: a straight line
    // from 0 to 1 over the ramp.
    constexpr int ramp = 720, block = 256;
    CrossfadeSwitch sw;
    sw.prepare (ramp, false);
    juce::AudioBuffer<float> scratch (2, block);
    int resets = 0;
    auto silence = [] (juce::AudioBuffer<float>& b) { b.clear(); };
    auto countReset = [&resets] { ++resets; };

    std::vector<float> out;
    for (int b = 0; b < 5; ++b)
    {
        auto buffer = constant (2, block, 1.0f);
        sw.run (buffer, scratch, true, silence, countReset);
        for (int i = 0; i < block; ++i)
        {
            ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));
            out.push_back (buffer.getSample (0, i));
        }
    }

    for (int i = 0; i < ramp; ++i)
        EXPECT_NEAR (out[(size_t) i], (float) (i + 1) / ramp, 1e-5f) << i;
    for (size_t i = ramp; i < out.size(); ++i)
        EXPECT_EQ (out[i], 1.0f) << i; // bypassed: the dry signal, untouched
    EXPECT_EQ (resets, 1);

    // Back on: the stage runs again and a later bypass resets it again.
    auto buffer = constant (2, block, 1.0f);
    sw.run (buffer, scratch, false, silence, countReset);
    EXPECT_FALSE (sw.resetDone);
    EXPECT_NEAR (buffer.getSample (0, 0), 1.0f - 1.0f / ramp, 1e-5f);
}

TEST (Sections, ToneRedesignsABandOnlyWhenItMovedMoreThanTheThreshold)
{
    // An impulse through the high-pass alone (the other bands flat, the
    // low-pass at the top); a move of 0.0009 Hz keeps the response bit for
    // bit, a move of 0.002 Hz changes it.
    const juce::dsp::ProcessSpec mono { 48000.0, 512, 1 };
    auto responseAfter = [&] (std::initializer_list<float> hpfSteps)
    {
        ToneSection tone;
        tone.prepare (mono);
        ToneSection::Settings settings {};
        for (float hpf : hpfSteps)
        {
            settings = { hpf, 20000.0f, 0.0f, 0.0f, 0.0f, 0.0f };
            tone.update (settings);
        }
        juce::AudioBuffer<float> impulse (1, 64);
        impulse.clear();
        impulse.setSample (0, 0, 1.0f);
        tone.process (impulse, settings);
        return std::vector<float> (impulse.getReadPointer (0), impulse.getReadPointer (0) + 64);
    };

    const auto at80 = responseAfter ({ 80.0f });
    EXPECT_EQ (responseAfter ({ 80.0f, 80.0009f }), at80);
    EXPECT_NE (responseAfter ({ 80.0f, 80.002f }), at80);
    EXPECT_EQ (responseAfter ({ 80.002f }), responseAfter ({ 80.0f, 80.002f }));

    // The first sample of the cascade's impulse response is the product of
    // the stages' b0: the flat bands give 1, the bilinear Butterworth
    // high-pass 1 / (1 + sqrt2 K + K^2) with K = tan(pi 80 / fs), the
    // low-pass 1 / (1 + sqrt2 D + D^2) with D = 1 / tan(pi 20000 / fs).
    const double pi = juce::MathConstants<double>::pi;
    const double K = std::tan (pi * 80.0 / 48000.0), D = 1.0 / std::tan (pi * 20000.0 / 48000.0);
    const double b0 = 1.0 / (1.0 + std::sqrt (2.0) * K + K * K) / (1.0 + std::sqrt (2.0) * D + D * D);
    EXPECT_NEAR (at80[0], b0, 1e-6);
}

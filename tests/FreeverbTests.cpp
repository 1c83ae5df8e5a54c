#include <gtest/gtest.h>

#include "dsp/Freeverb.h"

#include <random>

// Freeverb against the framework's reverb (juce::dsp::Reverb around
// juce::Reverb), which it must reproduce: the same input, block sizes,
// parameter changes, resets and rate changes through both, sample by sample.
namespace
{
using Parameters = juce::Reverb::Parameters;

Parameters params (float room, float damp, float wet, float dry, float width, float freeze = 0.0f)
{
    Parameters p;
    p.roomSize = room;
    p.damping = damp;
    p.wetLevel = wet;
    p.dryLevel = dry;
    p.width = width;
    p.freezeMode = freeze;
    return p;
}

// Something that happens before the block starting at `atSample`.
struct Event
{
    enum Kind { setParameters, reset, prepare };
    int atSample;
    Kind kind;
    Parameters parameters {};
    double rate = 0.0;
};

struct Case
{
    const char* name;
    int channels;
    double rate;
    int seconds;
    std::vector<int> blockSizes; // used in turn
    Parameters initial;
    std::vector<Event> events;
};

// Bursts of noise with silences between them (the tail decays to nothing)
// and an impulse in each silence.
juce::AudioBuffer<float> testSignal (int channels, int numSamples, unsigned seed)
{
    juce::AudioBuffer<float> b (channels, numSamples);
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    for (int i = 0; i < numSamples; ++i)
    {
        const int phase = i % 30000;
        for (int ch = 0; ch < channels; ++ch)
        {
            const float level = ch == 0 ? 0.9f : 0.4f;
            b.setSample (ch, i, phase < 14000 ? level * u (rng) : (phase == 20000 ? level : 0.0f));
        }
    }
    return b;
}

void render (juce::dsp::Reverb& reference, Freeverb& ours, const Case& c, juce::AudioBuffer<float>& expected,
             juce::AudioBuffer<float>& actual)
{
    const juce::dsp::ProcessSpec spec { c.rate, 8192, (juce::uint32) c.channels };
    reference.setParameters (c.initial);
    ours.setParameters (c.initial);
    reference.prepare (spec);
    ours.prepare (spec);

    size_t nextEvent = 0, nextSize = 0;
    for (int start = 0; start < expected.getNumSamples();)
    {
        for (; nextEvent < c.events.size() && c.events[nextEvent].atSample <= start; ++nextEvent)
        {
            const auto& e = c.events[nextEvent];
            if (e.kind == Event::setParameters)
            {
                reference.setParameters (e.parameters);
                ours.setParameters (e.parameters);
            }
            else if (e.kind == Event::reset)
            {
                reference.reset();
                ours.reset();
            }
            else
            {
                reference.prepare ({ e.rate, 8192, (juce::uint32) c.channels });
                ours.prepare ({ e.rate, 8192, (juce::uint32) c.channels });
            }
        }

        const int n = juce::jmin (c.blockSizes[nextSize++ % c.blockSizes.size()], expected.getNumSamples() - start);
        auto expectedBlock = juce::dsp::AudioBlock<float> (expected).getSubBlock ((size_t) start, (size_t) n);
        auto actualBlock = juce::dsp::AudioBlock<float> (actual).getSubBlock ((size_t) start, (size_t) n);
        reference.process (juce::dsp::ProcessContextReplacing<float> (expectedBlock));
        ours.process (juce::dsp::ProcessContextReplacing<float> (actualBlock));
        start += n;
    }
}
} // namespace

TEST (Freeverb, ReproducesTheFrameworksReverb)
{
    const auto usual = params (0.12f, 0.42f, 0.1f, 0.45f, 1.0f);
    const auto large = params (0.95f, 0.1f, 0.3f, 0.3f, 0.6f);
    const auto frozen = params (0.5f, 0.5f, 0.33f, 0.4f, 1.0f, 1.0f);

    const Case cases[] = {
        // Parameter glides starting mid-run, in host-sized blocks.
        { "stereo 48 kHz, blocks of 512", 2, 48000.0, 3, { 512 }, usual,
          { { 24000, Event::setParameters, large }, { 24100, Event::setParameters, usual },
            { 60000, Event::setParameters, params (0.0f, 1.0f, 1.0f, 0.0f, 0.0f) } } },
        // Blocks of every length, shorter and longer than the delay lines.
        { "stereo 44.1 kHz, odd blocks", 2, 44100.0, 3, { 1, 3, 7, 64, 1000, 8192, 129, 2 }, large,
          { { 50000, Event::reset }, { 70000, Event::setParameters, usual } } },
        { "mono 44.1 kHz, odd blocks", 1, 44100.0, 3, { 5, 4096, 17, 333, 1 }, usual,
          { { 40000, Event::setParameters, large } } },
        // Freeze holds the tail; a reset and a new rate start over.
        { "stereo 96 kHz, freeze and a rate change", 2, 96000.0, 3, { 480 }, usual,
          { { 30000, Event::setParameters, frozen }, { 90000, Event::setParameters, large },
            { 150000, Event::prepare, {}, 48000.0 }, { 200000, Event::reset } } },
        // Delay lines shorter than a run.
        { "stereo 8 kHz", 2, 8000.0, 6, { 256, 31 }, large, { { 20000, Event::setParameters, usual } } },
        { "mono 192 kHz", 1, 192000.0, 2, { 2048 }, large, { { 100000, Event::setParameters, usual } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const int numSamples = (int) c.rate * c.seconds;
        auto expected = testSignal (c.channels, numSamples, 5);
        auto actual = expected;

        juce::dsp::Reverb reference;
        Freeverb ours;
        render (reference, ours, c, expected, actual);

        float largest = 0.0f;
        int where = -1;
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < numSamples; ++i)
            {
                const float d = std::abs (expected.getSample (ch, i) - actual.getSample (ch, i));
                if (! (d <= largest))
                {
                    largest = d;
                    where = i;
                }
            }
        EXPECT_LE (largest, 1.0e-6f) << "at sample " << where;
        // The comparison covers the wet signal: it sounds where the input is
        // silent.
        EXPECT_GT (expected.getMagnitude (0, 15000, 2000), 1.0e-4f);
    }
}

/*
 * Wraps libebur128 to measure integrated loudness, loudness range and sample peak, takes the true
 * peak from a separate TruePeakMeter, and formats the results as text. The library state sits
 * behind a private State, so the header does not need libebur128. add expects blocks with the
 * channel count given to the constructor, and result reads the totals so far.
 */
#include "Loudness.h"

#include "TruePeak.h"

#include <ebur128.h>

#include <cmath>
#include <new>

namespace
{
double decibels (double linear)
{
    // A zero peak has no decibel value and reads -inf.
    return linear > 0.0 ? 20.0 * std::log10 (linear) : Loudness::minusInfinity;
}

juce::String figure (double value, const char* unit)
{
    // Values are shown to one decimal, and non-finite ones as "-inf".
    return (std::isfinite (value) ? juce::String (value, 1) : juce::String ("-inf")) + " " + unit;
}
} // namespace

Loudness Loudness::withGain (double gainDB) const
{
    // The range is a difference of levels, so a static gain leaves it unchanged.
    return { integrated + gainDB, range, samplePeak + gainDB, truePeak + gainDB };
}

juce::String Loudness::describe() const
{
    return figure (integrated, "LUFS") + ", range " + figure (range, "LU") + ", sample peak "
           + figure (samplePeak, "dBFS") + ", true peak " + figure (truePeak, "dBTP");
}

struct LoudnessMeter::State
{
    explicit State (int numChannels) : truePeak (numChannels) {}
    ~State() { ebur128_destroy (&meter); }

    ebur128_state* meter = nullptr;
    // Ours: libebur128's interpolator runs a sample at a time and cost more
    // than the rest of the measurement.
    TruePeakMeter truePeak;
};

LoudnessMeter::LoudnessMeter (int numChannels, double sampleRate) : state (std::make_unique<State> (numChannels))
{
    // libebur128 takes an integer rate, so 44100.0 becomes 44100.
    state->meter = ebur128_init ((unsigned) numChannels, (unsigned long) std::lround (sampleRate),
                                 EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_SAMPLE_PEAK);
    if (state->meter == nullptr)
        throw std::bad_alloc();

    // Channel 0 is mapped to LEFT so a mono file is weighted as one channel.
    if (numChannels == 1)
        ebur128_set_channel (state->meter, 0, EBUR128_LEFT);
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add (const juce::AudioBuffer<float>& audio, int numSamples)
{
    const int channels = audio.getNumChannels();
    // The buffer is reused between calls. Frame i of channel ch goes to index i × channels + ch,
    // so stereo is laid out as L0 R0 L1 R1.
    interleaved.resize ((size_t) (numSamples * channels));

    for (int ch = 0; ch < channels; ++ch)
    {
        const float* src = audio.getReadPointer (ch);
        for (int i = 0; i < numSamples; ++i)
            interleaved[(size_t) (i * channels + ch)] = src[i];
    }

    ebur128_add_frames_float (state->meter, interleaved.data(), (size_t) numSamples);
    state->truePeak.add (audio.getArrayOfReadPointers(), numSamples);
}

Loudness LoudnessMeter::result() const
{
    Loudness l;
    auto* m = state->meter;
    ebur128_loudness_global (m, &l.integrated);
    ebur128_loudness_range (m, &l.range);

    double samplePeak = 0.0;
    // Keeps the largest linear peak over all channels and converts it to decibels once, after the
    // loop.
    for (unsigned ch = 0; ch < m->channels; ++ch)
    {
        double s = 0.0;
        ebur128_sample_peak (m, ch, &s);
        samplePeak = std::max (samplePeak, s);
    }
    l.samplePeak = decibels (samplePeak);
    l.truePeak = state->truePeak.peakDB();
    return l;
}

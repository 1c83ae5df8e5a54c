/*
 * Test scaffolding around the processor. `Harness` owns a processor, fixes its bus layout at
 * construction and prepares it with the stored rate and block size. Tests then set parameters in
 * real units, put the chain into preset stage set-ups that re-prepare it, and push audio through
 * in host-sized blocks, in place. Free functions make the test signals (constant, sine, seeded
 * noise), measure them (least-squares tone amplitude, dB, peak difference) and locate the per-user
 * data folder.
 */
#include "TestHelpers.h"

#include <random>

namespace test
{
Harness::Harness (double sr, int block, int numChannels, bool doPrepare)
    : proc (std::make_unique<OndrelAudioProcessor>()), sampleRate (sr), blockSize (block), channels (numChannels)
{
    // One channel gives a mono layout; any other count gives stereo.
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    proc->setBusesLayout (layout);

    // Passing false leaves the processor unprepared, so a caller can change it before calling
    // `prepare`.
    if (doPrepare)
        prepare();
}

void Harness::prepare()
{
    // The rate and block size are recorded on the processor before `prepareToPlay` runs.
    proc->setRateAndBufferSizeDetails (sampleRate, blockSize);
    proc->prepareToPlay (sampleRate, blockSize);
}

void Harness::set (const char* id, float realValue)
{
    // The real value is converted to the parameter's normalised 0-1 range and sent as a
    // host-notified change.
    setReal (*proc, id, realValue);
}

float Harness::get (const char* id) const
{
    // Reads the parameter's atomic value, in real units.
    return proc->apvts.getRawParameterValue (id)->load();
}

ChainSettings everyStageSettings()
{
    auto s = ChainSettings::defaults();
    s.inputGain = 3.0f;
    s.outputGain = -2.0f;
    s.tone = { 120.0f, 16000.0f, 2.0f, 3.0f, -2.0f, 4.0f };
    s.compression = { -24.0f, 4.0f, 5.0f, 120.0f };
    s.compMakeup = 4.0f;
    s.character = { 6500.0f, 60.0f, 12.0f, 40.0f };
    s.space = { 160.0f, 40.0f, 30.0f, 30.0f };
    return s;
}

void Harness::everyStage (float width)
{
    // The preset comes first, so the values set below override it; `prepare` runs last, after all
    // of them.
    proc->applyFactoryPreset ("Rock");
    set (ParamIDs::satDrive, 12.0f);
    set (ParamIDs::satMix, 40.0f);
    set (ParamIDs::deEssAmount, 60.0f);
    set (ParamIDs::width, width);
    set (ParamIDs::reverbMix, 30.0f);
    prepare();
}

void Harness::onlySection (const char* keep)
{
    for (auto* id : { ParamIDs::toneBypass, ParamIDs::compBypass, ParamIDs::characterBypass, ParamIDs::spaceBypass })
        set (id, juce::String (id) == keep ? 0.0f : 1.0f);
    prepare();
}

void Harness::process (juce::AudioBuffer<float>& audio, int block)
{
    // A block size of zero or less falls back to the harness's own block size.
    if (block <= 0)
        block = blockSize;
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += block)
    {
        // The last block is shorter when the length is not a multiple of the block size.
        const int n = juce::jmin (block, audio.getNumSamples() - start);
        // The view shares the buffer's channel memory from `start` onwards, so the processor
        // writes its output straight into `audio`.
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
        proc->processBlock (view, midi);
    }
}

juce::AudioBuffer<float> Harness::render (const juce::AudioBuffer<float>& input, int block)
{
    // Works on a copy, leaving the input untouched.
    juce::AudioBuffer<float> out (input);
    process (out, block);
    return out;
}

juce::AudioBuffer<float> constant (int channels, int numSamples, float value)
{
    juce::AudioBuffer<float> b (channels, numSamples);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, numSamples);
    return b;
}

void setReal (OndrelAudioProcessor& p, const char* id, float realValue)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (realValue));
}

float real (OndrelAudioProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

juce::AudioBuffer<float> sine (int channels, int numSamples, double freq, double sampleRate, float amplitude)
{
    juce::AudioBuffer<float> b (channels, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        // Every channel receives the same sine, which starts at phase zero on sample 0.
        const auto v = (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * freq * i / sampleRate));
        for (int ch = 0; ch < channels; ++ch)
            b.setSample (ch, i, v);
    }
    return b;
}

juce::AudioBuffer<float> noise (int channels, int numSamples, float amplitude, int seed)
{
    // The same seed always gives the same buffer; channels are filled one after another, so they
    // differ from each other.
    std::mt19937 rng ((unsigned) seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    juce::AudioBuffer<float> b (channels, numSamples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (ch, i, dist (rng));
    return b;
}

double toneAmplitude (const float* x, int start, int n, double freq, double sampleRate)
{
    // Solve the 2x2 normal equations for a*sin + b*cos.
    double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;
    for (int i = start; i < start + n; ++i)
    {
        // The phase is taken from the absolute sample index, so any window of one steady tone fits
        // the same sinusoid.
        const double w = 2.0 * juce::MathConstants<double>::pi * freq * i / sampleRate;
        const double s = std::sin (w), c = std::cos (w);
        ss += s * s; cc += c * c; sc += s * c; xs += x[i] * s; xc += x[i] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (xs * cc - xc * sc) / det;
    const double b = (xc * ss - xs * sc) / det;
    // The fitted a and b are the sine and cosine parts, so their root sum of squares is the
    // amplitude whatever the phase.
    return std::sqrt (a * a + b * b);
}

double dB (double gain)
{
    // A gain of 2 gives about 6.02 dB, and a gain of 0 gives minus infinity.
    return 20.0 * std::log10 (gain);
}

float maxAbsDiff (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel, int start, int n)
{
    float m = 0.0f;
    // Compares one channel over the window [start, start + n) only.
    for (int i = start; i < start + n; ++i)
        m = std::max (m, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
    return m;
}
juce::File userDataFolder()
{
   #if JUCE_WINDOWS
    // On Windows this is the APPDATA folder; on macOS it is Library/Application Support under
    // HOME, and on other systems .config under HOME.
    return juce::File (juce::SystemStats::getEnvironmentVariable ("APPDATA", {}));
   #else
    const juce::File home (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
    #if JUCE_MAC
    return home.getChildFile ("Library/Application Support");
    #else
    return home.getChildFile (".config");
    #endif
   #endif
}
} // namespace test

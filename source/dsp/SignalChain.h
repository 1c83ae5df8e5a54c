#pragma once

#include "ChainSettings.h"
#include "CharacterSection.h"
#include "CompressionSection.h"
#include "CrossfadeSwitch.h"
#include "R128Meter.h"
#include "SampleDelay.h"
#include "SpaceSection.h"
#include "ToneSection.h"
#include "TruePeakLimiter.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>

// The whole channel strip as the audio runs through it: input gain, Tone,
// Compression, Character, Space, makeup, output gain and the true-peak
// limiter, each section behind its crossfaded switch and the whole behind the
// main switch and the host's bypass; the level and reduction meters; the
// guard against NaN. While the limiter is on, everything that comes out is
// delayed by its look-ahead, the dry paths of both bypasses included. The plug-in,
// the LV2 client (through the processor), the renderer and the benchmarks
// run this one object; the vocal assistant models it with its parts.
class SignalChain
{
public:
    // What the editor's and the hosts' meters read. One writer (the audio
    // thread), any number of readers.
    struct Meters
    {
        // Smoothed peak levels (linear, 1 = full scale) after the input gain
        // and at the output.
        std::atomic<float> inputLevelLeft { 0.0f }, inputLevelRight { 0.0f };
        std::atomic<float> outputLevelLeft { 0.0f }, outputLevelRight { 0.0f };

        // How much the compressor and the de-esser take off, in dB: 0 when
        // nothing, never negative. Each block gives the largest reduction the
        // stage computed in it (the compressor's over both its unlinked
        // channels), as much of it as the section's and the main switch's
        // crossfades let through, and 0 once either is fully bypassed.
        // Smoothed per block like the level meters, 55 % of the way up to a
        // larger value and 8 % down otherwise, but never below the block's
        // own value.
        std::atomic<float> gainReduction { 0.0f }, deEssReduction { 0.0f };

        // The output's loudness in LUFS (R128Meter): momentary, short-term
        // and integrated since the last reset; -inf for silence or nothing
        // measured. Momentary and short-term read -inf while the strip is
        // bypassed (nothing measured); the integrated value is kept then.
        std::atomic<float> momentaryLoudness { R128Meter::noReading }, shortTermLoudness { R128Meter::noReading },
            integratedLoudness { R128Meter::noReading };
        // The limiter's, by the same rules.
        std::atomic<float> limiterReduction { 0.0f };
    };

    SignalChain();

    // Sizes everything for the host's rate and block size (blocks of at least 8192 samples; mono or
    // stereo) and starts on the settings as reset() does. Allocates: call it
    // from the host's prepare only.
    void prepare (const juce::dsp::ProcessSpec&, const ChainSettings&);

    // Starts over on the settings without allocating or waiting: every
    // section cleared, every switch standing at its setting, every glide at
    // its target (the gain stages where they stood). A fresh instance just
    // prepared is in this state.
    void reset (const ChainSettings&);

    // Every setting applied afresh from the values, as after a prepare (even
    // one that moved by less than the change rule's step), leaving states,
    // switches and glides alone. For a restored state.
    void applyAllSettings (const ChainSettings&);

    // One host block in place; hostBypassed is the host's own bypass (a
    // crossfade to the input with the chain still running). Blocks longer
    // than the prepared size run in consecutive chunks.
    void process (juce::AudioBuffer<float>&, const ChainSettings&, bool hostBypassed = false) noexcept;

    Meters meters;

    // Starts the integrated loudness over at the next block. Any thread.
    void requestIntegratedLoudnessReset() noexcept { integratedLoudnessResetRequested.store (true); }
    // The delay from input to output with the limiter on or off: its
    // look-ahead at the prepared rate, or none.
    int getLatencySamples (bool limiterOn) const noexcept { return limiterOn ? limiter.getLatencySamples() : 0; }

    // What prepare fixed, for those who need to size their own buffers.
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }
    int getPreparedNumChannels() const noexcept { return preparedNumChannels; }
    int getCrossfadeRampSteps() const noexcept { return crossfadeSteps; }
    int getGainRampSteps() const noexcept { return gainRampSteps; }
    const SpaceSection& getSpace() const noexcept { return space; }

private:
    // What a chunk's outputs align to while the limiter runs or fades: its
    // switch's position per sample, and the input as the dry paths must mix
    // it (delayed by the look-ahead as far as the limiter is in).
    struct LimiterPass
    {
        const float* ramp;      // null when the limiter is fully in
        const juce::AudioBuffer<float>* dry;
    };

    void processHostChunk (juce::AudioBuffer<float>&, const ChainSettings&, bool bypassedByHost);
    LimiterPass prepareLimiterPass (const juce::AudioBuffer<float>& input);
    void processChunk (juce::AudioBuffer<float>&, const ChainSettings&, const LimiterPass* = nullptr);
    void applyLimiter (juce::AudioBuffer<float>&, const ChainSettings&, const LimiterPass&);
    void feedLimiter (const juce::AudioBuffer<float>& input, const ChainSettings&);
    // The limiter run over a copy of input, in the section scratch buffer
    // (which the returned buffer refers to); input is left as it is.
    juce::AudioBuffer<float> limitCopyOf (const juce::AudioBuffer<float>& input, const ChainSettings&);
    void processSections (juce::AudioBuffer<float>&, const ChainSettings&);
    void applyMakeup (juce::AudioBuffer<float>&, const ChainSettings&);

    void updateSections (const ChainSettings&);
    void resetSections (const ChainSettings&);
    void resetSpace (const ChainSettings&);

    void updateLevelMeters (const juce::AudioBuffer<float>&, std::atomic<float>& left, std::atomic<float>& right);
    // The two reductions of a block that ran the chain (mainShare: how much
    // of the processed signal the main switch lets through).
    void updateReductionMeters (float mainShare);
    void updateLimiterMeter (float limiterShare, float mainShare);
    void clearMeters() noexcept;
    void updateLoudness (const juce::AudioBuffer<float>&) noexcept;
    void publishLoudness() noexcept;
    bool clearIfNotFinite (juce::AudioBuffer<float>&, const ChainSettings&);

    juce::dsp::Gain<float> inputGainStage, outputGainStage;

    ToneSection tone;
    CompressionSection compression;
    CharacterSection character;
    SpaceSection space;

    TruePeakLimiter limiter;
    // The limiter's own switch (1 = in): turning it on or off crossfades the
    // undelayed output into the delayed one or back.
    CrossfadeSwitch limiterMix;
    SampleDelay dryDelay;
    std::vector<float> limiterRamp;

    juce::AudioBuffer<float> sectionScratchBuffer, dryBuffer, hostBypassScratch, alignedDry, hostInput;
    int preparedBlockSize = 0;
    int preparedNumChannels = 0;
    int crossfadeSteps = 0, gainRampSteps = 0;

    CrossfadeSwitch mainMix;
    // The host's bypass around everything; where it stood survives a prepare.
    CrossfadeSwitch hostBypassMix;
    bool hostBypassed = false;
    juce::LinearSmoothedValue<float> makeupGain;

    // Measures what the output meters measure.
    R128Meter loudness;
    std::atomic<bool> integratedLoudnessResetRequested { false };
};

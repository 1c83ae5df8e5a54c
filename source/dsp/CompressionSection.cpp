/*
 * Runs two unlinked compressors in place on the first two channels: each channel has its own
 * PeakEnvelope, and both share one CompressorGainLaw. prepare sets neutral settings and clears the
 * state. update rebuilds the law and the envelope times only when a setting moved, and process
 * applies the law sample by sample and records the block's deepest reduction.
 */
#include "CompressionSection.h"

#include "ChangeRule.h"

void CompressionSection::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    // Until the first update, the framework compressor's own defaults.
    gainLaw.set (0.0f, 1.0f);
    for (auto& e : envelopes)
        e.setTimes (sampleRate, 1.0f, 100.0f);
    reset();
    forgetAppliedSettings();
}

void CompressionSection::reset()
{
    for (auto& e : envelopes)
        e.value = 0.0f;
    smallestGainOfLastBlock = 1.0f;
}

void CompressionSection::forgetAppliedSettings()
{
    // 999 marks the settings as never applied, so any setting that differs from it by more than
    // the threshold forces the next update.
    lastCompThresh = lastCompRatio = lastCompAttack = lastCompRelease = 999.0f;
}

void CompressionSection::update (const Settings& s)
{
    // One moved setting reapplies all four together.
    if (! (movedSinceApplied (s.threshold, lastCompThresh) || movedSinceApplied (s.ratio, lastCompRatio)
           || movedSinceApplied (s.attack, lastCompAttack) || movedSinceApplied (s.release, lastCompRelease)))
        return;

    gainLaw.set (s.threshold, s.ratio);
    for (auto& e : envelopes)
        e.setTimes (sampleRate, s.attack, s.release);

    lastCompThresh = s.threshold;
    lastCompRatio = s.ratio;
    lastCompAttack = s.attack;
    lastCompRelease = s.release;
}

void CompressionSection::process (juce::AudioBuffer<float>& buffer, const Settings& s)
{
    update (s);

    const int numSamples = buffer.getNumSamples();
    const int n = juce::jmin (buffer.getNumChannels(), 2);

    float largestEnvelope = 0.0f;

    for (int c = 0; c < n; ++c)
    {
        auto* d = buffer.getWritePointer (c);
        // The inner loop works on local copies, and the envelope is written back afterwards.
        auto envelope = envelopes[(size_t) c];
        const auto law = gainLaw;
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = d[i];
            const float env = envelope.next (x);
            largestEnvelope = juce::jmax (largestEnvelope, env);
            d[i] = law.gain (env) * x;
        }
        envelopes[(size_t) c] = envelope;
    }

    // The gain law falls as the envelope rises: the largest envelope value
    // is where the block was reduced most.
    smallestGainOfLastBlock = gainLaw.gain (largestEnvelope);
}

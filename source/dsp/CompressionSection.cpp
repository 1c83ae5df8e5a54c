#include "CompressionSection.h"

#include "ChangeRule.h"

void CompressionSection::prepare (const juce::dsp::ProcessSpec& monoSpec)
{
    // Each compressor serves one channel.
    for (auto& c : compressors)
        c.prepare (monoSpec);
    twinExpFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / monoSpec.sampleRate;
    updateTwinConstants();
    envelopeTwins.fill (0.0f);

    smallestGainOfLastBlock = 1.0f;
    forgetAppliedSettings();
}

void CompressionSection::forgetAppliedSettings()
{
    lastCompThresh = lastCompRatio = lastCompAttack = lastCompRelease = 999.0f;
}

void CompressionSection::update (const Settings& s)
{
    if (! (movedSinceApplied (s.threshold, lastCompThresh) || movedSinceApplied (s.ratio, lastCompRatio)
           || movedSinceApplied (s.attack, lastCompAttack) || movedSinceApplied (s.release, lastCompRelease)))
        return;

    for (auto& c : compressors)
    {
        c.setThreshold (s.threshold);
        c.setRatio (s.ratio);
        c.setAttack (s.attack);
        c.setRelease (s.release);
    }

    twinAttackMs = s.attack;
    twinReleaseMs = s.release;
    updateTwinConstants();

    // As the framework's compressor derives them from its settings.
    threshold = juce::Decibels::decibelsToGain (s.threshold, -200.0f);
    thresholdInverse = 1.0f / threshold;
    ratioInverse = 1.0f / s.ratio;

    lastCompThresh = s.threshold;
    lastCompRatio = s.ratio;
    lastCompAttack = s.attack;
    lastCompRelease = s.release;
}

void CompressionSection::process (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    const int n = juce::jmin (buffer.getNumChannels(), 2);

    float largestEnvelope = 0.0f;

    for (int c = 0; c < n; ++c)
    {
        auto* d = buffer.getWritePointer (c);
        auto& comp = compressors[(size_t) c];
        float envelope = envelopeTwins[(size_t) c];
        for (int i = 0; i < numSamples; ++i)
        {
            // The framework's peak ballistics, operation for operation.
            const float x = std::abs (d[i]);
            const float cte = x > envelope ? twinAttack : twinRelease;
            envelope = x + cte * (envelope - x);
            largestEnvelope = juce::jmax (largestEnvelope, envelope);
            d[i] = comp.processSample (0, d[i]);
        }
        envelopeTwins[(size_t) c] = envelope;
    }

    // The gain law falls as the envelope rises: the largest envelope value
    // is where the block was reduced most.
    smallestGainOfLastBlock = gainForEnvelope (largestEnvelope);
}

void CompressionSection::updateTwinConstants()
{
    // As juce::dsp::BallisticsFilter derives its coefficients from a time in ms.
    auto coefficient = [this] (float timeMs)
    { return timeMs < 1.0e-3f ? 0.0f : static_cast<float> (std::exp (twinExpFactor / timeMs)); };
    twinAttack = coefficient (twinAttackMs);
    twinRelease = coefficient (twinReleaseMs);
}

float CompressionSection::gainForEnvelope (float envelope) const noexcept
{
    return envelope < threshold ? 1.0f : std::pow (envelope * thresholdInverse, ratioInverse - 1.0f);
}

void CompressionSection::reset()
{
    for (auto& c : compressors)
        c.reset();
    envelopeTwins.fill (0.0f);
    smallestGainOfLastBlock = 1.0f;
}

#include "CompressionSection.h"

#include "ChangeRule.h"

void CompressionSection::prepare (const juce::dsp::ProcessSpec& monoSpec)
{
    // Each compressor serves one channel.
    for (auto& c : compressors)
        c.prepare (monoSpec);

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

    lastCompThresh = s.threshold;
    lastCompRatio = s.ratio;
    lastCompAttack = s.attack;
    lastCompRelease = s.release;
}

void CompressionSection::process (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    const int n = juce::jmin (buffer.getNumChannels(), 2);

    for (int c = 0; c < n; ++c)
    {
        auto* d = buffer.getWritePointer (c);
        auto& comp = compressors[(size_t) c];
        for (int i = 0; i < numSamples; ++i)
            d[i] = comp.processSample (0, d[i]);
    }
}

void CompressionSection::reset()
{
    for (auto& c : compressors)
        c.reset();
}

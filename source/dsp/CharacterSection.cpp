/*
 * Runs the Character stage in place on up to two channels. update first redesigns the shared
 * high-pass detector when its frequency moved, then the de-esser applies one envelope-driven gain
 * to both channels, and the saturation follows, either plain or oversampled. The oversampledMix
 * switch chooses between the two saturation ways each block and crossfades between them sample by
 * sample, holding the plain result in plainScratch. Coefficient storage is allocated in the
 * constructor and scratch in prepare, so processing within the prepared block size does not need
 * to allocate.
 */
#include "CharacterSection.h"

#include "ChangeRule.h"

CharacterSection::CharacterSection()
{
    // Gives each detector filter its order-2 coefficient object once, so later redesigns only
    // overwrite it.
    for (auto& f : deEssDetectorFilters)
        BiquadDesigns::makeSecondOrder (f);
}

void CharacterSection::prepare (const juce::dsp::ProcessSpec& spec)
{
    const double rate = spec.sampleRate;
    sampleRate = (float) rate;
    // Each detector filter serves one channel.
    const juce::dsp::ProcessSpec monoSpec { rate, spec.maximumBlockSize, 1 };

    for (auto& f : deEssDetectorFilters)
        f.prepare (monoSpec);
    deEssDetectorStates.fill ({});

    forgetAppliedSettings();
    deEssEnvelope = 0.0f;
    smallestDeEssGainOfLastBlock = 1.0f;
    const auto fs = (float) rate;
    // One-pole coefficients for 1.5 ms attack and 80 ms release time constants; at 48 kHz the
    // attack coefficient is exp(-1/72), about 0.986.
    deEssAttackCoeff = std::exp (-1.0f / (0.0015f * fs));
    deEssReleaseCoeff = std::exp (-1.0f / (0.08f * fs));

    // Mono or stereo only reach the chain.
    oversampled.prepare (rate, 2);
    // Sized here for two channels, so the crossfade's setSize with avoidReallocating only changes
    // the view within this size.
    plainScratch.setSize (2, (int) monoSpec.maximumBlockSize, false, false, true);
}

void CharacterSection::forgetAppliedSettings()
{
    // Any real frequency differs from -1 by more than the change threshold, so the next update
    // redesigns.
    lastDeEssFreq = -1.0f;
}

void CharacterSection::update (const Settings& s)
{
    // The levels take effect on every call; only the filter redesign is gated.
    settings = s;

    if (movedSinceApplied (s.deEssFreq, lastDeEssFreq))
    {
        BiquadDesigns::assign (deEssDetectorFilters, BiquadDesigns::highPass (s.deEssFreq, sampleRate));
        lastDeEssFreq = s.deEssFreq;
    }
}

void CharacterSection::process (juce::AudioBuffer<float>& buffer, const Settings& s)
{
    update (s);
    processDeEsser (buffer);
    processSaturation (buffer);
}

void CharacterSection::processDeEsser (juce::AudioBuffer<float>& buffer)
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    smallestDeEssGainOfLastBlock = 1.0f;

    if (numChannels == 0 || numSamples == 0)
        return;

    const float amount = settings.deEssAmount;
    // Near zero the buffer, the detector states and the envelope are all left as they are, and the
    // read-out stays 1.
    if (amount <= 0.01f)
        return;

    const float k = amount / 100.0f;
    const int n = juce::jmin (numChannels, 2);
    const float invN = 1.0f / (float) n;
    float* x0 = buffer.getWritePointer (0);
    float* x1 = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;
    // Both detector filters hold the same coefficients.
    const float* coeffs = deEssDetectorFilters[0].coefficients->getRawCoefficients();
    // The framework stores an order-2 design normalised, as b0, b1, b2, a1, a2 with a0 dropped.
    const float b0 = coeffs[0], b1 = coeffs[1], b2 = coeffs[2], a1 = coeffs[3], a2 = coeffs[4];
    auto& d0 = deEssDetectorStates[0];
    auto& d1 = deEssDetectorStates[1];
    float env = deEssEnvelope;
    float smallestGain = 1.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const float in0 = x0[i];
        // One transposed direct form II step; the second channel repeats it below.
        const float y0 = b0 * in0 + d0.s1;
        d0.s1 = b1 * in0 - a1 * y0 + d0.s2;
        d0.s2 = b2 * in0 - a2 * y0;
        float s = std::abs (y0);
        if (n > 1)
        {
            const float in1 = x1[i];
            const float y1 = b0 * in1 + d1.s1;
            d1.s1 = b1 * in1 - a1 * y1 + d1.s2;
            d1.s2 = b2 * in1 - a2 * y1;
            s += std::abs (y1);
        }

        // Averaging the rectified high-passed channels gives one level, and so one gain, for a
        // stereo pair.
        const float level = s * invN;
        const float c = level > env ? deEssAttackCoeff : deEssReleaseCoeff;
        env = c * env + (1.0f - c) * level;

        // Example: amount 50 gives k = 0.5, and an envelope of 0.05 is 0.02 above the 0.03 knee,
        // so gain = 1/(1 + 17.5*0.02) ≈ 0.74. At amount 100 with an envelope of 0.1 the formula
        // gives about 0.29, which is raised to the 0.35 floor.
        const float gain = juce::jlimit (0.35f, 1.0f, 1.0f / (1.0f + 35.0f * k * juce::jmax (env - 0.03f, 0.0f)));
        smallestGain = juce::jmin (smallestGain, gain);
        // The gain goes on the unfiltered input; the high-pass only feeds the detector.
        x0[i] *= gain;
        if (x1 != nullptr)
            x1[i] *= gain;
    }

    deEssEnvelope = env;
    smallestDeEssGainOfLastBlock = smallestGain;
}

bool CharacterSection::wantsOversampling() const noexcept
{
    return hqSaturation && SaturationCurve::isActive (settings.satDrive, settings.satMix);
}

void CharacterSection::processSaturation (juce::AudioBuffer<float>& buffer)
{
    oversampledMix.setBypassed (! wantsOversampling());

    // Once settled on the plain way, the oversampler is reset once, so it starts clean when it
    // fades back in.
    if (oversampledMix.isSettledOff())
    {
        if (! oversampledMix.resetDone)
        {
            oversampled.reset();
            oversampledMix.resetDone = true;
        }
        processPlainSaturation (buffer);
        return;
    }

    oversampledMix.resetDone = false;

    // Fading out because the saturation stopped, the oversampled way keeps
    // its filters running on their own.
    const auto curve = SaturationCurve::forSettings (settings.satDrive, settings.satMix);

    const int numSamples = buffer.getNumSamples();
    const int numChannels = juce::jmin (buffer.getNumChannels(), 2);

    // Settled on, only the oversampled result is used.
    if (oversampledMix.isSettledOn())
    {
        oversampled.process (buffer.getArrayOfWritePointers(), numChannels, numSamples, curve);
        return;
    }

    // Mid-fade both ways run: plain saturation on a copy, oversampled in place, then v blends
    // them, with 1 giving the oversampled output.
    plainScratch.setSize (numChannels, numSamples, false, false, true);
    for (int ch = 0; ch < numChannels; ++ch)
        plainScratch.copyFrom (ch, 0, buffer, ch, 0, numSamples);
    processPlainSaturation (plainScratch);
    oversampled.process (buffer.getArrayOfWritePointers(), numChannels, numSamples, curve);

    auto* const* data = buffer.getArrayOfWritePointers();
    auto* const* plain = plainScratch.getArrayOfReadPointers();
    for (int i = 0; i < numSamples; ++i)
    {
        const float v = oversampledMix.mix.getNextValue();
        for (int ch = 0; ch < numChannels; ++ch)
            data[ch][i] = plain[ch][i] + v * (data[ch][i] - plain[ch][i]);
    }
}

void CharacterSection::processPlainSaturation (juce::AudioBuffer<float>& buffer)
{
    // Inactive settings leave the buffer dry, so a fade-out as the saturation stops runs from the
    // oversampled output to the dry signal.
    if (! SaturationCurve::isActive (settings.satDrive, settings.satMix))
        return;

    const auto curve = SaturationCurve::forSettings (settings.satDrive, settings.satMix);
    const int numSamples = buffer.getNumSamples();

    // Unlike the oversampled path, this shapes every channel of the buffer, not just the first
    // two.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* d = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = d[i];
            d[i] = curve.shape (x, std::tanh (curve.drive * x));
        }
    }
}

void CharacterSection::reset()
{
    for (auto& f : deEssDetectorFilters)
        f.reset();
    deEssDetectorStates.fill ({});
    deEssEnvelope = 0.0f;
    smallestDeEssGainOfLastBlock = 1.0f;
    // The applied settings and both crossfade switches are kept as they are.
    oversampled.reset();
}

/*
 * Stereo width and reverb for the Space section: process first brings the width target and reverb
 * parameters up to date from the settings, then widens or narrows left and right in mid/side form,
 * then runs the reverb in place. The width stage keeps a history of past mid samples and two
 * running energy estimates across blocks. reset clears them and snaps the width glide to its
 * target. prepare must come first, since it sizes the history and the glide from the rate.
 */
#include "SpaceSection.h"

#include "ChangeRule.h"

SpaceSection::SpaceSection()
{
    reverbParams = juce::Reverb::Parameters();
    reverb.setParameters (reverbParams);
}

void SpaceSection::prepare (const juce::dsp::ProcessSpec& spec)
{
    const double rate = spec.sampleRate;
    sampleRate = rate;
    preparedSpec = spec;

    reverb.prepare (spec);

    // 16 ms of mid history, enough for the 13 ms tap: at 48 kHz that is 768 samples. Lengths under
    // 3 become 2, so the taps still find a slot.
    widthDelayLength = (int) std::round (0.016 * rate);
    if (widthDelayLength < 3)
        widthDelayLength = 2;
    widthDelayLine.assign ((size_t) widthDelayLength, 0.0f);
    widthRampSteps = (int) std::floor (0.025 * rate);
    widthSmoothed.reset (widthRampSteps);
    // One-pole coefficient for the mid and side energy followers, with a 60 ms time constant.
    widthEnergyCoeff = (float) std::exp (-1.0 / (0.06 * rate));
    reset();
}

void SpaceSection::startAt (const Settings& s)
{
    forgetAppliedSettings();
    updateReverb (s);

    // The reverb takes the sample rate after its parameters: that snaps its
    // internal level smoothing to them, so a fresh instance does not glide
    // from the framework's default levels over its first 10 ms. At the rate
    // it was prepared for it reuses its memory: nothing is allocated.
    reverb.prepare (preparedSpec);
    reset();

    widthSmoothed.setCurrentAndTargetValue (s.width);
    targetWidth = widthTarget (s.width);
}

void SpaceSection::forgetAppliedSettings()
{
    // The next updateReverb applies all three values afresh, as applyAllSettings and startAt rely
    // on.
    lastReverbSize = lastReverbDamping = lastReverbMix = -1.0f;
}

void SpaceSection::update (const Settings& s)
{
    targetWidth = widthTarget (s.width);
    updateReverb (s);
}

void SpaceSection::updateReverb (const Settings& s)
{
    if (! (movedSinceApplied (s.reverbSize, lastReverbSize) || movedSinceApplied (s.reverbDamping, lastReverbDamping)
           || movedSinceApplied (s.reverbMix, lastReverbMix)))
        return;

    // Constant-power balance: the reverb scales wet by 3 and dry by 2 inside,
    // so the effective gains are w*h and d*h with squares adding up to 1.
    const float m = juce::jlimit (0.0f, 1.0f, s.reverbMix / 100.0f);
    // At 100 % mix: w = 0.45, d = 0.65 and h ≈ 1.265, so wetLevel ≈ 0.190 and dryLevel ≈ 0.411. At
    // 0 % only dryLevel = 0.5 remains. Mix values outside 0..100 are clamped first.
    const float w = 0.45f * m;
    const float d = 1.0f - 0.35f * m;
    const float h = 1.0f / std::sqrt (juce::jmax (w * w + d * d, 1.0e-6f));

    reverbParams.roomSize = juce::jlimit (0.0f, 1.0f, s.reverbSize / 100.0f);
    reverbParams.damping = juce::jlimit (0.0f, 1.0f, s.reverbDamping / 100.0f);
    reverbParams.wetLevel = w * h / 3.0f;
    reverbParams.dryLevel = d * h * 0.5f;
    reverbParams.width = 1.0f;
    reverbParams.freezeMode = 0.0f;
    reverb.setParameters (reverbParams);

    lastReverbSize = s.reverbSize;
    lastReverbDamping = s.reverbDamping;
    lastReverbMix = s.reverbMix;
}

void SpaceSection::process (juce::AudioBuffer<float>& buffer, const Settings& s)
{
    // Width runs before the reverb, so the reverb hears the widened signal.
    update (s);
    processStereoWidth (buffer);

    juce::dsp::AudioBlock<float> block (buffer);
    reverb.process (juce::dsp::ProcessContextReplacing<float> (block));
}

void SpaceSection::reset()
{
    reverb.reset();
    std::fill (widthDelayLine.begin(), widthDelayLine.end(), 0.0f);
    widthDelayWritePos = 0;
    midEnergy = sideEnergy = 0.0f;
    // The glide stands at the current target rather than easing in after a clear.
    widthSmoothed.setCurrentAndTargetValue (targetWidth);
}

void SpaceSection::snapWidth (float width)
{
    targetWidth = widthTarget (width);
    widthSmoothed.setCurrentAndTargetValue (targetWidth);
}

void SpaceSection::processStereoWidth (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();

    if (buffer.getNumChannels() < 2 || numSamples == 0 || widthDelayLength < 2 || widthDelayLine.empty())
        return;

    widthSmoothed.setTargetValue (targetWidth);

    const int len = widthDelayLength;
    // Tap distances into the mid history, 336 and 624 samples at 48 kHz. They are clamped to fit
    // the history at low rates.
    const int d7 = juce::jlimit (1, len - 1, (int) std::round (0.007 * sampleRate));
    const int d13 = juce::jlimit (1, len - 1, (int) std::round (0.013 * sampleRate));

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    float* line = widthDelayLine.data();
    const float a = widthEnergyCoeff;
    int pos = widthDelayWritePos;
    float mE = midEnergy, sE = sideEnergy;

    const bool smoothing = widthSmoothed.isSmoothing();
    const float steadyW = widthSmoothed.getCurrentValue();
    // x^0.78 for a width that is not gliding, computed once per block instead of per sample.
    const float steadyPow = std::pow (juce::jlimit (0.0f, 1.0f, (steadyW - 100.0f) / 100.0f), 0.78f);

    for (int i = 0; i < numSamples; ++i)
    {
        const float mid = 0.5f * (left[i] + right[i]);
        const float side = 0.5f * (left[i] - right[i]);

        mE = a * mE + (1.0f - a) * mid * mid;
        sE = a * sE + (1.0f - a) * side * side;

        int i7 = pos - d7;
        if (i7 < 0)
            i7 += len;
        int i13 = pos - d13;
        if (i13 < 0)
            i13 += len;
        // Taps are read before the current mid is written, so each lies a full d7 or d13 samples
        // in the past.
        const float t7 = line[i7];
        const float t13 = line[i13];

        line[pos] = mid;
        if (++pos >= len)
            pos = 0;

        const float W = smoothing ? widthSmoothed.getNextValue() : steadyW;

        // Up to 100 only the side is scaled: 0 folds the pair to mono, and 100 leaves it as it
        // came.
        if (W <= 100.0f)
        {
            const float s = juce::jlimit (0.0f, 1.0f, W / 100.0f);
            left[i] = mid + s * side;
            right[i] = mid - s * side;
        }
        else
        {
            // Above 100, x reaches 1 at a width of 200, and wider settings act as 200. narrow is
            // how far the side's RMS falls short of 0.35 of the mid's, so only narrow material
            // gets the added side made from the two delayed mids. norm offsets the (1 + x) side
            // gain. A mono input at 200 (sE = 0) gives narrow = 1, enhancedSide = 0.48 (t7 − t13)
            // and norm = 0.96.
            const float ratio = std::sqrt (juce::jmax (sE, 1.0e-14f) / juce::jmax (mE, 1.0e-14f)) / 0.35f;
            const float x = juce::jlimit (0.0f, 1.0f, (W - 100.0f) / 100.0f);
            const float narrow = 1.0f - juce::jmin (ratio, 1.0f);
            // The power only changes while the width glides.
            const float xPow = smoothing ? std::pow (x, 0.78f) : steadyPow;
            const float enhancedSide = side * (1.0f + x) + (t7 - t13) * 0.48f * xPow * narrow;
            const float norm = (1.0f - 0.04f * x * narrow)
                               * std::sqrt ((mE + sE + 1.0e-9f) / (sE * (1.0f + x) * (1.0f + x) + mE + 1.0e-9f));
            left[i] = (mid + enhancedSide) * norm;
            right[i] = (mid - enhancedSide) * norm;
        }
    }

    // The write position and both energies carry over to the next block.
    widthDelayWritePos = pos;
    midEnergy = mE;
    sideEnergy = sE;
}

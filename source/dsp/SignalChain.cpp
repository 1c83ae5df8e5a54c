#include "SignalChain.h"

SignalChain::SignalChain()
{
    // Until the host says otherwise, its bypass is off.
    hostBypassMix.prepare (0, false);
}

void SignalChain::prepare (const juce::dsp::ProcessSpec& spec, const ChainSettings& settings)
{
    const double sampleRate = spec.sampleRate;
    const auto maxBlock = juce::jmax (spec.maximumBlockSize, (juce::uint32) 8192);
    const auto numChannels = juce::jmax (spec.numChannels, (juce::uint32) 1);
    const juce::dsp::ProcessSpec chainSpec { sampleRate, maxBlock, numChannels };

    for (auto* stage : { &inputGainStage, &outputGainStage })
    {
        stage->prepare (chainSpec);
        stage->setRampDurationSeconds (0.02);
    }
    gainRampSteps = (int) std::floor (0.02 * sampleRate);
    crossfadeSteps = (int) std::floor (0.015 * sampleRate);

    tone.prepare (chainSpec);
    compression.prepare (chainSpec);
    character.prepare (chainSpec);
    space.prepare (chainSpec);
    limiter.prepare (chainSpec);
    dryDelay.prepare ((int) numChannels, limiter.getLatencySamples());
    limiterRamp.assign (maxBlock, 1.0f);

    preparedBlockSize = (int) maxBlock;
    preparedNumChannels = (int) numChannels;
    sectionScratchBuffer.setSize (preparedNumChannels, preparedBlockSize, false, false, true);
    dryBuffer.setSize (preparedNumChannels, preparedBlockSize, false, false, true);
    hostBypassScratch.setSize (preparedNumChannels, preparedBlockSize, false, false, true);
    alignedDry.setSize (preparedNumChannels, preparedBlockSize, false, false, true);
    hostInput.setSize (preparedNumChannels, preparedBlockSize, false, false, true);

    loudness.prepare (sampleRate);
    publishLoudness();

    reset (settings);
}

void SignalChain::reset (const ChainSettings& s)
{
    inputGainStage.reset();
    outputGainStage.reset();

    tone.reset();
    compression.reset();
    character.reset();
    character.setHqSaturation (s.hqSaturation);
    tone.forgetAppliedSettings();
    compression.forgetAppliedSettings();
    character.forgetAppliedSettings();
    tone.update (s.tone);
    character.update (s.character);
    compression.update (s.compression);
    space.startAt (s.space);

    mainMix.prepare (crossfadeSteps, s.mainBypass);
    hostBypassMix.prepare (crossfadeSteps, hostBypassed);
    tone.toneMix.prepare (crossfadeSteps, s.toneBypass);
    compression.compMix.prepare (crossfadeSteps, s.compBypass);
    character.characterMix.prepare (crossfadeSteps, s.characterBypass);
    character.oversampledMix.prepare (crossfadeSteps, ! character.wantsOversampling());
    space.spaceMix.prepare (crossfadeSteps, s.spaceBypass);
    limiter.reset();
    dryDelay.reset();
    limiterMix.prepare (crossfadeSteps, ! s.limiterOn);
    makeupGain.reset (crossfadeSteps);
    makeupGain.setCurrentAndTargetValue (s.makeupTarget());
}

void SignalChain::applyAllSettings (const ChainSettings& s)
{
    tone.forgetAppliedSettings();
    compression.forgetAppliedSettings();
    character.forgetAppliedSettings();
    space.forgetAppliedSettings();
    updateSections (s);
}

void SignalChain::updateSections (const ChainSettings& s)
{
    // The Tone bands and the de-esser's detector are the filters.
    tone.update (s.tone);
    character.update (s.character);
    compression.update (s.compression);
    space.update (s.space);
}

//==============================================================================
void SignalChain::process (juce::AudioBuffer<float>& buffer, const ChainSettings& settings, bool bypassedByHost) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    if (numSamples == 0)
        return;

    if (integratedLoudnessResetRequested.exchange (false))
    {
        loudness.resetIntegrated();
        publishLoudness();
    }

    hostBypassed = bypassedByHost;

    // A host block longer than the prepared size is processed in consecutive
    // chunks rather than passed through: the effect must never drop out.
    const int chunkSize = preparedBlockSize > 0 && numChannels <= preparedNumChannels ? preparedBlockSize : numSamples;
    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int len = juce::jmin (chunkSize, numSamples - start);
        juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), numChannels, start, len);
        processHostChunk (chunk, settings, bypassedByHost);
    }
}

namespace
{
// From `from` to `to` at ramp position r (1 = `to`), exact at either end.
inline float crossfadeSample (float from, float to, float r) noexcept
{
    return r >= CrossfadeSwitch::fullyOn ? to : (r <= CrossfadeSwitch::fullyOff ? from : from + r * (to - from));
}

// In place: `to` becomes the crossfade from `from` to it along the ramp.
void crossfade (float* to, const float* from, const float* ramp, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        to[i] = crossfadeSample (from[i], to[i], ramp[i]);
}
} // namespace

void SignalChain::processHostChunk (juce::AudioBuffer<float>& chunk, const ChainSettings& s, bool bypassedByHost)
{
    const int numSamples = chunk.getNumSamples();
    const int numChannels = chunk.getNumChannels();
    const bool fits = numChannels <= preparedNumChannels && numSamples <= preparedBlockSize;

    // The chain runs as long as the host's switch is on or fading; fully
    // bypassed, the signal passes untouched (delayed as the chain's output
    // is) and the chain is reset once, so that it comes back clean.
    auto resetChain = [this, &s]
    {
        resetSections (s);
        clearMeters();
    };

    limiterMix.setBypassed (! s.limiterOn);
    if (limiterMix.isSettledOff() || ! fits)
    {
        if (limiterMix.isSettledOff() && ! limiterMix.resetDone)
        {
            limiter.reset();
            dryDelay.reset();
            limiterMix.resetDone = true;
        }

        // The usual case goes exactly as without the host's switch; a block
        // larger than anything prepared passes as it came while that switch moves.
        if (! bypassedByHost && hostBypassMix.isSettledOn())
            processChunk (chunk, s);
        else if (fits)
            hostBypassMix.run (chunk, hostBypassScratch, bypassedByHost,
                               [this, &s] (juce::AudioBuffer<float>& b) { processChunk (b, s); }, resetChain);
        return;
    }

    limiterMix.resetDone = false;
    const auto pass = prepareLimiterPass (chunk);
    if (! bypassedByHost && hostBypassMix.isSettledOn())
    {
        processChunk (chunk, s, &pass);
        return;
    }

    // The host's crossfade mixes the chain's output with the aligned input:
    // the chunk holds that, the chain runs on a copy of the input.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        hostInput.copyFrom (ch, 0, chunk, ch, 0, numSamples);
        chunk.copyFrom (ch, 0, alignedDry, ch, 0, numSamples);
    }
    bool ran = false;
    hostBypassMix.run (chunk, hostBypassScratch, bypassedByHost,
                       [this, &s, &pass, &ran] (juce::AudioBuffer<float>& b)
                       {
                           for (int ch = 0; ch < b.getNumChannels(); ++ch)
                               b.copyFrom (ch, 0, hostInput, ch, 0, b.getNumSamples());
                           processChunk (b, s, &pass);
                           ran = true;
                       },
                       resetChain);
    if (! ran)
        feedLimiter (juce::AudioBuffer<float> (hostInput.getArrayOfWritePointers(), numChannels, numSamples), s);
}

// While the chain stands still (fully bypassed by either switch) with the
// limiter on, the limiter hears the input, as the chain's output would be
// with nothing in it: when the chain comes back, what its look-ahead holds is
// that, not silence or a stale past, and the crossfade in stays seamless.
void SignalChain::feedLimiter (const juce::AudioBuffer<float>& input, const ChainSettings& s)
{
    limitCopyOf (input, s);
}

juce::AudioBuffer<float> SignalChain::limitCopyOf (const juce::AudioBuffer<float>& input, const ChainSettings& s)
{
    const int numSamples = input.getNumSamples();
    const int numChannels = input.getNumChannels();
    juce::AudioBuffer<float> limited (sectionScratchBuffer.getArrayOfWritePointers(), numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        limited.copyFrom (ch, 0, input, ch, 0, numSamples);
    limiter.process (limited, s.limiter);
    return limited;
}

SignalChain::LimiterPass SignalChain::prepareLimiterPass (const juce::AudioBuffer<float>& input)
{
    const int numSamples = input.getNumSamples();
    const int numChannels = input.getNumChannels();

    juce::AudioBuffer<float> delayed (alignedDry.getArrayOfWritePointers(), numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        delayed.copyFrom (ch, 0, input, ch, 0, numSamples);
    dryDelay.process (delayed);

    if (limiterMix.isSettledOn())
        return { nullptr, &alignedDry };

    // Fading: the dry paths move from the input as it is to the delayed one
    // along the same ramp as the limiter's output.
    for (int i = 0; i < numSamples; ++i)
        limiterRamp[(size_t) i] = limiterMix.mix.getNextValue();
    for (int ch = 0; ch < numChannels; ++ch)
        crossfade (delayed.getWritePointer (ch), input.getReadPointer (ch), limiterRamp.data(), numSamples);
    return { limiterRamp.data(), &alignedDry };
}

void SignalChain::processChunk (juce::AudioBuffer<float>& buffer, const ChainSettings& s, const LimiterPass* pass)
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    mainMix.setBypassed (s.mainBypass);

    if (s.mainBypass && mainMix.isSettledOff())
    {
        tone.toneMix.snapTo (s.toneBypass);
        compression.compMix.snapTo (s.compBypass);
        character.characterMix.snapTo (s.characterBypass);
        space.spaceMix.snapTo (s.spaceBypass);
        makeupGain.setCurrentAndTargetValue (s.makeupTarget());

        if (! mainMix.resetDone)
        {
            resetSections (s);
            mainMix.resetDone = true;
        }

        if (pass != nullptr)
        {
            feedLimiter (buffer, s);
            for (int ch = 0; ch < numChannels; ++ch)
                buffer.copyFrom (ch, 0, *pass->dry, ch, 0, numSamples);
        }

        clearMeters();
        return;
    }

    mainMix.resetDone = false;

    if (numChannels > preparedNumChannels || numSamples > preparedBlockSize)
    {
        updateLevelMeters (buffer, meters.inputLevelLeft, meters.inputLevelRight);
        updateLevelMeters (buffer, meters.outputLevelLeft, meters.outputLevelRight);
        updateLoudness (buffer);
        updateReductionMeters (0.0f);
        return;
    }

    const bool haveDry = ! mainMix.isSettledOn();
    if (haveDry && pass == nullptr)
        for (int ch = 0; ch < numChannels; ++ch)
            dryBuffer.copyFrom (ch, 0, buffer, ch, 0, numSamples);

    updateSections (s);
    character.setHqSaturation (s.hqSaturation);

    inputGainStage.setGainDecibels (s.inputGain);
    outputGainStage.setGainDecibels (s.outputGain);

    juce::dsp::AudioBlock<float> block (buffer);
    juce::dsp::ProcessContextReplacing<float> context (block);
    inputGainStage.process (context);

    updateLevelMeters (buffer, meters.inputLevelLeft, meters.inputLevelRight);

    processSections (buffer, s);
    applyMakeup (buffer, s);
    outputGainStage.process (context);
    if (pass != nullptr)
        applyLimiter (buffer, s, *pass);

    if (haveDry)
        mainMix.mixWithDry (buffer, pass != nullptr ? *pass->dry : dryBuffer);

    clearIfNotFinite (buffer, s);
    updateLevelMeters (buffer, meters.outputLevelLeft, meters.outputLevelRight);
    updateLoudness (buffer);
    updateReductionMeters (mainMix.mix.getCurrentValue());
    updateLimiterMeter (pass != nullptr ? (pass->ramp != nullptr ? pass->ramp[numSamples - 1] : 1.0f) : 0.0f,
                        mainMix.mix.getCurrentValue());
}

void SignalChain::applyLimiter (juce::AudioBuffer<float>& buffer, const ChainSettings& s, const LimiterPass& pass)
{
    if (pass.ramp == nullptr)
    {
        limiter.process (buffer, s.limiter);
        return;
    }

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    const auto limited = limitCopyOf (buffer, s);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* out = buffer.getWritePointer (ch);
        const float* in = limited.getReadPointer (ch);
        for (int i = 0; i < numSamples; ++i)
            out[i] = crossfadeSample (out[i], in[i], pass.ramp[i]);
    }
}

void SignalChain::processSections (juce::AudioBuffer<float>& buffer, const ChainSettings& s)
{
    tone.toneMix.run (buffer, sectionScratchBuffer, s.toneBypass,
                      [this, &s] (auto& b) { tone.process (b, s.tone); }, [this] { tone.reset(); });
    compression.compMix.run (buffer, sectionScratchBuffer, s.compBypass,
                             [this, &s] (auto& b) { compression.process (b, s.compression); }, [this] { compression.reset(); });
    character.characterMix.run (buffer, sectionScratchBuffer, s.characterBypass,
                                [this, &s] (auto& b) { character.process (b, s.character); }, [this] { character.reset(); });
    space.spaceMix.run (buffer, sectionScratchBuffer, s.spaceBypass,
                        [this, &s] (auto& b) { space.process (b, s.space); }, [this, &s] { resetSpace (s); });
}

// Makeup follows compBypass through its own smoother and lands after Space.
void SignalChain::applyMakeup (juce::AudioBuffer<float>& buffer, const ChainSettings& s)
{
    makeupGain.setTargetValue (s.makeupTarget());
    if (! makeupGain.isSmoothing())
    {
        const float g = makeupGain.getCurrentValue();
        if (std::abs (g - 1.0f) > 1.0e-6f)
            buffer.applyGain (g);
        return;
    }

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    auto* const* data = buffer.getArrayOfWritePointers();
    for (int i = 0; i < numSamples; ++i)
    {
        const float g = makeupGain.getNextValue();
        for (int ch = 0; ch < numChannels; ++ch)
            data[ch][i] *= g;
    }
}

//==============================================================================
void SignalChain::resetSections (const ChainSettings& s)
{
    tone.reset();
    compression.reset();
    character.reset();
    resetSpace (s);

    for (auto* sw : { &tone.toneMix, &compression.compMix, &character.characterMix, &space.spaceMix })
        sw->resetDone = true;
    makeupGain.setCurrentAndTargetValue (makeupGain.getTargetValue());
}

void SignalChain::resetSpace (const ChainSettings& s)
{
    space.snapWidth (s.space.width);
    space.reset();
}

// A NaN or infinity that got into the chain (from the host's input or from
// anywhere else) would otherwise live on in the filter, compressor, reverb and
// width states and turn every later block into noise or silence-with-NaN. The
// bad block comes out silent and every state that could carry it is cleared.
bool SignalChain::clearIfNotFinite (juce::AudioBuffer<float>& buffer, const ChainSettings& s)
{
    const int numSamples = buffer.getNumSamples();
    float probe = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const float* d = buffer.getReadPointer (ch);
        for (int i = 0; i < numSamples; ++i)
            probe += d[i] * 0.0f;
    }

    if (probe == 0.0f)
        return false;

    buffer.clear();
    tone.reset();
    compression.reset();
    character.reset();
    resetSpace (s);
    limiter.reset();
    dryDelay.reset();
    return true;
}

//==============================================================================
void SignalChain::clearMeters() noexcept
{
    for (auto* m : { &meters.inputLevelLeft, &meters.inputLevelRight, &meters.outputLevelLeft, &meters.outputLevelRight,
                     &meters.gainReduction, &meters.deEssReduction, &meters.limiterReduction })
        m->store (0.0f);

    loudness.pause();
    publishLoudness();
}

void SignalChain::updateLoudness (const juce::AudioBuffer<float>& buffer) noexcept
{
    if (loudness.process (buffer))
        publishLoudness();
}

void SignalChain::publishLoudness() noexcept
{
    meters.momentaryLoudness.store (loudness.getMomentary());
    meters.shortTermLoudness.store (loudness.getShortTerm());
    meters.integratedLoudness.store (loudness.getIntegrated());
}

namespace
{
// The meters' ballistics: 55 % of the way up to a larger value, 8 % down per
// block otherwise.
void followPeak (std::atomic<float>& meter, float peak)
{
    // A non-finite value would stick in the meter forever.
    if (! std::isfinite (peak))
        peak = 0.0f;
    float v = meter.load (std::memory_order_relaxed);
    if (! std::isfinite (v))
        v = 0.0f;
    meter.store (v < peak ? v + (peak - v) * 0.55f : v * 0.92f);
}

// The level meters' rise, and their fall held at the block's own value: a
// reduction that eases a little from one block to the next is shown as it
// is rather than dropping by 8 % first (8 % of 18 dB is 1.4 dB).
void followReduction (std::atomic<float>& meter, float reduction)
{
    if (! std::isfinite (reduction))
        reduction = 0.0f;
    float v = meter.load (std::memory_order_relaxed);
    if (! std::isfinite (v))
        v = 0.0f;
    meter.store (v < reduction ? v + (reduction - v) * 0.55f : juce::jmax (reduction, v * 0.92f));
}

// The reduction in dB of a stage whose smallest gain was `smallestGain`,
// behind a crossfade that passes `share` of it (the rest is the dry signal).
float reductionInDb (float share, float smallestGain)
{
    const float gain = 1.0f - share + share * smallestGain;
    return gain < 1.0f ? -20.0f * std::log10 (gain) : 0.0f;
}
} // namespace

void SignalChain::updateReductionMeters (float mainShare)
{
    auto update = [mainShare] (std::atomic<float>& meter, const CrossfadeSwitch& sectionSwitch, float smallestGain)
    {
        // A section fully off did not run (its last gain is stale) and takes
        // nothing off: the meter drops to 0 as the level meters do when the
        // whole strip is off.
        if (sectionSwitch.isSettledOff() || mainShare <= CrossfadeSwitch::fullyOff)
            meter.store (0.0f);
        else
            followReduction (meter, reductionInDb (sectionSwitch.mix.getCurrentValue() * mainShare, smallestGain));
    };

    update (meters.gainReduction, compression.compMix, compression.smallestGain());
    update (meters.deEssReduction, character.characterMix, character.smallestDeEssGain());
}

void SignalChain::updateLimiterMeter (float limiterShare, float mainShare)
{
    if (limiterShare <= CrossfadeSwitch::fullyOff || mainShare <= CrossfadeSwitch::fullyOff)
        meters.limiterReduction.store (0.0f);
    else
        followReduction (meters.limiterReduction,
                         reductionInDb (limiterShare * mainShare,
                                        juce::Decibels::decibelsToGain (-limiter.getLargestReductionDB())));
}

void SignalChain::updateLevelMeters (const juce::AudioBuffer<float>& buffer, std::atomic<float>& left,
                                     std::atomic<float>& right)
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    float p0 = numChannels > 0 ? buffer.getMagnitude (0, 0, numSamples) : 0.0f;
    float p1 = numChannels > 1 ? buffer.getMagnitude (1, 0, numSamples) : p0;

    followPeak (left, p0);
    followPeak (right, p1);
}

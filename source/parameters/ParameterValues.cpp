#include "ParameterValues.h"

const std::atomic<float>& ParameterValues::raw (juce::AudioProcessorValueTreeState& apvts, const char* id)
{
    // The layout is built from the same table as these IDs, so every lookup
    // succeeds; a missing one is a programming error caught here at once.
    auto* p = apvts.getRawParameterValue (id);
    jassert (p != nullptr);
    return *p;
}

ParameterValues::ParameterValues (juce::AudioProcessorValueTreeState& apvts)
    : mainBypassParam (raw (apvts, ParamIDs::mainBypass)),
      inputGainParam (raw (apvts, ParamIDs::inputGain)),
      outputGainParam (raw (apvts, ParamIDs::outputGain)),
      toneBypassParam (raw (apvts, ParamIDs::toneBypass)),
      hpfFreqParam (raw (apvts, ParamIDs::hpfFreq)),
      lpfFreqParam (raw (apvts, ParamIDs::lpfFreq)),
      lowGainParam (raw (apvts, ParamIDs::lowGain)),
      midGainParam (raw (apvts, ParamIDs::midGain)),
      highGainParam (raw (apvts, ParamIDs::highGain)),
      airGainParam (raw (apvts, ParamIDs::airGain)),
      compBypassParam (raw (apvts, ParamIDs::compBypass)),
      compThreshParam (raw (apvts, ParamIDs::compThresh)),
      compRatioParam (raw (apvts, ParamIDs::compRatio)),
      compAttackParam (raw (apvts, ParamIDs::compAttack)),
      compReleaseParam (raw (apvts, ParamIDs::compRelease)),
      compMakeupParam (raw (apvts, ParamIDs::compMakeup)),
      characterBypassParam (raw (apvts, ParamIDs::characterBypass)),
      deEssFreqParam (raw (apvts, ParamIDs::deEssFreq)),
      deEssAmountParam (raw (apvts, ParamIDs::deEssAmount)),
      satDriveParam (raw (apvts, ParamIDs::satDrive)),
      satMixParam (raw (apvts, ParamIDs::satMix)),
      spaceBypassParam (raw (apvts, ParamIDs::spaceBypass)),
      widthParam (raw (apvts, ParamIDs::width)),
      reverbSizeParam (raw (apvts, ParamIDs::reverbSize)),
      reverbDampingParam (raw (apvts, ParamIDs::reverbDamping)),
      reverbMixParam (raw (apvts, ParamIDs::reverbMix))
{
}

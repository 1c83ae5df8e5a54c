// The LV2 bundle's own checks in a real host: its mono variant and its
// factory presets as the host's preset menu offers them.
#include "HostedChecks.h"

using namespace hostchecks;

#if JUCE_PLUGINHOST_LV2
// The LV2 bundle's mono variant: one input, one output, the same controls in
// the same order, and it processes.
TEST (HostedLV2, MonoVariant)
{
    host::Loader loader;
    juce::String error;
    auto p = loader.loadLV2 (ONDREL_LV2_URI "#mono", host::lv2Folder(), 48000.0, 512, error);
    ASSERT_NE (p, nullptr) << error;
    EXPECT_EQ (p->getTotalNumInputChannels(), 1);
    EXPECT_EQ (p->getTotalNumOutputChannels(), 1);

    const auto& params = p->getParameters();
    ASSERT_EQ (params.size(), numParams + 1);
    for (int i = 0; i < numParams; ++i)
        EXPECT_EQ (params[i < numFirstRelease ? i : i + 1]->getName (100), juce::String (expectedParams[i].name));
    EXPECT_EQ (p->getBypassParameter(), params[26]);

    p->setRateAndBufferSizeDetails (48000.0, 512);
    p->prepareToPlay (48000.0, 512);
    param (*p, "Mid")->setValueNotifyingHost (normalised (expectedParams[7], 9.0f, false));
    const auto stereo = host::voiceLike (48000, 48000.0);
    juce::AudioBuffer<float> audio (1, stereo.getNumSamples());
    audio.copyFrom (0, 0, stereo, 0, 0, stereo.getNumSamples());
    const auto in = audio;
    host::process (*p, audio, 512);
    EXPECT_TRUE (host::allFinite (audio));
    EXPECT_GT (host::maxAbsDiff (audio, in), 0.05f);
}
#endif

#if JUCE_PLUGINHOST_LV2
// The bundle's factory presets as a host's preset menu offers them (the
// framework's LV2 host lists them as programs): all eleven by name, and one
// loaded there sounds as the renderer's --preset of the same name.
TEST (HostedLV2, FactoryPresetsInTheHostsPresetMenu)
{
    host::Loader loader;
    juce::String error;
    auto p = loader.loadLV2 (ONDREL_LV2_URI, host::lv2Folder(), 48000.0, 512, error);
    ASSERT_NE (p, nullptr) << error;

    juce::StringArray names;
    for (int i = 0; i < p->getNumPrograms(); ++i)
        names.add (p->getProgramName (i));
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (","), "Airy,Bright,Clean,Dark,Intimate,Podcast,Presence,Rap,Rock,Warm,Wide");

    p->setRateAndBufferSizeDetails (48000.0, 512);
    p->prepareToPlay (48000.0, 512);
    int podcast = -1;
    for (int i = 0; i < p->getNumPrograms(); ++i)
        if (p->getProgramName (i) == "Podcast")
            podcast = i;
    ASSERT_GE (podcast, 0);
    p->setCurrentProgram (podcast);

    const auto source = host::voiceLike (3 * 48000, 48000.0);
    auto expected = renderedByTheRenderer (source, { "--preset", "Podcast" });
    ASSERT_EQ (expected.getNumSamples(), source.getNumSamples());
    auto audio = source;
    host::process (*p, audio, 512);

    // Loaded while running, the preset glides in over the first moments
    // (gains, makeup) where the renderer starts on it; after that the two
    // are the same to float rounding.
    juce::AudioBuffer<float> a (audio.getArrayOfWritePointers(), 2, 48000, 2 * 48000);
    juce::AudioBuffer<float> e (expected.getArrayOfWritePointers(), 2, 48000, 2 * 48000);
    EXPECT_LT (host::maxAbsDiff (a, e), 1.0e-5f);
    EXPECT_GT (host::maxAbsDiff (audio, source), 0.01f);
}
#endif

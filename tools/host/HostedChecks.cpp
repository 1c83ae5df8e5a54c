// What the host checks share.
#include "HostedChecks.h"

namespace hostchecks
{
float normalised (const ParamRow& r, float v, bool skewed)
{
    // The position in the real range: HPF 80 in 20..500 gives 60/480 = 0.125. With the 0.35 skew,
    // 0.125^0.35 is about 0.483.
    const float linear = (v - r.min) / (r.max - r.min);
    return skewed ? std::pow (linear, r.skew) : linear;
}

namespace
{
juce::File tempDir()
{
    // The folder is created once per process, under a name that no existing file already uses.
    static juce::File dir = []
    {
        auto d = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("ondrel-host", "");
        d.createDirectory();
        return d;
    }();
    return dir;
}
} // namespace

juce::AudioProcessorParameter* param (juce::AudioPluginInstance& p, const juce::String& name)
{
    for (auto* q : p.getParameters())
        if (q->getName (100) == name)
            return q;
    ADD_FAILURE() << "no parameter " << name;
    static juce::AudioParameterFloat dummy ({ "dummy", 1 }, "dummy", 0.0f, 1.0f, 0.0f);
    return &dummy;
}

juce::AudioBuffer<float> renderedByTheRenderer (const juce::AudioBuffer<float>& source, const juce::StringArray& options)
{
    const auto dir = tempDir();
    const auto input = dir.getChildFile ("input.wav"), rendered = dir.getChildFile ("rendered.wav");
    // Deleting both files first means a failed render cannot return the output of an earlier call.
    input.deleteFile();
    rendered.deleteFile();
    {
        juce::WavAudioFormat wav;
        // The writer lives in its own scope, so the file is flushed and closed before the renderer
        // opens it. The rate is fixed at 48 kHz and the format at 32 bits.
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (input), 48000.0,
                                                                         (unsigned int) source.getNumChannels(), 32, {}, 0));
        if (w == nullptr)
            return {};
        w->writeFromAudioSampleBuffer (source, 0, source.getNumSamples());
    }
    juce::StringArray cmd { host::renderCommand(), "--quiet", "--tail", "0", "--bits", "32" };
    cmd.addArray (options);
    cmd.addArray ({ input.getFullPathName(), rendered.getFullPathName() });
    juce::ChildProcess render;
    if (! render.start (cmd))
        return {};
    // Reading all output waits for the renderer to exit before its exit code is checked. A nonzero
    // code, like every other failure here, gives an empty buffer.
    render.readAllProcessOutput();
    if (render.getExitCode() != 0)
        return {};

    juce::AudioFormatManager fm;
    fm.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (fm.createReaderFor (rendered));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> result ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&result, 0, result.getNumSamples(), 0, true, true);
    return result;
}
} // namespace hostchecks

/*
 * Loads plug-ins from disk through the framework's format manager and gives the checks the helpers
 * they drive them with. Loader registers the VST3 format and, where built, the LV2 format;
 * loadVST3 and loadLV2 each find their format by name and hand the identifier to load, which
 * instantiates the first description found. The bundle, folder and renderer paths come from
 * environment variables or build defaults, made absolute and, off Windows, real. That lets the
 * checks match them against mappedSharedObjects. Both process and AudioThread hold the instance's
 * callback lock around each processBlock call.
 */
#include "HostHelpers.h"

#include <cstdlib>

#if JUCE_WINDOWS
 #include <windows.h>
 #include <psapi.h>
#endif

#ifndef ONDREL_LV2_FOLDER
 #define ONDREL_LV2_FOLDER "" // no LV2 in this build (Windows)
#endif

namespace host
{
Loader::Loader()
{
    formats.addFormat (new juce::VST3PluginFormat());
   #if JUCE_PLUGINHOST_LV2
    formats.addFormat (new juce::LV2PluginFormat());
   #endif
}

// findAllTypesForFile fills the list of descriptions for the path or URI. An empty list becomes an
// error message and a null result. When there are several, only the first is instantiated.
std::unique_ptr<juce::AudioPluginInstance> Loader::load (juce::AudioPluginFormat& format, const juce::String& identifier,
                                                         double sr, int block, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, identifier);
    if (types.isEmpty())
    {
        error = "no plug-in found at " + identifier;
        return nullptr;
    }
    return formats.createPluginInstance (*types[0], sr, block, error);
}

std::unique_ptr<juce::AudioPluginInstance> Loader::loadVST3 (const juce::String& bundlePath, double sr, int block, juce::String& error)
{
   #if JUCE_WINDOWS
    // The framework's VST3 hosting on Windows loads the path it is given as a
    // DLL and does not look inside a bundle folder (hosts open bundles
    // themselves): pass it the bundle's x86_64-win binary.
    const juce::File bundle (bundlePath);
    // For a bundle "X\Ondrel.vst3" this gives "X\Ondrel.vst3\Contents\x86_64-win\Ondrel.vst3",
    // because getFileName keeps the extension.
    const auto binary = bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle.getFileName());
    // A path that is not a folder is passed on unchanged, so a direct path to the binary also
    // works.
    const auto path = bundle.isDirectory() ? binary.getFullPathName() : bundlePath;
   #else
    const auto& path = bundlePath;
   #endif
    // Formats are matched by name. Without a registered VST3 format the call fails with an error
    // instead of a plug-in.
    for (auto* f : formats.getFormats())
        if (f->getName() == "VST3")
            return load (*f, path, sr, block, error);
    error = "no VST3 hosting";
    return nullptr;
}

std::unique_ptr<juce::AudioPluginInstance> Loader::loadLV2 (const juce::String& uri, const juce::String& searchFolder,
                                                            double sr, int block, juce::String& error)
{
    for (auto* f : formats.getFormats())
    {
        if (f->getName() == "LV2")
        {
            // The scan is recursive and synchronous, so the URI can be found among the bundles in
            // this folder. An empty folder leaves the format's search as it is.
            if (searchFolder.isNotEmpty())
                f->searchPathsForPlugins (juce::FileSearchPath (searchFolder), true, false);
            return load (*f, uri, sr, block, error);
        }
    }
    error = "no LV2 hosting";
    return nullptr;
}

namespace
{
// A path from the environment or the build, absolute and real (the build's
// come with ".." parts; hosts want them plain, and the loaded binaries show
// in /proc/self/maps by their real paths).
juce::String setting (const char* name, const char* builtIn)
{
    // getChildFile keeps an absolute value and resolves a relative one against the working
    // directory. The environment variable, when set, wins over the build's value.
    const auto path = juce::File::getCurrentWorkingDirectory()
                          .getChildFile (juce::SystemStats::getEnvironmentVariable (name, builtIn)).getFullPathName();
   #if JUCE_WINDOWS
    // Windows: scripts/test-windows gives plain paths in the environment.
    return path;
   #else
    // realpath allocates the result itself, so the unique_ptr frees it with std::free. If it
    // fails, for example on a path that does not exist, the absolute but unresolved path is used.
    std::unique_ptr<char, decltype (&std::free)> real (realpath (path.toRawUTF8(), nullptr), &std::free);
    return real != nullptr ? juce::String::fromUTF8 (real.get()) : path;
   #endif
}
} // namespace

juce::String vst3Bundle() { return setting ("ONDREL_VST3_BUNDLE", ONDREL_VST3_BUNDLE); }
juce::String lv2Folder() { return setting ("ONDREL_LV2_FOLDER", ONDREL_LV2_FOLDER); }
juce::String renderCommand() { return setting ("ONDREL_RENDER_EXE", ONDREL_RENDER_EXE); }

juce::StringArray mappedSharedObjects()
{
    juce::StringArray paths;
   #if JUCE_WINDOWS
    HMODULE modules[1024];
    DWORD bytes = 0;
    if (EnumProcessModules (GetCurrentProcess(), modules, sizeof (modules), &bytes))
    {
        // The byte count reports every module, even when there are more than the array holds, so
        // it is capped at 1024 entries.
        for (DWORD i = 0; i < juce::jmin ((DWORD) 1024, bytes / (DWORD) sizeof (HMODULE)); ++i)
        {
            WCHAR name[MAX_PATH + 1] = {};
            if (GetModuleFileNameW (modules[i], name, MAX_PATH) > 0)
                paths.addIfNotAlreadyThere (juce::String (name));
        }
    }
    // Returning here keeps the /proc branch below from running on Windows.
    return paths;
   #endif
    for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/self/maps").loadFileAsString()))
    {
        // Each maps line ends in the path, which starts at its first slash. Versioned names such
        // as "libx.so.1" are kept too, and each path is added once even though it maps several
        // regions.
        const auto path = line.fromFirstOccurrenceOf ("/", true, false).trim();
        if (path.endsWith (".so") || path.contains (".so."))
            paths.addIfNotAlreadyThere (path);
    }
    return paths;
}

void process (juce::AudioPluginInstance& p, juce::AudioBuffer<float>& audio, int block)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += block)
    {
        // The last block may be short: 1000 samples in blocks of 512 run as 512, then 488.
        const int n = juce::jmin (block, audio.getNumSamples() - start);
        // The view aliases the buffer's channels, so the plug-in writes its output back into the
        // caller's audio.
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
        const juce::ScopedLock sl (p.getCallbackLock());
        p.processBlock (view, midi);
    }
}

bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (ch, i)))
                return false;
    return true;
}

float maxAbsDiff (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float m = 0.0f;
    // Only the channels and samples both buffers have are compared; if either is empty the result
    // is 0.
    for (int ch = 0; ch < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++ch)
        for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
            m = juce::jmax (m, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return m;
}

juce::AudioBuffer<float> voiceLike (int numSamples, double sr, juce::uint32 state)
{
    juce::AudioBuffer<float> b (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        state ^= state << 13; state ^= state >> 17; state ^= state << 5;
        // The low 24 bits divided by 2^23, minus 1, fall in [-1, 1), scaled to at most 0.03 either
        // way.
        const float n = ((float) (state & 0xffffff) / 8388608.0f - 1.0f) * 0.03f;
        const double t = i / sr;
        // A 170 Hz fundamental with a 1% vibrato at 5 Hz; the loop adds harmonics 1 to 5 at
        // amplitude 1/(2h).
        const double f0 = 170.0 * (1.0 + 0.01 * std::sin (2.0 * juce::MathConstants<double>::pi * 5.0 * t));
        double v = 0.0;
        for (int h = 1; h <= 5; ++h)
            v += std::sin (2.0 * juce::MathConstants<double>::pi * f0 * h * t) / (h * 2.0);
        // For the last 0.3 s of each second a 7100 Hz tone is added, standing in as sibilance.
        const double ess = std::fmod (t, 1.0) > 0.7 ? 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 7100.0 * t) : 0.0;
        b.setSample (0, i, (float) (0.4 * v + ess) + n);
        // The right channel has lower levels and inverted noise, so the two channels always
        // differ.
        b.setSample (1, i, (float) (0.36 * v + 0.8 * ess) - n);
    }
    return b;
}

AudioThread::AudioThread (juce::AudioPluginInstance& p, int blockSize, int pauseMs)
{
    // The thread holds a reference to the instance, which must outlive this object.
    thread = std::thread ([this, &p, blockSize, pauseMs]
    {
        // An unprepared instance reports rate 0, so 48000 is used to build the signal. The same
        // buffer is processed again on every pass, so each block's output is the next block's
        // input.
        auto buffer = voiceLike (blockSize, p.getSampleRate() > 0.0 ? p.getSampleRate() : 48000.0);
        juce::MidiBuffer midi;

        while (! stop)
        {
            {
                const juce::ScopedLock sl (p.getCallbackLock());
                p.processBlock (buffer, midi);
            }

            // The flag only ever goes from true to false, so one bad block marks the whole run.
            if (! allFinite (buffer))
                finite = false;

            ++processed;

            if (pauseMs > 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (pauseMs));
        }
    });
}

AudioThread::~AudioThread()
{
    // stop is read once per pass, so join waits for the current block and any pause to finish.
    stop = true;
    thread.join();
}
} // namespace host

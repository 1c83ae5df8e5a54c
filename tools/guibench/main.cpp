// ondrel-gui-bench: what the editor costs the message thread. Paints the whole
// editor at three display sizes, then runs its timers over a stretch of
// simulated time, with the meters moving and with nothing moving at all,
// painting exactly the areas the editor asks to have repainted (as a window
// would), and prints JSON lines.
//   ondrel-gui-bench --window   the editor in a real window instead (needs a
//                               display): the process's CPU time over
//                               --seconds (default 20) idle, then with the
//                               meters moving.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "PluginProcessor.h"
#include "../common/Options.h"
#include "editor/PluginEditor.h"
#include "editor/WindowSizing.h"
#include "../common/ForgivingXErrors.h"
#include "../common/RepaintRecorder.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

void useDisplay (int w, int h)
{
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    juce::Displays::Display d;
    d.isMain = true;
    d.userArea = d.totalArea = { 0, 0, w, h };
    d.scale = 1.0;
    d.dpi = 96.0;
    displays.displays.clearQuick();
    displays.displays.add (d);
}

const char* scaleName (MenuBar::GuiScalePreset s)
{
    const char* names[] = { "50", "75", "100", "125", "150" };
    return names[(int) s];
}

struct Steady
{
    int ticks = 0;
    double perTickMs = 0.0, dirtyPixelsPerTick = 0.0;
};

void setLevels (OndrelAudioProcessor&, double t, bool moving);

// The panel's 22 ms tick and the menu bar's 125 ms tick over `seconds` of
// simulated time, with the meters moving or at zero; nothing else changes.
Steady runTicks (OndrelAudioProcessor& proc, OndrelAudioProcessorEditor& editor, RepaintRecorder& recorder,
                 juce::Image& image, double seconds, bool metersMoving)
{
    auto& panel = editor.getPanel();
    auto& menuBar = editor.getMenuBar();
    const int ticks = (int) std::lround (seconds * 1000.0 / OndrelGUI::timerIntervalMs);
    double tickMs = 0.0, dirtyPixels = 0.0;
    int menuTicks = 0;

    for (int k = 0; k < ticks; ++k)
    {
        const double t = k * OndrelGUI::timerIntervalMs / 1000.0;
        setLevels (proc, t, metersMoving);

        const auto start = Clock::now();
        panel.timerCallback();
        if ((int) (t * 8.0) != menuTicks) // every 125 ms
        {
            menuTicks = (int) (t * 8.0);
            menuBar.timerCallback();
        }
        const auto dirty = recorder.paintDirty (image);
        tickMs += millisecondsSince (start);

        for (const auto& r : dirty)
            dirtyPixels += (double) r.getWidth() * r.getHeight();
    }

    return { ticks, tickMs / ticks, dirtyPixels / ticks };
}

void benchScale (MenuBar::GuiScalePreset scale, int runs, double seconds)
{
    OndrelAudioProcessor proc;
    proc.applyFactoryPreset ("Warm");

    OndrelAudioProcessorEditor editor (proc);
    const auto size = WindowSizing::defaultSize (1920, 1055, scale, AppInfo {});
    editor.setSize (size.width, size.height);
    juce::Image image (juce::Image::ARGB, size.width, size.height, true);

    // The whole editor, as when the window opens or is resized.
    std::vector<double> full;
    for (int i = 0; i < runs; ++i)
    {
        const auto start = Clock::now();
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        full.push_back (millisecondsSince (start));
    }
    const auto firstPaint = full.front(); // the face is painted afresh only for the first
    std::sort (full.begin(), full.end());

    editor.setVisible (true);
    auto& recorder = RepaintRecorder::installOn (editor);
    editor.getPanel().timerCallback();
    recorder.paintDirty (image);

    for (const bool metersMoving : { true, false })
    {
        const auto steady = runTicks (proc, editor, recorder, image, seconds, metersMoving);
        std::printf ("{\"case\":\"editor-%s%s\",\"width\":%d,\"height\":%d,\"firstPaintMs\":%.3f,\"fullPaintMsMin\":%.3f,"
                     "\"fullPaintMsMedian\":%.3f,\"ticks\":%d,\"steadyTickMs\":%.4f,\"shareOfOneCorePercent\":%.3f,"
                     "\"repaintedShareOfWindowPercent\":%.2f}\n",
                     scaleName (scale), metersMoving ? "" : "-idle", size.width, size.height, firstPaint, full.front(),
                     full[full.size() / 2], steady.ticks, steady.perTickMs, 100.0 * steady.perTickMs / OndrelGUI::timerIntervalMs,
                     100.0 * steady.dirtyPixelsPerTick / ((double) size.width * size.height));
    }
}

// Meter levels as a voice might move them (or all at zero).
void setLevels (OndrelAudioProcessor& proc, double t, bool moving)
{
    const auto wobble = moving ? (float) (0.5 + 0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 1.3 * t)) : 0.0f;
    proc.inputLevelLeft = 0.3f * wobble;
    proc.inputLevelRight = 0.28f * wobble;
    proc.outputLevelLeft = 0.6f * wobble;
    proc.outputLevelRight = 0.58f * wobble;
}

double cpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
         + ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec) * 1.0e-6;
}

// The editor at 100 % in a real window, the message loop running as in a
// host: the process's CPU time (all threads) over `seconds` with the meters
// at zero, then with them moving (levels written from another thread every
// 10 ms, as the audio thread would; that thread costs about 0.1 % itself).
class WindowBench : private juce::Timer
{
public:
    explicit WindowBench (double secondsPerCase) : seconds (secondsPerCase)
    {
        const auto size = WindowSizing::defaultSize (1920, 1055, MenuBar::Scale100, AppInfo {});
        editor.setSize (size.width, size.height);
        editor.setTopLeftPosition (40, 40);
        editor.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor.setVisible (true);
        startTimer (2000); // the window settles first
    }

    ~WindowBench() override
    {
        quit = true;
        if (levels.joinable())
            levels.join();
    }

private:
    void timerCallback() override
    {
        const auto now = cpuSeconds();
        const auto wall = juce::Time::getMillisecondCounterHiRes();

        if (phaseStartWall > 0.0)
        {
            const auto share = 100.0 * (now - phaseStartCpu) / ((wall - phaseStartWall) / 1000.0);
            std::printf ("{\"case\":\"window-100%s\",\"width\":%d,\"height\":%d,\"seconds\":%.1f,"
                         "\"processCpuShareOfOneCorePercent\":%.3f}\n",
                         moving ? "" : "-idle", editor.getWidth(), editor.getHeight(), (wall - phaseStartWall) / 1000.0, share);
            std::fflush (stdout);

            if (moving)
            {
                juce::MessageManager::getInstance()->stopDispatchLoop();
                stopTimer();
                return;
            }

            // Only now: while idle, nothing but the editor may run.
            moving = true;
            levels = std::thread ([this]
            {
                for (double t = 0.0; ! quit; t += 0.01)
                {
                    setLevels (proc, t, true);
                    std::this_thread::sleep_for (std::chrono::milliseconds (10));
                }
            });

            phaseStartWall = 0.0;
            startTimer (2000);
            return;
        }

        phaseStartCpu = now;
        phaseStartWall = wall;
        startTimer ((int) (seconds * 1000.0));
    }

    OndrelAudioProcessor proc;
    OndrelAudioProcessorEditor editor { proc };
    const double seconds;
    std::atomic<bool> moving { false }, quit { false };
    std::thread levels;
    double phaseStartCpu = 0.0, phaseStartWall = 0.0;
};
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const juce::ArgumentList args (argc, argv);
    auto option = [&args] (const juce::String& name, const juce::String& fallback)
    {
        return tool::optionValue (args, name, fallback);
    };

    const int runs = juce::jmax (1, option ("--runs", "15").getIntValue());

    if (args.containsOption ("--window"))
    {
        installForgivingXErrorHandler();
        const double seconds = juce::jmax (1.0, option ("--seconds", "20").getDoubleValue());
        WindowBench bench (seconds);
        juce::MessageManager::getInstance()->runDispatchLoop();
        return 0;
    }

    const double seconds = juce::jmax (0.1, option ("--seconds", "10").getDoubleValue());

    // Sizes of the editor on a 1920 x 1055 display.
    useDisplay (1920, 1055);

    for (auto scale : { MenuBar::Scale75, MenuBar::Scale100, MenuBar::Scale150 })
        benchScale (scale, runs, seconds);

    return 0;
}

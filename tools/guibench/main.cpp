// ondrel-gui-bench: what the editor costs the message thread. Paints the whole
// editor at three display sizes, then runs its timers over a stretch of
// simulated time, with the meters moving and with nothing moving at all,
// painting exactly the areas the editor asks to have repainted (as a window
// would), and prints JSON lines.
//   ondrel-gui-bench --window   the editor in a real window instead (needs a
//                               display): the process's CPU time and
//                               wake-ups over --seconds (default 20): an
//                               empty window, the editor idle with the
//                               pointer away and over it, then with the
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
#include <limits>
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

    // The loudness read-outs as the meter publishes them: a new value every
    // 100 ms, momentary swinging with the voice, short-term and integrated
    // drifting; nothing to read at rest.
    const auto step = std::floor (t * 10.0) / 10.0;
    const auto none = -std::numeric_limits<float>::infinity();
    proc.momentaryLoudness = moving ? (float) (-20.0 + 6.0 * std::sin (2.0 * juce::MathConstants<double>::pi * 1.3 * step)) : none;
    proc.shortTermLoudness = moving ? (float) (-21.0 + 1.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 0.2 * step)) : none;
    proc.integratedLoudness = moving ? (float) (-21.5 + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 0.05 * step)) : none;
}

// The process's CPU time (all threads) and how often its threads gave up the
// processor to wait: each wait ends in a wake-up, which is what an idle
// window costs.
struct Usage
{
    double cpuSeconds = 0.0;
    long waits = 0;

    static Usage now()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return { (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
                     + ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec) * 1.0e-6,
                 usage.ru_nvcsw };
    }
};

// A real window, the message loop running as in a host, measured phase by
// phase over `seconds` each after 2 s to settle: the process's CPU time as a
// share of one core and its wake-ups a second. The editor at 100 %, idle
// with the pointer elsewhere (the user at work in the host), idle with the
// pointer resting on the panel, and with the meters moving (levels written
// from another thread every 10 ms, as the audio thread would; that thread
// costs about 0.1 % and 100 wake-ups a second itself). First the floor: an
// empty window of the same size, which costs what the framework's own timers
// and event loop cost any window.
class WindowBench : private juce::Timer
{
public:
    explicit WindowBench (double secondsPerCase) : seconds (secondsPerCase)
    {
        const auto size = WindowSizing::defaultSize (1920, 1055, MenuBar::Scale100, AppInfo {});
        empty.setSize (size.width, size.height);
        empty.setTopLeftPosition (40, 40);
        empty.setOpaque (true);
        movePointer (away);
        show (empty);
        startTimer (settleMs);
    }

    ~WindowBench() override
    {
        quit = true;
        if (levels.joinable())
            levels.join();
    }

private:
    enum Phase { emptyIdle, idleAway, idleOver, moving, done };
    // Where the pointer waits while it is not on the panel's middle.
    static constexpr juce::Point<int> away { 1900, 1060 };
    static constexpr int settleMs = 2000;

    // Asking where the pointer is sends the move to the display at once
    // (the window system buffers it otherwise).
    static void movePointer (juce::Point<int> where)
    {
        juce::Desktop::setMousePosition (where);
        juce::ignoreUnused (juce::Desktop::getMousePosition());
    }

    static void show (juce::Component& window)
    {
        window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        window.setVisible (true);
    }

    void timerCallback() override
    {
        if (! measuring)
        {
            start = Usage::now();
            startWall = juce::Time::getMillisecondCounterHiRes();
            measuring = true;
            startTimer ((int) (seconds * 1000.0));
            return;
        }

        const auto end = Usage::now();
        const auto wallSeconds = (juce::Time::getMillisecondCounterHiRes() - startWall) / 1000.0;
        static const char* const names[] = { "window-empty-idle", "window-100-idle", "window-100-idle-pointer-over", "window-100" };
        std::printf ("{\"case\":\"%s\",\"width\":%d,\"height\":%d,\"seconds\":%.1f,"
                     "\"processCpuShareOfOneCorePercent\":%.3f,\"wakeUpsPerSecond\":%.1f,\"tooltipsPolling\":%s}\n",
                     names[phase], empty.getWidth(), empty.getHeight(), wallSeconds,
                     100.0 * (end.cpuSeconds - start.cpuSeconds) / wallSeconds,
                     (double) (end.waits - start.waits) / wallSeconds,
                     editor != nullptr && editor->getTooltipWindow() != nullptr ? "true" : "false");
        std::fflush (stdout);

        measuring = false;
        phase = (Phase) (phase + 1);


        switch (phase)
        {
            case idleAway:
                // The editor (and its timers) only from now on.
                empty.removeFromDesktop();
                movePointer (away);
                editor = std::make_unique<OndrelAudioProcessorEditor> (proc);
                editor->setSize (empty.getWidth(), empty.getHeight());
                editor->setTopLeftPosition (40, 40);
                show (*editor);
                break;
            case idleOver:
                // (A pointer warped onto the window brings no enter event under
                // Xvfb: the arrival is told as the window system's would be.)
                movePointer (editor->getScreenBounds().getCentre());
                editor->getTooltips().pointerEntered();
                break;
            case moving:
                movePointer (away);
                editor->getTooltips().pointerLeft();
                // Only now: while idle, nothing but the editor may run.
                levels = std::thread ([this]
                {
                    for (double t = 0.0; ! quit; t += 0.01)
                    {
                        setLevels (proc, t, true);
                        std::this_thread::sleep_for (std::chrono::milliseconds (10));
                    }
                });
                break;
            case emptyIdle:
            case done:
                juce::MessageManager::getInstance()->stopDispatchLoop();
                stopTimer();
                return;
        }

        startTimer (settleMs);
    }

    struct EmptyWindow : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    } empty;
    OndrelAudioProcessor proc;
    std::unique_ptr<OndrelAudioProcessorEditor> editor;
    const double seconds;
    Phase phase = emptyIdle;
    bool measuring = false;
    Usage start;
    double startWall = 0.0;
    std::atomic<bool> quit { false };
    std::thread levels;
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

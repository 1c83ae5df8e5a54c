// The panel at rest: its 22 ms tick stops once nothing it shows moves, the
// window's frames take over, and the first change (audio, the host, a
// gesture) is shown at once and starts the tick again; the first reading of
// a burst after a rest is the reading a panel that never rested shows.
#include <gtest/gtest.h>

#include "GuiTestHelpers.h"
#include "TestHelpers.h"
#include "../tools/common/RepaintRecorder.h"
#include "gui/GUI.h"

namespace
{
// A panel at the size a 925 x 500 editor gives it, with what it asks to have
// repainted painted onto a window picture.
struct WindowedPanel
{
    OndrelGUI panel;
    RepaintRecorder& recorder;
    juce::Image window { juce::Image::ARGB, 925, 455, true };

    explicit WindowedPanel (OndrelAudioProcessor& proc)
        : panel (proc), recorder ((panel.setBounds (0, 0, 925, 455), panel.setVisible (true), RepaintRecorder::installOn (panel)))
    {
        panel.timerCallback(); // the first tick shows the meters
        juce::Graphics g (window);
        panel.paintEntireComponent (g, true);
        recorder.takeDirty();
    }

    juce::RectangleList<int> paint() { return recorder.paintDirty (window); }
    bool ticking() const { return panel.isTimerRunning() && panel.getTimerInterval() == OndrelGUI::timerIntervalMs; }
};

bool samePixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Held mouse buttons, as the framework records them, for the scope.
struct HeldMouseButton
{
    juce::ModifierKeys before = juce::ModifierKeys::currentModifiers;
    HeldMouseButton() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
    ~HeldMouseButton() { juce::ModifierKeys::currentModifiers = before; }
};
} // namespace

TEST (PanelRest, TheTickStopsAfterQuietTicksAndTheFirstChangeStartsItAgain)
{
    OndrelAudioProcessor proc;
    WindowedPanel w (proc);
    auto& panel = w.panel;
    ASSERT_TRUE (w.ticking());

    // Without a window's frames, rest is a tick every 250 ms.
    for (int i = 1; i < OndrelGUI::ticksBeforeRest; ++i)
        panel.timerCallback();
    EXPECT_TRUE (w.ticking());
    panel.timerCallback();
    EXPECT_TRUE (panel.isAtRest());
    EXPECT_EQ (panel.getTimerInterval(), OndrelGUI::restIntervalMs);

    // Once frames come, they tick instead and the timer stops.
    panel.frameArrived();
    EXPECT_FALSE (panel.isTimerRunning());
    for (int i = 0; i < 20; ++i)
        panel.frameArrived();
    EXPECT_FALSE (panel.isTimerRunning());
    EXPECT_TRUE (w.paint().isEmpty());

    struct Change
    {
        const char* what;
        std::function<void()> make;
        std::function<juce::Component&()> shownOn;
    };
    const Change changes[] = {
        { "output level", [&] { proc.outputLevelLeft = 0.5f; }, [&]() -> juce::Component& { return panel.getOutputMeter(); } },
        { "gain reduction", [&] { proc.gainReduction = 6.0f; }, [&]() -> juce::Component& { return panel.getGainReductionMeter(); } },
        { "host value", [&] { test::setReal (proc, ParamIDs::lowGain, 6.0f); },
          [&]() -> juce::Component& { return panel.getValueLabel (OndrelGUI::lowDial); } },
        { "host switch", [&] { test::setReal (proc, ParamIDs::spaceBypass, 1.0f); },
          [&]() -> juce::Component& { return panel.getPowerButton (OndrelGUI::spaceSection); } },
    };

    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.what);
        c.make();
        panel.frameArrived(); // the next frame shows it ...
        const auto dirty = w.paint();
        EXPECT_TRUE (dirty.intersects (c.shownOn().getBoundsInParent()));
        EXPECT_TRUE (w.ticking()); // ... and the 22 ms tick runs again

        // A frame while ticking leaves the work to the tick.
        c.make();
        panel.frameArrived();
        EXPECT_TRUE (w.ticking());

        for (int i = 0; i < OndrelGUI::ticksBeforeRest; ++i)
            panel.timerCallback();
        EXPECT_FALSE (panel.isTimerRunning());
    }
    EXPECT_EQ (panel.getValueLabel (OndrelGUI::lowDial).getText(), "+6.0 dB");

    // A held mouse button (a drag that pauses) keeps the tick running.
    {
        const HeldMouseButton held;
        panel.frameArrived();
        for (int i = 0; i < 3 * OndrelGUI::ticksBeforeRest; ++i)
            panel.timerCallback();
        EXPECT_TRUE (w.ticking());
    }
    for (int i = 0; i < OndrelGUI::ticksBeforeRest; ++i)
        panel.timerCallback();
    EXPECT_FALSE (panel.isTimerRunning());
}

TEST (PanelRest, TheFirstReadingOfABurstAfterARestIsTheReadingWithoutOne)
{
    // One processor fed by audio, two panels on it: one rests as it would in
    // a window (its timer's ticks and 100 frames a second), the other is
    // ticked every 22 ms throughout, as before resting existed.
    test::Harness h (48000.0, 480); // blocks of 10 ms
    auto& proc = *h.proc;
    WindowedPanel resting (proc), reference (proc);

    auto burst = test::sine (2, 480, 1000.0, 48000.0, 0.5f);
    auto silence = test::constant (2, 480, 0.0f);
    int ms = 0;
    auto run = [&] (const juce::AudioBuffer<float>& block, int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            auto audio = block;
            h.process (audio);
            for (int k = 0; k < 10; ++k, ++ms) // 10 ms of the message thread
            {
                if (ms % 10 == 0)
                    resting.panel.frameArrived();
                if (ms % 22 == 0)
                {
                    if (resting.ticking())
                        resting.panel.timerCallback();
                    reference.panel.timerCallback();
                }
            }
            resting.paint();
            reference.paint();
        }
    };

    run (burst, 30);
    EXPECT_TRUE (resting.ticking());
    // 4 s: the meters fall to nothing, the loudness read-outs too once the
    // burst has left the short-term window (3 s), and the panel rests.
    run (silence, 400);
    EXPECT_FALSE (resting.panel.isTimerRunning());
    ASSERT_TRUE (samePixels (resting.window, reference.window, resting.window.getBounds()));

    // The burst's first block, then the first look of each panel at it: the
    // resting panel's next frame, the other's next tick.
    h.process (burst);
    ASSERT_GT (proc.outputLevelLeft.load(), 0.01f);
    resting.panel.frameArrived();
    reference.panel.timerCallback();
    const auto dirty = resting.paint();
    reference.paint();

    for (auto* meter : { &resting.panel.getInputMeter(), &resting.panel.getOutputMeter() })
    {
        EXPECT_TRUE (dirty.containsRectangle (meter->levelArea().getSmallestIntegerContainer() + meter->getPosition()));
        EXPECT_TRUE (samePixels (resting.window, reference.window, meter->getBounds()));
    }
    EXPECT_TRUE (samePixels (resting.window, reference.window, resting.window.getBounds()));
    EXPECT_TRUE (resting.ticking());
}

// On a virtual X server: in a real window the frames do arrive, so at rest
// the timer stops (rather than ticking every 250 ms), and a level that moves
// is drawn and starts the tick within a few frames.
TEST (PanelRestOnScreen, InAWindowTheFramesTakeOverAndTheTimerStops)
{
    if (const auto why = test::whyNoRealWindows(); why.isNotEmpty())
        GTEST_SKIP() << why;

    OndrelAudioProcessor proc;
    OndrelGUI panel (proc);
    panel.setBounds (100, 100, 925, 455);
    panel.addToDesktop (0);
    panel.setVisible (true);

    auto runFor = [] (int ms)
    {
        const auto start = juce::Time::getMillisecondCounter();
        while (juce::Time::getMillisecondCounter() - start < (juce::uint32) ms)
        {
            test::dispatchPendingMessages();
            juce::Thread::sleep (2);
        }
    };

    runFor (1000); // 45 ticks: long enough to rest
    EXPECT_FALSE (panel.isTimerRunning());

    proc.outputLevelLeft = 0.5f;
    runFor (100);
    EXPECT_TRUE (panel.isTimerRunning());
    EXPECT_EQ (panel.getTimerInterval(), OndrelGUI::timerIntervalMs);
    panel.removeFromDesktop();
}

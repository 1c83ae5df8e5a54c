// The LV2 editor window in a host of the test's own: the host's X window as
// the parent, its idle calls as the only message loop, and recorders for what
// the UI sends back (port writes, touch gestures, size requests). The pointer
// is moved on the X server as a user moves it, so input takes the host-driven
// path to the editor.

#include <gtest/gtest.h>

#include "GuiTestHelpers.h"
#include "PluginProcessor.h"
#include "editor/PluginEditor.h"
#include "lv2/Lv2Plugin.h"
#include "lv2/Lv2Ports.h"
#include "lv2/Lv2UiEventLoop.h"
#include "parameters/FactoryPresets.h"
#include "parameters/ParameterTable.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <cmath>
#include <limits>
#include <vector>

// After the framework's headers: Xlib's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace
{
// Everything the UI sends to the host, in order.
struct Sent
{
    enum Kind
    {
        write,
        touchBegin,
        touchEnd,
        sizeRequest
    } kind;
    uint32_t port = 0;  // write and touch
    float value = 0.0f; // write
    int width = 0, height = 0;
};

class FakeHost
{
public:
    std::vector<Sent> sent;
    int badWrites = 0; // another protocol or size than one float

    LV2UI_Resize resize { this, [] (LV2UI_Feature_Handle h, int w, int hh)
                          {
                              static_cast<FakeHost*> (h)->sent.push_back ({ Sent::sizeRequest, 0, 0.0f, w, hh });
                              return 0;
                          } };
    LV2UI_Touch touch { this, [] (LV2UI_Feature_Handle h, uint32_t port, bool grabbed)
                        { static_cast<FakeHost*> (h)->sent.push_back ({ grabbed ? Sent::touchBegin : Sent::touchEnd, port }); } };

    static void writeFunction (LV2UI_Controller c, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
    {
        auto& host = *static_cast<FakeHost*> (c);
        if (protocol != 0 || size != sizeof (float))
        {
            ++host.badWrites;
            return;
        }
        host.sent.push_back ({ Sent::write, port, *static_cast<const float*> (buffer) });
    }

    std::vector<Sent> writes() const
    {
        std::vector<Sent> result;
        for (const auto& s : sent)
            if (s.kind == Sent::write)
                result.push_back (s);
        return result;
    }
};

// The host's window on the X server, at the top left of the screen (there is
// no window manager to move it), and a connection to move the pointer.
class HostWindow
{
public:
    HostWindow()
        : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            return;
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1400, 1000, 0, 0, 0);
        XMapRaised (display, window);
        XSync (display, False);
    }

    ~HostWindow()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    bool canMovePointer() const
    {
        int event = 0, error = 0, major = 0, minor = 0;
        return display != nullptr && XTestQueryExtension (display, &event, &error, &major, &minor);
    }

    void movePointer (juce::Point<int> screen)
    {
        XTestFakeMotionEvent (display, -1, screen.x, screen.y, CurrentTime);
        XSync (display, False);
    }

    void button (bool down)
    {
        XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime);
        XSync (display, False);
    }

    Display* display = nullptr;
    Window window = 0;
};

// In a plug-in the framework's message thread is a thread of its own, which
// an open UI stops and the closing of the last one starts again. Here the
// test's main thread is the message thread: the hand-over is made once,
// before any instance is made, so that the plug-in's thread never runs while
// the tests do. It is given back after the last test, while the framework is
// still up, and the main thread then takes the message loop back.
class MessageLoopHandOver : public ::testing::Environment
{
public:
    static void keep()
    {
        if (handedOver == nullptr)
            handedOver = std::make_unique<Lv2UiEventLoop>();
    }

    void TearDown() override
    {
        handedOver.reset();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }

private:
    static inline std::unique_ptr<Lv2UiEventLoop> handedOver;
};

[[maybe_unused]] const auto* const handOverEnvironment = ::testing::AddGlobalTestEnvironment (new MessageLoopHandOver);

void keepTheMessageLoopOnThisThread()
{
    MessageLoopHandOver::keep();
}

// An instance as a host makes it: an LV2 handle is a pointer to one of these.
std::unique_ptr<Lv2Plugin> makePlugin()
{
    keepTheMessageLoopOnThisThread();
    return std::make_unique<Lv2Plugin> (Lv2Ports::Variant::stereo, 48000.0, nullptr, nullptr);
}

uint32_t portOf (const char* id) { return Lv2Ports::parameter (Lv2Ports::Variant::stereo, ParameterTable::indexOf (id)); }

class Lv2UiOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const auto why = test::whyNoRealWindows(); why.isNotEmpty())
            GTEST_SKIP() << why;

        ASSERT_TRUE (hostWindow.canMovePointer());
        plugin = makePlugin();
        open();
    }

    void TearDown() override
    {
        if (ui != nullptr)
            close();
    }

    void open()
    {
        const LV2_Feature instanceAccess { LV2_INSTANCE_ACCESS_URI, plugin.get() };
        const LV2_Feature parent { LV2_UI__parent, (void*) (uintptr_t) hostWindow.window };
        const LV2_Feature resize { LV2_UI__resize, &host.resize };
        const LV2_Feature touch { LV2_UI__touch, &host.touch };
        const LV2_Feature idleFeature { LV2_UI__idleInterface, nullptr };
        const LV2_Feature* features[] { &instanceAccess, &parent, &resize, &touch, &idleFeature, nullptr };

        descriptor = lv2ui_descriptor (0);
        ASSERT_NE (descriptor, nullptr);
        ui = descriptor->instantiate (descriptor, ONDREL_LV2_URI, "/nowhere/", FakeHost::writeFunction, &host,
                                      &widget, features);
        ASSERT_NE (ui, nullptr);
        idle = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
        uiResize = static_cast<const LV2UI_Resize*> (descriptor->extension_data (LV2_UI__resize));
        ASSERT_NE (idle, nullptr);
        ASSERT_NE (uiResize, nullptr);
        pump();
    }

    void close()
    {
        descriptor->cleanup (ui);
        ui = nullptr;
    }

    // Host idle calls: the pointer's events, on their way since the test's own
    // connection synced with the X server, reach the editor in the first.
    void pump (int calls = 20)
    {
        for (int i = 0; i < calls; ++i)
        {
            idle->idle (ui);
            juce::Thread::sleep (2);
        }
    }

    OndrelAudioProcessorEditor& editor()
    {
        auto* e = dynamic_cast<OndrelAudioProcessorEditor*> (processor().getActiveEditor());
        if (e == nullptr)
            throw std::runtime_error ("no editor open");
        return *e;
    }

    // The screen point of a point of one of the editor's components: the
    // editor sits at the top left of the UI's window, which sits at the top
    // left of the host's window, at the top left of the screen.
    juce::Point<int> onScreen (juce::Component& c, juce::Point<int> local)
    {
        return editor().getLocalPoint (&c, local);
    }

    // A press, a drag in steps and a release, by the pointer.
    void drag (juce::Component& c, juce::Point<int> from, juce::Point<int> to, int steps = 5)
    {
        hostWindow.movePointer (onScreen (c, from));
        pump();
        hostWindow.button (true);
        pump();
        for (int i = 1; i <= steps; ++i)
        {
            hostWindow.movePointer (onScreen (c, from + (to - from) * i / steps));
            pump (5);
        }
        hostWindow.button (false);
        pump();
    }

    void clickOn (juce::Component& c)
    {
        const auto centre = c.getLocalBounds().getCentre();
        drag (c, centre, centre, 0);
    }

    void portEvent (uint32_t port, float value, uint32_t size = sizeof (float), uint32_t format = 0)
    {
        descriptor->port_event (ui, port, size, format, &value);
    }

    OndrelAudioProcessor& processor() { return plugin->getProcessor(); }

    float value (const char* id) { return processor().apvts.getRawParameterValue (id)->load(); }

    std::unique_ptr<Lv2Plugin> plugin;
    HostWindow hostWindow;
    FakeHost host;
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle ui = nullptr;
    LV2UI_Widget widget = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    const LV2UI_Resize* uiResize = nullptr;
};

TEST_F (Lv2UiOnScreen, ADialDraggedWithThePointerIsWrittenToItsPortInsideATouch)
{
    auto& dial = editor().getPanel().getDial (OndrelGUI::thresholdDial);
    const auto centre = dial.getLocalBounds().getCentre();
    host.sent.clear();

    // 50 pixels up moves 50/250 of the 60 dB travel: -18 dB to -6 dB.
    drag (dial, centre, centre - juce::Point<int> (0, 50));

    const auto port = portOf (ParamIDs::compThresh);
    ASSERT_GE (host.sent.size(), 3u);
    EXPECT_EQ (host.sent.front().kind, Sent::touchBegin);
    EXPECT_EQ (host.sent.front().port, port);
    EXPECT_EQ (host.sent.back().kind, Sent::touchEnd);
    EXPECT_EQ (host.sent.back().port, port);

    const auto writes = host.writes();
    ASSERT_EQ (writes.size(), host.sent.size() - 2); // every write inside the touch
    float previous = -18.0f;
    for (const auto& w : writes)
    {
        EXPECT_EQ (w.port, port);
        EXPECT_GT (w.value, previous); // each a new value, none sent twice
        previous = w.value;
    }
    EXPECT_NEAR (writes.back().value, -6.0f, 0.006f);
    EXPECT_EQ (writes.back().value, value (ParamIDs::compThresh));
    EXPECT_EQ (host.badWrites, 0);
}

TEST_F (Lv2UiOnScreen, ASwitchUndoRedoAndAFactoryPresetReachTheHost)
{
    // A power lamp clicked: one touch around the switch's new value.
    auto* tonePower = test::findNamed (editor(), "Tone Power");
    ASSERT_NE (tonePower, nullptr);
    host.sent.clear();
    clickOn (*tonePower);
    const auto tonePort = portOf (ParamIDs::toneBypass);
    ASSERT_EQ (host.sent.size(), 3u);
    EXPECT_EQ (host.sent[0].kind, Sent::touchBegin);
    EXPECT_EQ (host.sent[1].kind, Sent::write);
    EXPECT_EQ (host.sent[1].port, tonePort);
    EXPECT_EQ (host.sent[1].value, 1.0f); // bypassed
    EXPECT_EQ (host.sent[2].kind, Sent::touchEnd);

    // The menu bar's undo and redo buttons, clicked.
    auto* undo = test::findNamed (editor().getMenuBar(), "Undo");
    auto* redo = test::findNamed (editor().getMenuBar(), "Redo");
    ASSERT_NE (undo, nullptr);
    ASSERT_NE (redo, nullptr);
    for (const auto& [button, expected] : { std::pair { undo, 0.0f }, std::pair { redo, 1.0f } })
    {
        // The buttons enable on the menu bar's timer.
        for (int i = 0; i < 500 && ! button->isEnabled(); ++i)
            pump (1);
        ASSERT_TRUE (button->isEnabled()) << button->getName();
        host.sent.clear();
        clickOn (*button);
        const auto writes = host.writes();
        ASSERT_EQ (writes.size(), 1u) << button->getName();
        EXPECT_EQ (writes[0].port, tonePort);
        EXPECT_EQ (writes[0].value, expected);
    }

    // Every factory preset, as its menu item loads it: each value it sets
    // reaches its port, value by value from the preset table; the gains it
    // leaves alone are not sent.
    for (const auto& preset : FactoryPresets::presets)
    {
        SCOPED_TRACE (preset.name);
        std::vector<float> before;
        for (const auto& p : ParameterTable::all)
            before.push_back (value (p.id));

        host.sent.clear();
        processor().applyFactoryPreset (preset.name);

        std::vector<float> hostHas = before;
        for (const auto& w : host.writes())
        {
            ASSERT_TRUE (Lv2Ports::isParameter (Lv2Ports::Variant::stereo, w.port));
            hostHas[(size_t) Lv2Ports::parameterIndexOf (Lv2Ports::Variant::stereo, w.port)] = w.value;
        }
        for (const auto& [id, expected] : preset.values)
            EXPECT_NEAR (hostHas[(size_t) ParameterTable::indexOf (id)], expected, 0.0051f) << id;
        for (const auto* id : { ParamIDs::inputGain, ParamIDs::outputGain })
            for (const auto& w : host.writes())
                EXPECT_NE (w.port, portOf (id));
        for (size_t i = 0; i < ParameterTable::all.size(); ++i)
            EXPECT_EQ (hostHas[i], value (ParameterTable::all[i].id)) << ParameterTable::all[i].id;
    }
    EXPECT_EQ (host.badWrites, 0);
}

TEST_F (Lv2UiOnScreen, PortEventsMoveTheDialAndAreNotSentBack)
{
    auto& hpf = editor().getPanel().getDial (OndrelGUI::hpfDial);
    const auto port = portOf (ParamIDs::hpfFreq);
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* what;
        uint32_t port, size, format;
        float sent, expected;
    };
    const Case cases[] = {
        { "in range", port, 4, 0, 250.0f, 250.0f },
        { "between steps: snapped", port, 4, 0, 123.456f, 123.46f },
        { "above the range: clamped", port, 4, 0, 9000.0f, 500.0f },
        { "below the range: clamped", port, 4, 0, -5.0f, 20.0f },
        { "not a number: ignored", port, 4, 0, nan, 20.0f },
        { "infinite: ignored", port, 4, 0, inf, 20.0f },
        { "another protocol: ignored", port, 4, 1, 300.0f, 20.0f },
        { "another size: ignored", port, 8, 0, 300.0f, 20.0f },
        { "the host's bypass port: not a parameter", Lv2Ports::enabled, 4, 0, 0.0f, 20.0f },
        { "beyond every port", 1000, 4, 0, 300.0f, 20.0f },
        { "back in range", port, 4, 0, 80.0f, 80.0f },
    };

    host.sent.clear();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        float buffer[2] { c.sent, c.sent };
        descriptor->port_event (ui, c.port, c.size, c.format, buffer);
        pump (2);
        EXPECT_NEAR (value (ParamIDs::hpfFreq), c.expected, 1e-3f);
        EXPECT_NEAR ((float) hpf.getValue(), c.expected, 1e-3f);
    }
    EXPECT_TRUE (host.sent.empty()) << host.sent.size() << " messages sent back";

    // A switch from the host lights its lamp; the next change in the editor
    // is sent.
    portEvent (portOf (ParamIDs::spaceBypass), 1.0f);
    pump (2);
    auto* spacePower = dynamic_cast<juce::Button*> (test::findNamed (editor(), "Space Power"));
    ASSERT_NE (spacePower, nullptr);
    EXPECT_EQ (value (ParamIDs::spaceBypass), 1.0f);
    EXPECT_TRUE (host.sent.empty());
    clickOn (*spacePower);
    ASSERT_EQ (host.writes().size(), 1u);
    EXPECT_EQ (host.writes()[0].port, portOf (ParamIDs::spaceBypass));
    EXPECT_EQ (host.writes()[0].value, 0.0f);
}

TEST_F (Lv2UiOnScreen, PortValuesTheAudioAppliesReachTheDialAndAreNotSentBack)
{
    // The host's ports, connected; the plug-in runs a block after the host
    // has changed one of them (automation, its generic panel).
    std::array<float, Lv2Ports::numParameters> controls {};
    for (size_t i = 0; i < controls.size(); ++i)
        controls[i] = ParameterTable::all[i].defaultValue;
    float enabled = 1.0f;
    std::vector<float> audio (4 * 64, 0.0f);
    for (uint32_t i = 0; i < Lv2Ports::numParameters; ++i)
        plugin->connect (Lv2Ports::parameter (Lv2Ports::Variant::stereo, (int) i), &controls[i]);
    plugin->connect (Lv2Ports::enabled, &enabled);
    for (uint32_t ch = 0; ch < 2; ++ch)
    {
        plugin->connect (Lv2Ports::audioIn (Lv2Ports::Variant::stereo, ch), &audio[ch * 64]);
        plugin->connect (Lv2Ports::audioOut (Lv2Ports::Variant::stereo, ch), &audio[(2 + ch) * 64]);
    }
    plugin->activate();
    host.sent.clear();

    controls[(size_t) ParameterTable::indexOf (ParamIDs::hpfFreq)] = 300.0f;
    controls[(size_t) ParameterTable::indexOf (ParamIDs::toneBypass)] = 1.0f;
    plugin->run (64);

    auto& hpf = editor().getPanel().getDial (OndrelGUI::hpfDial);
    for (int i = 0; i < 500 && hpf.getValue() != 300.0; ++i)
        pump (1);
    EXPECT_EQ (hpf.getValue(), 300.0);
    EXPECT_EQ (value (ParamIDs::toneBypass), 1.0f);
    EXPECT_TRUE (host.sent.empty()) << host.sent.size() << " messages sent back";

    // The editor's next change of the same control is sent.
    portEvent (portOf (ParamIDs::hpfFreq), 300.0f); // the host's own notice comes too
    hpf.setValue (150.0, juce::sendNotificationSync);
    ASSERT_EQ (host.writes().size(), 1u);
    EXPECT_EQ (host.writes()[0].value, 150.0f);
    plugin->deactivate();
}

TEST_F (Lv2UiOnScreen, WhileTheUserDragsADialTheHostsEchoesDoNotMoveIt)
{
    auto& dial = editor().getPanel().getDial (OndrelGUI::thresholdDial);
    const auto centre = dial.getLocalBounds().getCentre();
    hostWindow.movePointer (onScreen (dial, centre));
    pump();
    hostWindow.button (true);
    pump();
    hostWindow.movePointer (onScreen (dial, centre - juce::Point<int> (0, 50)));
    pump();
    // The host sends back an older value of the drag.
    portEvent (portOf (ParamIDs::compThresh), -12.0f);
    pump();
    EXPECT_NEAR (value (ParamIDs::compThresh), -6.0f, 0.006f);
    hostWindow.button (false);
    pump();
    EXPECT_NEAR (value (ParamIDs::compThresh), -6.0f, 0.006f);
    EXPECT_EQ (host.sent.back().kind, Sent::touchEnd);

    // Afterwards the host's values apply again.
    portEvent (portOf (ParamIDs::compThresh), -12.0f);
    EXPECT_NEAR (value (ParamIDs::compThresh), -12.0f, 1e-4f);
}

TEST_F (Lv2UiOnScreen, TheWindowTakesTheHostsSizeAndAsksForTheEditorsOwn)
{
    // On opening: the editor's size, asked of the host.
    ASSERT_FALSE (host.sent.empty());
    const auto& first = host.sent.front();
    EXPECT_EQ (first.kind, Sent::sizeRequest);
    EXPECT_EQ (first.width, editor().getWidth());
    EXPECT_EQ (first.height, editor().getHeight());
    EXPECT_GT (first.width, 300);

    // The host makes the window larger: the editor grows inside it and
    // keeps its aspect ratio; nothing is asked back.
    const auto aspect = (double) editor().getWidth() / editor().getHeight();
    host.sent.clear();
    uiResize->ui_resize (ui, first.width + 200, first.height + 400);
    pump();
    EXPECT_GT (editor().getWidth(), first.width);
    EXPECT_LE (editor().getWidth(), first.width + 200);
    EXPECT_LE (editor().getHeight(), first.height + 400);
    EXPECT_NEAR ((double) editor().getWidth() / editor().getHeight(), aspect, 0.01);
    EXPECT_TRUE (host.sent.empty());
    // What the X server has of the UI's window.
    XWindowAttributes attributes {};
    XGetWindowAttributes (hostWindow.display, (Window) (uintptr_t) widget, &attributes);
    EXPECT_EQ (attributes.width, first.width + 200);
    EXPECT_EQ (attributes.height, first.height + 400);

    // The editor resizes itself (its corner, a display size): the host is asked.
    editor().setSize (first.width, first.height);
    pump();
    ASSERT_FALSE (host.sent.empty());
    EXPECT_EQ (host.sent.back().kind, Sent::sizeRequest);
    EXPECT_EQ (host.sent.back().width, first.width);
    EXPECT_EQ (host.sent.back().height, first.height);
}

TEST_F (Lv2UiOnScreen, OpensAndClosesAgainAndAgain)
{
    for (int round = 0; round < 10; ++round)
    {
        close();
        EXPECT_EQ (processor().getActiveEditor(), nullptr) << round;
        host.sent.clear();
        open();
        ASSERT_NE (processor().getActiveEditor(), nullptr) << round;
        EXPECT_NE (widget, nullptr);

        // A second UI for the same plug-in is refused: one editor each.
        if (round == 0)
        {
            LV2UI_Widget other = nullptr;
            const LV2_Feature instanceAccess { LV2_INSTANCE_ACCESS_URI, plugin.get() };
            const LV2_Feature parent { LV2_UI__parent, (void*) (uintptr_t) hostWindow.window };
            const LV2_Feature* features[] { &instanceAccess, &parent, nullptr };
            EXPECT_EQ (descriptor->instantiate (descriptor, ONDREL_LV2_URI, "/", FakeHost::writeFunction, &host,
                                                &other, features),
                       nullptr);
        }
    }
    // Still connected both ways.
    portEvent (portOf (ParamIDs::reverbMix), 40.0f);
    EXPECT_EQ ((float) editor().getPanel().getDial (OndrelGUI::reverbMixDial).getValue(), 40.0f);
    EXPECT_TRUE (host.writes().empty());
}

TEST (Lv2Ui, WithoutInstanceAccessOrAParentWindowNoUiOpens)
{
    const auto* descriptor = lv2ui_descriptor (0);
    ASSERT_NE (descriptor, nullptr);
    EXPECT_STREQ (descriptor->URI, ONDREL_LV2_URI "#ui"); // as the Turtle names it
    EXPECT_EQ (lv2ui_descriptor (1), nullptr);

    auto plugin = makePlugin();
    FakeHost host;
    LV2UI_Widget widget = nullptr;
    const LV2_Feature instanceAccess { LV2_INSTANCE_ACCESS_URI, plugin.get() };
    const LV2_Feature parent { LV2_UI__parent, (void*) 1 };
    const LV2_Feature* noAccess[] { &parent, nullptr };
    const LV2_Feature* noParent[] { &instanceAccess, nullptr };
    for (const auto* features : { noAccess, noParent })
        EXPECT_EQ (descriptor->instantiate (descriptor, ONDREL_LV2_URI, "/", FakeHost::writeFunction, &host, &widget,
                                            features),
                   nullptr);
    EXPECT_EQ (descriptor->instantiate (descriptor, ONDREL_LV2_URI, "/", FakeHost::writeFunction, &host, &widget,
                                        nullptr),
               nullptr);
    EXPECT_EQ (plugin->getProcessor().getActiveEditor(), nullptr);
    EXPECT_EQ (descriptor->extension_data ("http://example.org/none"), nullptr);
}
} // namespace

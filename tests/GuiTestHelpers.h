#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD || JUCE_WINDOWS
namespace juce
{
// The framework's own one-message step of its dispatch loop (defined in the
// platform messaging code of juce_events).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce
#else
 #error "dispatchPendingMessages needs a platform whose message loop can be stepped"
#endif

namespace test
{
// Popup menus and alert windows look up the main display and crash when the
// desktop reports none, as on a machine without a screen. While one of these
// lives, the desktop has one 1920 x 1080 display (unless it already had one).
class ScopedFakeDisplay
{
public:
    explicit ScopedFakeDisplay (juce::Rectangle<int> area = { 0, 0, 1920, 1080 });
    ~ScopedFakeDisplay();

private:
    bool added = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedFakeDisplay)
};

// While one of these lives, the desktop's display list is exactly the given
// list (which may be empty: no display at all); the list it had comes back
// afterwards. For sizing against chosen screens whatever machine runs the test.
class ScopedDisplayList
{
public:
    explicit ScopedDisplayList (const juce::Array<juce::Displays::Display>& displays);
    explicit ScopedDisplayList (std::initializer_list<juce::Displays::Display> displays);
    ~ScopedDisplayList();

    // A display whose usable area is userArea; its total area is totalArea,
    // or the usable area when that is empty.
    static juce::Displays::Display makeDisplay (juce::Rectangle<int> userArea, bool isMain,
                                                juce::Rectangle<int> totalArea = {});

private:
    juce::Array<juce::Displays::Display> previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedDisplayList)
};

// A left-button mouse event on the component at a position in its own
// coordinates, as the framework would deliver it.
juce::MouseEvent mouseEventOn (juce::Component&, juce::Point<float> position, int numberOfClicks = 1,
                               juce::Point<float> mouseDownPosition = { -1.0f, -1.0f }, bool wasDragged = false);

// One left-button gesture handed to the component's own mouse handlers: a
// press at `from`, a drag to `to` when the two differ, and the release at `to`.
void mouseGesture (juce::Component&, juce::Point<float> from, juce::Point<float> to);

// A press and release at the component's centre.
void click (juce::Component&);

// Two clicks at the centre in the framework's order: down, up, down (second
// click), double-click, up.
void doubleClick (juce::Component&);

// Runs the messages that are already waiting on the message queue (and those
// they post in turn), without blocking. Modal loops are not compiled in, so
// this is how a test lets asynchronous calls happen. Returns how many ran.
// A message loop that cannot get through what is queued within timeoutMs (a
// message that blocks, say) fails the running test.
int dispatchPendingMessages (int maxMessages = 1000, int timeoutMs = 20000);

// The component painted with its children into a transparent ARGB image of
// its own size.
juce::Image paintToImage (juce::Component&);

// The first component under root (depth first) with that name, or nullptr.
juce::Component* findNamed (juce::Component& root, const juce::String& name);

// The same for a drawing function on a w x h image that starts transparent
// (or filled with the given background).
juce::Image paintToImage (int w, int h, const std::function<void (juce::Graphics&)>& paint,
                          juce::Colour background = juce::Colours::transparentBlack);

// A top-level window for one component that needs no display: its peer is a
// stand-in that shows and draws nothing. To the framework the content is on
// screen, so it can take keyboard focus, key presses reach it through the
// peer as typed into a real window (Tab moves the focus), and its components
// have accessibility handlers (which exist only for components in a window).
class FakeWindow : public juce::Component
{
public:
    explicit FakeWindow (juce::Component& content);
    ~FakeWindow() override;

    // Hands the key to the peer as the platform would: to the focused
    // component and up its parents; unused Tab and Shift-Tab move the focus.
    bool pressKey (const juce::KeyPress&);

protected:
    juce::ComponentPeer* createNewPeer (int styleFlags, void* nativeWindowToAttachTo) override;

private:
    juce::Component& content;
};

// Why a test that needs real windows (keyboard focus, the pointer) cannot
// run here, or nothing when it can: it runs on an X display on Linux, and
// scripts/test runs such tests again on a virtual X server.
juce::String whyNoRealWindows();

// The desktop's popup-menu and other top-level windows, newest last.
juce::Array<juce::Component*> desktopComponents();
} // namespace test

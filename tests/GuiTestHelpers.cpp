/*
 * Lets GUI tests run without a screen or a running message loop. ScopedFakeDisplay and
 * ScopedDisplayList both edit the desktop's one display array through mutableDisplays and put it
 * back in their destructors, so nested ones must end in reverse order. The mouse helpers build
 * events and call a component's handlers directly, never going through a peer.
 * dispatchPendingMessages steps the platform queue in bounded rounds. FakeWindow puts itself on
 * the desktop in its constructor, where createNewPeer supplies a FakePeer; pressKey and focus then
 * work through that peer.
 */
#include "GuiTestHelpers.h"

#include <gtest/gtest.h>

namespace test
{
namespace
{
// A window peer with no window behind it: it keeps its bounds, always has
// the focus and draws nothing.
class FakePeer : public juce::ComponentPeer
{
public:
    FakePeer (juce::Component& c, int flags) : juce::ComponentPeer (c, flags) {}

    // Returns its own address, so the handle is non-null even though no native window exists.
    void* getNativeHandle() const override { return const_cast<FakePeer*> (this); }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    // The stored bounds are the peer's only state: getBounds, the coordinate conversions and
    // contains all read them. With bounds at (100, 50), local (10, 10) maps to global (110, 60).
    void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    // p is in peer-local coordinates, so it is tested against the bounds moved to the origin.
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return true; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    // Reporting focus at all times lets the framework treat the window as active, so focus and key
    // presses reach its components.
    bool isFocused() const override { return true; }
    void grabFocus() override {}
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}
    void repaint (const juce::Rectangle<int>&) override {}
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }

private:
    juce::Rectangle<int> bounds;
};

juce::Displays& mutableDisplays()
{
    // The desktop only hands out its display list read-only; the list itself
    // is a plain public array.
    return const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
}
} // namespace

ScopedFakeDisplay::ScopedFakeDisplay (juce::Rectangle<int> area)
{
    auto& displays = mutableDisplays();

    // A machine that already reports displays keeps them untouched; `added` records whether the
    // destructor has anything to undo.
    if (displays.displays.isEmpty())
    {
        juce::Displays::Display d;
        d.isMain = true;
        d.totalArea = area;
        d.userArea = area;
        // At a scale of 1.0, physical and logical positions coincide.
        d.topLeftPhysical = area.getTopLeft();
        d.scale = 1.0;
        d.dpi = 96.0;
        displays.displays.add (d);
        added = true;
    }
}

ScopedFakeDisplay::~ScopedFakeDisplay()
{
    // Only an instance that added the display empties the list, returning it to the empty state it
    // found.
    if (added)
        mutableDisplays().displays.clear();
}

// The old list is copied before it is overwritten and written back by the destructor.
ScopedDisplayList::ScopedDisplayList (const juce::Array<juce::Displays::Display>& displays)
    : previous (mutableDisplays().displays)
{
    mutableDisplays().displays = displays;
}

ScopedDisplayList::ScopedDisplayList (std::initializer_list<juce::Displays::Display> displays)
    : ScopedDisplayList (juce::Array<juce::Displays::Display> (displays))
{
}

ScopedDisplayList::~ScopedDisplayList()
{
    mutableDisplays().displays = previous;
}

juce::Displays::Display ScopedDisplayList::makeDisplay (juce::Rectangle<int> userArea, bool isMain,
                                                       juce::Rectangle<int> totalArea)
{
    juce::Displays::Display d;
    d.isMain = isMain;
    d.userArea = userArea;
    // An empty totalArea means no taskbar-like margin: userArea (0, 0, 1920, 1040) gives a total
    // area of the same rectangle.
    d.totalArea = totalArea.isEmpty() ? userArea : totalArea;
    d.topLeftPhysical = d.totalArea.getTopLeft();
    d.scale = 1.0;
    d.dpi = 96.0;
    return d;
}

juce::MouseEvent mouseEventOn (juce::Component& c, juce::Point<float> position, int numberOfClicks,
                               juce::Point<float> mouseDownPosition, bool wasDragged)
{
    // (-1, -1) is the default meaning "no separate press position". The press then sits at the
    // event's own position, so there is no drag distance.
    if (mouseDownPosition == juce::Point<float> (-1.0f, -1.0f))
        mouseDownPosition = position;

    // The event time and the press time are the same instant, so the event appears to come from a
    // fresh press.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, mouseDownPosition, now,
                             numberOfClicks, wasDragged);
}

void mouseGesture (juce::Component& c, juce::Point<float> from, juce::Point<float> to)
{
    c.mouseDown (mouseEventOn (c, from));

    // When from equals to, no drag is sent and the release carries wasDragged false, which makes
    // it a plain click.
    const bool moved = from != to;

    if (moved)
        c.mouseDrag (mouseEventOn (c, to, 1, from, true));

    c.mouseUp (mouseEventOn (c, to, 1, from, moved));
}

void click (juce::Component& c)
{
    const auto centre = c.getLocalBounds().toFloat().getCentre();
    mouseGesture (c, centre, centre);
}

void doubleClick (juce::Component& c)
{
    const auto centre = c.getLocalBounds().toFloat().getCentre();
    c.mouseDown (mouseEventOn (c, centre, 1));
    c.mouseUp (mouseEventOn (c, centre, 1));
    // Setting the click count to 2 on the second press is what marks it as part of a double-click.
    c.mouseDown (mouseEventOn (c, centre, 2));
    c.mouseDoubleClick (mouseEventOn (c, centre, 2));
    c.mouseUp (mouseEventOn (c, centre, 2));
}

int dispatchPendingMessages (int maxMessages, int timeoutMs)
{
    int count = 0;

    // An empty system queue does not prove that nothing is pending: on
    // Windows a thread that posts (the timer thread, say) adds its message to
    // the framework's queue and wakes the system queue only after releasing
    // the lock, and a message posted here in between wakes nothing. So each
    // round ends with a marker posted behind everything and waited for: once
    // it has run, so has every message posted before it. Three rounds cover
    // the chains the tests start (a click, the modal update it posts, the
    // dialog that update opens). The whole call is bounded, so that a test
    // whose message loop is stuck fails rather than hangs.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (int round = 0; round < 3; ++round)
    {
        // maxMessages bounds only this first drain; the marker wait below keeps counting without
        // that cap.
        while (count < maxMessages && juce::dispatchNextMessageOnSystemQueue (true))
            ++count;

        // The flag is shared with the lambda, so it stays valid even if the marker runs after this
        // call has given up and returned.
        auto markerRan = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([markerRan] { *markerRan = true; });

        while (! *markerRan && juce::Time::getMillisecondCounter() < deadline)
        {
            if (juce::dispatchNextMessageOnSystemQueue (true))
                ++count;
            else
                juce::Thread::sleep (1);
        }

        if (! *markerRan)
        {
            ADD_FAILURE() << "the message loop did not get through its queue within " << timeoutMs << " ms ("
                          << count << " messages ran)";
            break;
        }
    }

    return count;
}

juce::Image paintToImage (juce::Component& c)
{
    // Clamped to at least 1 x 1, so a component that has not been sized yet still gets an image.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    // false keeps the component's own alpha in the drawing.
    c.paintEntireComponent (g, false);
    return image;
}

juce::Image paintToImage (int w, int h, const std::function<void (juce::Graphics&)>& paint, juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);

    // The image starts cleared to transparent, so a fill is needed only for a visible background.
    if (! background.isTransparent())
        g.fillAll (background);

    paint (g);
    return image;
}

FakeWindow::FakeWindow (juce::Component& c) : content (c)
{
    // The content is added before addToDesktop, so the new peer already hosts it, sized to the
    // content.
    setSize (juce::jmax (1, content.getWidth()), juce::jmax (1, content.getHeight()));
    addAndMakeVisible (content);
    setVisible (true);
    addToDesktop (0);
}

FakeWindow::~FakeWindow()
{
    removeFromDesktop();
    // The content is not owned here; detaching it leaves the caller's component alive and without
    // a parent.
    removeChildComponent (&content);
}

bool FakeWindow::pressKey (const juce::KeyPress& key)
{
    auto* peer = getPeer();
    // Without a peer (not on the desktop), the key is reported as unused.
    return peer != nullptr && peer->handleKeyPress (key);
}

juce::ComponentPeer* FakeWindow::createNewPeer (int styleFlags, void*)
{
    return new FakePeer (*this, styleFlags);
}

juce::Array<juce::Component*> desktopComponents()
{
    juce::Array<juce::Component*> result;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        result.add (desktop.getComponent (i));

    return result;
}
juce::String whyNoRealWindows()
{
   #if JUCE_LINUX
    // An empty result means real-window tests can run.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        return "needs an X display";
    return {};
   #else
    // On other platforms, a reason is returned on every call.
    return "runs on a virtual X server on Linux";
   #endif
}

juce::Component* findNamed (juce::Component& root, const juce::String& name)
{
    // Children are checked before their subtrees and in child order, so the first match in that
    // walk wins. root itself is never compared.
    for (auto* child : root.getChildren())
    {
        if (child->getName() == name)
            return child;
        if (auto* found = findNamed (*child, name))
            return found;
    }
    return nullptr;
}

} // namespace test

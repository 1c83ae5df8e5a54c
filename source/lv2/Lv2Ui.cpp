// The LV2 plug-in's editor window (an X11 UI): the editor every format shows,
// embedded in the window the host gives. While a UI is open, the host's UI
// thread runs the framework's message loop through its idle calls. The
// editor's parameter changes go to the host's control ports, inside touch
// gestures, and the values the host sends to the ports come back to the
// parameters.

#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <array>
#include <cmath>
#include <cstring>

#include "../PluginProcessor.h"
#include "Lv2Plugin.h"
#include "Lv2Ports.h"
#include "Lv2UiEventLoop.h"
#include "Lv2Uris.h"

namespace
{
// What the host hands the UI when it opens it.
struct HostSide
{
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    const LV2UI_Resize* resize = nullptr; // optional: the UI asks for its size
    const LV2UI_Touch* touch = nullptr;   // optional: gestures for automation
};

const void* featureData (const LV2_Feature* const* features, const char* uri)
{
    if (features != nullptr)
        for (auto* f = features; *f != nullptr; ++f)
            if (std::strcmp ((*f)->URI, uri) == 0)
                return (*f)->data;
    return nullptr;
}

class Lv2Ui final : private juce::AudioProcessorParameter::Listener,
                    private juce::ComponentListener
{
public:
    Lv2Ui (Lv2Plugin& p, LV2UI_Widget parentWindow, HostSide hostSide, LV2UI_Widget* widget)
        : plugin (p),
          processor (p.getProcessor()),
          host (hostSide),
          editor (processor.createEditorIfNeeded())
    {
        for (int i = 0; i < numPorts; ++i)
        {
            auto& param = parameter (i);
            hostKnows[(size_t) i] = param.getValue();
            param.addListener (this);
        }

        window.setOpaque (true);
        window.setSize (editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (*editor);
        window.onResized = [this] { fitEditorToWindow(); };
        editor->addComponentListener (this);

        window.addToDesktop (0, parentWindow);
        *widget = window.getWindowHandle();
        window.setVisible (true);
        askHostForSize();
    }

    ~Lv2Ui() override
    {
        // A drag cut short by closing the window ends for the host too.
        for (int i = 0; i < numPorts; ++i)
            if (gestureActive[(size_t) i])
                sendTouch (i, false);

        for (int i = 0; i < numPorts; ++i)
            parameter (i).removeListener (this);

        editor->removeComponentListener (this);
        window.removeChildComponent (editor.get());
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        window.removeFromDesktop();
    }

    // A value the host has for a port: applied to the parameter unless the
    // user is dragging that control right now (then the drag wins, and what
    // arrives meanwhile is the host's echo of values the drag sent).
    void portEvent (uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        const auto index = Lv2Ports::parameterIndexOf (plugin.getVariant(), port);
        if (index < 0 || format != 0 || size != sizeof (float) || buffer == nullptr)
            return;

        float value;
        std::memcpy (&value, buffer, sizeof value);
        if (! std::isfinite (value) || gestureActive[(size_t) index])
            return;

        auto& param = parameter (index);
        const auto normalised = param.convertTo0to1 (juce::jlimit (param.getNormalisableRange().start,
                                                                   param.getNormalisableRange().end, value));
        {
            const juce::ScopedValueSetter<int> fromHost (parameterFromHost, index);
            if (param.getValue() != normalised)
                param.setValueNotifyingHost (normalised);
        }
        // What the parameter holds now (snapped to its step) is what the host
        // has: nothing to send back.
        hostKnows[(size_t) index] = param.getValue();
    }

    int idle()
    {
        eventLoop.runPendingEvents();
        return 0;
    }

    // The host gives the window a new size.
    int hostResized (int width, int height)
    {
        window.setSize (juce::jmax (1, width), juce::jmax (1, height));
        return 0;
    }

private:
    // The window in the host's window: the editor keeps its aspect ratio and
    // limits inside it; what it leaves uncovered is black.
    struct Window final : juce::Component
    {
        std::function<void()> onResized;
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
        void resized() override
        {
            if (onResized)
                onResized();
        }
    };

    static constexpr int numPorts = (int) Lv2Ports::numParameters;

    juce::RangedAudioParameter& parameter (int index) const
    {
        return *static_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
    }

    // Called on whatever thread sets a parameter. The changes made on the
    // message thread (the editor, its presets and undo, a state the host
    // restores there) are the UI's to send, except the host's own port values,
    // which the plug-in announces there too.
    void parameterValueChanged (int index, float newValue) override
    {
        if (! juce::MessageManager::existsAndIsCurrentThread() || index < 0 || index >= numPorts)
            return;
        if (index == parameterFromHost || plugin.isPublishingPortValues())
        {
            hostKnows[(size_t) index] = newValue;
            return;
        }
        if (newValue == hostKnows[(size_t) index])
            return;

        hostKnows[(size_t) index] = newValue;
        const auto value = parameter (index).convertFrom0to1 (newValue);
        host.write (host.controller, Lv2Ports::parameter (plugin.getVariant(), index), sizeof value, 0, &value);
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        if (! juce::MessageManager::existsAndIsCurrentThread() || index < 0 || index >= numPorts)
            return;
        if (gestureActive[(size_t) index] == starting)
            return;

        gestureActive[(size_t) index] = starting;
        sendTouch (index, starting);
    }

    void sendTouch (int index, bool grabbed)
    {
        if (host.touch != nullptr && host.touch->touch != nullptr)
            host.touch->touch (host.touch->handle, Lv2Ports::parameter (plugin.getVariant(), index), grabbed);
    }

    void fitEditorToWindow()
    {
        const juce::ScopedValueSetter<bool> following (followingWindow, true);

        // The largest size of the editor's aspect ratio inside the window,
        // within the editor's limits (which win when the window is smaller).
        auto w = window.getWidth(), h = window.getHeight();
        const auto* constrainer = editor->getConstrainer();
        if (const auto aspect = constrainer != nullptr ? constrainer->getFixedAspectRatio() : 0.0; aspect > 0.0)
        {
            if (w > h * aspect)
                w = (int) std::floor (h * aspect);
            else
                h = (int) std::floor (w / aspect);
        }
        editor->setBoundsConstrained ({ w, h });
    }

    // The editor changed its own size (its resize corner, a display size from
    // its menu): the window and the host's window follow.
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized && ! followingWindow)
            askHostForSize();
    }

    void askHostForSize()
    {
        const auto w = editor->getWidth(), h = editor->getHeight();
        if (host.resize != nullptr && host.resize->ui_resize != nullptr)
            host.resize->ui_resize (host.resize->handle, w, h);
        const juce::ScopedValueSetter<bool> following (followingWindow, true);
        window.setSize (w, h);
    }

    // Declared first: the host's thread is the message thread before anything
    // else is made and until everything else is gone.
    Lv2UiEventLoop eventLoop;

    Lv2Plugin& plugin;
    OndrelAudioProcessor& processor;
    const HostSide host;
    Window window;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    // The normalised value of each parameter as the host last had it, from
    // the UI or from port_event: a change to it is sent, a repeat is not.
    std::array<float, (size_t) numPorts> hostKnows {};
    std::array<bool, (size_t) numPorts> gestureActive {};
    int parameterFromHost = -1;
    bool followingWindow = false;
};

LV2UI_Handle instantiate (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                          LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    auto* plugin = static_cast<Lv2Plugin*> (const_cast<void*> (featureData (features, LV2_INSTANCE_ACCESS_URI)));
    auto* parent = const_cast<void*> (featureData (features, LV2_UI__parent));
    if (plugin == nullptr || parent == nullptr || write == nullptr || widget == nullptr)
        return nullptr;

    // The framework makes one editor per processor.
    if (plugin->getProcessor().getActiveEditor() != nullptr)
        return nullptr;

    HostSide host;
    host.write = write;
    host.controller = controller;
    host.resize = static_cast<const LV2UI_Resize*> (featureData (features, LV2_UI__resize));
    host.touch = static_cast<const LV2UI_Touch*> (featureData (features, LV2_UI__touch));
    return new Lv2Ui (*plugin, parent, host, widget);
}

void cleanup (LV2UI_Handle ui)
{
    delete static_cast<Lv2Ui*> (ui);
}

void portEvent (LV2UI_Handle ui, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    static_cast<Lv2Ui*> (ui)->portEvent (port, size, format, buffer);
}

const void* extensionData (const char* uri)
{
    static const LV2UI_Idle_Interface idle { [] (LV2UI_Handle ui) { return static_cast<Lv2Ui*> (ui)->idle(); } };
    // As extension data the handle the host passes is the UI's own.
    static const LV2UI_Resize resize { nullptr, [] (LV2UI_Feature_Handle ui, int w, int h)
                                       { return static_cast<Lv2Ui*> (ui)->hostResized (w, h); } };

    if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
        return &idle;
    if (std::strcmp (uri, LV2_UI__resize) == 0)
        return &resize;
    return nullptr;
}
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    static const LV2UI_Descriptor descriptor { Lv2Uris::ui, instantiate, cleanup, portEvent, extensionData };
    return index == 0 ? &descriptor : nullptr;
}

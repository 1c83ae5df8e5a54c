#pragma once

#include <memory>

// While an editor window is open, the host's UI thread is the framework's
// message thread: the plug-in's own message thread stops, and the host's idle
// calls run the pending messages and window events. When the last window
// closes, the plug-in's thread takes over again. (The framework's X11
// headers clash with the DSP headers, hence a file of its own.)
class Lv2UiEventLoop
{
public:
    Lv2UiEventLoop();
    ~Lv2UiEventLoop();

    // Everything waiting: messages, timers, window events.
    void runPendingEvents();

private:
    struct Holder;
    std::unique_ptr<Holder> holder;
};

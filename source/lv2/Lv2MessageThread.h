#pragma once

#include <memory>

// The framework and its plug-in message thread, for as long as an instance
// lives: the processor needs a message thread (parameter listeners, timers,
// the editor) and an LV2 host calls from threads of its own. The first
// instance starts the thread, the last one stops it, as the framework's own
// plug-in clients do; an open editor takes it over through the framework's
// HostDrivenEventLoop. (The framework's X11 headers clash with the DSP
// headers, hence a file of its own.)
class Lv2MessageThread
{
public:
    Lv2MessageThread();
    ~Lv2MessageThread();

private:
    struct Holder;
    std::unique_ptr<Holder> holder;
};

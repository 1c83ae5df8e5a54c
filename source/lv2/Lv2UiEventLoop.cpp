#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include "Lv2UiEventLoop.h"

// Shared by every open window: the plug-in's message thread (the one each
// instance holds) stops with the first and starts again after the last.
struct Lv2UiEventLoop::Holder
{
    juce::SharedResourcePointer<juce::HostDrivenEventLoop> loop;
};

Lv2UiEventLoop::Lv2UiEventLoop() : holder (std::make_unique<Holder>()) {}

Lv2UiEventLoop::~Lv2UiEventLoop() = default;

void Lv2UiEventLoop::runPendingEvents()
{
    holder->loop->processPendingEvents();
}

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include "Lv2MessageThread.h"

struct Lv2MessageThread::Holder
{
    // In this order: the message manager exists before the thread takes it.
    juce::ScopedJuceInitialiser_GUI initialiser;
    juce::SharedResourcePointer<juce::MessageThread> thread;
};

Lv2MessageThread::Lv2MessageThread() : holder (std::make_unique<Holder>()) {}

Lv2MessageThread::~Lv2MessageThread() = default;

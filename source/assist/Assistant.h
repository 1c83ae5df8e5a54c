#pragma once

// What the menu bar's "Assist" reaches, without knowing the processor:
// listening to the input, analysing what it heard, and the outcome.
#include <juce_core/juce_core.h>

#include <functional>

class Assistant
{
public:
    virtual ~Assistant() = default;

    enum class Phase
    {
        idle,
        listening,
        analysing
    };

    virtual Phase getPhase() const = 0;
    // While listening: how much of the window is still to come, and in how
    // many of the seconds so far something was heard.
    virtual double getSecondsLeft() const = 0;
    virtual double getSecondsHeard() const = 0;

    virtual void startListening() = 0;
    // Stops listening, or drops an analysis under way; nothing changes.
    virtual void cancel() = 0;

    // On the message thread once an analysis is over: an empty text when the
    // settings were applied, else why nothing changed.
    std::function<void (const juce::String& problem)> onFinished;
};

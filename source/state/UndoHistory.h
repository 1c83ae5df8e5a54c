#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

// Whole-state undo: one step per gesture, each the state before and after it.
//
// Thread rule: gestures, undo, redo and the editor's reads run on the message
// thread; a host may restore its chunk (which clears the history) on any
// thread. Every member is therefore touched only under historyLock. A step's
// restore runs under it too, which is safe because nothing that holds the
// audio callback lock ever takes historyLock.
class UndoHistory
{
public:
    // capture returns the current whole state; makeStep builds the undoable
    // step between two states.
    UndoHistory (std::function<juce::ValueTree()> capture,
                 std::function<juce::UndoableAction* (const juce::ValueTree& before, const juce::ValueTree& after)> makeStep);

    // Opens a step (nothing if one is open or an undo or redo is running).
    void begin (const juce::String& name);
    // Files the open step when the state changed since it opened.
    void commitIfNeeded();

    bool canUndo() const;
    bool canRedo() const;
    // Abandons an open step, then steps back or forward.
    void undo() { step (false); }
    void redo() { step (true); }

    // Drops the open step and every recorded one; from any thread.
    void clear();

private:
    void step (bool redo);

    std::function<juce::ValueTree()> captureState;
    std::function<juce::UndoableAction* (const juce::ValueTree&, const juce::ValueTree&)> makeUndoStep;

    juce::CriticalSection historyLock;
    juce::UndoManager undoManager;
    bool undoTransactionOpen = false;
    juce::ValueTree pendingUndoState;
    bool isUndoRedoInProgress = false;

    JUCE_DECLARE_NON_COPYABLE (UndoHistory)
};

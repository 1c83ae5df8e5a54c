/*
 * Records whole-state undo steps: begin copies the captured state, commitIfNeeded captures it
 * again and files a step from makeUndoStep only when the two differ, and step undoes or redoes.
 * Every method holds historyLock, and begin must come before commitIfNeeded.
 */
#include "UndoHistory.h"

UndoHistory::UndoHistory (std::function<juce::ValueTree()> capture,
                          std::function<juce::UndoableAction* (const juce::ValueTree&, const juce::ValueTree&)> makeStep)
    : captureState (std::move (capture)), makeUndoStep (std::move (makeStep))
{
}

void UndoHistory::begin (const juce::String& name)
{
    const juce::ScopedLock sl (historyLock);

    if (isUndoRedoInProgress || undoTransactionOpen)
        return;

    undoManager.beginNewTransaction (name);
    // A deep copy, so later edits to the live tree cannot change the before state.
    pendingUndoState = captureState().createCopy();
    undoTransactionOpen = true;
}

void UndoHistory::commitIfNeeded()
{
    const juce::ScopedLock sl (historyLock);

    if (! undoTransactionOpen)
        return;

    // The step is closed before the comparison, so a gesture that changed nothing leaves none open
    // for the next begin.
    const auto before = pendingUndoState.createCopy();
    pendingUndoState = {};
    undoTransactionOpen = false;

    if (! before.isValid())
        return;

    const auto after = captureState().createCopy();
    // Same tree or equal contents: there is nothing to file.
    if (before == after || before.isEquivalentTo (after))
        return;

    undoManager.perform (makeUndoStep (before, after));
}

bool UndoHistory::canUndo() const
{
    const juce::ScopedLock sl (historyLock);
    return undoManager.canUndo();
}

bool UndoHistory::canRedo() const
{
    const juce::ScopedLock sl (historyLock);
    return undoManager.canRedo();
}

void UndoHistory::step (bool redo)
{
    const juce::ScopedLock sl (historyLock);

    if (! (redo ? undoManager.canRedo() : undoManager.canUndo()) || isUndoRedoInProgress)
        return;

    // Set first, so a restore that calls begin opens no step.
    isUndoRedoInProgress = true;

    // An open step is abandoned, not recorded.
    pendingUndoState = {};
    undoTransactionOpen = false;

    if (redo)
        undoManager.redo();
    else
        undoManager.undo();

    isUndoRedoInProgress = false;
}

void UndoHistory::clear()
{
    const juce::ScopedLock sl (historyLock);
    pendingUndoState = {};
    undoTransactionOpen = false;
    undoManager.clearUndoHistory();
}

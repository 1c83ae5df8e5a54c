#include "FullStateUndoAction.h"

#include "FullState.h"

FullStateUndoAction::FullStateUndoAction (FullState& s, const juce::ValueTree& before, const juce::ValueTree& after)
    : state (s), beforeState (before.createCopy()), afterState (after.createCopy())
{
}

bool FullStateUndoAction::restore (const juce::ValueTree& tree)
{
    const bool previous = state.isApplyingState.exchange (true);
    state.restore (tree, true);
    state.isApplyingState = previous;
    return true;
}

bool FullStateUndoAction::perform()
{
    // The undo manager performs a new action at once; the state is already
    // there, so the first perform only confirms it.
    if (firstPerformPending)
    {
        firstPerformPending = false;
        if (afterState.isValid() && state.create().isEquivalentTo (afterState))
            return true;
    }

    if (! afterState.isValid())
        return false;

    return restore (afterState);
}

bool FullStateUndoAction::undo()
{
    if (! beforeState.isValid())
        return false;

    return restore (beforeState);
}

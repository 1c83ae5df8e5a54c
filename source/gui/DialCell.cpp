// One dial of the panel with its labels and its parameter binding.
#include "DialCell.h"

#include "PanelStyle.h"
#include "ValueLabels.h"

DialCell::DialCell (const ParameterInfo& info) : parameter (info)
{
    dial.setName (parameter.name);
    setReadout (dial, parameter.readout);

    nameLabel.setText (parameter.label, juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setColour (juce::Label::textColourId, withAlphaByte (kTextSecondary, 0xf5));
}

DialCell::~DialCell() = default;

void DialCell::attachTo (juce::AudioProcessorValueTreeState& state)
{
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameter.id, dial);
}

void Dial::mouseDoubleClick (const juce::MouseEvent&)
{
    if (isEnabled() && isDoubleClickReturnEnabled())
        setValue (getDoubleClickReturnValue(), juce::sendNotificationSync);
}

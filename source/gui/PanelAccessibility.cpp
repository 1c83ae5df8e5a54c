// What the panel tells screen readers and the keyboard: the titles and
// descriptions of its lamps and meters, and the order the controls take focus.
#include "GUI.h"

#include "Accessibility.h"

void OndrelGUI::describeForAccessibility()
{
    // One group for screen readers, holding the controls in focus order.
    setFocusContainerType (FocusContainerType::focusContainer);
    setTitle ("Channel strip");

    for (int s = 0; s < numSections; ++s)
    {
        auto& button = getPowerButton ((Section) s);
        const juce::String word (switchOf (s).label);
        button.setTitle (Accessibility::lampTitle (s == mainSection, word));
        button.setDescription (Accessibility::lampDescription (s == mainSection, word));
    }

    inputMeter->setTitle ("Input level");
    inputMeter->setDescription ("Stereo level meter of the signal after the input gain");
    outputMeter->setTitle ("Output level");
    outputMeter->setDescription ("Stereo level meter of the signal after the output gain");
    gainReductionMeter->setTitle ("Gain reduction");
    gainReductionMeter->setDescription ("How much the compressor takes off, in dB");
    deEssMeter->setTitle ("De-esser reduction");
    deEssMeter->setDescription ("How much the de-esser takes off, in dB");
    limiterMeter->setTitle ("Limiter reduction");
    limiterMeter->setDescription ("How much the output limiter takes off, in dB");
    limiterPowerButton->setTitle ("Limiter power");
    limiterPowerButton->setDescription ("Switches the output's true-peak limiter on and off; on, it holds the peaks "
                                        "under the ceiling and delays the output by its look-ahead");
    // Each loudness read-out has its own title (LoudnessDisplay); their group one too.
    loudnessDisplay->setTitle ("Output loudness");

    // The logo is decoration; each dial's title and value already say what
    // its name label and read-out show.
    brandLogo.setAccessible (false);

    for (auto* cell : cells)
    {
        cell->nameLabel.setAccessible (false);
        cell->valueLabel.setAccessible (false);
    }

    // Keyboard and screen-reader order, by reading: the main switch in the header, then the cards of the
    // main area row by row (Input, Tone, Compression; Character, Space,
    // Output with the limiter's lamp after the gain), each with its lamp
    // (in its title band) before its dials
    // (Tone's filter pair above its four bands), then the Levels column.
    juce::Component* const order[] = {
        mainPowerButton.get(),
        &getDial (inputDial),
        tonePowerButton.get(), &getDial (hpfDial), &getDial (lpfDial),
        &getDial (lowDial), &getDial (midDial), &getDial (highDial), &getDial (airDial),
        compPowerButton.get(), &getDial (thresholdDial), &getDial (ratioDial), &getDial (attackDial),
        &getDial (releaseDial), &getDial (makeupDial), gainReductionMeter.get(),
        characterPowerButton.get(), &getDial (deEssFreqDial), &getDial (deEssAmountDial), &getDial (driveDial),
        &getDial (satMixDial), deEssMeter.get(),
        spacePowerButton.get(), &getDial (widthDial), &getDial (sizeDial), &getDial (dampDial), &getDial (reverbMixDial),
        &getDial (outputDial), limiterPowerButton.get(), &getDial (ceilingDial), limiterMeter.get(),
        inputMeter.get(), outputMeter.get(),
        &loudnessDisplay->getReadout (LoudnessDisplay::momentary), &loudnessDisplay->getReadout (LoudnessDisplay::shortTerm),
        &loudnessDisplay->getReadout (LoudnessDisplay::integrated),
    };

    int position = 1;
    for (auto* c : order)
        c->setExplicitFocusOrder (position++);

    // The read-outs are text fields (a Tab onto one opens it for typing, as
    // the framework's label does): after the controls, in the same order.
    for (auto* c : order)
        for (auto* cell : cells)
            if (c == &cell->dial)
                cell->valueLabel.setExplicitFocusOrder (position++);
}

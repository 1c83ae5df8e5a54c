// The channel-strip panel: its controls, their bindings, visual states, layout and face.
#include "GUI.h"

#include "../PluginProcessor.h"
#include "PanelLayout.h"
#include "PanelPainter.h"
#include "parameters/ParameterTable.h"
#include "ValueLabels.h"

#include <cmath>
#include <utility>

namespace
{
// The dials by the parameter each one sets, in dial order (OndrelGUI::DialIndex).
// Their labels, names and read-out kinds come from the parameter table.
constexpr const char* kDialParameters[OndrelGUI::numDials] = {
    ParamIDs::inputGain,
    ParamIDs::hpfFreq, ParamIDs::lowGain, ParamIDs::midGain, ParamIDs::highGain, ParamIDs::airGain, ParamIDs::lpfFreq,
    ParamIDs::compThresh, ParamIDs::compRatio, ParamIDs::compAttack, ParamIDs::compRelease, ParamIDs::compMakeup,
    ParamIDs::deEssFreq, ParamIDs::deEssAmount, ParamIDs::satDrive, ParamIDs::satMix,
    ParamIDs::width, ParamIDs::reverbSize, ParamIDs::reverbDamping, ParamIDs::reverbMix,
    ParamIDs::outputGain, ParamIDs::limiterCeiling,
};

const char* const kCardTitles[OndrelGUI::numCards] = { "Input", "Tone", "Compression", "Character",
                                                       "Space", "Output", "Levels" };
} // namespace

const ParameterInfo& OndrelGUI::switchOf (int button)
{
    constexpr ::Section sections[numSections] = { ::Section::main, ::Section::tone, ::Section::compression,
                                                  ::Section::character, ::Section::space, ::Section::limiter };
    return ParameterTable::switchOf (sections[button]);
}

//==============================================================================
OndrelGUI::OndrelGUI (OndrelAudioProcessor& p)
    : processor (p),
      inputMeter (std::make_unique<MeterComponent> (
          "Input", [&p] { return p.inputLevelLeft.load(); }, [&p] { return p.inputLevelRight.load(); })),
      outputMeter (std::make_unique<MeterComponent> (
          "Output", [&p] { return p.outputLevelLeft.load(); }, [&p] { return p.outputLevelRight.load(); })),
      gainReductionMeter (std::make_unique<ReductionMeter> (
          "GAIN REDUCTION", std::initializer_list<int> { 0, 3, 6, 12, 24 }, 0.22f, [&p] { return p.gainReduction.load(); })),
      deEssMeter (std::make_unique<ReductionMeter> (
          "DE-ESS", std::initializer_list<int> { 0, 3, 6, 9 }, 0.24f, [&p] { return p.deEssReduction.load(); })),
      limiterMeter (std::make_unique<ReductionMeter> (
          "LIMIT", std::initializer_list<int> { 0, 6, 12 }, 0.3f, [&p] { return p.limiterReduction.load(); })),
      loudnessDisplay (std::make_unique<LoudnessDisplay> (
          std::array<std::function<float()>, LoudnessDisplay::numValues> {
              [&p] { return p.momentaryLoudness.load(); }, [&p] { return p.shortTermLoudness.load(); },
              [&p] { return p.integratedLoudness.load(); } },
          [&p] { p.resetIntegratedLoudness(); })),
      mainPowerButton (std::make_unique<SectionPowerButton> ("Main Power")),
      tonePowerButton (std::make_unique<SectionPowerButton> ("Tone Power")),
      compPowerButton (std::make_unique<SectionPowerButton> ("Compression Power")),
      characterPowerButton (std::make_unique<SectionPowerButton> ("Character Power")),
      spacePowerButton (std::make_unique<SectionPowerButton> ("Space Power")),
      limiterPowerButton (std::make_unique<SectionPowerButton> ("Limiter Power")),
      cards (numCards)
{
    for (size_t i = 0; i < cards.size(); ++i)
        cards[i].title = kCardTitles[i];

    addAndMakeVisible (brandLogo);
    addAndMakeVisible (*inputMeter);
    addAndMakeVisible (*outputMeter);
    for (auto* meter : { inputMeter.get(), outputMeter.get() })
        meter->setBackground ([this, meter] (juce::Graphics& g) { paintFaceBehind (g, *meter); });
    addAndMakeVisible (*gainReductionMeter);
    addAndMakeVisible (*deEssMeter);
    addAndMakeVisible (*limiterMeter);
    addAndMakeVisible (*loudnessDisplay);
    limiterPowerButton->toggledMeansOn = true;

    for (int s = 0; s < numSections; ++s)
    {
        auto& button = getPowerButton ((Section) s);
        const juce::String word (switchOf (s).label);

        button.setTooltip (word + " section power");
        button.onPress = [this, word] { undoGestures.begin (word + " Power"); };
        button.onRelease = [this] { undoGestures.commit(); };
        addAndMakeVisible (button);
    }

    mainPowerButton->setTooltip ("Ondrel main power");
    limiterPowerButton->setTooltip ("Output limiter on/off");

    for (const auto* id : kDialParameters)
    {
        auto* cell = cells.add (new DialCell (ParameterTable::get (id)));
        configureSlider (cell->dial);
        addAndMakeVisible (cell->dial);
        addAndMakeVisible (cell->nameLabel);
    }

    // The read-outs lie above every dial and name label.
    for (auto* cell : cells)
    {
        configureValueLabel (cell->valueLabel);
        addAndMakeVisible (cell->valueLabel);
    }

    for (auto* cell : cells)
        cell->attachTo (processor.apvts);

    for (int s = 0; s < numSections; ++s)
        buttonAttachments[(size_t) s] = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            processor.apvts, switchOf (s).id, getPowerButton ((Section) s));

    for (auto* cell : cells)
        bindEditableValueLabel (cell->valueLabel, cell->dial, undoGestures);

    describeForAccessibility();

    updateValueLabels();
    updateSectionVisualStates();

    startTimer (timerIntervalMs);
}

OndrelGUI::~OndrelGUI()
{
    stopTimer();

    // The shared look-and-feel outlives this panel; the dials must not keep
    // pointing at it from their graves.
    for (auto* cell : cells)
        cell->dial.setLookAndFeel (nullptr);
}

OndrelGUI::SectionPowerButton& OndrelGUI::getPowerButton (Section section)
{
    switch (section)
    {
        case toneSection:      return *tonePowerButton;
        case compSection:      return *compPowerButton;
        case characterSection: return *characterPowerButton;
        case spaceSection:     return *spacePowerButton;
        case limiterSection:   return *limiterPowerButton;
        case mainSection:
        case numSections:
        default:               return *mainPowerButton;
    }
}

const OndrelGUI::SectionCard& OndrelGUI::getCard (int index) const
{
    return cards[(size_t) index];
}

//==============================================================================
void OndrelGUI::configureSlider (juce::Slider& slider)
{
    slider.setLookAndFeel (&getDialLnf());
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setNumDecimalPlacesToDisplay (1);

    // The name is read when the drag starts, so it is the dial's name of the moment.
    slider.onDragStart = [this, &slider] { undoGestures.begin ("Adjust " + slider.getName()); };
    slider.onDragEnd = [this] { undoGestures.commit(); };
}

void OndrelGUI::configureValueLabel (juce::Label& label)
{
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, withAlphaByte (kTextMain, 0xfa));
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0x640e141c));
    label.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label.setColour (juce::TextEditor::textColourId, kTextMain);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x6e0e141c));
    label.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x464eff24));
    label.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    label.setBorderSize (juce::BorderSize<int> (1, 10, 1, 10));
    label.setMinimumHorizontalScale (0.7f);
    label.setEditable (true, true, false);
}

//==============================================================================
bool OndrelGUI::refreshDisplays()
{
    // Each of these repaints only what has changed, so a tick with nothing
    // moving draws nothing. All of them run, whatever the first ones said.
    bool moved = updateValueLabels();
    moved |= updateSectionVisualStates();
    moved |= inputMeter->refresh();
    moved |= outputMeter->refresh();
    moved |= gainReductionMeter->refresh();
    moved |= deEssMeter->refresh();
    moved |= limiterMeter->refresh();
    moved |= loudnessDisplay->refresh();
    return moved;
}

bool OndrelGUI::isGestureUnderWay()
{
    return juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
}

void OndrelGUI::timerCallback()
{
    if (refreshDisplays() || isGestureUnderWay())
    {
        quietTicks = 0;
        if (isAtRest())
            startTimer (timerIntervalMs);
        return;
    }

    if (quietTicks < ticksBeforeRest)
        ++quietTicks;
    if (quietTicks < ticksBeforeRest)
        return;

    // At rest: the frames tick from now on, or a slow timer where none come.
    if (framesArrive)
        stopTimer();
    else if (getTimerInterval() != restIntervalMs)
        startTimer (restIntervalMs);
}

void OndrelGUI::frameArrived()
{
    framesArrive = true;
    if (! isAtRest())
        return; // the timer ticks

    // The frames take over from a slow timer.
    stopTimer();
    timerCallback();
}

bool OndrelGUI::updateValueLabels()
{
    // A read-out is written only when its value has moved since it was last
    // shown: an idle tick builds no strings. One being edited belongs to the
    // user, and is written afresh once the editing ends.
    bool changed = false;
    for (auto* cell : cells)
    {
        if (cell->valueLabel.isBeingEdited())
        {
            cell->shownValue.reset();
            continue;
        }

        const auto value = cell->dial.getValue();
        if (cell->shownValue == value)
            continue;

        cell->shownValue = value;
        cell->valueLabel.setText (formatSliderValue (cell->dial, value), juce::dontSendNotification);
        changed = true;
    }
    return changed;
}

bool OndrelGUI::isSwitchOn (const char* parameterID) const
{
    const auto* raw = processor.apvts.getRawParameterValue (parameterID);
    return raw != nullptr && raw->load() >= 0.5f;
}

bool OndrelGUI::updateSectionVisualStates()
{
    // Everything below follows the six switches alone: while they stand
    // still, a tick does nothing.
    const auto switches = switchesShown();
    if (switches == shownSwitches)
        return false;

    // A section is on while neither the main switch nor its own bypasses it;
    // the main section's own switch is the main switch; the limiter is on
    // while its switch is. By table section.
    const bool mainOn = ! isSwitchOn (ParamIDs::mainBypass);
    std::array<bool, numSections> sectionOn {};

    for (int s = 0; s < numSections; ++s)
        sectionOn[(size_t) switchOf (s).section] = mainOn && getPowerButton ((Section) s).toggledMeansOn == isSwitchOn (switchOf (s).id);

    // Only what changed is set and repainted: repainting unchanged lamps,
    // dials, header and cards on every tick would redraw most of the window
    // 45 times a second for a picture that stays the same.
    for (int s = toneSection; s < numSections; ++s)
    {
        auto& button = getPowerButton ((Section) s);
        auto& lampProperties = button.getProperties();

        if (! lampProperties.contains (SectionPowerButton::lampAllowedProperty)
            || (bool) lampProperties[SectionPowerButton::lampAllowedProperty] != mainOn)
        {
            lampProperties.set (SectionPowerButton::lampAllowedProperty, mainOn);
            button.repaint();
        }
    }

    for (auto* cell : cells)
        setSectionVisualState (sectionOn[(size_t) cell->parameter.section], { &cell->dial }, { &cell->valueLabel });

    for (auto* meter : { inputMeter.get(), outputMeter.get() })
    {
        if (meter->isActive != mainOn)
        {
            meter->isActive = mainOn;
            meter->repaint();
        }
    }
    loudnessDisplay->setActive (mainOn);

    // The reduction meters dim with their section, as its dials do.
    const std::pair<ReductionMeter*, bool> reductionMeters[] = {
        { gainReductionMeter.get(), sectionOn[(size_t) switchOf (compSection).section] },
        { deEssMeter.get(), sectionOn[(size_t) switchOf (characterSection).section] },
        { limiterMeter.get(), sectionOn[(size_t) switchOf (limiterSection).section] },
    };
    for (auto [meter, on] : reductionMeters)
    {
        if (meter->isActive != on)
        {
            meter->isActive = on;
            meter->repaint();
        }
    }

    // The header lines and card titles show the switches.
    shownSwitches = switches;
    repaint (headerArea.getSmallestIntegerContainer());

    for (const auto& card : cards)
        repaint (card.bounds);
    return true;
}

void OndrelGUI::setSectionVisualState (bool lit, std::initializer_list<juce::Slider*> sliders,
                                       std::initializer_list<juce::Label*> labels)
{
    for (auto* s : sliders)
    {
        if (s == nullptr)
            continue;

        auto& dialProperties = s->getProperties();

        if (! dialProperties.contains (DialLookAndFeel::litProperty) || (bool) dialProperties[DialLookAndFeel::litProperty] != lit)
        {
            dialProperties.set (DialLookAndFeel::litProperty, lit);
            s->repaint();
        }
    }

    // A label repaints itself when it is shown or hidden.
    for (auto* l : labels)
        if (l != nullptr)
            l->setVisible (lit);
}

//==============================================================================
void OndrelGUI::resized()
{
    sizes = PanelSizes::forSmallerSide (juce::jmin ((float) getWidth(), (float) getHeight()));
    const auto layout = PanelLayout::forSize (getWidth(), getHeight());

    headerArea = layout.header;

    for (size_t i = 0; i < cards.size(); ++i)
        cards[i].bounds = layout.cards[i];

    for (int s = toneSection; s < numSections; ++s)
        getPowerButton ((Section) s).setBounds (layout.powerButtons[(size_t) s]);

    mainPowerButton->setBounds (layout.powerButtons[mainSection]);
    brandLogo.setBounds (layout.logo);
    inputMeter->setBounds (layout.inputMeter);
    outputMeter->setBounds (layout.outputMeter);
    gainReductionMeter->setBounds (layout.gainReductionMeter);
    deEssMeter->setBounds (layout.deEssMeter);
    loudnessDisplay->setBounds (layout.loudness);
    limiterMeter->setBounds (layout.limiterMeter);

    const juce::Font nameFont (layout.nameFontHeight, juce::Font::plain);
    const juce::Font valueFont (layout.valueFontHeight, juce::Font::plain);

    for (int i = 0; i < numDials; ++i)
    {
        auto& cell = *cells[i];
        const auto& bounds = layout.cells[(size_t) i];

        // A label whose font is already right is left alone: no repaint.
        if (cell.nameLabel.getFont() != nameFont)
            cell.nameLabel.setFont (nameFont);

        if (cell.valueLabel.getFont() != valueFont)
            cell.valueLabel.setFont (valueFont);

        cell.nameLabel.setBounds (bounds.name);
        cell.dial.setBounds (bounds.dial);
        cell.valueLabel.setBounds (bounds.value);
    }

    faceCache = {};
    faceChangedUnderMeters();
    updateValueLabels();
    repaint();
}

void OndrelGUI::layoutUniformKnobRowWithValues (juce::Rectangle<float> area,
                                                std::initializer_list<juce::Slider*> sliders,
                                                std::initializer_list<juce::Label*> names,
                                                std::initializer_list<juce::Label*> values)
{
    if (sliders.size() != names.size() || sliders.size() != values.size())
        return;

    const auto row = PanelLayout::uniformRow (area, (int) sliders.size());
    auto slider = sliders.begin();
    auto name = names.begin();
    auto value = values.begin();

    for (const auto& bounds : row)
    {
        (*name++)->setBounds (bounds.name);
        (*slider++)->setBounds (bounds.dial);
        (*value++)->setBounds (bounds.value);
    }
}

//==============================================================================
int OndrelGUI::switchesShown() const
{
    int switches = 0;
    for (int s = 0; s < numSections; ++s)
        switches = (switches << 1) | (isSwitchOn (switchOf (s).id) ? 1 : 0);
    return switches;
}

void OndrelGUI::paint (juce::Graphics& g)
{
    // The face only changes with the size and the switches, but the meters
    // over it repaint 45 times a second: keep it as a picture and copy the
    // part under them. Copying is exact only pixel for pixel, so a scaled
    // context (a high-density display) paints the face itself. A layout
    // (which sets the sizes the face draws with) drops the picture.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto switches = switchesShown();

    // The level meters, painted after this, keep the face they stand on:
    // a changed face must reach them in this same paint.
    if (switches != switchesUnderMeters)
    {
        switchesUnderMeters = switches;
        faceChangedUnderMeters();
    }

    if (std::abs (scale - 1.0f) > 1.0e-4f || getWidth() <= 0 || getHeight() <= 0)
    {
        paintFace (g);
        return;
    }

    if (! faceCache.isValid() || faceCache.getWidth() != getWidth() || faceCache.getHeight() != getHeight()
        || switches != faceCacheSwitches)
    {
        // Opaque (the face's background covers it all), so that copying it
        // under the moving meters is a plain copy, not a blend.
        faceCache = juce::Image (juce::Image::RGB, getWidth(), getHeight(), false);
        juce::Graphics cacheGraphics (faceCache);
        paintFace (cacheGraphics);
        faceCacheSwitches = switches;
    }

    g.drawImageAt (faceCache, 0, 0);
}

void OndrelGUI::faceChangedUnderMeters()
{
    for (auto* meter : { inputMeter.get(), outputMeter.get() })
        meter->backgroundChanged();
}

void OndrelGUI::paintFaceBehind (juce::Graphics& g, const juce::Component& child)
{
    g.setOrigin (-child.getPosition());
    const bool pixelForPixel = std::abs (g.getInternalContext().getPhysicalPixelScaleFactor() - 1.0f) <= 1.0e-4f;
    if (pixelForPixel && faceCache.isValid() && faceCache.getBounds() == getLocalBounds()
        && faceCacheSwitches == switchesShown())
        g.drawImageAt (faceCache, 0, 0);
    else
        paintFace (g);
}

void OndrelGUI::paintFace (juce::Graphics& g)
{
    PanelPainter::Face face { getWidth(), getHeight(), headerArea, cards };

    for (size_t i = 0; i < cards.size(); ++i)
        face.dimmed[i] = isCardDimmed (cards[i]);

    face.mainBypassed = isSwitchOn (ParamIDs::mainBypass);
    face.logoRight = (float) brandLogo.getRight();
    face.markFontHeight = sizes.gConsoleMarkFontHeight;

    PanelPainter::paintFace (g, face);
}

bool OndrelGUI::isCardDimmed (const SectionCard& card) const
{
    if (isSwitchOn (ParamIDs::mainBypass))
        return true;

    // The four section cards carry their section's word as title.
    for (int s = toneSection; s < numSections; ++s)
        if (card.title == switchOf (s).label)
            return isSwitchOn (switchOf (s).id);

    return false;
}

void OndrelGUI::drawSectionCard (juce::Graphics& g, const SectionCard& card)
{
    PanelPainter::drawSectionCard (g, card, isCardDimmed (card), getWidth(), getHeight());
}

void OndrelGUI::drawConsoleGroup (juce::Graphics& g, const juce::String& title, juce::Rectangle<float> area,
                                  float titleFontHeight, float cornerSize, float lineThickness)
{
    PanelPainter::drawConsoleGroup (g, title, area, titleFontHeight, cornerSize, lineThickness);
}

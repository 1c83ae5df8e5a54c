// The channel-strip panel: its controls, their bindings, visual states and layout.
#include "GUI.h"

#include "../PluginProcessor.h"
#include "PanelLayout.h"
#include "parameters/ParameterTable.h"
#include "Rounding.h"
#include "ValueLabels.h"

#include <cmath>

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
    ParamIDs::outputGain,
};

// The switch of each power button (OndrelGUI::Section); its label is the
// section word that names the button's undo step and tooltip.
const ParameterInfo& switchOf (int button)
{
    constexpr Section sections[OndrelGUI::numSections] = { Section::main, Section::tone, Section::compression,
                                                           Section::character, Section::space };
    return ParameterTable::switchOf (sections[button]);
}

const char* const kCardTitles[OndrelGUI::numCards] = { "Input", "Tone", "Compression", "Character",
                                                       "Space", "Output", "Levels" };

// The rectangle shrunk by d on every side, never to a negative size.
juce::Rectangle<float> reducedBy (juce::Rectangle<float> r, float d)
{
    return { r.getX() + d, r.getY() + d, juce::jmax (r.getWidth() - 2.0f * d, 0.0f), juce::jmax (r.getHeight() - 2.0f * d, 0.0f) };
}
} // namespace

//==============================================================================
OndrelGUI::OndrelGUI (OndrelAudioProcessor& p)
    : processor (p),
      inputMeter ("Input",
                  [&p] { return p.inputLevelLeft.load(); },
                  [&p] { return p.inputLevelRight.load(); }),
      outputMeter ("Output",
                   [&p] { return p.outputLevelLeft.load(); },
                   [&p] { return p.outputLevelRight.load(); })
{
    for (size_t i = 0; i < cards.size(); ++i)
        cards[i].title = kCardTitles[i];

    addAndMakeVisible (brandLogo);
    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);

    for (int s = 0; s < numSections; ++s)
    {
        auto& button = getPowerButton ((Section) s);
        const juce::String word (switchOf (s).label);

        button.setTooltip (word + " section power");
        button.onPress = [this, word] { undoGestures.begin (word + " Power"); };
        button.onRelease = [this] { undoGestures.commit(); };
        addAndMakeVisible (button);
    }

    mainPowerButton.setTooltip ("Ondrel main power");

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
        case toneSection:      return tonePowerButton;
        case compSection:      return compPowerButton;
        case characterSection: return characterPowerButton;
        case spaceSection:     return spacePowerButton;
        case mainSection:
        case numSections:
        default:               return mainPowerButton;
    }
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
void OndrelGUI::timerCallback()
{
    updateValueLabels();
    updateSectionVisualStates();
    inputMeter.repaint();
    outputMeter.repaint();
}

void OndrelGUI::updateValueLabels()
{
    for (auto* cell : cells)
        if (! cell->valueLabel.isBeingEdited())
            cell->valueLabel.setText (formatSliderValue (cell->dial), juce::dontSendNotification);
}

bool OndrelGUI::isSwitchOn (const char* parameterID) const
{
    const auto* raw = processor.apvts.getRawParameterValue (parameterID);
    return raw != nullptr && raw->load() >= 0.5f;
}

void OndrelGUI::updateSectionVisualStates()
{
    // A section is on while neither the main switch nor its own bypasses it;
    // the main section's own switch is the main switch. By table section.
    const bool mainOn = ! isSwitchOn (ParamIDs::mainBypass);
    std::array<bool, numSections> sectionOn {};

    for (int s = 0; s < numSections; ++s)
        sectionOn[(size_t) switchOf (s).section] = mainOn && ! isSwitchOn (switchOf (s).id);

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

    for (auto* meter : { &inputMeter, &outputMeter })
    {
        if (meter->isActive != mainOn)
        {
            meter->isActive = mainOn;
            meter->repaint();
        }
    }

    // The header lines and card titles show the five switches; they are
    // repainted when one of them has changed since the last tick.
    const auto switches = switchesShown();

    if (switches != shownSwitches)
    {
        shownSwitches = switches;
        repaint (headerArea.getSmallestIntegerContainer());

        for (const auto& card : cards)
            repaint (card.bounds);
    }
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
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    const auto m = juce::jmin (W, H);

    gSliderValueFontHeight = 0.021f * m;
    gConsoleMarkFontHeight = 0.0175f * m;
    gRotaryStrokeWidth = 0.0045f * m;
    gRotaryGlowWidth1 = 0.0135f * m;
    gRotaryGlowWidth2 = 0.008f * m;
    gTickThicknessMajor = 0.0016f * m;
    gTickThicknessMinor = 0.0013f * m;
    gTickLengthMajor = 0.0075f * m;
    gTickLengthMinor = 0.0045f * m;

    const auto layout = PanelLayout::forSize (getWidth(), getHeight());

    headerArea = layout.header;

    for (size_t i = 0; i < cards.size(); ++i)
        cards[i].bounds = layout.cards[i];

    for (int s = toneSection; s < numSections; ++s)
        getPowerButton ((Section) s).setBounds (layout.powerButtons[(size_t) s]);

    mainPowerButton.setBounds (layout.powerButtons[mainSection]);
    brandLogo.setBounds (layout.logo);
    inputMeter.setBounds (layout.inputMeter);
    outputMeter.setBounds (layout.outputMeter);

    const juce::Font nameFont (layout.nameFontHeight, juce::Font::plain);
    const juce::Font valueFont (layout.valueFontHeight, juce::Font::plain);

    for (auto* cell : cells)
        if (cell->nameLabel.getFont() != nameFont)
            cell->nameLabel.setFont (nameFont);

    for (auto* cell : cells)
        if (cell->valueLabel.getFont() != valueFont)
            cell->valueLabel.setFont (valueFont);

    for (int i = 0; i < numDials; ++i)
    {
        const auto& bounds = layout.cells[(size_t) i];
        cells[i]->nameLabel.setBounds (bounds.name);
        cells[i]->dial.setBounds (bounds.dial);
        cells[i]->valueLabel.setBounds (bounds.value);
    }

    faceCache = {};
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
    // context (a high-density display) paints the face itself.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (std::abs (scale - 1.0f) > 1.0e-4f || getWidth() <= 0 || getHeight() <= 0)
    {
        paintFace (g);
        return;
    }

    const auto switches = switchesShown();

    if (! faceCache.isValid() || faceCache.getWidth() != getWidth() || faceCache.getHeight() != getHeight()
        || switches != faceCacheSwitches || gConsoleMarkFontHeight != faceCacheMarkFontHeight)
    {
        faceCache = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), false);
        juce::Graphics cacheGraphics (faceCache);
        paintFace (cacheGraphics);
        faceCacheSwitches = switches;
        faceCacheMarkFontHeight = gConsoleMarkFontHeight;
    }

    g.drawImageAt (faceCache, 0, 0);
}

void OndrelGUI::paintFace (juce::Graphics& g)
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    const auto m = juce::jmin (W, H);
    const auto R = headerArea;

    {
        juce::ColourGradient background (kBgTop, 0.0f, 0.0f, kBgBottom, 0.0f, H, false);
        background.addColour (0.46, kBgMid);
        g.setGradientFill (background);
        g.fillAll();
    }

    // The raised chassis.
    {
        const juce::Rectangle<float> C (0.0125f * W, 0.0125f * H, 0.975f * W, 0.975f * H);
        const auto cr = 0.018f * m;

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x85));
        g.fillRoundedRectangle (C.translated (0.0f, 0.003f * H), cr);

        juce::ColourGradient body (kChassisTop, C.getCentreX(), C.getY(), kPanelOuter, C.getCentreX(), C.getBottom(), false);
        body.addColour (0.28, kChassisMid);
        g.setGradientFill (body);
        g.fillRoundedRectangle (C, cr);

        g.setGradientFill (juce::ColourGradient (kChassisSheen, C.getCentreX(), C.getY(), juce::Colour (0x00ffffffu),
                                                 C.getCentreX(), C.getY() + C.getHeight() * 0.5f, false));
        g.fillRoundedRectangle (reducedBy (C, 1.5f), cr - 1.0f);

        g.setColour (kPanelOutline);
        g.drawRoundedRectangle (C, cr, juce::jmax (0.0014f * H, 1.0f));
        g.setColour (juce::Colour (0x0bffffffu));
        g.drawRoundedRectangle (reducedBy (C, 2.0f), cr - 1.0f, juce::jmax (0.0007f * H, 0.7f));
    }

    // What lies wholly outside the area being repainted is skipped: on a
    // timer tick that is only the meters.
    const bool headerVisible = g.clipRegionIntersects (R.expanded (0.0f, 0.0018f * H).expanded (2.0f).getSmallestIntegerContainer());

    // The header strip.
    if (headerVisible)
    {
        const auto hc = 0.014f * H;

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
        g.fillRoundedRectangle (R.translated (0.0f, 0.0018f * H), hc);
        g.setGradientFill (juce::ColourGradient (kHeaderTop, R.getCentreX(), R.getY(), kHeaderBottom,
                                                 R.getCentreX(), R.getBottom(), false));
        g.fillRoundedRectangle (R, hc);
        g.setColour (withAlphaByte (kPanelOutline, 0xf2));
        g.drawRoundedRectangle (R, hc, juce::jmax (0.0011f * H, 1.0f));
        g.setColour (juce::Colour (0x0affffffu));
        g.drawRoundedRectangle (reducedBy (R, 1.4f), 0.012f * H, juce::jmax (0.00065f * H, 0.6f));
    }

    // The brand plate, with the maker's name right of the logo.
    const auto P = PanelLayout::brandPlateOf (R);

    if (headerVisible)
    {
        const auto pc = 0.01f * H;

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x52));
        g.fillRoundedRectangle (P.translated (0.0f, 1.0f), pc);
        g.setGradientFill (juce::ColourGradient (kBrandPlateTop, P.getCentreX(), P.getY(), kBrandPlateBottom,
                                                 P.getCentreX(), P.getBottom(), false));
        g.fillRoundedRectangle (P, pc);
        g.setColour (withAlphaByte (kCardEdge, 0xe0));
        g.drawRoundedRectangle (P, pc, juce::jmax (0.001f * H, 0.8f));

        const auto lr = (float) brandLogo.getRight();
        g.setColour (withAlphaByte (kTextMain, 0xf5));
        g.setFont (juce::Font (0.0208f * H, juce::Font::bold));
        g.drawFittedText ("QUILLET AUDIO",
                          juce::roundToInt (lr + 0.008f * R.getWidth()), juce::roundToInt (P.getY()),
                          juce::roundToInt (P.getX() + P.getWidth() - lr - 0.02f * R.getWidth()),
                          juce::roundToInt (P.getHeight()), juce::Justification::centredLeft, 1);
    }

    // Title, subtitle and the two accent lines beside it.
    if (headerVisible)
    {
        const auto I = juce::Rectangle<float> (R.getX() + 0.25f * R.getWidth(), R.getY() + 0.1f * R.getHeight(),
                                               juce::jmax (R.getWidth() - 2.0f * (0.25f * R.getWidth()), 0.0f),
                                               juce::jmax (R.getHeight() - 2.0f * (0.1f * R.getHeight()), 0.0f));
        const auto ty = I.getY() - 0.07f * R.getHeight();

        g.setColour (kTextMain);
        g.setFont (juce::Font (0.042f * H, juce::Font::bold));
        g.drawFittedText ("Ondrel", juce::roundToInt (I.getX()), juce::roundToInt (ty), juce::roundToInt (I.getWidth()),
                          juce::roundToInt (I.getHeight()), juce::Justification::centred, 1);

        const auto sy = ty + I.getHeight() * 0.5f + 0.21f * R.getHeight();
        const auto sh = 0.22f * R.getHeight();

        g.setColour (withAlphaByte (kTextSecondary, 0xeb));
        g.setFont (juce::Font (0.012f * H, juce::Font::bold));
        g.drawFittedText ("VOCAL CHANNEL STRIP", juce::roundToInt (I.getX()), juce::roundToInt (sy),
                          juce::roundToInt (I.getWidth()), juce::roundToInt (sh), juce::Justification::centred, 1);

        g.setColour (isSwitchOn (ParamIDs::mainBypass) ? withAlphaByte (kCardEdge, 0x6b)
                                                       : withAlphaByte (kAccentBright, 0x8c));
        const auto cx = I.getX() + I.getWidth() * 0.5f;
        const auto ly = (float) juce::roundToInt (sy + 0.11f * R.getHeight());
        const auto lw = 0.062f * R.getWidth();

        if (lw > 0.0f)
        {
            g.fillRect (juce::Rectangle<float> (cx - 0.048f * R.getWidth() - lw, ly, lw, 1.0f));
            g.fillRect (juce::Rectangle<float> (cx + 0.048f * R.getWidth(), ly, lw, 1.0f));
        }
    }

    for (const auto& card : cards)
        drawSectionCard (g, card);

    // Titled outlines round the groups of dials inside the cards.
    {
        const auto corner = 0.014f * H;
        const auto thickness = juce::jmax (0.0019f * H, 1.0f);

        auto area = [this] (int card, float fx, float fy, float fw, float fh)
        {
            const auto b = cards[(size_t) card].bounds.toFloat();
            return juce::Rectangle<float> (b.getX() + fx * b.getWidth(), b.getY() + fy * b.getHeight(),
                                           fw * b.getWidth(), fh * b.getHeight());
        };

        drawConsoleGroup (g, "EQ", area (toneCard, 0.025f, 0.13f, 0.95f, 0.79f), gConsoleMarkFontHeight, corner, thickness);
        drawConsoleGroup (g, "DE-ESSER", area (characterCard, 0.025f, 0.205f, 0.465f, 0.62f), gConsoleMarkFontHeight, corner, thickness);
        drawConsoleGroup (g, "SATURATION", area (characterCard, 0.5f, 0.205f, 0.47f, 0.62f), gConsoleMarkFontHeight, corner, thickness);
        drawConsoleGroup (g, "REVERB", area (spaceCard, 0.26f, 0.205f, 0.72f, 0.62f), gConsoleMarkFontHeight, corner, thickness);
    }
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
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    const auto cc = 0.02f * juce::jmin (W, H);
    const auto K = card.bounds.toFloat();
    const auto shadowOffset = juce::jmax (0.0025f * H, 1.0f);

    if (! g.clipRegionIntersects (card.bounds.expanded (2, 2 + (int) std::ceil (shadowOffset))))
        return;

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x61));
    g.fillRoundedRectangle (K.translated (0.0f, shadowOffset), cc);
    g.setColour (kCardBase);
    g.fillRoundedRectangle (K, cc);
    g.setGradientFill (juce::ColourGradient (kCardTopTint, K.getCentreX(), K.getY(), kCardBottomTint,
                                             K.getCentreX(), K.getBottom(), false));
    g.fillRoundedRectangle (K, cc);

    const juce::Rectangle<float> G (K.getX() + 0.006f * K.getWidth(), K.getY() + 0.006f * K.getHeight(),
                                    juce::jmax (K.getWidth() - 2.0f * (0.006f * K.getWidth()), 0.0f),
                                    juce::jmax (K.getHeight() - 2.0f * (0.006f * K.getHeight()), 0.0f));
    g.setGradientFill (juce::ColourGradient (kInnerPanelGlow, G.getCentreX(), G.getY(), juce::Colour (0x00ffffffu),
                                             G.getCentreX(), G.getCentreY(), false));
    g.fillRoundedRectangle (G, 0.84f * cc);

    g.setColour (kCardEdge);
    g.drawRoundedRectangle (K, cc, juce::jmax (0.00135f * H, 1.0f));
    g.setColour (juce::Colour (0x09ffffffu));
    g.drawRoundedRectangle (reducedBy (K, 1.5f), cc - 1.0f, juce::jmax (0.00065f * H, 0.6f));

    const bool dimmed = isCardDimmed (card);
    const auto& b = card.bounds;
    const auto px = roundHalfAwayFromZero (0.013f * W);
    const auto th = juce::jmax (juce::jmin (b.getHeight(), roundHalfAwayFromZero (0.048f * H)), 0);
    const auto tw = juce::jmax (b.getWidth() - 2 * px, 0);

    g.setColour (withAlphaByte (kTextMain, dimmed ? 0x57 : 0xff));
    g.setFont (juce::Font ((float) roundHalfAwayFromZero (0.0225f * H), juce::Font::bold));
    g.drawText (card.title, b.getX() + px, b.getY(), tw, th, juce::Justification::centredLeft, true);

    g.setColour (withAlphaByte (kCardEdge, dimmed ? 0x3d : 0xa3));

    if (tw > 0)
        g.fillRect (b.getX() + px, juce::roundToInt ((float) b.getY() + (float) th + 0.002f * H), tw, 1);
}

void OndrelGUI::drawConsoleGroup (juce::Graphics& g, const juce::String& title, juce::Rectangle<float> area,
                                  float fontHeight, float r, float thickness)
{
    if (! g.clipRegionIntersects (area.expanded (fontHeight + thickness).getSmallestIntegerContainer()))
        return;

    const auto B = reducedBy (area, 2.0f);
    const juce::Font font (fontHeight, juce::Font::bold);
    const auto tw = font.getStringWidthFloat (title);

    // The top edge leaves a gap for the title, centred on it.
    const auto gw = tw + 2.0f * (0.72f * fontHeight);
    const auto gs = B.getX() + B.getWidth() * 0.5f - gw * 0.5f;
    const auto ge = gs + gw;
    const auto left = B.getX(), top = B.getY(), right = B.getRight(), bottom = B.getBottom();

    juce::Path outline;
    outline.startNewSubPath (left + r, top);
    outline.lineTo (gs, top);
    outline.startNewSubPath (ge, top);
    outline.lineTo (right - r, top);
    outline.startNewSubPath (left + r, top);
    outline.quadraticTo (left, top, left, top + r);
    outline.lineTo (left, bottom - r);
    outline.quadraticTo (left, bottom, left + r, bottom);
    outline.lineTo (right - r, bottom);
    outline.quadraticTo (right, bottom, right, bottom - r);
    outline.lineTo (right, top + r);
    outline.quadraticTo (right, top, right - r, top);

    g.setColour (kConsoleMarkSoft);
    g.strokePath (outline, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setColour (kConsoleMark);
    g.setFont (font);
    g.drawText (title, juce::Rectangle<float> (gs, top - 0.78f * fontHeight, gw, 1.22f * fontHeight),
                juce::Justification::centred, false);
}

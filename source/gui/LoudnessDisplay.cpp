#include "LoudnessDisplay.h"

#include "Accessibility.h"
#include "Rounding.h"

#include <cmath>
#include <limits>
#include <optional>

namespace
{
constexpr float kCaptionShare = 0.28f, kRowShare = 0.24f;

// The figures stop at -99.9: below it a read-out shows "-inf". Under -100
// LUFS there is nothing to hear, only the K-weighting's ringing after a
// sound, which would count down for seconds and keep the panel from rest.
constexpr float kLowestShown = -99.95f;

// A value in the tenths of a LU its figure shows, or none for -inf (or NaN).
std::optional<long> tenthsOf (float lufs)
{
    if (! std::isfinite (lufs) || lufs < kLowestShown)
        return std::nullopt;
    return std::lround ((double) lufs * 10.0);
}

juce::String textForTenths (std::optional<long> tenths)
{
    return tenths.has_value() ? juce::String ((double) *tenths / 10.0, 1) : juce::String ("-inf");
}
} // namespace

//==============================================================================
// One value: its letter at the left, its figure at the right, both in the
// row's height; the integrated one is lit under the pointer and reacts to a click.
class OndrelGUI::LoudnessDisplay::Readout : public juce::Component,
                                            public juce::SettableTooltipClient
{
public:
    Readout (const char* letterToShow, std::function<float()> lufs, std::function<void()> click)
        : letter (letterToShow), source (std::move (lufs)), onClick (std::move (click))
    {
        if (onClick)
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    // Padding at both ends and the text's height, from the row's size.
    int padding() const { return roundHalfAwayFromZero (0.06f * (float) getWidth()); }
    float fontHeight() const { return 0.8f * (float) getHeight(); }

    void paint (juce::Graphics& g) override
    {
        const auto b = getLocalBounds().toFloat();
        if (onClick && isMouseOver() && ! dim)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x12));
            g.fillRoundedRectangle (b, 0.25f * b.getHeight());
        }

        const auto px = padding();
        const auto text = getLocalBounds().reduced (px, 0);
        g.setFont (juce::Font (fontHeight(), juce::Font::bold));
        g.setColour (withAlphaByte (kTextMuted, dim ? 0x57 : 0xff));
        g.drawText (letter, text, juce::Justification::centredLeft, false);

        g.setFont (juce::Font (fontHeight(), juce::Font::plain));
        g.setColour (withAlphaByte (kTextMain, dim ? 0x57 : 0xfa));
        g.drawText (shown, text, juce::Justification::centredRight, false);
    }

    void mouseEnter (const juce::MouseEvent&) override { if (onClick) repaint(); }
    void mouseExit (const juce::MouseEvent&) override { if (onClick) repaint(); }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (onClick && ! e.mouseWasDraggedSinceMouseDown() && getLocalBounds().contains (e.getPosition()))
            onClick();
    }

    // Whether the figure changed (and was repainted). A tick whose value
    // shows as before builds no string.
    bool refresh()
    {
        const auto tenths = tenthsOf (source ? source() : -std::numeric_limits<float>::infinity());
        if (shownOnce && tenths == shownTenths)
            return false;

        shownOnce = true;
        shownTenths = tenths;
        shown = textForTenths (tenths);
        repaint();
        return true;
    }

    juce::String accessibleValueText() const
    {
        if (dim)
            return "Off";
        return shown == "-inf" ? juce::String ("no reading") : shown + " LUFS";
    }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        auto value = [this] { return accessibleValueText(); };
        if (onClick)
            return Accessibility::createPressableValueHandler (*this, value, [this] { onClick(); });
        return Accessibility::createMeterHandler (*this, value);
    }

    juce::String letter, shown;
    std::optional<long> shownTenths;
    bool shownOnce = false;
    std::function<float()> source;
    std::function<void()> onClick;
    bool dim = false;
};

//==============================================================================
OndrelGUI::LoudnessDisplay::LoudnessDisplay (std::array<std::function<float()>, numValues> sources,
                                             std::function<void()> resetIntegrated)
{
    readouts[momentary] = std::make_unique<Readout> ("M", std::move (sources[momentary]), nullptr);
    readouts[shortTerm] = std::make_unique<Readout> ("S", std::move (sources[shortTerm]), nullptr);
    readouts[integrated] = std::make_unique<Readout> ("I", std::move (sources[integrated]), std::move (resetIntegrated));

    const char* titles[] = { "Momentary loudness", "Short-term loudness", "Integrated loudness" };
    const char* descriptions[] = { "Loudness of the output over the last 400 ms, in LUFS",
                                   "Loudness of the output over the last 3 s, in LUFS",
                                   "Loudness of the output since the last reset, in LUFS; press to start it over" };

    for (int v = 0; v < numValues; ++v)
    {
        auto& r = *readouts[(size_t) v];
        r.setTitle (titles[v]);
        r.setDescription (descriptions[v]);
        addAndMakeVisible (r);
    }

    // One group for screen readers, holding the three.
    setFocusContainerType (FocusContainerType::focusContainer);
    readouts[integrated]->setTooltip ("Integrated loudness: click to start it over");
    refresh();
}

OndrelGUI::LoudnessDisplay::~LoudnessDisplay() = default;

juce::String OndrelGUI::LoudnessDisplay::textFor (float lufs)
{
    return textForTenths (tenthsOf (lufs));
}

juce::Rectangle<int> OndrelGUI::LoudnessDisplay::captionAreaFor (int width, int height)
{
    return { 0, 0, width, roundHalfAwayFromZero (kCaptionShare * (float) height) };
}

juce::Rectangle<int> OndrelGUI::LoudnessDisplay::readoutAreaFor (Value v, int width, int height)
{
    const auto h = (float) height;
    return { 0, roundHalfAwayFromZero (kCaptionShare * h + (float) v * kRowShare * h), width,
             roundHalfAwayFromZero (kRowShare * h) };
}

juce::Component& OndrelGUI::LoudnessDisplay::getReadout (Value v)
{
    return *readouts[(size_t) v];
}

juce::String OndrelGUI::LoudnessDisplay::getShownText (Value v) const
{
    return readouts[(size_t) v]->shown;
}

void OndrelGUI::LoudnessDisplay::resized()
{
    for (int v = 0; v < numValues; ++v)
        readouts[(size_t) v]->setBounds (readoutAreaFor ((Value) v, getWidth(), getHeight()));
}

void OndrelGUI::LoudnessDisplay::paint (juce::Graphics& g)
{
    // The caption in the level meters' caption style and size (their
    // captions are 0.05 of a meter's height, which is about 2.5 of ours).
    const auto area = captionAreaFor (getWidth(), getHeight());
    g.setColour (withAlphaByte (kTextSecondary, active ? 0xfa : 0x57));
    g.setFont (juce::Font (0.13f * (float) getHeight(), juce::Font::bold));
    g.drawText ("LUFS", area, juce::Justification::centred, true);
}

bool OndrelGUI::LoudnessDisplay::refresh()
{
    bool changed = false;
    for (auto& r : readouts)
        changed = r->refresh() || changed;

    atRest = ! changed;
    return changed;
}

void OndrelGUI::LoudnessDisplay::setActive (bool shouldBeActive)
{
    if (active == shouldBeActive)
        return;

    active = shouldBeActive;
    for (auto& r : readouts)
        r->dim = ! active;
    repaint();
}

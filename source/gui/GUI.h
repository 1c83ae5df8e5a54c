#pragma once

// The channel-strip panel: the component that owns every control of the
// plug-in's face, binds them to the parameters and keeps them up to date.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BrandLogoSimple.h"
#include "DialCell.h"
#include "DialLookAndFeel.h"
#include "PanelStyle.h"
#include "UndoGestures.h"

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>

class OndrelAudioProcessor;

// The channel-strip panel below the menu bar: the logo, two stereo level
// meters, five power buttons and 21 dials, each with a name label above it
// and an editable value read-out below it. The dials and buttons are bound
// to the processor's parameters, every gesture on them is one undo step, and
// a 22 ms timer refreshes the read-outs, the bypass visuals and the meters.
// Where the parts go is PanelLayout's, what the face looks like is
// PanelPainter's, and each dial with its labels is a DialCell.
//
// The processor must outlive the panel.
class OndrelGUI : public juce::Component,
                  public juce::Timer
{
public:
    //==============================================================================
    // A titled card of the panel; its bounds are written by the layout and
    // read by the painting.
    struct SectionCard
    {
        juce::String title;
        juce::Rectangle<int> bounds;
    };

    // One stereo level meter: a caption and two bars fed by level sources
    // (linear, 1 = full scale) on a decibel scale up to maxDb.
    class MeterComponent : public juce::Component
    {
    public:
        MeterComponent (const juce::String& caption, std::function<float()> left, std::function<float()> right);

        void paint (juce::Graphics&) override;

        std::function<float()> leftLevel, rightLevel;
        juce::String label;
        float maxDb = 12.0f;
        bool isActive = true; // drawn dim, without bars, while the plug-in is bypassed

        // Asks for a repaint only when what the bars show has changed since
        // the last one (a bar's top moved by a quarter pixel or more, or a
        // bar appeared or went); at rest it costs nothing. Returns whether
        // it asked.
        bool refresh();

        // A linear level in dB as the scale shows it, within -60 dB and maxDb.
        float levelInDb (float linearLevel) const;
        // Position on the meter's scale, 0 at -60 dB to 1 at maxDb.
        float positionForDb (float dB) const;

        // What a screen reader reads as the meter's value: both channels in
        // dB, or "Off" while dim.
        juce::String accessibleValueText() const;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    private:
        // A bar's drawn top in quarter pixels of the meter's height, and
        // whether a live signal shows; -1 before the first refresh.
        int shownBarKey (float linearLevel) const;
        std::array<int, 2> shownBars { -1, -1 };

        std::array<juce::Rectangle<float>, 2> barAreas() const;
        float markPosition (int mark) const;
        void paintUnderBars (juce::Graphics&) const;
        void paintLevel (juce::Graphics&, juce::Rectangle<float> well, float level) const;
        void paintOverBars (juce::Graphics&) const;
        juce::Image drawLayer (float scale, const std::function<void (juce::Graphics&)>& draw) const;

        // The still parts, kept as pictures until the size, the display
        // scale or the state changes.
        struct Layers
        {
            juce::Rectangle<int> size;
            float scale = 0.0f;
            bool active = true;
            juce::Image under, over;
        } layers;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterComponent)
    };

    // A round power lamp attached to a bypass switch (toggled = bypassed).
    // onPress runs before the button takes the mouse-down and onRelease after
    // it has handled the mouse-up, so one click is one undo step holding the
    // switch change, and a press released outside changes nothing.
    class SectionPowerButton : public juce::Button
    {
    public:
        explicit SectionPowerButton (const juce::String& buttonName);

        static inline const juce::Identifier lampAllowedProperty { "ondrelLampAllowed" };

        std::function<void()> onPress, onRelease;

        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        // The keyboard's and a screen reader's click: onPress, the toggle
        // (which the attachment writes at once), onRelease; so one step.
        // Return and Space do it while the button has keyboard focus, which
        // it takes from the keyboard only, never from a mouse click.
        void toggleAsOneStep();
        bool keyPressed (const juce::KeyPress&) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionPowerButton)
    };

    //==============================================================================
    // The dials, in dial order.
    enum DialIndex : int
    {
        inputDial, hpfDial, lowDial, midDial, highDial, airDial, lpfDial,
        thresholdDial, ratioDial, attackDial, releaseDial, makeupDial,
        deEssFreqDial, deEssAmountDial, driveDial, satMixDial,
        widthDial, sizeDial, dampDial, reverbMixDial,
        outputDial,
        numDials
    };

    // The power buttons, in the order main, tone, compression, character, space.
    enum Section : int
    {
        mainSection, toneSection, compSection, characterSection, spaceSection,
        numSections
    };

    enum CardIndex : int
    {
        inputCard, toneCard, compCard, characterCard, spaceCard, outputCard, levelsCard,
        numCards
    };

    explicit OndrelGUI (OndrelAudioProcessor&);
    ~OndrelGUI() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // One card: shadow, body, rims, and its title with the rule under it,
    // both dimmed while the card's section (or the whole plug-in) is off.
    void drawSectionCard (juce::Graphics&, const SectionCard&);

    // A rounded outline round a group of dials, its top edge broken by the
    // group's title.
    static void drawConsoleGroup (juce::Graphics&, const juce::String& title, juce::Rectangle<float> area,
                                  float titleFontHeight, float cornerSize, float lineThickness);

    void configureSlider (juce::Slider&);
    static void configureValueLabel (juce::Label&);

    // Every read-out not being edited shows its dial's value.
    void updateValueLabels();

    // Lamps, dial lighting, read-out visibility and meter dimming follow the
    // bypass switches.
    void updateSectionVisualStates();
    void setSectionVisualState (bool lit, std::initializer_list<juce::Slider*>, std::initializer_list<juce::Label*>);

    // The dial row rule of the layout (PanelLayout::uniformRow) applied to
    // the given controls; lists of different lengths place nothing.
    static void layoutUniformKnobRowWithValues (juce::Rectangle<float> area,
                                                std::initializer_list<juce::Slider*>,
                                                std::initializer_list<juce::Label*> nameLabelsOfRow,
                                                std::initializer_list<juce::Label*> valueLabelsOfRow);

    //==============================================================================
    juce::Slider& getDial (int index) { return cells[index]->dial; }
    juce::Label& getNameLabel (int index) { return cells[index]->nameLabel; }
    juce::Label& getValueLabel (int index) { return cells[index]->valueLabel; }
    SectionPowerButton& getPowerButton (Section);
    MeterComponent& getInputMeter() noexcept { return inputMeter; }
    MeterComponent& getOutputMeter() noexcept { return outputMeter; }
    BrandLogoSimple& getBrandLogo() noexcept { return brandLogo; }
    const SectionCard& getCard (int index) const { return cards[(size_t) index]; }
    juce::Rectangle<float> getHeaderArea() const noexcept { return headerArea; }
    UndoGestures& getUndoGestures() noexcept { return undoGestures; }

    static constexpr int timerIntervalMs = 22;

private:
    // Titles, descriptions and focus order for screen readers and the keyboard.
    void describeForAccessibility();

    bool isSwitchOn (const char* parameterID) const;
    bool isCardDimmed (const SectionCard&) const;
    // main, tone, compression, character, space as five bits, main highest.
    int switchesShown() const;
    // Background, chassis, header, cards and groups (everything but the
    // children) as the switches show them now.
    void paintFace (juce::Graphics&);

    OndrelAudioProcessor& processor;
    UndoGestures undoGestures { processor };

    BrandLogoSimple brandLogo;
    juce::Rectangle<float> headerArea;
    MeterComponent inputMeter, outputMeter;
    SectionPowerButton mainPowerButton { "Main Power" };
    SectionPowerButton tonePowerButton { "Tone Power" };
    SectionPowerButton compPowerButton { "Compression Power" };
    SectionPowerButton characterPowerButton { "Character Power" };
    SectionPowerButton spacePowerButton { "Space Power" };

    // In dial order; each cell holds its dial's attachment.
    juce::OwnedArray<DialCell> cells;

    // Declared after the buttons, so they go before the buttons they observe.
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>, numSections> buttonAttachments;

    std::array<SectionCard, numCards> cards;

    // The five switches as the header and cards last showed them, one bit
    // each (main first); -1 until the first update.
    int shownSwitches = -1;

    // The face as last painted, and what it was painted with.
    juce::Image faceCache;
    int faceCacheSwitches = -1;
    float faceCacheMarkFontHeight = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OndrelGUI)
};

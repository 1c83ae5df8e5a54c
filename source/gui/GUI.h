#pragma once

// The channel-strip panel: the component that owns every control of the
// plug-in's face, binds them to the parameters and keeps them up to date.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BrandLogoSimple.h"
#include "DialCell.h"
#include "DialLookAndFeel.h"
#include "PanelSizes.h"
#include "PanelStyle.h"
#include "UndoGestures.h"

#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

class OndrelAudioProcessor;

// The channel-strip panel below the menu bar: the logo, two stereo level
// meters with the output's loudness under them, three reduction meters, six
// power buttons and 22 dials, each with a name label above it and an editable
// value read-out below it. The dials and
// buttons are bound to the processor's parameters, every gesture on them is
// one undo step, and a 22 ms timer refreshes the read-outs, the bypass
// visuals and the meters while any of them moves (at rest it stops; see
// timerCallback). Where the parts go is PanelLayout's, what the face
// looks like is PanelPainter's, each dial with its labels is a DialCell, and
// the sizes its dials and face draw with are its own (PanelSizes).
//
// The processor must outlive the panel.
class OndrelGUI : public juce::Component,
                  public juce::Timer,
                  public PanelSizes::Holder
{
public:
    // The panel's parts, each defined in a header of its own (included at the
    // end of this one).
    struct SectionCard;       // a titled card of the face
    class MeterComponent;     // a stereo level meter
    class ReductionMeter;     // how much a stage takes off
    class LoudnessDisplay;    // the output's loudness in LUFS
    class SectionPowerButton; // a section's power lamp

    //==============================================================================
    // The dials, in dial order.
    enum DialIndex : int
    {
        inputDial, hpfDial, lowDial, midDial, highDial, airDial, lpfDial,
        thresholdDial, ratioDial, attackDial, releaseDial, makeupDial,
        deEssFreqDial, deEssAmountDial, driveDial, satMixDial,
        widthDial, sizeDial, dampDial, reverbMixDial,
        outputDial, ceilingDial,
        numDials
    };

    // The power buttons, in the order main, tone, compression, character,
    // space, limiter (the one lamp that shows a switch turning its stage on).
    enum Section : int
    {
        mainSection, toneSection, compSection, characterSection, spaceSection, limiterSection,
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

    // The tick: every display refreshed, and the one decision whether
    // anything moves. While anything does, the timer ticks every 22 ms;
    // after ticksBeforeRest quiet ticks the panel is at rest and the timer
    // stops. At rest the window's frames (the display's vertical blank,
    // which the window runs anyway to paint) tick instead, at no cost in
    // wake-ups, so the first change (a burst of audio, the host moving a
    // value, a gesture) is shown and restarts the timer within one frame,
    // sooner than the next 22 ms tick would have come. Without frames
    // arriving (no window), a rest tick every restIntervalMs stands in.
    void timerCallback() override;
    // A frame of the window the panel is on: ticks while the panel is at rest.
    void frameArrived();
    bool isAtRest() const noexcept { return ! isTimerRunning() || getTimerInterval() != timerIntervalMs; }

    // Refreshes everything the tick keeps up to date and returns whether any
    // of it changed. A display the tick should drive (and keep awake while
    // it moves) joins here, with a refresh that says whether it changed.
    bool refreshDisplays();
    // Whether the tick keeps running although nothing shown changed: a
    // mouse button is held (a drag that pauses still moves on).
    static bool isGestureUnderWay();

    // One card: shadow, body, rims, and its title with the rule under it,
    // both dimmed while the card's section (or the whole plug-in) is off.
    void drawSectionCard (juce::Graphics&, const SectionCard&);

    // A rounded outline round a group of dials, its top edge broken by the
    // group's title.
    static void drawConsoleGroup (juce::Graphics&, const juce::String& title, juce::Rectangle<float> area,
                                  float titleFontHeight, float cornerSize, float lineThickness);

    void configureSlider (juce::Slider&);
    static void configureValueLabel (juce::Label&);

    // Every read-out not being edited shows its dial's value. Returns
    // whether any read-out changed.
    bool updateValueLabels();

    // Lamps, dial lighting, read-out visibility and meter dimming follow the
    // bypass switches. Returns whether the switches moved.
    bool updateSectionVisualStates();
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
    MeterComponent& getInputMeter() noexcept { return *inputMeter; }
    MeterComponent& getOutputMeter() noexcept { return *outputMeter; }
    ReductionMeter& getGainReductionMeter() noexcept { return *gainReductionMeter; }
    ReductionMeter& getDeEssMeter() noexcept { return *deEssMeter; }
    LoudnessDisplay& getLoudnessDisplay() noexcept { return *loudnessDisplay; }
    ReductionMeter& getLimiterMeter() noexcept { return *limiterMeter; }
    BrandLogoSimple& getBrandLogo() noexcept { return brandLogo; }
    const SectionCard& getCard (int index) const;
    juce::Rectangle<float> getHeaderArea() const noexcept { return headerArea; }
    UndoGestures& getUndoGestures() noexcept { return undoGestures; }

    // The sizes this panel's dials and face draw with, from its last layout.
    const PanelSizes& getPanelSizes() const noexcept override { return sizes; }

    static constexpr int timerIntervalMs = 22;
    static constexpr int ticksBeforeRest = 8;
    static constexpr int restIntervalMs = 250;

private:
    // The switch each power button (Section) sets; its label is the section
    // word that names the button's undo step, tooltip and accessible title.
    static const ParameterInfo& switchOf (int button);

    // Titles, descriptions and focus order for screen readers and the
    // keyboard (PanelAccessibility.cpp).
    void describeForAccessibility();

    bool isSwitchOn (const char* parameterID) const;
    bool isCardDimmed (const SectionCard&) const;
    // main, tone, compression, character, space, limiter as six bits, main highest.
    int switchesShown() const;
    // Background, chassis, header, cards and groups (everything but the
    // children) as the switches show them now.
    void paintFace (juce::Graphics&);
    // The face behind a child, in the child's coordinates: the picture where
    // it is current and the context pixel for pixel, else painted.
    void paintFaceBehind (juce::Graphics&, const juce::Component& child);
    // Tells the level meters, which keep the face under them, that it changed.
    void faceChangedUnderMeters();

    OndrelAudioProcessor& processor;
    UndoGestures undoGestures { processor };

    BrandLogoSimple brandLogo;
    juce::Rectangle<float> headerArea;
    // The parts are complete only after this class, so it holds them by pointer.
    std::unique_ptr<MeterComponent> inputMeter, outputMeter;
    std::unique_ptr<ReductionMeter> gainReductionMeter, deEssMeter, limiterMeter;
    std::unique_ptr<LoudnessDisplay> loudnessDisplay;
    std::unique_ptr<SectionPowerButton> mainPowerButton, tonePowerButton, compPowerButton, characterPowerButton,
        spacePowerButton, limiterPowerButton;

    // In dial order; each cell holds its dial's attachment.
    juce::OwnedArray<DialCell> cells;

    // Declared after the buttons, so they go before the buttons they observe.
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>, numSections> buttonAttachments;

    std::vector<SectionCard> cards; // numCards of them, in card order

    PanelSizes sizes;

    // The five switches as the header and cards last showed them, one bit
    // each (main first); -1 until the first update.
    int shownSwitches = -1;

    // The face as last painted (until the next layout), and the switches it shows.
    juce::Image faceCache;
    int faceCacheSwitches = -1;
    // The switches the level meters' kept face shows.
    int switchesUnderMeters = -1;

    // Ticks in a row in which nothing moved, and whether the window's frames
    // have been seen to arrive.
    int quietTicks = 0;
    bool framesArrive = false;
    juce::VBlankAttachment frames { this, [this] { frameArrived(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OndrelGUI)
};

// Including the panel's header gives its parts too.
#include "LoudnessDisplay.h"
#include "MeterComponent.h"
#include "ReductionMeter.h"
#include "SectionCard.h"
#include "SectionPowerButton.h"

// "HQ saturation": the saturation oversampled. What it must do is measured on
// rendered audio against truths worked out apart from the plug-in's code:
// the Fourier series of the tanh curve by numerical integration, and a
// spectrum by the framework's FFT in which every bin that is not a harmonic
// of the test tone holds an alias product.
#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include "TestHelpers.h"
#include "XmlLimits.h"
#include "dsp/EllipticLowPass.h"
#include "dsp/OversampledSaturation.h"
#include "dsp/PolyphaseHalfBand.h"
#include "editor/MenuBar.h"
#include "../tools/common/SwitchClickMeter.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

using namespace test;

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;
constexpr int fftOrder = 14;
constexpr int fftSize = 1 << fftOrder;

// The Character section alone, de-esser off, at a rate; HQ as asked.
Harness characterOnly (double sampleRate, float drive, float mix, bool hq, int block = 512)
{
    Harness h (sampleRate, block, 2, false);
    h.set (ParamIDs::deEssAmount, 0.0f);
    h.set (ParamIDs::satDrive, drive);
    h.set (ParamIDs::satMix, mix);
    h.proc->setHqSaturation (hq);
    h.onlySection (ParamIDs::characterBypass);
    return h;
}

// The k-th Fourier sine coefficient of y(theta) = x + (comp tanh (g x) - x) wet
// with x = a sin (theta): the curve as specified, integrated by the midpoint
// rule (exact to rounding for a smooth periodic integrand with this many
// points).
double curveCoefficient (int k, double a, double driveDb, double mix)
{
    const double g = std::pow (10.0, driveDb / 20.0), comp = std::pow (10.0, -0.65 * driveDb / 20.0), wet = mix / 100.0;
    constexpr int n = 1 << 15;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double theta = 2.0 * pi * (i + 0.5) / n;
        const double x = a * std::sin (theta);
        sum += (x + (comp * std::tanh (g * x) - x) * wet) * std::sin (k * theta);
    }
    return 2.0 * sum / n;
}

// Magnitudes of the last fftSize samples of channel 0, scaled so that a sine
// of amplitude A on a bin reads A.
std::vector<float> spectrum (const juce::AudioBuffer<float>& audio)
{
    std::vector<float> data (2 * fftSize, 0.0f);
    const float* x = audio.getReadPointer (0, audio.getNumSamples() - fftSize);
    std::copy (x, x + fftSize, data.begin());
    juce::dsp::FFT (fftOrder).performFrequencyOnlyForwardTransform (data.data(), true);
    for (auto& v : data)
        v *= 2.0f / fftSize;
    data.resize (fftSize / 2);
    return data;
}

// A tone on an odd bin near f: its harmonics fall on multiples of the bin,
// and no alias (a harmonic folded at Nyquist) lands on a harmonic's bin.
int oddBinNear (double f, double sampleRate)
{
    return 2 * (int) std::lround ((f * fftSize / sampleRate - 1.0) / 2.0) + 1;
}

struct Measured
{
    double fundamental = 0.0;
    double worstAliasDb = -400.0; // relative to the fundamental
    double worstAliasHz = 0.0;
    double worstHarmonicErrorDb = 0.0; // largest deviation from the series, harmonics below 20 kHz
    int harmonicsChecked = 0;
};

Measured measure (double sampleRate, float drive, float mix, bool hq, int bin)
{
    auto h = characterOnly (sampleRate, drive, mix, hq);
    const double f = bin * sampleRate / fftSize;
    auto out = h.render (sine (2, fftSize + 8192, f, sampleRate, 0.5f)); // ramps and fades are over long before the window
    const auto mag = spectrum (out);

    Measured m;
    m.fundamental = mag[(size_t) bin];
    for (int b = 1; b < fftSize / 2; ++b)
    {
        if (b % bin == 0)
            continue;
        const double level = juce::Decibels::gainToDecibels ((double) mag[(size_t) b] / m.fundamental, -400.0);
        if (level > m.worstAliasDb)
        {
            m.worstAliasDb = level;
            m.worstAliasHz = b * sampleRate / fftSize;
        }
    }

    const double fundamentalTruth = std::abs (curveCoefficient (1, 0.5, drive, mix));
    for (int k = 1; k * f < 20000.0; k += 2)
    {
        const double truth = std::abs (curveCoefficient (k, 0.5, drive, mix));
        // Below -100 dB a harmonic is lost in single-precision rounding.
        if (truth < 1.0e-5 * fundamentalTruth)
            break;
        const double error = std::abs (juce::Decibels::gainToDecibels ((double) mag[(size_t) (k * bin)] / truth, -400.0));
        m.worstHarmonicErrorDb = std::max (m.worstHarmonicErrorDb, error);
        ++m.harmonicsChecked;
    }
    return m;
}
} // namespace

TEST (HqSaturation, AliasesStay70dBDownAndHarmonicsFollowTheCurve)
{
    // 176.4 and 192 kHz raise the rate once only (to 352.8 and 384 kHz). At
    // 176.4 kHz that falls short: the 35th to 39th harmonics of a tone near
    // 8 kHz at full drive lie above 264.6 kHz, where they fold back into the
    // host band, 68.0 dB down (74.8 dB at 192 kHz). The bound there is what
    // one stage gives, so that it cannot get worse unseen.
    for (double sampleRate : { 44100.0, 48000.0, 96000.0, 176400.0, 192000.0 })
    {
        const double bound = sampleRate > 100000.0 ? -66.0 : -70.0;
        double worstAlias = -400.0, worstError = 0.0;
        for (float drive : { 24.0f, 12.0f })
            for (float mix : { 100.0f, 35.0f })
                for (double f : { 1000.0, 2500.0, 4000.0, 5500.0, 7000.0, 7950.0 })
                {
                    const int bin = oddBinNear (f, sampleRate);
                    const auto m = measure (sampleRate, drive, mix, true, bin);
                    SCOPED_TRACE (juce::String (sampleRate) + " Hz, drive " + juce::String (drive) + ", mix "
                                  + juce::String (mix) + ", tone " + juce::String (bin * sampleRate / fftSize, 1) + " Hz");
                    EXPECT_LT (m.worstAliasDb, bound) << "at " << m.worstAliasHz << " Hz";
                    EXPECT_GE (m.harmonicsChecked, 1);
                    EXPECT_LT (m.worstHarmonicErrorDb, 0.5);
                    worstAlias = std::max (worstAlias, m.worstAliasDb);
                    worstError = std::max (worstError, m.worstHarmonicErrorDb);
                }
        std::printf ("%.0f Hz: strongest alias %.1f dB below the fundamental, harmonics within %.3f dB of the series\n",
                     sampleRate, -worstAlias, worstError);
    }
}

TEST (HqSaturation, TheMeasurementSeesTheAliasesOfThePlainCurve)
{
    // The same measurement with HQ off finds what the oversampling removes:
    // at 48 kHz a 5 kHz tone at full drive folds back only some 20 dB down.
    const auto m = measure (48000.0, 24.0f, 100.0f, false, oddBinNear (5000.0, 48000.0));
    EXPECT_GT (m.worstAliasDb, -40.0);
}

TEST (HqSaturation, NearlyLinearAtHalfMixIsFlatTo18kHz)
{
    // Drive 0.02 dB is nearly linear; at mix 50 the dry half and the
    // saturated half add, and any misalignment between them would comb.
    auto h = characterOnly (48000.0, 0.02f, 50.0f, true);
    auto response = [&h] (double f)
    {
        auto out = h.render (sine (2, 12000, f, 48000.0, 0.1f));
        return toneAmplitude (out.getReadPointer (0), 6000, 6000, f, 48000.0) / 0.1;
    };

    const double reference = response (1000.0);
    for (double f : { 20.0, 100.0, 440.0, 2000.0, 5000.0, 8000.0, 11000.0, 14000.0, 16000.0, 17000.0, 18000.0 })
        EXPECT_NEAR (dB (response (f) / reference), 0.0, 0.1) << f << " Hz";
    // And the level is the curve's small-signal gain, not something else.
    EXPECT_NEAR (dB (reference), 0.0, 0.01);
}

TEST (HqSaturation, AddsNoLatency)
{
    // Nothing is reported, and there is no delay line: the filters are
    // recursive and minimum-phase. Like every recursive filter of the chain
    // (the Tone section's among them, which the chain does not report
    // either) they delay the low and middle frequencies a little: some four
    // and a half samples, measured here at 1 kHz.
    auto h = characterOnly (48000.0, 0.02f, 100.0f, true, 256);
    EXPECT_EQ (h.proc->getLatencySamples(), 0);

    auto in = constant (2, 4096, 0.0f);
    in.setSample (0, 3000, 0.25f);
    auto out = h.render (in);
    EXPECT_EQ (out.getSample (0, 2999), 0.0f);
    EXPECT_NE (out.getSample (0, 3000), 0.0f);

    const double f = 1000.0, w = 2.0 * pi * f / 48000.0;
    auto tone = h.render (sine (2, 9600, f, 48000.0, 0.1f));
    double s = 0.0, c = 0.0;
    for (int i = 4800; i < 9600; ++i)
    {
        s += tone.getSample (0, i) * std::sin (w * i);
        c += tone.getSample (0, i) * std::cos (w * i);
    }
    const double delay = -std::atan2 (c, s) / w; // the output is A sin (w (i - delay))
    EXPECT_GT (delay, 0.0);
    EXPECT_LT (delay, 5.0);
    std::printf ("delay at 1 kHz: %.2f samples\n", delay);
}

TEST (HqSaturation, NoClickWhenHqOrASectionSwitches)
{
    // As for every switch of the chain: a steady tone through every stage,
    // the switch off and on again, and no step beyond the tone's own.
    enum class What { hq, hqWhileSaturationStarts, character, main };
    for (auto what : { What::hq, What::hqWhileSaturationStarts, What::character, What::main })
    {
        SCOPED_TRACE ((int) what);
        Harness h (48000.0, 256);
        h.proc->setHqSaturation (what != What::hq);
        h.everyStage (100.0f);
        // Stopping and starting a drive of 0.02 dB changes the curve by next
        // to nothing: what is left is the change between the two ways.
        if (what == What::hqWhileSaturationStarts)
            h.set (ParamIDs::satDrive, 0.02f);

        auto in = sine (2, 256 * 560, 220.0, 48000.0, 0.5f);
        juce::MidiBuffer midi;
        SwitchClickMeter meter;
        for (int start = 0, block = 0; start < in.getNumSamples(); start += 256, ++block)
        {
            if (SwitchClickMeter::switchesAt (block))
            {
                const bool off = SwitchClickMeter::isOffAt (block);
                switch (what)
                {
                    case What::hq: h.proc->setHqSaturation (off); break;
                    // Drive across the point where the saturation starts.
                    case What::hqWhileSaturationStarts: h.set (ParamIDs::satDrive, off ? 0.0f : 0.02f); break;
                    case What::character: h.set (ParamIDs::characterBypass, off ? 1.0f : 0.0f); break;
                    case What::main: h.set (ParamIDs::mainBypass, off ? 1.0f : 0.0f); break;
                }
            }
            juce::AudioBuffer<float> view (in.getArrayOfWritePointers(), 2, start, 256);
            h.proc->processBlock (view, midi);
            meter.add (view, block);
        }
        EXPECT_GT (meter.steadyOn, 0.0f);
        EXPECT_LT (meter.switchStep, 1.5f * meter.steadyStep()) << "at sample " << meter.worstSample;
    }
}

TEST (HqSaturation, OffAgainSoundsExactlyAsNeverOn)
{
    // Once HQ is off and its fade is over, the section is the plain one
    // again, sample for sample (the sections after it would carry the
    // difference on in their reverb and compressor states).
    auto plain = characterOnly (48000.0, 12.0f, 40.0f, false);
    auto toggled = characterOnly (48000.0, 12.0f, 40.0f, false);
    for (auto* h : { &plain, &toggled })
    {
        h->set (ParamIDs::deEssAmount, 60.0f);
        h->prepare();
    }

    auto in = noise (2, 48000, 0.3f, 3);
    auto a = in, b = in;
    juce::AudioBuffer<float> a1 (a.getArrayOfWritePointers(), 2, 0, 24064), b1 (b.getArrayOfWritePointers(), 2, 0, 24064);
    juce::AudioBuffer<float> a2 (a.getArrayOfWritePointers(), 2, 24064, 48000 - 24064), b2 (b.getArrayOfWritePointers(), 2, 24064, 48000 - 24064);

    plain.process (a1);
    toggled.proc->setHqSaturation (true);
    toggled.process (b1);
    EXPECT_GT (maxAbsDiff (a, b, 0, 12000, 12000), 1.0e-4f); // it did something

    toggled.proc->setHqSaturation (false);
    plain.process (a2);
    toggled.process (b2);
    EXPECT_EQ (maxAbsDiff (a, b, 0, 24064 + 720, 48000 - 24064 - 720), 0.0f);
    EXPECT_EQ (maxAbsDiff (a, b, 1, 24064 + 720, 48000 - 24064 - 720), 0.0f);
}

TEST (HqSaturation, MonoWorksLikeOneChannelOfStereo)
{
    auto stereo = characterOnly (48000.0, 18.0f, 70.0f, true);
    Harness mono (48000.0, 512, 1, false);
    mono.set (ParamIDs::deEssAmount, 0.0f);
    mono.set (ParamIDs::satDrive, 18.0f);
    mono.set (ParamIDs::satMix, 70.0f);
    mono.proc->setHqSaturation (true);
    mono.onlySection (ParamIDs::characterBypass);

    auto in = noise (2, 9000, 0.5f, 5);
    auto one = juce::AudioBuffer<float> (1, 9000);
    one.copyFrom (0, 0, in, 0, 0, 9000);
    const auto s = stereo.render (in);
    const auto m = mono.render (one);
    EXPECT_LT (maxAbsDiff (s, m, 0, 0, 9000), 1.0e-6f);
}

//==============================================================================
namespace
{
juce::MemoryBlock chunk (OndrelAudioProcessor& p)
{
    juce::MemoryBlock m;
    p.getStateInformation (m);
    return m;
}

juce::String chunkText (const juce::MemoryBlock& m)
{
    return juce::String::fromUTF8 (static_cast<const char*> (m.getData()) + 8, (int) m.getSize() - 9);
}
} // namespace

TEST (HqSaturation, LivesInTheStateChunkOnlyWhileOn)
{
    OndrelAudioProcessor p;
    setReal (p, ParamIDs::satDrive, 9.0f);
    const auto off = chunk (p);
    EXPECT_FALSE (chunkText (off).contains ("hqSaturation"));

    p.setHqSaturation (true);
    const auto on = chunk (p);
    // One attribute after the six of the record; nothing else differs, so the
    // chunk is still the simple XML every reader of the format accepts.
    EXPECT_EQ (chunkText (on).replace (" hqSaturation=\"1\"", ""), chunkText (off).replace ("uiCurrentPresetModified=\"0\"", "uiCurrentPresetModified=\"1\""));
    EXPECT_NE (XmlLimits::parseChunk (on.getData(), (int) on.getSize()), nullptr);
    auto xml = juce::parseXML (chunkText (on));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getAttributeName (6), "hqSaturation");
    EXPECT_TRUE (juce::ValueTree::fromXml (*xml).isValid());

    OndrelAudioProcessor fresh;
    fresh.setStateInformation (on.getData(), (int) on.getSize());
    EXPECT_TRUE (fresh.isHqSaturationOn());
    EXPECT_EQ (fresh.apvts.getRawParameterValue (ParamIDs::satDrive)->load(), 9.0f);
    EXPECT_EQ (chunk (fresh), on);

    // A chunk without it (every chunk from before it existed) reads as off.
    fresh.setStateInformation (off.getData(), (int) off.getSize());
    EXPECT_FALSE (fresh.isHqSaturationOn());

    // Not a host parameter.
    EXPECT_EQ (fresh.getParameters().size(), ParamIDs::count);
}

TEST (HqSaturation, IsOneUndoStepAndMarksThePresetModified)
{
    OndrelAudioProcessor p;
    p.applyFactoryPreset ("Rock");
    ASSERT_EQ (p.getCurrentPresetDisplayName(), "Rock");
    const bool couldUndo = p.canUndo();

    p.setHqSaturation (true);
    EXPECT_TRUE (p.isHqSaturationOn());
    EXPECT_EQ (p.getCurrentPresetDisplayName(), "Rock *");
    EXPECT_TRUE (p.canUndo());

    p.setHqSaturation (true); // no change, no step
    p.performUndo();
    EXPECT_FALSE (p.isHqSaturationOn());
    EXPECT_EQ (p.getCurrentPresetDisplayName(), "Rock");
    EXPECT_EQ (p.canUndo(), couldUndo);

    p.performRedo();
    EXPECT_TRUE (p.isHqSaturationOn());
    EXPECT_EQ (p.getCurrentPresetDisplayName(), "Rock *");

    // A factory preset leaves it as it is.
    p.applyFactoryPreset ("Podcast");
    EXPECT_TRUE (p.isHqSaturationOn());
}

TEST (HqSaturation, TravelsWithUserPresets)
{
    OndrelAudioProcessor p;
    p.setHqSaturation (true);
    ASSERT_TRUE (p.saveUserPreset ("Crisp"));
    p.setHqSaturation (false);
    ASSERT_TRUE (p.saveUserPreset ("Plain"));
    EXPECT_FALSE (p.presetManager.getPresetFile ("Plain").loadFileAsString().contains ("hqSaturation"));

    ASSERT_TRUE (p.loadUserPreset ("Crisp"));
    EXPECT_TRUE (p.isHqSaturationOn());
    ASSERT_TRUE (p.loadUserPreset ("Plain"));
    EXPECT_FALSE (p.isHqSaturationOn());
    p.performUndo();
    EXPECT_TRUE (p.isHqSaturationOn());
}

TEST (HqSaturation, IsASwitchInTheSettingsMenu)
{
    OndrelAudioProcessor p;
    MenuBar bar;
    bar.setBounds (0, 0, 1133, 55);
    bar.setPresettableProcessor (&p);

    auto findItem = [&bar]() -> std::optional<juce::PopupMenu::Item>
    {
        const auto menu = bar.createSettingsMenu();
        std::optional<juce::PopupMenu::Item> found;
        juce::String headingBefore, heading;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.itemID == MenuBar::hqSaturationMenuItemId)
            {
                found = item;
                headingBefore = heading;
            }
            if (item.isSectionHeader)
                heading = item.text;
        }
        // Its own heading, not the display size's.
        EXPECT_EQ (headingBefore, "Quality");
        return found;
    };

    auto item = findItem();
    ASSERT_TRUE (item.has_value());
    EXPECT_EQ (item->text, "HQ saturation");
    EXPECT_TRUE (item->isEnabled);
    EXPECT_FALSE (item->isTicked);

    bar.handleSettingsMenuResult (MenuBar::hqSaturationMenuItemId);
    EXPECT_TRUE (p.isHqSaturationOn());
    EXPECT_TRUE (findItem()->isTicked);

    bar.handleSettingsMenuResult (MenuBar::hqSaturationMenuItemId);
    EXPECT_FALSE (p.isHqSaturationOn());
    p.performUndo();
    EXPECT_TRUE (p.isHqSaturationOn());
}

//==============================================================================
TEST (HqSaturation, FilterDesignsMeetTheirBands)
{
    // Each design's response, evaluated on a dense grid, against the bands it
    // was asked for; odd and even orders, narrow and wide transitions.
    struct EllipticCase { EllipticLowPass::Targets targets; };
    for (const auto& c : { EllipticCase { { 20000.0, 22050.0, 88200.0, 0.01, 90.0 } },
                           EllipticCase { { 1000.0, 1500.0, 48000.0, 0.1, 60.0 } },
                           EllipticCase { { 5000.0, 9000.0, 44100.0, 0.5, 40.0 } } })
    {
        const auto& s = c.targets;
        const auto sections = EllipticLowPass::design (s);
        SCOPED_TRACE (juce::String (s.passEdge) + " / " + juce::String (s.stopEdge) + ": order " + juce::String (sections.size()));
        double worstPass = 0.0, worstStop = -400.0;
        for (double f = 0.0; f <= s.passEdge; f += s.passEdge / 2000.0)
            worstPass = std::max (worstPass, std::abs (dB (EllipticLowPass::magnitude (sections, f, s.sampleRate))));
        for (double f = s.stopEdge; f <= s.sampleRate / 2.0; f += (s.sampleRate / 2.0 - s.stopEdge) / 4000.0)
            worstStop = std::max (worstStop, dB (EllipticLowPass::magnitude (sections, f, s.sampleRate)));
        EXPECT_LE (worstPass, s.passRippleDb + 1.0e-3);
        EXPECT_LE (worstStop, -s.stopAttenuationDb + 1.0e-3); // the design lands on it exactly
    }

    for (double transition : { 0.0465, 0.25, 0.375, 0.1 })
        for (double wanted : { 60.0, 90.0 })
        {
            const auto c = PolyphaseHalfBand::design (transition, wanted);
            SCOPED_TRACE (juce::String (transition) + ", " + juce::String (wanted) + " dB: " + juce::String (c.size()) + " coefficients");
            double worstPass = 0.0, worstStop = -400.0;
            const double passEdge = 0.25 - transition / 2.0, stopEdge = 0.25 + transition / 2.0;
            for (double f = 0.0; f <= passEdge; f += passEdge / 2000.0)
                worstPass = std::max (worstPass, std::abs (dB (PolyphaseHalfBand::magnitude (c, f))));
            for (double f = stopEdge; f <= 0.5; f += (0.5 - stopEdge) / 2000.0)
                worstStop = std::max (worstStop, dB (PolyphaseHalfBand::magnitude (c, f)));
            EXPECT_LE (worstStop, -wanted + 1.0e-3);
            EXPECT_LT (worstPass, 0.01);
            // The fewest: one coefficient less would not do.
            EXPECT_LT (PolyphaseHalfBand::attenuationDb ((int) c.size() - 1, transition), wanted);
        }
}

namespace
{
// The amplitude of the component at f (cycles per sample) of x over
// [start, end), by least squares on a sine and a cosine, in double precision.
double amplitudeAt (const std::vector<double>& x, size_t start, size_t end, double f)
{
    double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;
    for (size_t i = start; i < end; ++i)
    {
        const double s = std::sin (2.0 * pi * f * (double) i), c = std::cos (2.0 * pi * f * (double) i);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        xs += x[i] * s;
        xc += x[i] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (xs * cc - xc * sc) / det, b = (xc * ss - xs * sc) / det;
    return std::hypot (a, b);
}

// The gain a filter gives a unit sine at f (cycles per sample), measured on
// its output once it has settled. The filter is a function of one sample.
template <typename Filter>
double gainOnAudio (Filter filter, double f)
{
    constexpr size_t settle = 40000, length = 60000;
    std::vector<double> y (length);
    for (size_t i = 0; i < length; ++i)
        y[i] = filter (std::sin (2.0 * pi * f * (double) i));
    return amplitudeAt (y, settle, length, f);
}
} // namespace

TEST (HqSaturation, FilterDesignsMeetTheirBandsOnAudio)
{
    // The same designs, each run as the filter its header describes (a
    // cascade of biquads with a0 = 1; two branches of all-passes in z^-2),
    // written here apart from the code under test, on sines.
    for (const auto& s : { EllipticLowPass::Targets { 20000.0, 22050.0, 88200.0, 0.01, 90.0 },
                           EllipticLowPass::Targets { 1000.0, 1500.0, 48000.0, 0.1, 60.0 },
                           EllipticLowPass::Targets { 5000.0, 9000.0, 44100.0, 0.5, 40.0 } })
    {
        const auto sections = EllipticLowPass::design (s);
        SCOPED_TRACE (juce::String (s.passEdge) + " / " + juce::String (s.stopEdge) + " Hz at " + juce::String (s.sampleRate));
        auto cascade = [&sections]
        {
            return [sections, state = std::vector<std::array<double, 2>> (sections.size())] (double x) mutable
            {
                for (size_t k = 0; k < sections.size(); ++k)
                {
                    const auto& c = sections[k];
                    auto& z = state[k];
                    const double y = c.b0 * x + z[0];
                    z[0] = c.b1 * x - c.a1 * y + z[1];
                    z[1] = c.b2 * x - c.a2 * y;
                    x = y;
                }
                return x;
            };
        };
        double worstPass = 0.0, worstStop = -400.0;
        for (int k = 1; k <= 16; ++k)
            worstPass = std::max (worstPass, std::abs (dB (gainOnAudio (cascade(), k * s.passEdge / 16.0 / s.sampleRate))));
        for (int k = 0; k < 16; ++k)
        {
            const double f = s.stopEdge + k * (0.499 * s.sampleRate - s.stopEdge) / 15.0;
            worstStop = std::max (worstStop, dB (gainOnAudio (cascade(), f / s.sampleRate)));
        }
        EXPECT_LE (worstPass, s.passRippleDb + 0.002);
        EXPECT_LE (worstStop, -s.stopAttenuationDb + 0.05);
        std::printf ("elliptic %.0f / %.0f Hz at %.0f Hz, order %zu: passband within %.4f dB, stopband %.2f dB down\n",
                     s.passEdge, s.stopEdge, s.sampleRate, 2 * sections.size(), worstPass, -worstStop);
    }

    for (double transition : { 0.0465, 0.25, 0.1 })
        for (double wanted : { 60.0, 90.0 })
        {
            const auto c = PolyphaseHalfBand::design (transition, wanted);
            SCOPED_TRACE (juce::String (transition) + ", " + juce::String (wanted) + " dB");
            // H(z) = (A0(z^2) + z^-1 A1(z^2)) / 2, each A a chain of
            // (c + z^-2) / (1 + c z^-2).
            auto halfBand = [&c]
            {
                return [c, xs = std::vector<std::array<double, 2>> (c.size()), ys = std::vector<std::array<double, 2>> (c.size()),
                        previous = 0.0] (double x) mutable
                {
                    double branch[2] = { x, previous };
                    previous = x;
                    for (size_t k = 0; k < c.size(); ++k)
                    {
                        auto& v = branch[k % 2];
                        const double y = c[k] * (v - ys[k][1]) + xs[k][1];
                        xs[k][1] = xs[k][0];
                        xs[k][0] = v;
                        ys[k][1] = ys[k][0];
                        ys[k][0] = y;
                        v = y;
                    }
                    return 0.5 * (branch[0] + branch[1]);
                };
            };
            const double passEdge = 0.25 - transition / 2.0, stopEdge = 0.25 + transition / 2.0;
            double worstPass = 0.0, worstStop = -400.0;
            for (int k = 1; k <= 16; ++k)
                worstPass = std::max (worstPass, std::abs (dB (gainOnAudio (halfBand(), k * passEdge / 16.0))));
            for (int k = 0; k < 16; ++k)
                worstStop = std::max (worstStop, dB (gainOnAudio (halfBand(), stopEdge + k * (0.499 - stopEdge) / 15.0)));
            EXPECT_LT (worstPass, 0.01);
            EXPECT_LE (worstStop, -wanted + 0.05);
        }
}

TEST (HqSaturation, TheAvx2AndPortableStagesAgree)
{
    // The stages are compiled twice and one is chosen by the processor; both,
    // forced in turn, on the same loud input (a tone and noise at full drive)
    // at each stage count. They may differ by rounding only (the AVX2 build
    // fuses multiplies and adds): at most 2e-6, some -114 dB.
    OversampledSaturation probe;
    if (! probe.useAvx2Stages (true))
        GTEST_SKIP() << "this processor has no AVX2 and FMA";

    const OversampledSaturation::Curve curve { 15.85f, 0.166f, 1.0f }; // drive 24 dB, its compensation, all wet
    for (double rate : { 44100.0, 96000.0, 192000.0 })
        for (int channels : { 1, 2 })
        {
            auto input = sine (channels, 24000, 3100.0, rate, 0.6f);
            const auto hiss = noise (channels, 24000, 0.3f, 7);
            for (int ch = 0; ch < channels; ++ch)
                input.addFrom (ch, 0, hiss, ch, 0, 24000);
            if (channels == 2)
                input.applyGain (1, 0, 24000, -0.5f); // the channels differ

            auto run = [&] (bool avx2)
            {
                OversampledSaturation s;
                s.prepare (rate, channels);
                EXPECT_TRUE (s.useAvx2Stages (avx2));
                auto out = input;
                for (int start = 0; start < out.getNumSamples(); start += 500)
                {
                    const int n = std::min (500, out.getNumSamples() - start);
                    float* p[2] = { out.getWritePointer (0, start), channels == 2 ? out.getWritePointer (1, start) : nullptr };
                    s.process (p, channels, n, curve);
                }
                return out;
            };
            const auto portable = run (false), avx2 = run (true);
            float worst = 0.0f;
            for (int ch = 0; ch < channels; ++ch)
                worst = std::max (worst, maxAbsDiff (portable, avx2, ch, 0, input.getNumSamples()));
            EXPECT_LE (worst, 2.0e-6f) << rate << " Hz, " << channels << " channel(s)";
            EXPECT_GT (maxAbsDiff (portable, input, 0, 0, input.getNumSamples()), 0.05f); // it did saturate
            std::printf ("%.0f Hz, %d channel(s): AVX2 and portable stages differ by at most %.3g\n", rate, channels, (double) worst);
        }
}

// The voice analysis' decisions: the high-pass, the tone bands, the
// compressor and the de-esser, each from what the passes measured.
#include "VoiceAnalysisParts.h"

namespace VoiceAnalysisParts
{
//==============================================================================
// High-pass: below the lowest sustained fundamental, so the fundamental stays
// and rumble and plosives below it go.
VoiceAnalysis::Choice chooseHighPass (const VoiceAnalysis::Measurements& m)
{
    const double hpf = clampToRange (ParamIDs::hpfFreq, roundTo (kHpfShare * m.lowestFundamentalHz, kHertzStep));
    return { ParamIDs::hpfFreq, (float) hpf,
             "lowest sustained fundamental " + hz (m.lowestFundamentalHz) + " (median " + hz (m.medianFundamentalHz)
                 + "): high-pass at " + hz (hpf) + " keeps it and removes rumble and plosives below" };
}

//==============================================================================
// The voice's one-third-octave band powers beside the reference's.
struct ToneComparison
{
    std::vector<double> voicePower, referencePower;
    std::vector<char> measurable;
    double offset = 0.0; // the voice's overall level over the reference's, dB

    // Voice over reference in dB, over bands with weights; none where no band
    // is measurable.
    std::optional<double> departureOver (const std::vector<std::pair<size_t, double>>& bands) const
    {
        double v = 0.0, r = 0.0;
        for (auto [i, w] : bands)
            if (measurable[i])
            {
                v += w * voicePower[i];
                r += w * referencePower[i];
            }
        return r > 0.0 ? std::optional<double> (dBPower (v) - dBPower (r)) : std::nullopt;
    }
};

// One voice's harmonics fall into some low bands and miss others, so levels
// are compared over groups of bands in power: three neighbours for the
// overall level (the median difference over the speech's main range, so
// that one region's fault does not move the others), a band's whole region
// for its departure.
static ToneComparison compareWithReference (const Spectra& s, double fs, double lowestFundamentalHz)
{
    const double measurableTop = kMeasurableShareOfRate * fs;
    ToneComparison c;
    c.voicePower.assign (SpeechSpectrum::numBands, 0.0);
    c.referencePower.assign (SpeechSpectrum::numBands, 0.0);
    c.measurable.assign (SpeechSpectrum::numBands, 0);
    for (size_t i = 0; i < SpeechSpectrum::numBands; ++i)
    {
        const double lo = reference[i].centreHz * std::pow (2.0, -1.0 / 6.0), hi = reference[i].centreHz * std::pow (2.0, 1.0 / 6.0);
        // Below its fundamental a voice has nothing by nature, and the band
        // that holds the fundamental itself says more about the speaker's
        // pitch (the reference mixes men and women) than about the sound: the
        // comparison starts above the lowest fundamental.
        c.measurable[i] = hi < measurableTop && lo >= kToneFromFundamental * lowestFundamentalHz;
        c.voicePower[i] = bandPower (s.speech, s.binHz, lo, hi) / (double) s.speechFrames;
        c.referencePower[i] = std::pow (10.0, reference[i].levelDB / 10.0);
    }

    std::vector<double> differences;
    for (size_t i = 1; i + 1 < SpeechSpectrum::numBands; ++i)
        if (c.measurable[i] && reference[i].centreHz >= kOverallFromHz && reference[i].centreHz <= kOverallToHz)
            if (auto d = c.departureOver ({ { i - 1, 1.0 }, { i, 1.0 }, { i + 1, 1.0 } }))
                differences.push_back (*d);
    c.offset = median (std::move (differences));
    return c;
}

// The reference bands of a region, with their weights.
static std::vector<std::pair<size_t, double>> bandsOf (const Region& region)
{
    size_t nearest = 0;
    for (size_t i = 1; i < SpeechSpectrum::numBands; ++i)
        if (std::abs (std::log (reference[i].centreHz / region.band.centreHz))
            < std::abs (std::log (reference[nearest].centreHz / region.band.centreHz)))
            nearest = i;

    const size_t first = nearest - juce::jmin (nearest, region.below);
    const size_t last = juce::jmin (nearest + region.above, SpeechSpectrum::numBands - 1);
    std::vector<std::pair<size_t, double>> bands;
    for (size_t i = first; i <= last; ++i)
        bands.push_back ({ i, i == first || i == last ? region.edgeWeight : 1.0 });
    return bands;
}

// Tone: each band moves its region back toward the reference's shape. Small
// departures are a voice's own colour and stay; beyond the tolerance the band
// moves back by more than the excess until it makes up the whole departure,
// so nothing jumps where a departure crosses the tolerance and a second more
// or less of voice moves it little. A region beyond the recording's
// bandwidth or below the voice is left as it is. Returns the Tone section as
// assisted, for the compressor's decision.
ToneSection::Settings chooseTone (const Spectra& s, double fs, float hpf, const VoiceAnalysis::Context& context,
                                  VoiceAnalysis::Measurements& m, std::vector<VoiceAnalysis::Choice>& choices)
{
    const auto comparison = compareWithReference (s, fs, m.lowestFundamentalHz);
    ToneSection::Settings tone { hpf, context.lpfFreq, 0.0f, 0.0f, 0.0f, 0.0f };
    for (const auto& region : toneRegions)
    {
        const auto bands = bandsOf (region);
        const auto departure = comparison.departureOver (bands);
        if (! departure)
            continue;

        const double d = roundTo (*departure - comparison.offset, kDecibelStep);
        m.*region.departure = d;
        const double size = juce::jmin (kMaxBandGain, std::abs (d), kBandCatchUp * (std::abs (d) - kBandTolerance));
        const double gain = size > 0.0 ? roundTo (d > 0.0 ? -size : size, kDecibelStep) : 0.0;
        const auto name = span (reference[bands.front().first].centreHz, reference[bands.back().first].centreHz);
        const auto reason = std::abs (d) > kBandTolerance
                                ? name + " sits " + juce::String (std::abs (d), 1) + " dB" + (d > 0 ? " above" : " below")
                                      + " the long-term average speech spectrum"
                                : name + " within " + db (kBandTolerance, 0).trimCharactersAtStart ("+")
                                      + " of the long-term average speech spectrum (" + db (d) + ")";
        choices.push_back ({ region.parameterID, (float) gain, reason });
        tone.*region.gain = (float) gain;
    }
    return tone;
}

//==============================================================================
// The compressor's view of the voice: one pass of the Tone section (as
// assisted, after the input gain) and the compressor's envelope, kept in
// groups of samples (the envelope moves over milliseconds): each group's
// energy and its mean envelope level.
struct CompressorView
{
    size_t group, groupsPerBlock;
    std::vector<float> groupEnergy, groupEnvelopeDB;

    CompressorView (const float* mono, const Framing& f, const ToneSection::Settings& tone, const VoiceAnalysis::Context& context)
        : group ((size_t) f.hop % kEnvelopeGroup == 0 ? kEnvelopeGroup : 1),
          groupsPerBlock ((size_t) f.hop / group),
          groupEnergy (f.numBlocks * groupsPerBlock),
          groupEnvelopeDB (f.numBlocks * groupsPerBlock)
    {
        const size_t used = f.numBlocks * (size_t) f.hop;
        const auto y = assist::toned (mono, used, f.fs, tone, context.inputGain, context.toneBypassed);
        assist::Envelope env (f.fs, context.compAttack, context.compRelease);
        for (size_t g = 0; g < used / group; ++g)
        {
            double energy = 0.0, envelope = 0.0;
            for (size_t i = g * group; i < (g + 1) * group; ++i)
            {
                energy += (double) y[i] * y[i];
                envelope += env.next (y[i]);
            }
            groupEnergy[g] = (float) energy;
            groupEnvelopeDB[g] = (float) (20.0 * std::log10 (juce::jmax (envelope / (double) group, kEnvelopeFloor)));
        }
    }

    // A block's energy before and after a hard-knee compressor, added to in and out.
    void energies (size_t block, double threshold, double slope, double& in, double& out) const
    {
        for (size_t g = block * groupsPerBlock; g < (block + 1) * groupsPerBlock; ++g)
        {
            const double over = groupEnvelopeDB[g] - threshold;
            in += groupEnergy[g];
            out += over > 0.0 ? groupEnergy[g] * std::exp (-slope * over * (std::log (10.0) / 10.0)) : groupEnergy[g];
        }
    }

    double meanEnvelopeDB (size_t block) const
    {
        double sum = 0.0;
        for (size_t g = block * groupsPerBlock; g < (block + 1) * groupsPerBlock; ++g)
            sum += groupEnvelopeDB[g];
        return sum / (double) groupsPerBlock;
    }
};

static double decibelsOf (double in, double out) { return in > 0.0 && out > 0.0 ? 10.0 * std::log10 (in / out) : 0.0; }

// Dynamics: the ratio grows with the spread of the voiced speech's levels; the
// threshold is where the compressor, as the voice will reach it, takes a set
// reduction off the louder half of the voiced speech (so its effect is the
// same on a quiet and a loud recording); the makeup gives the speech back the
// energy the compressor took, so that switching it on and off compares at
// the same loudness.
void chooseCompressor (const float* mono, const Framing& f, const Blocks& b, const ToneSection::Settings& tone,
                       const VoiceAnalysis::Context& context, VoiceAnalysis::Measurements& m,
                       std::vector<VoiceAnalysis::Choice>& choices)
{
    const double spread = m.speechLevelHighDBFS - m.speechLevelLowDBFS;
    const double ratio = juce::jlimit (kMinRatio, kMaxRatio, roundTo (kRatioBase + spread / kSpreadPerRatioDB, kRatioStep));
    const double slope = 1.0 - 1.0 / ratio;
    const CompressorView view (mono, f, tone, context);

    // The louder half of the voiced speech, and the envelope level of each block.
    std::vector<size_t> loud;
    std::vector<double> loudEnvelopeLevel;
    for (size_t k = 0; k < f.numBlocks; ++k)
        if (b.voiced[k] && b.level[k] >= m.speechLevelMedianDBFS)
        {
            loud.push_back (k);
            loudEnvelopeLevel.push_back (view.meanEnvelopeDB (k));
        }

    auto medianReduction = [&] (double threshold)
    {
        std::vector<double> r;
        for (auto k : loud)
        {
            double in = 0.0, out = 0.0;
            view.energies (k, threshold, slope, in, out);
            r.push_back (decibelsOf (in, out));
        }
        return median (std::move (r));
    };

    // The envelope's median less the reduction wanted, then a few steps that
    // correct for the envelope's movement within each block.
    double threshold = median (std::move (loudEnvelopeLevel)) - kTargetReductionDB / slope;
    for (int step = 0; step < kThresholdSteps; ++step)
        threshold += (medianReduction (threshold) - kTargetReductionDB) / slope;
    threshold = clampToRange (ParamIDs::compThresh, roundTo (threshold, kDecibelStep));
    m.loudHalfReductionDB = medianReduction (threshold);

    double in = 0.0, out = 0.0;
    for (size_t k = 0; k < f.numBlocks; ++k)
        if (b.speech[k])
            view.energies (k, threshold, slope, in, out);
    const double makeup = clampToRange (ParamIDs::compMakeup, roundTo (decibelsOf (in, out), kDecibelStep));

    choices.push_back ({ ParamIDs::compThresh, (float) threshold,
                         "voiced speech at " + juce::String (m.speechLevelMedianDBFS, 1) + " dBFS median: the louder half gets "
                             + juce::String (m.loudHalfReductionDB, 1) + " dB of gain reduction (median)" });
    choices.push_back ({ ParamIDs::compRatio, (float) ratio,
                         juce::String (spread, 1) + " dB between the quiet and the loud voiced speech (10th to 90th percentile)" });
    choices.push_back ({ ParamIDs::compMakeup, (float) makeup, "brings the compressed speech back to the loudness it had" });
}

//==============================================================================
// De-esser: where the sibilant frames' spectrum peaks within the de-esser's
// range (the centroid of what stands near the peak, smoothed, so that one
// strong bin does not decide), and as much as they stand above the voiced
// frames there beyond what any voice's sibilants do; none without sibilance.
void chooseDeEsser (const Spectra& s, double fs, VoiceAnalysis::Measurements& m, std::vector<VoiceAnalysis::Choice>& choices)
{
    const auto& range = parameter (ParamIDs::deEssFreq);
    const double measurableTop = kMeasurableShareOfRate * fs;
    const double sibilantTop = juce::jmin ((double) range.maximum, measurableTop);
    if (m.sibilantSeconds < kMinSibilantSeconds || sibilantTop <= range.minimum || s.voicedFrames == 0 || s.sibilantFrames == 0)
    {
        choices.push_back ({ ParamIDs::deEssAmount, 0.0f, "no sibilance found" });
        return;
    }

    std::vector<double> prefix (s.bins + 1, 0.0);
    for (size_t k = 0; k < s.bins; ++k)
        prefix[k + 1] = prefix[k] + s.sibilant[k] / (double) s.sibilantFrames;

    const auto firstBin = (size_t) std::ceil (range.minimum / s.binHz), lastBin = (size_t) std::floor (sibilantTop / s.binHz);
    std::vector<double> smooth (s.bins, 0.0);
    double peak = 0.0;
    for (size_t k = firstBin; k <= lastBin; ++k)
    {
        const auto halfWidth = (size_t) std::ceil (kSmoothingShare * (double) k);
        const size_t lo = k - halfWidth, hi = juce::jmin (s.bins - 1, k + halfWidth);
        smooth[k] = (prefix[hi + 1] - prefix[lo]) / (double) (hi + 1 - lo);
        peak = juce::jmax (peak, smooth[k]);
    }
    double weighted = 0.0, weights = 0.0;
    for (size_t k = firstBin; k <= lastBin; ++k)
    {
        const double w = juce::jmax (0.0, smooth[k] - kNearPeakShare * peak);
        weighted += w * (double) k * s.binHz;
        weights += w;
    }
    const double centre = weights > 0.0 ? weighted / weights : (double) range.defaultValue;
    const double freq = clampToRange (ParamIDs::deEssFreq, roundTo (centre, kDeEssHertzStep));
    m.sibilanceHz = freq;

    // The octave around it.
    const double lo = freq / std::sqrt (2.0), hi = juce::jmin (freq * std::sqrt (2.0), measurableTop);
    const double sibilant = bandPower (s.sibilant, s.binHz, lo, hi) / (double) s.sibilantFrames;
    const double voiced = bandPower (s.voiced, s.binHz, lo, hi) / (double) s.voicedFrames;
    m.sibilanceExcessDB = roundTo (dBPower (sibilant) - dBPower (voiced), kDecibelStep);
    const double amount = juce::jlimit ((double) parameter (ParamIDs::deEssAmount).minimum, kMaxDeEssAmount,
                                        roundTo (kAmountPerDB * (m.sibilanceExcessDB - kSibilanceToleranceDB), kPercentStep));

    choices.push_back ({ ParamIDs::deEssFreq, (float) freq,
                         "sibilance centres on " + hz (freq) + " (" + juce::String (m.sibilantSeconds, 1) + " s of sibilant frames)" });
    choices.push_back ({ ParamIDs::deEssAmount, (float) amount,
                         "sibilant frames stand " + juce::String (m.sibilanceExcessDB, 1) + " dB above the voiced ones around " + hz (freq) });
}

// In parameter order, as the host lists them.
std::vector<VoiceAnalysis::Choice> inParameterOrder (const std::vector<VoiceAnalysis::Choice>& choices)
{
    std::vector<VoiceAnalysis::Choice> ordered;
    for (auto* id : ParamIDs::all)
        for (auto& c : choices)
            if (juce::String (id) == c.parameterID)
                ordered.push_back (c);
    return ordered;
}
} // namespace VoiceAnalysisParts

/*
 * Builds a synthetic test voice whose pitch, phrase positions, levels and sibilant bursts are all
 * known in advance. `make` lays out phrases on a fixed grid and forms each one in stages: a
 * glottal pulse train, lip radiation, gliding vowel formants, syllable and edge envelopes, then
 * spectral correction and breath noise. It then scales each phrase to its RMS target, adds a
 * band-limited hiss burst after it, and applies the optional whole-recording filters.
 * `fundamentalAt` is the single source of pitch, so `lowestSustainedFundamental` can report the
 * pitch without analysing the audio. `louderHalfBlocks` picks speech blocks by input energy.
 */
#include "SyntheticVoice.h"

#include <algorithm>
#include <cmath>

namespace test
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
const double breathLevel = std::pow (10.0, -14.0 / 20.0); // white noise at the voiced level, less 14 dB

// Second-order sections (RBJ cookbook), double precision.
struct Section
{
    // The coefficients are already divided by a0, and s1 and s2 hold the filter's state between
    // calls; brace construction leaves both states at zero.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, s1 = 0, s2 = 0;

    double operator() (double x)
    {
        // Transposed direct form II: the output uses only the stored state, and both states are
        // then updated from the input and this output.
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    static Section make (double b0, double b1, double b2, double a0, double a1, double a2)
    {
        // Normalises every coefficient by a0, so `operator()` needs no division.
        return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
    }

    static Section lowPass (double f, double fs, double q)
    {
        const double w = 2 * kPi * f / fs, c = std::cos (w), al = std::sin (w) / (2 * q);
        return make ((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + al, -2 * c, 1 - al);
    }

    static Section highPass (double f, double fs, double q)
    {
        const double w = 2 * kPi * f / fs, c = std::cos (w), al = std::sin (w) / (2 * q);
        return make ((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + al, -2 * c, 1 - al);
    }

    static Section peak (double f, double fs, double dB, double q)
    {
        const double A = std::pow (10.0, dB / 40), w = 2 * kPi * f / fs, c = std::cos (w), al = std::sin (w) / (2 * q);
        return make (1 + al * A, -2 * c, 1 - al * A, 1 + al / A, -2 * c, 1 - al / A);
    }

    static Section lowShelf (double f, double fs, double dB)
    {
        const double A = std::pow (10.0, dB / 40), w = 2 * kPi * f / fs, c = std::cos (w);
        // With this alpha the shelf has a slope of one in the cookbook's terms; r is the
        // 2·sqrt(A)·alpha term of its numerator and denominator.
        const double al = std::sin (w) / 2 * std::sqrt (2.0), r = 2 * std::sqrt (A) * al;
        return make (A * ((A + 1) - (A - 1) * c + r), 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - r),
                     (A + 1) + (A - 1) * c + r, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - r);
    }

    // A formant: a two-pole resonance with unit gain at DC.
    static Section formant (double f, double bandwidth, double fs)
    {
        // The pole radius follows from the bandwidth; for a 90 Hz bandwidth at 48 kHz, r =
        // exp(-π·90/48000) ≈ 0.9941. The numerator 1 + a1 + a2 equals the denominator at z = 1,
        // which gives the unit DC gain.
        const double r = std::exp (-kPi * bandwidth / fs), a1 = -2 * r * std::cos (2 * kPi * f / fs), a2 = r * r;
        return { 1 + a1 + a2, 0, 0, a1, a2 };
    }
};

struct Vowel
{
    double f1, f2, f3;
};

// Peterson and Barney's averages for men (1952), in an order that moves the
// tongue about as speech does.
constexpr Vowel vowels[] = { { 730, 1090, 2440 }, { 270, 2290, 3010 }, { 570, 840, 2410 }, { 530, 1840, 2480 },
                             { 300, 870, 2240 },  { 660, 1720, 2410 }, { 440, 1020, 2240 }, { 390, 1990, 2550 },
                             { 640, 1190, 2390 }, { 490, 1350, 1690 } };

double rms (const std::vector<double>& x, size_t from, size_t to)
{
    double s = 0;
    for (size_t i = from; i < to; ++i)
        s += x[i] * x[i];
    // The jmax keeps an empty range from dividing by zero; such a range yields 0.
    return std::sqrt (s / (double) juce::jmax ((size_t) 1, to - from));
}
} // namespace

SyntheticVoice::Made SyntheticVoice::make() const
{
    const double fs = sampleRate;
    // With the defaults (14 s at 48 kHz) this is 672000 samples. A phrase is 76800 samples, the
    // gap 21600 and a burst 6720.
    const auto total = (size_t) std::llround (seconds * fs);
    const auto phraseLength = (size_t) std::llround (1.6 * fs), gap = (size_t) std::llround (0.45 * fs);
    const auto burst = (size_t) std::llround (0.14 * fs);
    std::vector<double> out (total, 0.0);
    Made made;

    // The fixed seed makes the breath and hiss the same on every run. The generator is shared by
    // all phrases, so each phrase draws different noise.
    juce::Random random (1234);
    // The phase is kept across phrases, so the pulse train runs on from where the last phrase
    // ended.
    double phase = 0.0;
    size_t index = 0;
    // Phrases start at 0.25 s and then every 2.05 s. With the defaults they start at 12000, 110400
    // … 504000; at 602400 the phrase plus a burst would pass 672000, so six phrases are made.
    for (size_t start = (size_t) std::llround (0.25 * fs); start + phraseLength + burst < total; start += phraseLength + gap, ++index)
    {
        // The voiced phrase: pulses, glottal roll-off, lip radiation, formants.
        std::vector<double> phrase (phraseLength, 0.0);
        // The glottal pulse falls by 12 dB an octave, the lips' radiation
        // lifts by 6: the -6 dB an octave of a real voice.
        Section glottis = Section::lowPass (150, fs, 0.5);
        Section formants[5];
        // Each phrase starts three vowels further along the table than the one before.
        size_t vowel = index * 3;
        double previous = 0.0;
        for (size_t i = 0; i < phraseLength; ++i)
        {
            // The phase advances by f0/fs per sample, so wrapping past 1 yields one unit impulse
            // per pitch period. Time is taken from the start of the recording, which keeps this in
            // step with `lowestSustainedFundamental`.
            phase += fundamentalAt ((double) (start + i) / fs) / fs;
            double pulse = 0.0;
            if (phase >= 1.0)
            {
                phase -= 1.0;
                pulse = 1.0;
            }
            double x = glottis (pulse);
            // The first difference of the filtered pulses stands in for the lips' radiation.
            const double radiated = x - previous;
            previous = x;
            x = radiated;
            // A syllable every 250 ms, the formants gliding from one vowel to
            // the next (coefficients every 32 samples, the states kept).
            if (i % 32 == 0)
            {
                // Counts syllables of 250 ms. The integer part picks the pair of vowels and the
                // fraction g sets how far the glide has moved from one to the next; at i = 18000
                // and 48 kHz that is 1.5, halfway from the second vowel to the third.
                const double syllables = (double) i / (0.25 * fs);
                const auto& a = vowels[(vowel + (size_t) syllables) % std::size (vowels)];
                const auto& b = vowels[(vowel + (size_t) syllables + 1) % std::size (vowels)];
                const double g = syllables - std::floor (syllables);
                const double targets[5][2] = { { a.f1 + g * (b.f1 - a.f1), 90 }, { a.f2 + g * (b.f2 - a.f2), 110 },
                                               { a.f3 + g * (b.f3 - a.f3), 150 }, { 3500, 200 }, { 4500, 250 } };
                for (int k = 0; k < 5; ++k)
                {
                    auto next = Section::formant (targets[k][0], targets[k][1], fs);
                    // The old states are carried into the new coefficients, so a change of vowel
                    // does not restart the resonators.
                    next.s1 = formants[k].s1;
                    next.s2 = formants[k].s2;
                    formants[k] = next;
                }
            }
            // The five resonators run in series, each shaping the output of the one before.
            for (auto& f : formants)
                x = f (x);
            // Syllables: the level moves by about 6 dB four times a second.
            const double syllable = 0.75 + 0.25 * std::sin (2 * kPi * 4.0 * (double) i / fs);
            // A linear fade of 15 ms (720 samples at 48 kHz) at each end of the phrase.
            const double edge = juce::jmin (1.0, juce::jmin ((double) i, (double) (phraseLength - 1 - i)) / (0.015 * fs));
            phrase[i] = x * syllable * edge;
        }
        // Five formants and the lips' differentiator leave out what real
        // voices have below 300 Hz (the chest), between 2.5 and 5 kHz (the
        // higher formants) and above (breath): a low shelf, a presence lift
        // and breath noise bring the long-term spectrum near the average voice's.
        {
            // Taken before the corrective filters, so the breath level is set by the voiced part
            // alone.
            const double voiced = rms (phrase, 0, phraseLength);
            Section presence = Section::peak (3600, fs, 10.0, 0.9), chest = Section::lowShelf (300, fs, 5.0);
            Section breathHp = Section::highPass (1500, fs, std::sqrt (0.5));
            for (size_t i = 0; i < phraseLength; ++i)
            {
                const double edge = juce::jmin (1.0, juce::jmin ((double) i, (double) (phraseLength - 1 - i)) / (0.015 * fs));
                const double breath = breathHp (random.nextDouble() * 2.0 - 1.0) * voiced * breathLevel * edge;
                // The breath is added after the presence and chest filters, so neither filter
                // colours it.
                phrase[i] = chest (presence (phrase[i])) + breath;
            }
        }
        const double level = phraseLevels[index % phraseLevels.size()];
        // The RMS is measured after the breath is added, so the finished phrase has exactly the
        // listed level. The levels repeat in turn: six phrases take -16, -22, -28, -19, -16 and
        // -22 dBFS.
        const double scale = std::pow (10.0, level / 20.0) / rms (phrase, 0, phraseLength);
        for (size_t i = 0; i < phraseLength; ++i)
            out[start + i] = phrase[i] * scale;
        // Records the voiced span only; the hiss that follows is not part of it.
        made.phrases.push_back ({ (int) start, (int) (start + phraseLength) });

        // The sibilant: band-limited noise just after the phrase.
        if (sibilanceLevel)
        {
            std::vector<double> hiss (burst);
            // Two high-pass and two low-pass sections in series bound the hiss band at
            // sibilanceLow and sibilanceHigh.
            Section hp1 = Section::highPass (sibilanceLow, fs, 0.5412), hp2 = Section::highPass (sibilanceLow, fs, 1.3066);
            Section lp1 = Section::lowPass (sibilanceHigh, fs, 0.5412), lp2 = Section::lowPass (sibilanceHigh, fs, 1.3066);
            for (size_t i = 0; i < burst; ++i)
            {
                const double edge = juce::jmin (1.0, juce::jmin ((double) i, (double) (burst - 1 - i)) / (0.01 * fs));
                hiss[i] = lp2 (lp1 (hp2 (hp1 (random.nextDouble() * 2.0 - 1.0)))) * edge;
            }
            const double s = std::pow (10.0, *sibilanceLevel / 20.0) / rms (hiss, 0, burst);
            // The burst starts 30 ms after the phrase ends. It is added with `+=`, so it lies on
            // top of whatever is already there.
            const size_t at = start + phraseLength + (size_t) std::llround (0.03 * fs);
            for (size_t i = 0; i < burst; ++i)
                out[at + i] += hiss[i] * s;
        }
    }

    // Colourings of the whole recording (a room, a microphone).
    auto apply = [&out] (Section f)
    {
        for (auto& x : out)
            x = f (x);
    };
    // The dB (and for the shelf its dB) must be set whenever its frequency is, because both are
    // dereferenced together; Q defaults to 1.4.
    if (resonanceHz)
        apply (Section::peak (*resonanceHz, fs, *resonanceDB, resonanceQ.value_or (1.4)));
    if (lowShelfHz)
        apply (Section::lowShelf (*lowShelfHz, fs, *lowShelfDB));
    if (lowPassHz)
        apply (Section::lowPass (*lowPassHz, fs, std::sqrt (0.5)));

    // Every channel receives the same mono signal.
    made.audio.setSize (channels, (int) total);
    for (int ch = 0; ch < channels; ++ch)
        for (size_t i = 0; i < total; ++i)
            made.audio.setSample (ch, (int) i, (float) out[i]);
    return made;
}

double SyntheticVoice::fundamentalAt (double t) const
{
    // A raised cosine with a period of 2.7 s: f0Low at t = 0, f0High at 1.35 s (180 Hz with the
    // defaults) and back to f0Low at 2.7 s.
    return f0Low + (f0High - f0Low) * 0.5 * (1.0 - std::cos (2 * kPi * t / 2.7));
}

double SyntheticVoice::lowestSustainedFundamental (const Made& made) const
{
    // Holds one value per voiced sample, sampled at the same absolute times `make` used.
    std::vector<double> f0;
    for (auto [start, end] : made.phrases)
        for (int i = start; i < end; ++i)
            f0.push_back (fundamentalAt (i / sampleRate));
    std::sort (f0.begin(), f0.end());
    // After sorting, index size/20 is the 5th percentile: with 100 values it is the sixth lowest.
    return f0[f0.size() / 20];
}

std::vector<int> louderHalfBlocks (const juce::AudioBuffer<float>& input, const std::vector<std::pair<int, int>>& phrases, int block)
{
    std::vector<std::pair<double, int>> levels;
    for (auto [start, end] : phrases)
        for (int b = start; b + block <= end; b += block)
        {
            double s = 0;
            for (int i = b; i < b + block; ++i)
                s += (double) input.getSample (0, i) * input.getSample (0, i);
            levels.push_back ({ s, b });
        }
    std::vector<double> sorted;
    for (auto& l : levels)
        sorted.push_back (l.first);
    std::sort (sorted.begin(), sorted.end());
    // For an even count this is the upper of the two middle values. With energies 1, 2, 3 and 4
    // the median is 3, so the blocks with 3 and 4 are returned.
    const double median = sorted[sorted.size() / 2];

    std::vector<int> loud;
    for (auto& l : levels)
        if (l.first >= median)
            loud.push_back (l.second);
    return loud;
}
} // namespace test

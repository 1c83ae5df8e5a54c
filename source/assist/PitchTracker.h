#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The fundamental of a short stretch after de Cheveigne and Kawahara's YIN
// (J. Acoust. Soc. Am. 111, 2002): the cumulative-mean-normalised difference
// function, its first dip below a threshold, refined by a parabola.
class PitchTracker
{
public:
    // low: the signal (band-limited and decimated) at `rate`; fundamentals
    // between minF0 and maxF0; the first dip below `threshold` wins.
    PitchTracker (const std::vector<float>& low, double rate, double minF0, double maxF0, double threshold);

    struct Estimate
    {
        double f0 = 0.0, aperiodicity = 1.0;
    };

    // Centred on sample `centre` of the signal.
    Estimate at (juce::int64 centre);

private:
    const std::vector<float>& x;
    const double fs, threshold;
    const int minLag, maxLag, window;
    std::vector<double> diff;
};

#pragma once

#include <complex>
#include <vector>

// The power spectrum (bins 0 .. n/2) of a Hann-windowed real frame: its even
// and odd samples as one complex signal of half the length, a radix-2 FFT of
// that, and the two halves' spectra taken apart again.
class PowerSpectrum
{
public:
    explicit PowerSpectrum (int size);

    // frame: n samples; power: n / 2 + 1 values, added to.
    void addPower (const float* frame, std::vector<double>& power);

private:
    int n, m;
    std::vector<double> re, im, window;
    std::vector<std::complex<double>> twiddles, split;
};

// The power of an averaged spectrum between two frequencies, each bin counted
// with the share of its width inside them.
double bandPower (const std::vector<double>& spectrum, double binHz, double lo, double hi);

#pragma once

#include <iterator>

// The long-term average speech spectrum the assistant compares a voice with.
namespace SpeechSpectrum
{
struct Band
{
    double centreHz, levelDB;
};

// The international long-term average speech spectrum (ILTASS): Byrne, D. et
// al. (1994), "An international comparison of long-term average speech
// spectra", J. Acoust. Soc. Am. 96 (4), 2108-2120; one-third-octave band
// levels in dB SPL, men and women of many languages together, normal vocal
// effort, 70 dB SPL overall (the bands add up to 70.0 dB). Only the shape is used: the voice's
// overall level is taken out before comparing.
inline constexpr Band bands[] = {
    { 63, 38.6 },   { 80, 43.5 },   { 100, 54.4 },  { 125, 57.7 },  { 160, 56.8 },  { 200, 58.2 },  { 250, 59.7 },
    { 315, 60.0 },  { 400, 62.4 },  { 500, 62.6 },  { 630, 60.6 },  { 800, 55.7 },  { 1000, 53.1 }, { 1250, 53.7 },
    { 1600, 52.0 }, { 2000, 48.7 }, { 2500, 48.6 }, { 3150, 47.5 }, { 4000, 46.0 }, { 5000, 44.2 }, { 6300, 42.2 },
    { 8000, 41.3 }, { 10000, 42.1 }, { 12500, 40.8 }, { 16000, 37.9 }
};

inline constexpr size_t numBands = std::size (bands);
} // namespace SpeechSpectrum

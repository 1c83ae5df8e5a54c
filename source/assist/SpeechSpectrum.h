#pragma once

#include <cstddef>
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
// spectra", J. Acoust. Soc. Am. 96 (4), 2108-2120, Table II, the combined
// column (men and women of all the languages together): one-third-octave band
// levels in dB SPL at normal vocal effort, 70 dB SPL overall. Only the shape
// is used: the voice's overall level is taken out before comparing.
inline constexpr Band bands[] = {
    { 63, 38.6 },   { 80, 43.5 },   { 100, 54.4 },  { 125, 57.7 },  { 160, 56.8 },  { 200, 60.2 },  { 250, 60.3 },
    { 315, 59.0 },  { 400, 62.1 },  { 500, 62.1 },  { 630, 60.5 },  { 800, 56.8 },  { 1000, 53.7 }, { 1250, 53.0 },
    { 1600, 52.0 }, { 2000, 48.7 }, { 2500, 48.1 }, { 3150, 46.8 }, { 4000, 45.6 }, { 5000, 44.5 }, { 6300, 44.3 },
    { 8000, 43.7 }, { 10000, 43.4 }, { 12500, 41.3 }, { 16000, 40.7 }
};

inline constexpr size_t numBands = std::size (bands);
} // namespace SpeechSpectrum

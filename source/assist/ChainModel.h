#pragma once

#include "../dsp/CompressorLaw.h"
#include "../dsp/ToneSection.h"

#include <cmath>
#include <vector>

// What the strip does to a voice before its compressor decides, as the
// analysis works it out: the Tone section over the whole voice and the
// compressor's envelope.
namespace assist
{
// The strip's own Tone section, as the compressor will hear it after the
// input gain, over the whole voice. Its two channels run side by side at
// the cost of one, so the voice goes through as two halves: the second
// starts half a second early, by which time the filters have forgotten
// their silent start (the slowest, a high-pass at 20 Hz, decays a
// thousandfold in under 0.1 s).
std::vector<float> toned (const float* mono, size_t numSamples, double rate, const ToneSection::Settings& settings,
                          float inputGainDB, bool bypassed);

// The compressor's own peak envelope, in double.
struct Envelope : PeakEnvelope<double>
{
    Envelope (double fs, double attackMs, double releaseMs) { setTimes (fs, attackMs, releaseMs); }
};
} // namespace assist

// The DAW test's sample tool: prepares the files Ardour and the renderer read,
// and compares what they wrote. Plain C++ on WAV files (16/24/32-bit PCM,
// 32-bit float), so the test needs nothing beyond the build.
//
//   daw-check channel IN CH OUT            channel CH of IN as a mono float WAV
//   daw-check pad IN SECONDS OUT [stereo]  SECONDS of silence, then IN, as float
//                                          (stereo: a mono IN on both channels)
//   daw-check dump A B OFFSET FROM COUNT [EVERY]  A's first channel beside B's, and A/B
//   daw-check info IN                      channels, rate, frames, peak
//   daw-check silent IN                    exit 3 when IN is silent (peak < 1e-5)
//   daw-check expect A FRAMES              exit 4 unless A has FRAMES frames and is
//                                          not silent (peak at least 1e-3)
//   daw-check compare A B OFFSET TOL FRAMES  as expect, then A[i] against B[OFFSET + i]
//                                          over A's length, every channel; exit 1 above TOL
//   daw-check event A BEFORE AFTER OFFSET FROM AT EARLY LATE SETTLE END [noafter]
//       a change at sample AT of A: A equals BEFORE[OFFSET + i] (within 1e-6)
//       from FROM up to where the change lands, which must be within [AT - EARLY, AT + LATE];
//       from SETTLE after the change (or after its landing, when late) to END it
//       equals AFTER (unless noafter); the largest sample step from 2 ms before
//       the landing to 2 ms after the settling stays within 1.5
//       times the larger of BEFORE's and AFTER's own over the same samples.
//       For a ramp, AT is its start and SETTLE counts from there.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
struct Audio
{
    int rate = 0;
    std::vector<std::vector<float>> channels;
    size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

uint32_t le32 (const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t) p[3] << 24); }
uint16_t le16 (const unsigned char* p) { return (uint16_t) (p[0] | (p[1] << 8)); }

Audio readWav (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        throw std::runtime_error ("cannot open " + path);
    std::vector<unsigned char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
        throw std::runtime_error (path + ": not a RIFF WAVE file");

    int format = 0, numChannels = 0, bits = 0;
    Audio audio;
    size_t pos = 12;
    const unsigned char* data = nullptr;
    size_t dataSize = 0;
    while (pos + 8 <= bytes.size())
    {
        const auto* chunk = bytes.data() + pos;
        const size_t size = le32 (chunk + 4);
        const auto* body = chunk + 8;
        if (std::memcmp (chunk, "fmt ", 4) == 0)
        {
            format = le16 (body);
            numChannels = le16 (body + 2);
            audio.rate = (int) le32 (body + 4);
            bits = le16 (body + 14);
            if (format == 0xfffe && size >= 26)
                format = le16 (body + 24); // the sub-format GUID's first two bytes
        }
        else if (std::memcmp (chunk, "data", 4) == 0)
        {
            data = body;
            dataSize = std::min (size, bytes.size() - (pos + 8));
        }
        pos += 8 + size + (size & 1);
    }
    if (data == nullptr || numChannels < 1)
        throw std::runtime_error (path + ": no fmt or data chunk");
    if (! ((format == 3 && bits == 32) || (format == 1 && (bits == 16 || bits == 24 || bits == 32))))
        throw std::runtime_error (path + ": unsupported sample format");

    const size_t bytesPerSample = (size_t) bits / 8;
    const size_t frames = dataSize / (bytesPerSample * (size_t) numChannels);
    audio.channels.assign ((size_t) numChannels, std::vector<float> (frames));
    for (size_t i = 0; i < frames; ++i)
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto* s = data + (i * (size_t) numChannels + (size_t) ch) * bytesPerSample;
            float v = 0.0f;
            if (format == 3)
                std::memcpy (&v, s, 4);
            else if (bits == 16)
                v = (float) (int16_t) le16 (s) / 32768.0f;
            else if (bits == 24)
                v = (float) ((int32_t) ((uint32_t) s[0] << 8 | (uint32_t) s[1] << 16 | (uint32_t) s[2] << 24) >> 8) / 8388608.0f;
            else
                v = (float) ((double) (int32_t) le32 (s) / 2147483648.0);
            audio.channels[(size_t) ch][i] = v;
        }
    return audio;
}

void writeWav (const std::string& path, const Audio& audio)
{
    const uint32_t numChannels = (uint32_t) audio.channels.size();
    const uint32_t dataSize = (uint32_t) (audio.frames() * numChannels * 4);
    std::vector<unsigned char> out;
    auto put32 = [&out] (uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back ((unsigned char) (v >> (8 * i))); };
    auto put16 = [&out] (uint32_t v) { for (int i = 0; i < 2; ++i) out.push_back ((unsigned char) (v >> (8 * i))); };
    auto tag = [&out] (const char* t) { out.insert (out.end(), t, t + 4); };
    tag ("RIFF"); put32 (36 + dataSize); tag ("WAVE");
    tag ("fmt "); put32 (16); put16 (3); put16 (numChannels); put32 ((uint32_t) audio.rate);
    put32 ((uint32_t) audio.rate * numChannels * 4); put16 (numChannels * 4); put16 (32);
    tag ("data"); put32 (dataSize);
    for (size_t i = 0; i < audio.frames(); ++i)
        for (const auto& ch : audio.channels)
        {
            uint32_t bitsOf;
            std::memcpy (&bitsOf, &ch[i], 4);
            put32 (bitsOf);
        }
    std::ofstream file (path, std::ios::binary);
    file.write (reinterpret_cast<const char*> (out.data()), (std::streamsize) out.size());
    if (! file)
        throw std::runtime_error ("cannot write " + path);
}

float peakOf (const Audio& a)
{
    float peak = 0.0f;
    for (const auto& ch : a.channels)
        for (float v : ch)
            peak = std::max (peak, std::abs (v));
    return peak;
}

// What any comparison checks first: A has the length it should and carries
// a signal, so that an empty, cut or silent output cannot pass for equal.
bool lengthAndLevel (const Audio& a, size_t frames)
{
    const float peak = peakOf (a);
    if (a.frames() != frames || ! (peak >= 1.0e-3f))
    {
        std::printf ("%zu frames (expected %zu), peak %.3g (at least 1e-3 expected)\n", a.frames(), frames, (double) peak);
        return false;
    }
    return true;
}

// B's channel for A's channel ch: a mono B serves every channel of A.
const std::vector<float>& channelFor (const Audio& b, size_t ch) { return b.channels[std::min (ch, b.channels.size() - 1)]; }

struct Difference
{
    double max = 0.0;
    long long at = -1;
};

Difference differ (const Audio& a, const Audio& b, long long offset, size_t from, size_t to)
{
    Difference d;
    for (size_t ch = 0; ch < a.channels.size(); ++ch)
    {
        const auto& x = a.channels[ch];
        const auto& y = channelFor (b, ch);
        for (size_t i = from; i < std::min (to, x.size()); ++i)
        {
            const long long j = offset + (long long) i;
            const float other = j >= 0 && (size_t) j < y.size() ? y[(size_t) j] : 0.0f;
            const double diff = std::abs ((double) x[i] - (double) other);
            if (diff > d.max)
            {
                d.max = diff;
                d.at = (long long) i;
            }
        }
    }
    return d;
}

// The first sample from `from` on where A and B differ by more than tol.
long long firstDifference (const Audio& a, const Audio& b, long long offset, size_t from, double tol)
{
    for (size_t i = from; i < a.frames(); ++i)
        for (size_t ch = 0; ch < a.channels.size(); ++ch)
        {
            const auto& y = channelFor (b, ch);
            const long long j = offset + (long long) i;
            const float other = j >= 0 && (size_t) j < y.size() ? y[(size_t) j] : 0.0f;
            if (std::abs ((double) a.channels[ch][i] - (double) other) > tol)
                return (long long) i;
        }
    return -1;
}

// The largest step between neighbouring samples of A (or of B at OFFSET) in [from, to).
double largestStep (const Audio& a, long long offset, size_t from, size_t to)
{
    double step = 0.0;
    for (size_t ch = 0; ch < a.channels.size(); ++ch)
    {
        const auto& x = a.channels[ch];
        for (size_t i = std::max<size_t> (from, 1); i < to; ++i)
        {
            const long long j = offset + (long long) i;
            if (j < 1 || (size_t) j >= x.size())
                continue;
            step = std::max (step, std::abs ((double) x[(size_t) j] - (double) x[(size_t) j - 1]));
        }
    }
    return step;
}

Audio stereoView (const Audio& b, size_t numChannels)
{
    Audio out = b;
    while (out.channels.size() < numChannels)
        out.channels.push_back (out.channels.back());
    return out;
}

int run (int argc, char** argv)
{
    const std::string cmd = argc > 1 ? argv[1] : "";
    auto arg = [&] (int i) -> std::string
    {
        if (i >= argc)
            throw std::runtime_error ("missing argument for " + cmd);
        return argv[i];
    };

    if (cmd == "channel")
    {
        const auto in = readWav (arg (2));
        const auto ch = (size_t) std::stoul (arg (3));
        if (ch >= in.channels.size())
            throw std::runtime_error ("no such channel");
        Audio out;
        out.rate = in.rate;
        out.channels = { in.channels[ch] };
        writeWav (arg (4), out);
        return 0;
    }
    if (cmd == "pad")
    {
        auto in = readWav (arg (2));
        const auto silence = (size_t) std::llround (std::stod (arg (3)) * in.rate);
        if (argc > 5 && std::string (argv[5]) == "stereo")
            in = stereoView (in, 2);
        for (auto& ch : in.channels)
            ch.insert (ch.begin(), silence, 0.0f);
        writeWav (arg (4), in);
        return 0;
    }
    if (cmd == "info")
    {
        const auto in = readWav (arg (2));
        std::printf ("%zu %d %zu %.9g\n", in.channels.size(), in.rate, in.frames(), (double) peakOf (in));
        return 0;
    }
    if (cmd == "silent")
    {
        const auto in = readWav (arg (2));
        const float peak = peakOf (in);
        std::printf ("peak %.6g over %zu frames\n", (double) peak, in.frames());
        return peak < 1.0e-5f || in.frames() == 0 ? 3 : 0;
    }
    if (cmd == "expect")
    {
        const auto a = readWav (arg (2));
        if (! lengthAndLevel (a, (size_t) std::stoull (arg (3))))
            return 4;
        std::printf ("%zu frames, peak %.3g\n", a.frames(), (double) peakOf (a));
        return 0;
    }
    if (cmd == "compare")
    {
        const auto a = readWav (arg (2));
        const auto b = readWav (arg (3));
        const long long offset = std::stoll (arg (4));
        const double tol = std::stod (arg (5));
        if (! lengthAndLevel (a, (size_t) std::stoull (arg (6))))
            return 4;
        if (b.rate != a.rate || (size_t) offset + a.frames() > b.frames())
            throw std::runtime_error ("the reference is shorter or at another rate");
        const auto d = differ (a, b, offset, 0, a.frames());
        std::printf ("largest difference %.3g at sample %lld over %zu frames, %zu channels\n", d.max, d.at, a.frames(), a.channels.size());
        return d.max <= tol ? 0 : 1;
    }
    if (cmd == "event")
    {
        const auto a = readWav (arg (2));
        const auto before = readWav (arg (3));
        const auto after = readWav (arg (4));
        const long long offset = std::stoll (arg (5));
        const long long start = std::stoll (arg (6));
        const long long at = std::stoll (arg (7));
        const long long early = std::stoll (arg (8)), late = std::stoll (arg (9));
        const long long settle = std::stoll (arg (10));
        const long long end = std::min<long long> (std::stoll (arg (11)), (long long) a.frames());
        const bool checkAfter = ! (argc > 12 && std::string (argv[12]) == "noafter");
        const double tol = 1.0e-6;

        bool ok = true;
        const long long searchFrom = std::max<long long> (start, at - early - 4800);
        const auto upTo = differ (a, before, offset, (size_t) start, (size_t) searchFrom);
        const long long landed = firstDifference (a, before, offset, (size_t) searchFrom, tol);
        std::printf ("before: largest difference %.3g; lands at %lld (%+lld samples from %lld)", upTo.max, landed, landed - at, at);
        if (upTo.max > tol || landed < at - early || landed > at + late)
        {
            std::printf (" FAIL (allowed %+lld .. %+lld)", -early, late);
            ok = false;
        }
        // Settled SETTLE samples after the change (or after its landing when late).
        const long long settled = std::max (at, landed) + settle;
        if (checkAfter)
        {
            const auto d = differ (a, after, offset, (size_t) settled, (size_t) end);
            std::printf ("; from %lld to %lld: largest difference %.3g from the after", settled, end, d.max);
            if (d.max > tol)
            {
                std::printf (" FAIL");
                ok = false;
            }
        }
        const long long margin = a.rate / 500; // 2 ms
        const auto from = (size_t) std::max<long long> (1, std::min (landed < 0 ? at : landed, at) - margin);
        const auto to = (size_t) std::min<long long> ((long long) a.frames(), settled + margin);
        const double stepA = largestStep (a, 0, from, to);
        const auto bv = stereoView (before, a.channels.size());
        const auto av = stereoView (after, a.channels.size());
        const double own = std::max (largestStep (bv, offset, from, to), largestStep (av, offset, from, to));
        std::printf ("; largest step %.4g, the signal's own %.4g (%.2f x)", stepA, own, own > 0 ? stepA / own : 0.0);
        if (! (own > 0.0) || stepA > 1.5 * own)
        {
            std::printf (" FAIL (click)");
            ok = false;
        }
        std::printf ("\n");
        return ok ? 0 : 1;
    }
    if (cmd == "dump")
    {
        const auto a = readWav (arg (2));
        const auto b = readWav (arg (3));
        const long long offset = std::stoll (arg (4));
        const auto from = (size_t) std::stoll (arg (5)), count = (size_t) std::stoll (arg (6)), every = argc > 7 ? (size_t) std::stoll (argv[7]) : 1;
        for (size_t i = from; i < std::min (from + count, a.frames()); i += every)
        {
            const float x = a.channels[0][i], y = channelFor (b, 0)[(size_t) (offset + (long long) i)];
            std::printf ("%zu %.9g %.9g %.6f\n", i, (double) x, (double) y, y != 0.0f ? (double) (x / y) : 0.0);
        }
        return 0;
    }
    std::fprintf (stderr, "usage: daw-check channel|pad|info|silent|expect|compare|event ... (see the source)\n");
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    try
    {
        return run (argc, argv);
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "daw-check: %s\n", e.what());
        return 2;
    }
}

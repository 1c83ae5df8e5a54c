/*
 * Prints what happened to each file and the closing line of a batch. printResult sends an error to
 * stderr and stops there. Otherwise it prints, as the flags allow, the voice analysis, the raw
 * meters, a render line, a normalisation line and loudness lines. Warnings about the true-peak
 * ceiling go to stderr even when quiet. finishBatch lists failed and ceiling-limited inputs by
 * file name and returns the exit status.
 */
#include "Summary.h"

#include "Assist.h"

#include <cstdio>

namespace
{
juce::String dBFS (double peak)
{
    // 20 · log10 of the linear peak, so 0.5 gives -6.0 dBFS; zero or below prints -inf.
    return peak <= 0.0 ? juce::String ("-inf dBFS") : juce::String (20.0 * std::log10 (peak), 1) + " dBFS";
}

juce::String signedDB (double v)
{
    // Zero and positive values get an explicit plus sign; negatives keep their own minus.
    return (v >= 0.0 ? "+" : "") + juce::String (v, 1);
}

// Input file names, not full paths, of the results that pick accepts, joined by commas; empty when
// none match.
juce::String names (const std::vector<FileResult>& results, bool (*pick) (const FileResult&))
{
    juce::StringArray list;
    for (auto& r : results)
        if (pick (r))
            list.add (r.input.getFileName());
    return list.joinIntoString (", ");
}
} // namespace

void printResult (const FileResult& r, const CommandLine& c)
{
    const auto in = r.input.getFileName(), out = r.output.getFileName();

    if (! r.ok())
    {
        // The file name prefix is added only in batch mode, where the message would otherwise not
        // say which file failed.
        std::fprintf (stderr, "ondrel-render: error: %s%s\n", c.outDir ? (in + ": ").toRawUTF8() : "", r.error.toRawUTF8());
        return;
    }

    if (r.assist && ! c.quiet)
        std::printf ("%s\n", assist::describe (in, *r.assist).toRawUTF8());

    if (c.printMeters)
        std::printf ("meters: inputLeft %.6f inputRight %.6f outputLeft %.6f outputRight %.6f "
                     "gainReduction %.6f deEssReduction %.6f momentaryLUFS %.6f shortTermLUFS %.6f integratedLUFS %.6f\n",
                     r.meters[0], r.meters[1], r.meters[2], r.meters[3], r.gainReduction, r.deEssReduction,
                     (double) r.loudness[0], (double) r.loudness[1], (double) r.loudness[2]);

    // A 32-bit output is labelled float.
    if (! c.quiet)
        std::printf ("rendered %s -> %s: %.2f s of audio + %.2f s tail, %d ch, %.0f Hz, %d-sample blocks, %d-bit%s; "
                     "peak in %s, peak out %s\n",
                     in.toRawUTF8(), out.toRawUTF8(), r.audioSeconds, c.settings.tailSeconds, r.channels, r.sampleRate,
                     c.settings.blockSize, r.bits, r.bits == 32 ? " float" : "", dBFS (r.peakIn).toRawUTF8(),
                     dBFS (r.peakOut).toRawUTF8());

    if (r.targetLUFS)
    {
        const auto& l = *r.outputLoudness;
        // Ceiling-limited results always warn, with or without the limiter, even when quiet. A
        // target of -16 LUFS reached at -18.4 is reported as 2.4 LU below.
        if (r.gain.limitedByCeiling && r.normalisationLimiter)
            std::fprintf (stderr, "ondrel-render: warning: %s reaches %.1f LUFS, %.1f LU below the %.1f LUFS target: the "
                                  "limiter holding the true peak at %.1f dBTP would have to take off more than %.0f dB "
                                  "(gain %s dB, largest reduction %.1f dB)\n",
                          in.toRawUTF8(), l.integrated, *r.targetLUFS - l.integrated, *r.targetLUFS, c.settings.ceilingDBTP,
                          LimitedNormalisation::mostLimitingDB, signedDB (r.gain.gainDB).toRawUTF8(),
                          r.normalisationLimiter->largestReductionDB);
        else if (r.gain.limitedByCeiling)
            std::fprintf (stderr, "ondrel-render: warning: %s stopped at the true-peak ceiling of %.1f dBTP: it reaches "
                                  "%.1f LUFS, %.1f LU below the %.1f LUFS target (gain %s dB; without --no-limiter a limiter holds the peaks)\n",
                          in.toRawUTF8(), c.settings.ceilingDBTP, l.integrated, *r.targetLUFS - l.integrated,
                          *r.targetLUFS, signedDB (r.gain.gainDB).toRawUTF8());
        else if (! c.quiet && r.normalisationLimiter)
            std::printf ("normalised %s to %.1f LUFS: gain %s dB, the limiter holding the true peak at %.1f dBTP "
                         "(largest reduction %.1f dB, limiting %.1f %% of the time)\n",
                         out.toRawUTF8(), l.integrated, signedDB (r.gain.gainDB).toRawUTF8(), l.truePeak,
                         r.normalisationLimiter->largestReductionDB, 100.0 * r.normalisationLimiter->limitingShare);
        else if (! c.quiet)
            std::printf ("normalised %s to %.1f LUFS: gain %s dB, true peak %.1f dBTP\n", out.toRawUTF8(),
                         l.integrated, signedDB (r.gain.gainDB).toRawUTF8(), l.truePeak);
    }

    if (c.printLoudness)
    {
        std::printf ("loudness %s (input): %s\n", in.toRawUTF8(), r.inputLoudness->describe().toRawUTF8());
        std::printf ("loudness %s (output): %s\n", out.toRawUTF8(), r.outputLoudness->describe().toRawUTF8());
    }
}

int finishBatch (const std::vector<FileResult>& results, const CommandLine& c, double seconds)
{
    // Failed files are listed whether or not the closing line prints, since the exit status
    // depends on them.
    const auto failed = names (results, [] (const FileResult& r) { return ! r.ok(); });

    if (c.outDir && ! c.quiet)
    {
        int done = 0;
        for (auto& r : results)
            done += r.ok() ? 1 : 0;

        auto line = "rendered " + juce::String (done) + " of " + juce::String ((int) results.size()) + " files to "
                    + c.outDir->getFullPathName() + " in " + juce::String (seconds, 1) + " s";
        if (failed.isNotEmpty())
            line << "; failed: " << failed;
        // Only files that rendered can count as limited; a failed file's gain is not considered.
        const auto limited = names (results, [] (const FileResult& r) { return r.ok() && r.gain.limitedByCeiling; });
        if (limited.isNotEmpty())
            line << "; short of the target at the true-peak ceiling: " << limited;
        std::printf ("%s\n", line.toRawUTF8());
    }
    // Files stopped short at the ceiling do not change the status; only failures make it 1.
    return failed.isEmpty() ? 0 : 1;
}

/*
 * Renders jobs on a pool of worker threads while the calling thread reports each finished file and
 * redraws one progress line on stderr. Workers take job indices from an atomic counter, store each
 * result in its own slot under a mutex and queue the index. The caller wakes on the condition
 * variable, or every 250 ms, takes the whole queue and passes each result to onResult. A shared
 * atomic frame counter drives the progress percentage.
 */
#include "Batch.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace
{
juce::String duration (double seconds)
{
    // Rounds up to whole seconds. For example, 125.2 s becomes 126, shown as "2 min 06 s".
    const auto s = (int) std::ceil (seconds);
    return s < 60 ? juce::String (s) + " s" : juce::String (s / 60) + " min " + juce::String (s % 60).paddedLeft ('0', 2) + " s";
}

class ProgressLine
{
public:
    ProgressLine (bool enabled, juce::int64 totalFrames, size_t totalFiles)
        : on (enabled), frames (juce::jmax ((juce::int64) 1, totalFrames)), files (totalFiles) {}

    void show (size_t filesDone, juce::int64 framesDone)
    {
        const double elapsed = juce::Time::getMillisecondCounterHiRes() / 1000.0 - start;
        if (! on || elapsed < 0.5) // quick runs finish without a flicker
            return;

        const double share = juce::jlimit (0.0, 1.0, (double) framesDone / (double) frames);
        auto text = files == 1 ? juce::String ("rendering")
                               : juce::String (filesDone) + " of " + juce::String (files) + " files,";
        text << " " << (int) (100.0 * share) << "%";
        // Remaining time is elapsed × (1 − share) / share: after 10 s at 25%, about 30 s are left.
        // A zero share is skipped, which avoids dividing by zero.
        if (share > 0.0)
            text << ", about " << duration (elapsed * (1.0 - share) / share) << " left";
        // The carriage return goes back to the line start and ESC[K erases the rest of the line,
        // so a shorter text leaves no trailing characters.
        std::fprintf (stderr, "\r%s\033[K", text.toRawUTF8());
        shown = true;
    }

    // Before any other line is printed, and at the end.
    void clear()
    {
        if (shown)
            std::fputs ("\r\033[K", stderr);
        shown = false;
    }

private:
    const bool on;
    const juce::int64 frames;
    const size_t files;
    const double start = juce::Time::getMillisecondCounterHiRes() / 1000.0;
    bool shown = false;
};
} // namespace

std::vector<FileResult> renderAll (const RenderSettings& settings, const std::vector<Job>& jobs, int workers, bool showProgress,
                                   const std::function<void (const FileResult&)>& onResult)
{
    juce::int64 totalFrames = 0;
    // Totals are only counted when the progress line will be shown.
    if (showProgress)
        for (auto& job : jobs)
            totalFrames += framesToRender (settings, job.input);

    std::vector<FileResult> results (jobs.size());
    std::vector<size_t> finished; // indices not yet handed to onResult
    std::mutex lock;
    std::condition_variable wake;
    std::atomic<size_t> next { 0 };
    std::atomic<juce::int64> framesDone { 0 };

    std::vector<std::thread> threads;
    // No more threads than jobs are started.
    for (int w = 0; w < juce::jmin (workers, (int) jobs.size()); ++w)
        threads.emplace_back ([&]
        {
            // The atomic post-increment hands each index to exactly one worker.
            for (size_t i; (i = next++) < jobs.size();)
            {
                auto result = renderFile (settings, jobs[i].input, jobs[i].output, framesDone);
                // The lock is taken only after rendering, so renders run in parallel and only the
                // hand-off is serialised.
                const std::lock_guard<std::mutex> l (lock);
                results[i] = std::move (result);
                finished.push_back (i);
                wake.notify_one();
            }
        });

    ProgressLine progress (showProgress, totalFrames, jobs.size());
    for (size_t reported = 0; reported < jobs.size();)
    {
        std::vector<size_t> ready;
        {
            std::unique_lock<std::mutex> l (lock);
            // The timeout lets the progress line refresh while a long file is still rendering.
            wake.wait_for (l, std::chrono::milliseconds (250), [&] { return ! finished.empty(); });
            // Swapping takes the whole queue and leaves it empty, so onResult runs without holding
            // the lock.
            std::swap (ready, finished);
        }
        for (auto i : ready)
        {
            // The progress line is erased first so onResult's output does not land on top of it.
            progress.clear();
            onResult (results[i]);
            std::fflush (stdout);
            ++reported;
        }
        progress.show (reported, framesDone.load());
    }
    progress.clear();

    // Joining waits until every result has been reported, so every worker has already found the
    // counter past the last job.
    for (auto& t : threads)
        t.join();
    return results;
}

// Proves that the audio thread never touches the heap: every allocation
// function is replaced in this binary and counted on the calling thread.
#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "dsp/TruePeakLimiter.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define ONDREL_COUNT_ALLOCATIONS 0
 #define ONDREL_NOT_COUNTING_BECAUSE "allocation functions belong to the sanitizer in this build"
#elif defined(_WIN32) && ! defined(__MINGW32__)
 #define ONDREL_COUNT_ALLOCATIONS 0
 #define ONDREL_NOT_COUNTING_BECAUSE "allocations are counted on Windows with mingw-w64's linker only (--wrap)"
#else
 #define ONDREL_COUNT_ALLOCATIONS 1
#endif

#if defined (_WIN32)
 #include <windows.h>
#endif

namespace
{
#if defined (_WIN32)
// mingw's thread_local allocates on first use (emulated TLS), which would
// recurse into the wrapped malloc: the flag lives in a Windows TLS slot.
const DWORD countingSlot = TlsAlloc();
struct CountingFlag
{
    operator bool() const { return countingSlot != TLS_OUT_OF_INDEXES && TlsGetValue (countingSlot) != nullptr; }
    CountingFlag& operator= (bool on) { TlsSetValue (countingSlot, on ? this : nullptr); return *this; }
} countingHere;
#else
thread_local bool countingHere = false;
#endif
std::atomic<long> allocations { 0 };

inline void noteAllocation()
{
    if (countingHere)
        allocations.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

#if ONDREL_COUNT_ALLOCATIONS && defined (_WIN32)
// Windows (mingw-w64, linked statically): the test binary is linked with
// --wrap for the C allocation functions (tests/CMakeLists.txt), so every call
// from code linked into it, the framework's and libstdc++'s operator new
// included, comes here first; __real_* is the C runtime's own.
extern "C"
{
void* __real_malloc (size_t);
void* __real_calloc (size_t, size_t);
void* __real_realloc (void*, size_t);
void* __real__aligned_malloc (size_t, size_t);
void* __wrap_malloc (size_t n) { noteAllocation(); return __real_malloc (n); }
void* __wrap_calloc (size_t a, size_t b) { noteAllocation(); return __real_calloc (a, b); }
void* __wrap_realloc (void* p, size_t n) { noteAllocation(); return __real_realloc (p, n); }
void* __wrap__aligned_malloc (size_t n, size_t a) { noteAllocation(); return __real__aligned_malloc (n, a); }
}
#elif ONDREL_COUNT_ALLOCATIONS
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);

void* malloc (size_t n) { noteAllocation(); return __libc_malloc (n); }
void* calloc (size_t a, size_t b) { noteAllocation(); return __libc_calloc (a, b); }
void* realloc (void* p, size_t n) { noteAllocation(); return __libc_realloc (p, n); }
void* memalign (size_t a, size_t n) { noteAllocation(); return __libc_memalign (a, n); }
void* aligned_alloc (size_t a, size_t n) { noteAllocation(); return __libc_memalign (a, n); }
int posix_memalign (void** out, size_t a, size_t n)
{
    noteAllocation();
    *out = __libc_memalign (a, n);
    return *out != nullptr ? 0 : 12;
}
void free (void* p) { __libc_free (p); }
}

void* operator new (std::size_t n)
{
    noteAllocation();
    if (void* p = __libc_malloc (n != 0 ? n : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t n) { return operator new (n); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept { noteAllocation(); return __libc_malloc (n != 0 ? n : 1); }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept { noteAllocation(); return __libc_malloc (n != 0 ? n : 1); }
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }
#endif

namespace test
{
AllocationCounter::AllocationCounter() { allocations = 0; countingHere = true; }
AllocationCounter::~AllocationCounter() { countingHere = false; }
long AllocationCounter::count() const { return allocations.load(); }
} // namespace test

TEST (Allocation, CounterSeesAllocations)
{
#if ! ONDREL_COUNT_ALLOCATIONS
    GTEST_SKIP() << ONDREL_NOT_COUNTING_BECAUSE;
#endif
    test::AllocationCounter counter;
    auto* v = new std::vector<float> (100);
    delete v;
    EXPECT_GE (counter.count(), 2);
}

// Every stage active, then bypass switches (the host's among them),
// parameter moves across every redesign, host blocks larger than prepared:
// not one allocation.
TEST (Allocation, ProcessBlockNeverAllocates)
{
#if ! ONDREL_COUNT_ALLOCATIONS
    GTEST_SKIP() << ONDREL_NOT_COUNTING_BECAUSE;
#endif
    test::Harness h (48000.0, 256, 2);
    h.everyStage();

    auto audio = test::noise (2, 20000, 0.5f);
    juce::MidiBuffer midi;
    long total = 0;

    const char* switches[] = { ParamIDs::mainBypass, ParamIDs::toneBypass, ParamIDs::compBypass,
                               ParamIDs::characterBypass, ParamIDs::spaceBypass };

    for (int round = 0; round < 40; ++round)
    {
        // Parameter writes happen on the "host" side, outside the counted region.
        h.set (switches[round % 5], (round / 5) % 2 == 0 ? 1.0f : 0.0f);
        h.set (ParamIDs::hpfFreq, 40.0f + (float) round * 7.0f);
        h.set (ParamIDs::midGain, (float) (round % 9) - 4.0f);
        h.set (ParamIDs::compAttack, 1.0f + (float) round);
        h.set (ParamIDs::reverbSize, (float) round * 2.0f);
        h.set (ParamIDs::width, round % 2 == 0 ? 40.0f : 180.0f);
        h.set (ParamIDs::compMakeup, (float) (round % 6));

        const int n = round == 20 ? 20000 : 256; // one host block beyond the prepared size
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, 0, n);

        // The host's own bypass goes on and off as well, crossing the large block.
        const bool hostBypassed = (round / 3) % 3 == 1;

        test::AllocationCounter counter;
        if (hostBypassed)
            h.proc->processBlockBypassed (block, midi);
        else
            h.proc->processBlock (block, midi);
        total += counter.count();
    }

    EXPECT_EQ (total, 0);
}

TEST (Allocation, HqSaturationNeverAllocates)
{
#if ! ONDREL_COUNT_ALLOCATIONS
    GTEST_SKIP() << ONDREL_NOT_COUNTING_BECAUSE;
#endif
    // The oversampled saturation switched on and off, started and stopped,
    // in mono-sized and host-sized blocks.
    test::Harness h (44100.0, 256, 2);
    h.everyStage();

    auto audio = test::noise (2, 4096, 0.5f);
    juce::MidiBuffer midi;
    long total = 0;

    for (int round = 0; round < 30; ++round)
    {
        h.proc->setHqSaturation (round % 4 != 3);
        h.set (ParamIDs::satDrive, round % 5 == 4 ? 0.0f : 3.0f + (float) round);
        h.set (ParamIDs::characterBypass, round % 7 == 6 ? 1.0f : 0.0f);

        const int n = round % 3 == 0 ? 37 : 256;
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, 0, n);

        test::AllocationCounter counter;
        h.proc->processBlock (block, midi);
        total += counter.count();
    }

    EXPECT_EQ (total, 0);
}

// The true-peak limiter limiting, releasing and passing through, in blocks of
// every size up to the prepared one and beyond it, with the ceiling moving.
TEST (Allocation, TruePeakLimiterProcessDoesNotAllocate)
{
#if ! ONDREL_COUNT_ALLOCATIONS
    GTEST_SKIP() << ONDREL_NOT_COUNTING_BECAUSE;
#endif
    TruePeakLimiter limiter;
    limiter.prepare ({ 48000.0, 256, 2 });
    const auto noise = test::noise (2, 1024, 1.5f);
    juce::AudioBuffer<float> audio (2, 1024);
    long total = 0;
    for (int round = 0; round < 40; ++round)
    {
        const int n = round % 4 == 0 ? 1 : round % 4 == 1 ? 37 : round % 4 == 2 ? 256 : 1024;
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, 0, n);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFromWithRamp (ch, 0, noise.getReadPointer (ch), n, 1.0f, round % 8 < 4 ? 1.0f : 0.01f);
        test::AllocationCounter counter;
        limiter.process (block, { -1.0f - (float) (round % 12) });
        total += counter.count();
    }
    EXPECT_EQ (total, 0);
}

// The output loudness meter through every path it has: 100 ms steps ending
// inside blocks and on their edges, gating blocks feeding the integrated
// measure, resets asked for by the editor and by the host's transport
// starting, the pause while bypassed, in stereo and in mono.
TEST (Allocation, LoudnessMeterNeverAllocates)
{
#if ! ONDREL_COUNT_ALLOCATIONS
    GTEST_SKIP() << ONDREL_NOT_COUNTING_BECAUSE;
#endif
    struct Transport : juce::AudioPlayHead
    {
        bool playing = false;
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (playing);
            return info;
        }
    };

    for (const int channels : { 2, 1 })
    {
        test::Harness h (48000.0, 480, channels);
        h.everyStage();
        Transport transport;
        h.proc->setPlayHead (&transport);

        auto audio = test::noise (channels, 48000, 0.5f);
        juce::MidiBuffer midi;
        long total = 0;
        int position = 0;

        for (int round = 0; round < 200; ++round)
        {
            transport.playing = (round / 20) % 2 == 0;
            h.set (ParamIDs::mainBypass, round >= 150 && round < 170 ? 1.0f : 0.0f);
            if (round % 37 == 5)
                h.proc->resetIntegratedLoudness();

            const int n = round % 3 == 0 ? 480 : 301;
            if (position + n > audio.getNumSamples())
                position = 0;
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), channels, position, n);
            position += n;

            test::AllocationCounter counter;
            h.proc->processBlock (block, midi);
            total += counter.count();
        }

        EXPECT_EQ (total, 0) << channels << " channel(s)";
        EXPECT_TRUE (std::isfinite (h.proc->momentaryLoudness.load())); // it did measure
    }
}

// ondrel-snapshot --feed: the processor has played the file up to the moment
// asked for, so its meters read what that audio does there.
#include <gtest/gtest.h>

#include "RendererHelpers.h"
#include "TestHelpers.h"
#include "../tools/common/ToolSettings.h"
#include "../tools/snapshot/Feed.h"

#include <cmath>

using namespace test;

TEST (SnapshotFeed, MetersReadTheFileAtTheMomentAsked)
{
    // Half a second of a 100 Hz sine peaking at 0.5, then half a second of
    // silence; threshold -30 dB at 4:1 takes 17.98 dB off the tone
    // (ReductionMeterTests.cpp works it out).
    TempDir t;
    const double fs = 48000.0;
    auto audio = sine (2, 48000, 100.0, fs, 0.5f);
    audio.clear (24000, 24000);
    const auto file = t.dir.getChildFile ("tone.wav");
    writeWav (file, audio, fs, 32);

    auto configured = []
    {
        auto p = std::make_unique<OndrelAudioProcessor>();
        for (auto* id : { ParamIDs::toneBypass, ParamIDs::characterBypass, ParamIDs::spaceBypass })
            setReal (*p, id, 1.0f);
        setReal (*p, ParamIDs::compThresh, -30.0f);
        setReal (*p, ParamIDs::compRatio, 4.0f);
        setReal (*p, ParamIDs::compAttack, 0.1f);
        setReal (*p, ParamIDs::compRelease, 500.0f);
        return p;
    };

    // In the tone: the input meters near its peak, the reduction as worked.
    auto during = configured();
    tool::feedProcessor (*during, file, 0.4);
    EXPECT_NEAR (during->inputLevelLeft.load(), 0.5f, 0.01f);
    EXPECT_NEAR (during->gainReduction.load(), (20.0 * std::log10 (0.5) + 30.0) * 0.75, 0.02);

    // At the end (the default): the level meters have fallen by 0.92 per
    // block through the silence.
    auto after = configured();
    tool::feedProcessor (*after, file, std::nullopt);
    EXPECT_LT (after->inputLevelLeft.load(), 0.5f * std::pow (0.92f, 40.0f));

    // A moment outside the file is refused.
    auto outside = configured();
    EXPECT_THROW (tool::feedProcessor (*outside, file, 1.5), tool::Failure);
}

// libFuzzer target: host chunks, preset-file texts and LV2 states. The first
// byte picks which; the rest is the data. Build with clang (see the README).
#include <juce_gui_basics/juce_gui_basics.h>

#include "PluginProcessor.h"
#include "lv2/Lv2Plugin.h"
#include "lv2/Lv2State.h"
#include "lv2/Lv2Uris.h"

#include <lv2/atom/atom.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
void trapIfNotFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                __builtin_trap();
}

// The LV2 side: a host's URID map and one property it hands back on restore.
struct Lv2Host
{
    std::vector<std::string> uris;
    LV2_URID_Map map { this, [] (LV2_URID_Map_Handle h, const char* uri) -> LV2_URID
                       {
                           auto& list = static_cast<Lv2Host*> (h)->uris;
                           for (size_t i = 0; i < list.size(); ++i)
                               if (list[i] == uri)
                                   return (LV2_URID) i + 1;
                           list.emplace_back (uri);
                           return (LV2_URID) list.size();
                       } };

    LV2_URID key = 0, type = 0;
    const uint8_t* value = nullptr;
    size_t size = 0;

    static const void* retrieve (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
    {
        const auto& host = *static_cast<const Lv2Host*> (h);
        if (key != host.key)
            return nullptr;
        *size = host.size;
        *type = host.type;
        *flags = LV2_STATE_IS_POD;
        return host.value;
    }
};
} // namespace

// libFuzzer's entry point, declared as the driver declares it.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Never shut down: the fuzzer exits from inside its own driver.
    static auto* init = new juce::ScopedJuceInitialiser_GUI();
    (void) init;
    static OndrelAudioProcessor* processor = []
    {
        auto* p = new OndrelAudioProcessor();
        p->setRateAndBufferSizeDetails (48000.0, 64);
        p->prepareToPlay (48000.0, 64);
        return p;
    }();
    static auto* lv2Host = new Lv2Host();
    static Lv2Plugin* lv2 = []
    {
        auto* p = new Lv2Plugin (Lv2Ports::Variant::stereo, 48000.0, &lv2Host->map, nullptr);
        p->activate();
        return p;
    }();

    if (size == 0)
        return 0;

    const auto kind = data[0] & 3;
    // A host applies a processor's state on the message thread, where its
    // parameter tree's timer runs (here the LV2 client's thread).
    if (kind == 0)
    {
        lv2->callOnMessageThread ([&] { processor->setStateInformation (data + 1, (int) (size - 1)); });
    }
    else if (kind == 1)
    {
        const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data + 1), (int) (size - 1));
        const auto tree = PresetManager::parsePresetText (text);
        if (tree.isValid())
            lv2->callOnMessageThread ([&] { processor->restoreFullState (tree, false); });
    }
    else // 2 or 3
    {
        // The LV2 plug-in: a state under its own property, the old client's
        // or a preset's, of a type the next byte picks; or else the data as
        // the values of its control ports (the first byte's upper bits pick).
        if (size < 2)
            return 0;
        const int what = (data[0] >> 2) % 4;
        // Every parameter's port, then enabled.
        static std::array<float, Lv2Ports::numParameters + 1> controls {};
        if (what < 3)
        {
            const char* keys[] = { Lv2Uris::state, Lv2Uris::legacyState, Lv2Uris::factoryPreset };
            const char* types[] = { LV2_ATOM__Chunk, LV2_ATOM__String, LV2_ATOM__Int, LV2_ATOM__Path };
            lv2Host->key = lv2Host->map.map (lv2Host, keys[what]);
            lv2Host->type = lv2Host->map.map (lv2Host, types[data[1] & 3]);
            lv2Host->value = data + 2;
            lv2Host->size = size - 2;
            Lv2State::restore (*lv2, Lv2Host::retrieve, lv2Host);
        }
        else
        {
            std::memcpy (controls.data(), data + 1, std::min (size - 1, sizeof (controls)));
            for (int i = 0; i < (int) Lv2Ports::numParameters; ++i)
                lv2->connect (Lv2Ports::parameter (Lv2Ports::Variant::stereo, i), &controls[(size_t) i]);
            lv2->connect (Lv2Ports::enabled, &controls.back());
        }

        // Still a working plug-in: it runs and saves again.
        std::vector<float> left (64, 0.0f), right (64, 0.0f), outLeft (64), outRight (64);
        left[0] = right[0] = 0.5f;
        float* ports[] = { left.data(), right.data(), outLeft.data(), outRight.data() };
        for (uint32_t ch = 0; ch < 2; ++ch)
        {
            lv2->connect (Lv2Ports::audioIn (Lv2Ports::Variant::stereo, ch), ports[ch]);
            lv2->connect (Lv2Ports::audioOut (Lv2Ports::Variant::stereo, ch), ports[2 + ch]);
        }
        lv2->run (64);
        for (int i = 0; i < 64; ++i)
            if (! std::isfinite (outLeft[(size_t) i]) || ! std::isfinite (outRight[(size_t) i]))
                __builtin_trap();
        if (lv2->createChunk().isEmpty())
            __builtin_trap();
        return 0;
    }

    // Whatever was applied must leave a processor that still works.
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 0, 0.5f);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    trapIfNotFinite (buffer);
    return 0;
}

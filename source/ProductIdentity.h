#pragma once

#include <juce_core/juce_core.h>

// The product's identity as the per-user folders spell it. The name and the
// version come from the build (the project's one version number), so the
// folders, the host and every command agree.
struct ProductIdentity
{
    juce::String productName { JucePlugin_Name };
    juce::String version { JucePlugin_VersionString };
    juce::String companyFolderName { "QuilletAudio" };

    // QuilletAudio/Ondrel/version_2.0.0: each product version keeps its own
    // presets and preferences.
    juce::String getVersionFolderTail() const
    {
        return companyFolderName + "/" + productName + "/version_" + version;
    }

    // The per-user folder of this version. On macOS it is literally
    // ~/Library/Application Support/...; elsewhere the platform's own per-user
    // application-data folder (~/.config on Linux) with the same tail.
    juce::File getUserVersionFolder() const
    {
       #if JUCE_MAC
        auto base = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                        .getChildFile ("Library").getChildFile ("Application Support");
       #else
        auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
       #endif
        return base.getChildFile (companyFolderName)
                   .getChildFile (productName)
                   .getChildFile ("version_" + version);
    }
};

/*
 * Turns user preset names into file names in the per-user Presets folder, checks names, lists and
 * writes preset files, and reads them back into trees within size and type limits. sanitiseName is
 * the one mapping from a name to a file name. getPresetFile and nameProblem both go through it, so
 * a name is checked in the same form it is stored under. Reading runs from readPresetFile to
 * parsePresetText, and each step returns an invalid tree on failure.
 */
#include "PresetManager.h"

#include "XmlLimits.h"

#include <filesystem>
#include <system_error>

juce::File PresetManager::getBaseDirectory() const
{
    return appInfo.getUserVersionFolder();
}

juce::String PresetManager::sanitiseName (const juce::String& name)
{
    // For example, " My Mix! " becomes "My Mix", and "!!!" leaves nothing and becomes "Preset".
    auto cleaned = name.trim().retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-");
    if (cleaned.isEmpty())
        return "Preset";

    // Windows ignores trailing spaces in a file name, so "NUL " is NUL too.
    const auto stem = cleaned.trimEnd().toUpperCase();
    // Removed characters can leave a trailing space: "nul !" gives "nul ", whose stem "NUL" makes
    // it "nul_". "COM3" becomes "COM3_", while "COM0" and "COM10" are kept as they are.
    const bool numbered = stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT"))
                          && stem.getLastCharacter() >= '1' && stem.getLastCharacter() <= '9';
    if (numbered || stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return cleaned.trimEnd() + "_";
    return cleaned;
}

juce::String PresetManager::nameProblem (const juce::String& name)
{
    if (name.trim().isEmpty())
        return "an empty name is not a preset";
    // The length is measured after sanitising, so dropped characters do not count. For example,
    // 101 letters exceed maxNameLength of 100.
    const int length = sanitiseName (name).length();
    if (length > maxNameLength)
        return "the name is too long (" + juce::String (length) + " characters; at most " + juce::String (maxNameLength) + ")";
    return {};
}

juce::File PresetManager::getPresetFile (const juce::String& name) const
{
    // Names that sanitise alike, such as "a!b" and "ab", map to the same file.
    return getPresetDirectory().getChildFile (sanitiseName (name) + ".xml");
}

juce::StringArray PresetManager::getUserPresetNames() const
{
    juce::StringArray names;
    const auto dir = getPresetDirectory();

    if (! dir.isDirectory())
        return names;

    // Only the top level of the folder is searched. The names listed are file stems, not the names
    // as typed, and they are sorted ignoring case.
    for (const auto& f : dir.findChildFiles (juce::File::findFiles, false, "*.xml"))
        names.add (f.getFileNameWithoutExtension());

    names.sort (true);
    return names;
}

bool PresetManager::savePreset (const juce::String& name, const juce::ValueTree& tree)
{
    const auto dir = getPresetDirectory();
    // The result of createDirectory is ignored; a failure shows up as writeTo returning false.
    if (! dir.isDirectory())
        (void) dir.createDirectory();

    const auto file = getPresetFile (name);
    if (! tree.isValid())
        return false;

    auto xml = tree.createXml();
    // Returns false when no XML can be made from the tree or the write fails.
    return xml != nullptr && xml->writeTo (file);
}

juce::ValueTree PresetManager::readPresetFile (const juce::File& file)
{
    std::error_code ec;
    const std::filesystem::path path (file.getFullPathName().toStdString());

    // status() follows links, so a link to a FIFO or a device is refused too.
    if (! std::filesystem::is_regular_file (std::filesystem::status (path, ec)) || ec)
        return {};

    // The size is read only after the type check. A file over maxPresetFileBytes (1 MiB) is
    // refused before it is opened.
    const auto size = std::filesystem::file_size (path, ec);
    if (ec || size > (std::uintmax_t) maxPresetFileBytes)
        return {};

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};

    return parsePresetText (in.readString());
}

juce::ValueTree PresetManager::parsePresetText (const juce::String& text)
{
    auto xml = XmlLimits::parseWithPadding (text);
    if (xml == nullptr)
        return {};

    return juce::ValueTree::fromXml (*xml);
}

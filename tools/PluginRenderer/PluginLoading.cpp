/*
 * Loads a VST3 or LV2 plug-in bundle into a LoadedPlugin, and maps the parameter keys and value
 * texts a user types onto the hosted processor's parameters. loadPlugin picks a format by the
 * bundle's extension and lets the matching helper create the format object and find a description.
 * It then asks that same format to build an instance at the given rate and block size. For LV2,
 * the plug-in's URI comes from the bundle's manifest, and a clash with another bundle in the
 * default folders is refused; when the URI isn't already known, the bundle is linked into a
 * temporary folder for the format to search. findParameter compares a key with each parameter's
 * host ID in its raw, LV2 and VST3 forms and with its name; normalisedValueFor turns text into a 0
 * to 1 value.
 */
#include "PluginLoading.h"

#include <cstdlib>
#include <filesystem>

namespace
{
    // The URI of the plug-in that a bundle's manifest declares ("<uri>" followed by "a lv2:Plugin").
    juce::String readLv2PluginUri (const juce::File& bundle)
    {
        const auto manifest = bundle.getChildFile ("manifest.ttl");
        // A missing manifest, or one over 16 MiB, gives an empty URI, so the whole file is read as
        // a string only when it is small enough.
        if (! manifest.existsAsFile() || manifest.getSize() > 16 * 1024 * 1024)
            return {};

        juce::StringArray lines;
        lines.addLines (manifest.loadFileAsString());

        juce::String subject;

        // A line holding only "<...>" becomes the current subject, and a later "a lv2:Plugin" line
        // returns it; blank lines keep the subject and any other line drops it. For example,
        // "<urn:x>" followed by "a lv2:Plugin ;" gives "urn:x", while "<urn:x> a lv2:Plugin ." on
        // one line gives nothing, because it doesn't end with '>'.
        for (const auto& rawLine : lines)
        {
            const auto line = rawLine.trim();

            if (line.startsWithChar ('<') && line.endsWithChar ('>'))
                subject = line.substring (1, line.length() - 1);
            else if (subject.isNotEmpty() && line.startsWith ("a lv2:Plugin"))
                return subject;
            else if (line.isNotEmpty())
                subject.clear();
        }

        return {};
    }

    bool loadLv2Description (LoadedPlugin& loaded, const juce::File& bundle, juce::PluginDescription& description,
                             juce::String& error)
    {
        const auto uri = readLv2PluginUri (bundle);
        if (uri.isEmpty())
        {
            error = "no LV2 plug-in declared in " + bundle.getChildFile ("manifest.ttl").getFullPathName();
            return false;
        }

        // Constructing the format loads the standard folders (~/.lv2, /usr/lib/lv2, /usr/local/lib/lv2),
        // and the LV2 world keeps the first plug-in it finds for a URI: another bundle there with the
        // same URI would be loaded in place of the one given.
        loaded.format = std::make_unique<juce::LV2PluginFormat>();

        const auto defaults = loaded.format->getDefaultLocationsToSearch();
        // Only the direct subfolders of each default location are checked. equivalent compares
        // what the paths resolve to, so the given bundle, or a link to it, sitting in a default
        // folder is not a clash; when equivalent fails it returns false, and the pair counts as
        // different.
        for (int i = 0; i < defaults.getNumPaths(); ++i)
        {
            for (const auto& other : defaults[i].findChildFiles (juce::File::findDirectories, false))
            {
                std::error_code ignored;
                if (readLv2PluginUri (other) == uri
                    && ! std::filesystem::equivalent (other.getFullPathName().toStdString(),
                                                      bundle.getFullPathName().toStdString(), ignored))
                {
                    error = "the LV2 bundle " + other.getFullPathName() + " declares the same URI <" + uri
                            + "> and would be loaded in place of " + bundle.getFullPathName();
                    return false;
                }
            }
        }

        // Already loaded from a standard folder where no other bundle declares the URI: the given one.
        juce::OwnedArray<juce::PluginDescription> found;
        loaded.format->findAllTypesForFile (found, uri);
        if (! found.isEmpty())
        {
            description = *found[0];
            return true;
        }

        const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
        auto pattern = temp.getChildFile ("plugin-renderer-lv2-XXXXXX").getFullPathName().toStdString();
        // mkdtemp replaces the trailing XXXXXX in place, so after the call pattern holds the path
        // of the folder it created.
        if (mkdtemp (pattern.data()) == nullptr)
        {
            error = "cannot create a folder in " + temp.getFullPathName();
            return false;
        }

        const juce::File folder (juce::String::fromUTF8 (pattern.c_str()));
        // Handed to loaded at once, so PrivateFolder deletes the folder whenever loaded is
        // destroyed, including after the failure returns below.
        loaded.lv2SearchFolder = std::make_unique<LoadedPlugin::PrivateFolder> (folder);

        if (! bundle.createSymbolicLink (folder.getChildFile ("plugin.lv2"), false))
        {
            error = "cannot link to " + bundle.getFullPathName() + " from " + folder.getFullPathName();
            return false;
        }

        juce::FileSearchPath path;
        path.add (folder);
        // found is still empty here, because the first lookup found nothing, so the retry's result
        // stands on its own.
        loaded.format->searchPathsForPlugins (path, false, false);
        loaded.format->findAllTypesForFile (found, uri);
        if (found.isEmpty())
        {
            error = "the LV2 plug-in <" + uri + "> in " + bundle.getFullPathName() + " could not be read";
            return false;
        }

        description = *found[0];
        return true;
    }

    bool loadVst3Description (LoadedPlugin& loaded, const juce::File& bundle, juce::PluginDescription& description,
                              juce::String& error)
    {
        loaded.format = std::make_unique<juce::VST3PluginFormat>();

        juce::OwnedArray<juce::PluginDescription> found;
        // For VST3 the bundle path itself is the identifier; when a bundle holds several plug-ins,
        // the first description found is used.
        loaded.format->findAllTypesForFile (found, bundle.getFullPathName());
        if (found.isEmpty())
        {
            error = "no VST3 plug-in found in " + bundle.getFullPathName();
            return false;
        }

        description = *found[0];
        return true;
    }

    // How the LV2 wrapper turns a parameter ID into the last part of its URI: URL-escaped, then
    // every character that a Turtle name can't hold replaced by '_' ("poweR power" -> "poweR_20power").
    juce::String lv2NameFor (const juce::String& id)
    {
        const auto escaped = juce::URL::addEscapeChars (id, true);
        juce::String result;

        // '%' from the escaping is not a kept character, so "a b" becomes "a%20b" and then
        // "a_20b".
        for (auto c : escaped)
            result << (juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == '.'
                           ? c
                           : (juce::juce_wchar) '_');

        return result;
    }

    // How the VST3 wrapper numbers a parameter ID: its hash with the top bit cleared.
    juce::String vst3NumberFor (const juce::String& id)
    {
        // hashCode is signed; masking after the unsigned cast keeps the result in 0 to 2147483647,
        // printed in decimal.
        return juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
    }
}

std::optional<LoadedPlugin> loadPlugin (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error)
{
    // Both supported formats are folders, so a plain file is refused before its extension is
    // looked at.
    if (! bundle.isDirectory())
    {
        error = "no plug-in bundle at " + bundle.getFullPathName();
        return std::nullopt;
    }

    LoadedPlugin loaded;
    juce::PluginDescription description;

    // The extension is compared in lower case, so ".VST3" and ".Lv2" are accepted too.
    const auto extension = bundle.getFileExtension().toLowerCase();
    bool described = false;

    if (extension == ".vst3")
        described = loadVst3Description (loaded, bundle, description, error);
    else if (extension == ".lv2")
        described = loadLv2Description (loaded, bundle, description, error);
    else
        error = "not a .vst3 or .lv2 bundle: " + bundle.getFullPathName();

    if (! described)
        return std::nullopt;

    juce::String creationError;
    // The instance comes from the format stored in loaded, which LoadedPlugin's member order keeps
    // alive until the instance is gone.
    loaded.instance = loaded.format->createInstanceFromDescription (description, sampleRate, blockSize, creationError);

    if (loaded.instance == nullptr)
    {
        error = "cannot create " + description.name + ": " + creationError;
        return std::nullopt;
    }

    return loaded;
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& key,
                                              juce::String& error)
{
    // The key is tried as given, as the LV2 wrapper would name it, and as the VST3 wrapper would
    // number it.
    const juce::StringArray idForms { key, lv2NameFor (key), vst3NumberFor (key) };
    juce::Array<juce::AudioProcessorParameter*> matches;

    for (auto* parameter : processor.getParameters())
    {
        juce::String hostId;
        // Parameters that aren't HostedAudioProcessorParameter have no host ID and can match only
        // by name.
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            hostId = hosted->getParameterID();

        const auto lastPart = hostId.fromLastOccurrenceOf (":", false, false);
        // The part after the last ':' is compared too, so a host ID with a prefix before a colon
        // still matches its bare form.
        const bool idMatches = hostId.isNotEmpty() && (idForms.contains (hostId) || idForms.contains (lastPart));

        // addIfNotAlreadyThere counts a parameter once even when it matches by both ID and name;
        // two different parameters matching makes the key ambiguous.
        if (idMatches || parameter->getName (1024) == key)
            matches.addIfNotAlreadyThere (parameter);
    }

    if (matches.size() == 1)
        return matches.getFirst();

    error = matches.isEmpty() ? "no parameter " + key.quoted() + " (see --list-parameters)"
                              : "more than one parameter matches " + key.quoted();
    return nullptr;
}

juce::StringArray valueTextsOf (const juce::AudioProcessorParameter& parameter)
{
    auto texts = parameter.getAllValueStrings();
    if (! texts.isEmpty())
        return texts;

    const auto steps = parameter.getNumSteps();
    // Without the parameter's own list, texts are built only for discrete parameters with 2 to 64
    // steps. For 3 steps, getText is asked at 0, 0.5 and 1.
    if (! parameter.isDiscrete() || steps < 2 || steps > 64)
        return {};

    for (int i = 0; i < steps; ++i)
        texts.add (parameter.getText ((float) i / (float) (steps - 1), 1024));

    return texts;
}

std::optional<float> normalisedValueFor (const juce::AudioProcessorParameter& parameter, const juce::String& text,
                                         juce::String& error)
{
    const auto texts = valueTextsOf (parameter);

    if (! texts.isEmpty())
    {
        // Texts map to evenly spaced normalised steps, the framework's rule for switches and choices.
        const auto index = texts.indexOf (text.trim(), true);
        if (index < 0)
        {
            error = parameter.getName (1024).quoted() + " takes one of: " + texts.joinIntoString (", ");
            return std::nullopt;
        }

        return texts.size() > 1 ? (float) index / (float) (texts.size() - 1) : 0.0f;
    }

    const auto trimmed = text.trim();
    // The filter only refuses words and digit-free text; the number's form, and its units such as
    // "6" for 6 dB, are left to getValueForText, and the result is clamped to 0 to 1.
    if (! trimmed.containsOnly ("0123456789+-.eE") || ! trimmed.containsAnyOf ("0123456789"))
    {
        error = parameter.getName (1024).quoted() + " takes a number, got " + text.quoted();
        return std::nullopt;
    }

    return juce::jlimit (0.0f, 1.0f, parameter.getValueForText (trimmed));
}

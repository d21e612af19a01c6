/*
 * Turns the renderer's command-line arguments into a checked RenderOptions, and supplies its usage
 * text. parseRenderOptions walks the arguments once: a bare argument names the plug-in bundle, and
 * every other option takes the next argument as its value. Numbers are checked for range through
 * parseNumber and parseWhole. After the walk the combinations are checked: a plug-in is always
 * needed and listing parameters needs nothing more; otherwise an output is needed plus exactly one
 * of an input file or a signal.
 */
#include "RenderOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
    // Whole-string number parsing: "12abc", "" and "nan" are refused rather than read as 12 or 0.
    std::optional<double> parseNumber (const juce::String& text)
    {
        const auto trimmed = text.trim();
        if (trimmed.isEmpty())
            return std::nullopt;

        const auto utf8 = trimmed.toStdString();
        char* end = nullptr;
        // strtod sets errno to ERANGE on overflow but never clears it, so it is reset first to
        // keep an earlier error from refusing a good number.
        errno = 0;
        const double value = std::strtod (utf8.c_str(), &end);

        // end must reach the end of the text, which refuses "12abc"; isfinite refuses "inf" and
        // "nan", which strtod itself accepts.
        if (errno != 0 || end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
            return std::nullopt;

        return value;
    }

    std::optional<int> parseWhole (const juce::String& text)
    {
        const auto value = parseNumber (text);
        // Fractions such as "2.5" are refused, while "1e3" passes as 1000; the 1e9 bound keeps the
        // cast to int from overflowing.
        if (! value || *value != std::floor (*value) || std::abs (*value) > 1.0e9)
            return std::nullopt;

        return (int) *value;
    }
}

juce::String renderUsage()
{
    return "Usage: PluginRenderer <plugin.vst3|plugin.lv2> --output <out.wav>\n"
           "                      [--input <in.wav> | --signal sine|noise|sweep]\n"
           "                      [--rate <Hz>] [--block <samples>] [--seconds <s>] [--channels 1|2]\n"
           "                      [--bits 16|24|32] [--param <id or name>=<value>]...\n"
           "       PluginRenderer <plugin.vst3|plugin.lv2> --list-parameters\n"
           "\n"
           "Renders the input file, or a generated signal, through the plug-in and prints its name,\n"
           "its reported latency and the output peak. Values are plain values (\"6\" for 6 dB) or, for\n"
           "switches and choices, one of their texts (\"on\", \"2x\").\n";
}

std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& args, juce::String& error)
{
    RenderOptions options;
    bool haveRate = false;
    bool haveSeconds = false;
    bool haveChannels = false;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        if (arg == "--list-parameters")
        {
            options.listParameters = true;
            continue;
        }

        if (! arg.startsWith ("--"))
        {
            // A default-constructed File marks "no plug-in yet", so a second bare argument is an
            // error. Relative paths are resolved against the working directory.
            if (options.plugin != juce::File())
            {
                error = "more than one plug-in given: " + arg.quoted();
                return std::nullopt;
            }

            options.plugin = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
            continue;
        }

        // Every remaining "--" word takes the next argument as its value, whatever it looks like:
        // "--output --list-parameters" writes to a file of that name. An unknown option at the
        // very end is reported as needing a value.
        if (i + 1 >= args.size())
        {
            error = arg + " needs a value";
            return std::nullopt;
        }

        const auto value = args[++i];

        if (arg == "--input")
        {
            options.input = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        }
        else if (arg == "--output")
        {
            options.output = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        }
        else if (arg == "--signal")
        {
            // Signal names are matched exactly, including case.
            if (value != "sine" && value != "noise" && value != "sweep")
            {
                error = "unknown signal " + value.quoted() + " (sine, noise or sweep)";
                return std::nullopt;
            }
            options.signal = value;
        }
        else if (arg == "--rate")
        {
            const auto rate = parseNumber (value);
            if (! rate || *rate < 8000.0 || *rate > 768000.0)
            {
                error = "--rate must be a number from 8000 to 768000";
                return std::nullopt;
            }
            options.sampleRate = *rate;
            haveRate = true;
        }
        else if (arg == "--block")
        {
            const auto block = parseWhole (value);
            if (! block || *block < 1 || *block > 65536)
            {
                error = "--block must be a whole number from 1 to 65536";
                return std::nullopt;
            }
            options.blockSize = *block;
        }
        else if (arg == "--seconds")
        {
            const auto seconds = parseNumber (value);
            if (! seconds || *seconds <= 0.0 || *seconds > 3600.0)
            {
                error = "--seconds must be a number above 0 and at most 3600";
                return std::nullopt;
            }
            options.seconds = *seconds;
            haveSeconds = true;
        }
        else if (arg == "--channels")
        {
            const auto channels = parseWhole (value);
            if (! channels || (*channels != 1 && *channels != 2))
            {
                error = "--channels must be 1 or 2";
                return std::nullopt;
            }
            options.channels = *channels;
            haveChannels = true;
        }
        else if (arg == "--bits")
        {
            const auto bits = parseWhole (value);
            if (! bits || (*bits != 16 && *bits != 24 && *bits != 32))
            {
                error = "--bits must be 16, 24 or 32";
                return std::nullopt;
            }
            options.bitsPerSample = *bits;
        }
        else if (arg == "--param")
        {
            const auto equals = value.indexOfChar ('=');
            // The split is at the first '='. "a=b=c" gives key "a" and value "b=c", while "=5"
            // (equals 0), "gain=" and a text with no '=' (equals -1) are refused.
            if (equals <= 0 || equals == value.length() - 1)
            {
                error = "--param needs <id or name>=<value>, got " + value.quoted();
                return std::nullopt;
            }
            // Pairs are kept in order, and repeats of the same key are kept too.
            options.parameters.emplace_back (value.substring (0, equals), value.substring (equals + 1));
        }
        else
        {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }

    if (options.plugin == juce::File())
    {
        error = "no plug-in given";
        return std::nullopt;
    }

    // Listing parameters skips the output and input checks, though every option given has already
    // been validated.
    if (options.listParameters)
        return options;

    if (options.output == juce::File())
    {
        error = "no --output file given";
        return std::nullopt;
    }

    const bool haveInput = options.input != juce::File();

    if (haveInput && options.signal.isNotEmpty())
    {
        error = "give either --input or --signal, not both";
        return std::nullopt;
    }

    // Separate flags record whether --seconds and --channels were given, since their default
    // values can't show that.
    if (haveInput && (haveSeconds || haveChannels))
    {
        error = "--seconds and --channels describe a generated signal; the input file sets both";
        return std::nullopt;
    }

    if (! haveInput && options.signal.isEmpty())
    {
        error = "no --input file or --signal given";
        return std::nullopt;
    }

    // Both paths were resolved against the working directory, so the same relative or absolute
    // spelling is caught.
    if (haveInput && options.input == options.output)
    {
        error = "the output would overwrite the input";
        return std::nullopt;
    }

    // With an input file the rate stays 0, meaning the file's own rate.
    if (! haveInput && ! haveRate)
        options.sampleRate = 48000.0;

    return options;
}

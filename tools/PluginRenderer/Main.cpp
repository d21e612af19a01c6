// PluginRenderer: loads a VST3 or LV2 bundle, sets parameters, renders a WAV file (or a generated
// test signal) through it in fixed-size blocks and reports the plug-in's name, latency and the
// output peak. Run without arguments for its usage.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

#include "PluginLoading.h"
#include "RenderOptions.h"

namespace
{
    // Exit code for missing or unparsable arguments; renderError is returned for any failure once
    // the options parse.
    constexpr int usageError = 2;
    constexpr int renderError = 1;

    // Prints the message, prefixed with the tool's name, to standard error and yields renderError,
    // so callers can return its result directly.
    int fail (const juce::String& message)
    {
        std::cerr << "PluginRenderer: " << message << std::endl;
        return renderError;
    }

    // A generated test signal: a 1 kHz sine at half scale, white noise at a quarter scale (fixed
    // seed, so runs repeat), or a logarithmic sweep from 20 Hz to 20 kHz at half scale.
    class SignalGenerator
    {
    public:
        SignalGenerator (const juce::String& kind, double rate, juce::int64 length) :
            type (kind),
            sampleRate (rate),
            totalLength (length)
        {
        }

        void fill (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
        {
            // position carries across calls, so consecutive blocks continue the same signal
            // without a phase jump.
            for (int i = 0; i < numSamples; ++i, ++position)
            {
                const auto t = (double) position / sampleRate;
                float value = 0.0f;

                // Any kind other than sine or noise produces the sweep.
                if (type == "sine")
                {
                    value = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * t);
                }
                else if (type == "noise")
                {
                    value = 0.25f * (random.nextFloat() * 2.0f - 1.0f);
                }
                else
                {
                    // Exponential sweep: the frequency 20·exp(t/duration·k) rises from 20 Hz at t
                    // = 0 to 20 kHz at t = duration, since k = ln(1000), and the phase is its
                    // integral. For a 2 s render, sample time t = 1 s sits at about 632 Hz.
                    const auto duration = (double) totalLength / sampleRate;
                    const auto k = std::log (20000.0 / 20.0);
                    const auto phase =
                        juce::MathConstants<double>::twoPi * 20.0 * duration / k * (std::exp (t / duration * k) - 1.0);
                    value = 0.5f * (float) std::sin (phase);
                }

                // Every requested channel gets the same value; buffer channels beyond numChannels
                // are left as the caller cleared them.
                for (int ch = 0; ch < numChannels; ++ch)
                    buffer.setSample (ch, i, value);
            }
        }

    private:
        juce::String type;
        double sampleRate;
        juce::int64 totalLength;
        juce::int64 position = 0;
        juce::Random random { 0x5eed };
    };

    // Prints one line per parameter with its index, name and hosted ID. The ID is empty when the
    // parameter is not a HostedAudioProcessorParameter. The texts from valueTextsOf are added,
    // joined by |, only when there are any.
    void listParameters (juce::AudioProcessor& processor)
    {
        const auto parameters = processor.getParameters();

        for (int i = 0; i < parameters.size(); ++i)
        {
            auto* parameter = parameters[i];
            juce::String hostId;
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                hostId = hosted->getParameterID();

            const auto texts = valueTextsOf (*parameter);
            std::cout << "parameter " << i << ": " << parameter->getName (1024).quoted() << " id " << hostId.quoted()
                      << (texts.isEmpty() ? juce::String() : " texts " + texts.joinIntoString ("|").quoted())
                      << std::endl;
        }
    }

    // Sets the first input and output bus to mono for one channel and stereo for any other count.
    // Any further buses keep their layouts. Fails when there is no input or no output bus, or when
    // the plug-in rejects the layout.
    bool setMainLayout (juce::AudioProcessor& processor, int numChannels)
    {
        const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        auto layout = processor.getBusesLayout();

        if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
            return false;

        layout.inputBuses.getReference (0) = set;
        layout.outputBuses.getReference (0) = set;
        return processor.setBusesLayout (layout);
    }

    // Runs one listing or render and returns the process exit code: 0 on success, renderError on
    // any failure.
    int run (const RenderOptions& options)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();

        std::unique_ptr<juce::AudioFormatReader> reader;
        auto sampleRate = options.sampleRate;
        auto numChannels = options.channels;
        juce::int64 length = 0;

        // An input file decides the rate, channel count and length. When listing, or when no input
        // is given, these come from the options instead.
        if (! options.listParameters && options.input != juce::File())
        {
            reader.reset (formats.createReaderFor (options.input));
            if (reader == nullptr)
                return fail ("cannot read audio from " + options.input.getFullPathName());

            if (reader->numChannels != 1 && reader->numChannels != 2)
                return fail ("the input must be mono or stereo, not " + juce::String (reader->numChannels)
                             + " channels");

            // A positive requested rate must equal the file's exactly; zero or less means the
            // file's rate is taken.
            if (sampleRate > 0.0 && sampleRate != reader->sampleRate)
                return fail ("the input's rate is " + juce::String (reader->sampleRate) + " Hz; no resampling is done");

            sampleRate = reader->sampleRate;
            numChannels = (int) reader->numChannels;
            length = reader->lengthInSamples;
        }
        else
        {
            if (sampleRate <= 0.0)
                sampleRate = 48000.0;
            // For example, 2.5 seconds at the 48000 default gives 120000 samples.
            length = (juce::int64) std::llround (options.seconds * sampleRate);
        }

        juce::String error;
        auto loaded = loadPlugin (options.plugin, sampleRate, options.blockSize, error);
        if (! loaded)
            return fail (error);

        auto& plugin = *loaded->instance;

        // Checked before listing, so a plug-in that rejects the channel count fails even when only
        // listing is asked for.
        if (! setMainLayout (plugin, numChannels))
            return fail (plugin.getName() + " does not take " + juce::String (numChannels) + " channel(s) in and out");

        if (options.listParameters)
        {
            const auto description = plugin.getPluginDescription();
            std::cout << "name: " << plugin.getName() << "\n"
                      << "format: " << description.pluginFormatName << "\n"
                      << "manufacturer: " << description.manufacturerName << "\n"
                      << "version: " << description.version << "\n"
                      << "category: " << description.category << "\n"
                      << "instrument: " << (description.isInstrument ? "yes" : "no") << "\n"
                      << "channels: " << description.numInputChannels << " in, " << description.numOutputChannels
                      << " out" << std::endl;
            listParameters (plugin);
            return 0;
        }

        // Parameters are applied in the order given. The first unknown key or unusable value stops
        // the run before any audio is rendered or written.
        for (const auto& [key, text] : options.parameters)
        {
            auto* parameter = findParameter (plugin, key, error);
            if (parameter == nullptr)
                return fail (error);

            const auto normalised = normalisedValueFor (*parameter, text, error);
            if (! normalised)
                return fail (error);

            parameter->setValueNotifyingHost (*normalised);
        }

        // A VST3 host reads the latency just before the plug-in prepares, so it sees the latency of
        // the settings above only from a second preparation on, as it would in a DAW.
        plugin.prepareToPlay (sampleRate, options.blockSize);
        plugin.releaseResources();
        plugin.prepareToPlay (sampleRate, options.blockSize);

        // Written beside the target and moved over it only once complete.
        juce::TemporaryFile temporary (options.output);
        // The stream stays owned here until createWriterFor succeeds, so an early return after a
        // failed writer creation still frees it.
        std::unique_ptr<juce::AudioFormatWriter> writer;
        {
            auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
            if (! stream->openedOk())
                return fail ("cannot write " + temporary.getFile().getFullPathName());

            juce::WavAudioFormat wav;
            // A quality option index of 0 and no metadata are passed.
            writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels,
                                               options.bitsPerSample, {}, 0));
            if (writer == nullptr)
                return fail ("cannot write a WAV file at " + juce::String (sampleRate) + " Hz");

            stream.release(); // the writer owns it now
        }

        // The buffer needs room for every channel the plug-in reads or writes, not just the
        // file's. For example, a mono render through a plug-in with a stereo side-chain input (3
        // input channels in all) gets a 3-channel buffer.
        const auto bufferChannels =
            juce::jmax (numChannels, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (bufferChannels, options.blockSize);
        juce::MidiBuffer midi;
        SignalGenerator generator (options.signal, sampleRate, length);
        float peak = 0.0f;

        // The last block may be short: 100000 samples in blocks of 512 end with 100000 − 195·512 =
        // 160 samples.
        for (juce::int64 position = 0; position < length; position += options.blockSize)
        {
            const auto numSamples = (int) juce::jmin ((juce::int64) options.blockSize, length - position);
            // Resizing for the short last block keeps the allocation. clear then zeroes every
            // channel, including the extra ones the plug-in may read but no input fills.
            buffer.setSize (bufferChannels, numSamples, false, false, true);
            buffer.clear();

            if (reader != nullptr)
            {
                // Reads from position in the file into the buffer's start. The right channel is
                // asked for only when the input is stereo.
                if (! reader->read (&buffer, 0, numSamples, position, true, numChannels > 1))
                    return fail ("cannot read " + options.input.getFullPathName());
            }
            else
            {
                generator.fill (buffer, numChannels, numSamples);
            }

            midi.clear();
            // The plug-in processes the buffer in place, and its output is what gets measured and
            // written.
            plugin.processBlock (buffer, midi);

            // Measured on the samples themselves, as they are written: the buffer's own magnitude
            // trusts its "cleared" flag, which a hosted plug-in writing through raw channel
            // pointers does not update.
            for (int ch = 0; ch < numChannels; ++ch)
            {
                const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (ch), numSamples);
                // The peak takes the larger magnitude of the minimum and the maximum: a block
                // spanning −0.8 to 0.5 raises it to 0.8.
                peak = juce::jmax (peak, -range.getStart(), range.getEnd());
            }

            if (! writer->writeFromAudioSampleBuffer (buffer, 0, numSamples))
                return fail ("cannot write " + temporary.getFile().getFullPathName());
        }

        // The latency is read after rendering, so it reflects the second preparation and any
        // change made while processing.
        const auto latency = plugin.getLatencySamples();
        plugin.releaseResources();

        // The writer is destroyed first, so it finishes and closes the temporary file before that
        // file replaces the target.
        writer.reset();
        if (! temporary.overwriteTargetFileWithTemporary())
            return fail ("cannot replace " + options.output.getFullPathName());

        // The −200 dB floor makes silent output (peak 0) report −200 instead of minus infinity; a
        // peak of 0.5 reports about −6.02 dBFS.
        const auto peakDb = juce::Decibels::gainToDecibels (peak, -200.0f);
        std::cout << "name: " << plugin.getName() << "\n"
                  << "format: " << loaded->format->getName() << "\n"
                  << "latency: " << latency << " samples\n"
                  << "peak: " << juce::String (peak, 6) << " (" << juce::String (peakDb, 2) << " dBFS)\n"
                  << "rendered: " << length << " samples at " << sampleRate << " Hz, " << numChannels
                  << " channel(s), blocks of " << options.blockSize << " -> " << options.output.getFullPathName()
                  << std::endl;
        return 0;
    }
}

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // With no arguments, the usage is printed and the exit code is usageError; an explicit help
    // flag prints it and exits with 0.
    if (args.isEmpty() || args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << renderUsage();
        return args.isEmpty() ? usageError : 0;
    }

    juce::String error;
    const auto options = parseRenderOptions (args, error);
    if (! options)
    {
        std::cerr << "PluginRenderer: " << error << "\n\n" << renderUsage();
        return usageError;
    }

    // JUCE is initialised only once the options have parsed, and it stays initialised until run
    // returns.
    juce::ScopedJuceInitialiser_GUI gui;
    return run (*options);
}

// The built VST3 and LV2 bundles, loaded by the hosting tool (tools/PluginRenderer), render what
// the processor renders directly, publish the parameters hosts expect, and the LV2 turtle holds
// no validation errors beyond those of the framework's generator and no empty links. The build's
// turtle step writes nothing in the home folder of whoever builds.

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <utility>
#include <vector>

#include "engine/GuipluginAudioProcessor.h"
#include "support/FolderContents.h"
#include "support/TemporaryHome.h"
#include "support/TestHost.h"

namespace
{
    enum class Format
    {
        vst3,
        lv2
    };

    juce::File bundleFor (Format format)
    {
        return juce::File (format == Format::vst3 ? ROVUROD3_VST3_BUNDLE : ROVUROD3_LV2_BUNDLE);
    }

    const char* nameOf (Format format)
    {
        return format == Format::vst3 ? "VST3" : "LV2";
    }

    struct ToolRun
    {
        int exitCode = -1;
        juce::String output;
    };

    // Runs a program with the arguments as given (no shell in between).
    ToolRun runProgram (const juce::StringArray& command)
    {
        juce::ChildProcess process;
        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return {};

        ToolRun run;
        run.output = process.readAllProcessOutput();
        if (! process.waitForProcessToFinish (120000))
        {
            process.kill();
            return run;
        }
        run.exitCode = (int) process.getExitCode();
        return run;
    }

    ToolRun runRenderer (const juce::StringArray& arguments)
    {
        juce::StringArray command { ROVUROD3_PLUGIN_RENDERER };
        command.addArray (arguments);
        return runProgram (command);
    }

    // The number after "<key>: " on a line of the tool's report, or -1.
    double reportedNumber (const juce::String& output, const juce::String& key)
    {
        juce::StringArray lines;
        lines.addLines (output);
        for (const auto& line : lines)
            if (line.startsWith (key + ": "))
                return line.fromFirstOccurrenceOf (": ", false, false).getDoubleValue();
        return -1.0;
    }

    // A temporary folder for one test's files, removed afterwards.
    class ScratchFolder
    {
    public:
        ScratchFolder() :
            folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getChildFile ("rovurod3-format-test-" + juce::Uuid().toString()))
        {
            folder.createDirectory();
        }

        ~ScratchFolder() { folder.deleteRecursively(); }

        juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    private:
        juce::File folder;
    };

    // Noise plus a low sine, different on each channel, loud enough to reach the drive's curve.
    juce::AudioBuffer<float> testSignal (int numChannels, int numSamples)
    {
        juce::Random random (77);
        juce::AudioBuffer<float> b (numChannels, numSamples);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                b.setSample (ch, i,
                             0.3f * (2.0f * random.nextFloat() - 1.0f) + 0.4f * (float) std::sin (0.01 * (ch + 1) * i));
        return b;
    }

    bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate)
    {
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        if (! stream->openedOk())
            return false;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), rate, (unsigned int) buffer.getNumChannels(), 32, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release();
        return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    juce::AudioBuffer<float> readWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (file.createInputStream().release(), true));
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> b ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&b, 0, b.getNumSamples(), 0, true, true);
        return b;
    }

    using Settings = std::vector<std::pair<const char*, const char*>>;

    struct RenderCase
    {
        const char* name;
        int channels;
        int blockSize;
        Settings settings; // parameter ID and value text, as given to the tool
    };

    const RenderCase renderCases[] {
        { "Defaults", 2, 512, {} },
        { "LowBandBoostAt2x", 2, 512, { { "knob5", "6" }, { "knob9", "0.7" }, { "knob1", "120" }, { "os", "2x" } } },
        { "DriveFirstHalfWetAt8xOddBlocks",
          2,
          333,
          { { "dswitcH power", "on" },
            { "prePost power", "off" },
            { "knob16", "1.6" },
            { "knob15", "50" },
            { "lcutswitcH power", "on" },
            { "knob12", "60" },
            { "knob13", "3.5" },
            { "os", "8x" } } },
        { "MonoSecondCurveAt4x",
          1,
          256,
          { { "dswitcH power", "on" },
            { "driveType power", "on" },
            { "knob7", "-4" },
            { "knob3", "2500" },
            { "knob14", "-2" },
            { "knob8", "5" },
            { "os", "4x" } } },
        { "PowerOffKeepsTheLatency", 2, 512, { { "poweR power", "off" }, { "knob5", "10" }, { "os", "4x" } } },
    };

    // Renders the buffer through the processor in the tool's block size, with the same settings.
    juce::AudioBuffer<float> renderDirectly (const RenderCase& c, const juce::AudioBuffer<float>& input, double rate,
                                             int& latency)
    {
        TestHost host (rate, c.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        for (const auto& [id, text] : c.settings)
        {
            auto& p = host.parameter (id);
            p.setValueNotifyingHost (p.getValueForText (text));
        }

        auto output = input;
        for (int start = 0; start < output.getNumSamples(); start += c.blockSize)
        {
            const auto n = juce::jmin (c.blockSize, output.getNumSamples() - start);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
            host.process (block);
        }

        latency = host.processor().getLatencySamples();
        return output;
    }

    class FormatRender : public testing::TestWithParam<std::tuple<Format, RenderCase>>
    {
    };
}

TEST_P (FormatRender, BundleRendersWhatTheProcessorRenders)
{
    const auto [format, c] = GetParam();
    constexpr double rate = 48000.0;

    ScratchFolder scratch;
    const auto input = testSignal (c.channels, 14000);
    const auto inputFile = scratch.file ("in.wav");
    const auto outputFile = scratch.file ("out.wav");
    ASSERT_TRUE (writeFloatWav (inputFile, input, rate));

    juce::StringArray args { bundleFor (format).getFullPathName(), "--input", inputFile.getFullPathName(), "--output",
                             outputFile.getFullPathName(),         "--block", juce::String (c.blockSize) };
    for (const auto& [id, text] : c.settings)
        args.addArray ({ "--param", juce::String (id) + "=" + text });

    const auto run = runRenderer (args);

    // The LV2 bundle declares fixed stereo ports, so an LV2 host cannot run it in mono.
    if (format == Format::lv2 && c.channels == 1)
    {
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.output.contains ("does not take 1 channel(s) in and out")) << run.output;
        EXPECT_FALSE (outputFile.exists());
        return;
    }

    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("name: Rovurod3")) << run.output;

    int directLatency = -1;
    const auto direct = renderDirectly (c, input, rate, directLatency);
    const auto hosted = readWav (outputFile);

    ASSERT_EQ (hosted.getNumChannels(), direct.getNumChannels());
    ASSERT_EQ (hosted.getNumSamples(), direct.getNumSamples());

    float worst = 0.0f;
    float peak = 0.0f;
    for (int ch = 0; ch < direct.getNumChannels(); ++ch)
    {
        for (int i = 0; i < direct.getNumSamples(); ++i)
        {
            worst = juce::jmax (worst, std::abs (hosted.getSample (ch, i) - direct.getSample (ch, i)));
            peak = juce::jmax (peak, std::abs (direct.getSample (ch, i)));
        }
    }

    EXPECT_LE (worst, 1.0e-6f) << nameOf (format) << " differs from the processor by " << worst;
    EXPECT_GT (peak, 0.05f);
    EXPECT_NEAR (reportedNumber (run.output, "peak"), peak, 1.0e-5) << run.output;
    EXPECT_EQ (reportedNumber (run.output, "latency"), directLatency) << run.output;
}

INSTANTIATE_TEST_SUITE_P (
    Bundles, FormatRender,
    testing::Combine (testing::Values (Format::vst3, Format::lv2), testing::ValuesIn (renderCases)),
    [] (const auto& test)
    { return std::string (nameOf (std::get<0> (test.param))) + "_" + std::get<1> (test.param).name; });

namespace
{
    struct HostParameter
    {
        juce::String name;
        juce::String texts;
    };

    std::vector<HostParameter> listedParameters (const juce::String& output)
    {
        static const std::regex line (R"re(^parameter \d+: "([^"]*)" id "([^"]*)"(?: texts "([^"]*)")?$)re");
        std::vector<HostParameter> result;
        juce::StringArray lines;
        lines.addLines (output);
        for (const auto& l : lines)
        {
            std::smatch m;
            const auto text = l.toStdString();
            if (std::regex_match (text, m, line))
                result.push_back ({ juce::String (m[1].str()), juce::String (m[3].str()) });
        }
        return result;
    }

    juce::StringArray processorParameterNames()
    {
        TestHost host;
        juce::StringArray names;
        for (auto* p : host.processor().getParameters())
            names.add (p->getName (1024));
        return names;
    }
}

TEST (HostIdentity, BundlesDescribeTheProductAsHostsReadIt)
{
    struct Case
    {
        Format format;
        juce::StringArray lines;
    };
    const Case cases[] {
        { Format::vst3,
          { "name: Rovurod3", "format: VST3", "manufacturer: Harrow Gate", "version: 1.5.0", "category: Fx|EQ",
            "instrument: no", "channels: 2 in, 2 out" } },
        // An LV2 host reads no version of ours; its category is the label that the LV2 core
        // vocabulary (from lv2-dev) gives the plug-in's class, lv2:EQPlugin.
        { Format::lv2,
          { "name: Rovurod3", "format: LV2", "manufacturer: Harrow Gate", "category: Equaliser Plugin",
            "instrument: no", "channels: 2 in, 2 out" } },
    };

    for (const auto& c : cases)
    {
        const auto run = runRenderer ({ bundleFor (c.format).getFullPathName(), "--list-parameters" });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        juce::StringArray lines;
        lines.addLines (run.output);
        for (const auto& expected : c.lines)
            EXPECT_TRUE (lines.contains (expected)) << nameOf (c.format) << ": no line " << expected << "\n"
                                                    << run.output;
    }
}

TEST (HostParameters, Vst3ShowsTheParametersInOrderThenTheWrappersBypass)
{
    const auto run = runRenderer ({ bundleFor (Format::vst3).getFullPathName(), "--list-parameters" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto listed = listedParameters (run.output);
    auto expected = processorParameterNames();
    ASSERT_EQ (expected.size(), 26);
    expected.add ("Bypass");

    ASSERT_EQ (listed.size(), (size_t) expected.size()) << run.output;
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (listed[(size_t) i].name, expected[i]) << "host index " << i;

    EXPECT_EQ (listed[16].texts, "Off|On");
    EXPECT_EQ (listed[25].texts, "off|2x|4x|8x");
}

TEST (HostParameters, Lv2ShowsEveryParameterWithItsChoicesAndABypass)
{
    const auto run = runRenderer ({ bundleFor (Format::lv2).getFullPathName(), "--list-parameters" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // LV2 declares parameters as an unordered set; the host lists them in its own order.
    std::multiset<juce::String> listedNames;
    juce::String oversamplingTexts;
    for (const auto& p : listedParameters (run.output))
    {
        listedNames.insert (p.name);
        if (p.name == "OverSampling")
            oversamplingTexts = p.texts;
    }

    std::multiset<juce::String> expected;
    for (const auto& name : processorParameterNames())
        expected.insert (name);
    expected.insert ("Bypass");

    EXPECT_EQ (listedNames, expected) << run.output;
    // Read from the turtle's scale points, which must carry the plain choice values.
    EXPECT_EQ (oversamplingTexts, "off|2x|4x|8x");
}

namespace
{
    struct RefusalCase
    {
        const char* name;
        std::vector<const char*> arguments; // after the bundle; "OUT" and "IN" stand for the scratch files
        int exitCode;
        const char* message;
    };

    const RefusalCase refusalCases[] {
        { "UnknownParameter",
          { "--signal", "sine", "--output", "OUT", "--param", "nosuch=1" },
          1,
          "no parameter \"nosuch\"" },
        { "UnknownChoice", { "--signal", "sine", "--output", "OUT", "--param", "os=3x" }, 1, "off, 2x, 4x, 8x" },
        { "SwitchGivenANumber", { "--signal", "sine", "--output", "OUT", "--param", "poweR power=7" }, 1, "Off, On" },
        { "NumberExpected", { "--signal", "sine", "--output", "OUT", "--param", "knob5=loud" }, 1, "takes a number" },
        { "NoOutput", { "--signal", "sine" }, 2, "no --output" },
        { "InputAndSignal",
          { "--input", "IN", "--signal", "sine", "--output", "OUT" },
          2,
          "either --input or --signal" },
        { "OutputOverInput", { "--input", "IN", "--output", "IN" }, 2, "overwrite the input" },
        { "MalformedParam", { "--signal", "sine", "--output", "OUT", "--param", "knob5" }, 2, "--param needs" },
    };

    class RendererRefuses : public testing::TestWithParam<RefusalCase>
    {
    };
}

TEST_P (RendererRefuses, BadRequestsAndLeavesTheOutputAlone)
{
    const auto& c = GetParam();
    ScratchFolder scratch;
    const auto in = scratch.file ("in.wav");
    const auto out = scratch.file ("out.wav");
    ASSERT_TRUE (writeFloatWav (in, testSignal (2, 100), 48000.0));
    ASSERT_TRUE (out.replaceWithText ("earlier output"));
    const auto inputSize = in.getSize();

    juce::StringArray args { bundleFor (Format::vst3).getFullPathName() };
    for (auto* a : c.arguments)
        args.add (juce::String (a) == "OUT"  ? out.getFullPathName()
                  : juce::String (a) == "IN" ? in.getFullPathName()
                                             : juce::String (a));

    const auto run = runRenderer (args);
    EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
    EXPECT_TRUE (run.output.contains (c.message)) << run.output;
    EXPECT_EQ (out.loadFileAsString(), "earlier output");
    EXPECT_EQ (in.getSize(), inputSize);
}

INSTANTIATE_TEST_SUITE_P (Tool, RendererRefuses, testing::ValuesIn (refusalCases),
                          [] (const auto& test) { return std::string (test.param.name); });

TEST (HostingTool, RefusesWhatIsNotABundle)
{
    ScratchFolder scratch;
    const auto notABundle = scratch.file ("in.wav");
    ASSERT_TRUE (writeFloatWav (notABundle, testSignal (2, 100), 48000.0));

    for (const auto& path : { notABundle, scratch.file ("missing.vst3"), scratch.file ("missing.lv2") })
    {
        const auto run = runRenderer (
            { path.getFullPathName(), "--signal", "sine", "--output", scratch.file ("out.wav").getFullPathName() });
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_FALSE (scratch.file ("out.wav").exists());
    }
}

TEST (HostingTool, GeneratedSignalThroughTheBundleReportsLatencyAndPeak)
{
    ScratchFolder scratch;
    const auto out = scratch.file ("sine.wav");
    const auto run =
        runRenderer ({ bundleFor (Format::vst3).getFullPathName(), "--signal", "sine", "--seconds", "0.25", "--rate",
                       "44100", "--output", out.getFullPathName(), "--param", "OverSampling=2x" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // All filters at 0 dB: after the fade-in the 1 kHz sine at half scale passes at half scale.
    const auto rendered = readWav (out);
    ASSERT_EQ (rendered.getNumSamples(), 11025);
    EXPECT_NEAR (rendered.getMagnitude (0, 2000, 9000), 0.5f, 0.01f);
    EXPECT_NEAR (reportedNumber (run.output, "peak"), rendered.getMagnitude (0, rendered.getNumSamples()), 1.0e-5);

    TestHost host (44100.0);
    host.setParameter ("os", 1.0f);
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    host.process (block);
    EXPECT_GT (host.processor().getLatencySamples(), 0);
    EXPECT_EQ (reportedNumber (run.output, "latency"), host.processor().getLatencySamples());
}

TEST (HostingTool, RefusesAnLv2BundleThatAnotherWithTheSameUriWouldReplace)
{
    // ~/.lv2 (HOME is this run's temporary folder) is searched before any given bundle.
    const auto installed =
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".lv2/Rovurod3.lv2");
    ASSERT_FALSE (installed.exists());
    ASSERT_TRUE (installed.getParentDirectory().createDirectory());
    ASSERT_TRUE (bundleFor (Format::lv2).copyDirectoryTo (installed));

    const auto built = runRenderer ({ bundleFor (Format::lv2).getFullPathName(), "--list-parameters" });
    const auto copy = runRenderer ({ installed.getFullPathName(), "--list-parameters" });
    installed.getParentDirectory().deleteRecursively();

    EXPECT_EQ (built.exitCode, 1) << built.output;
    EXPECT_TRUE (built.output.contains ("would be loaded in place of")) << built.output;
    EXPECT_EQ (copy.exitCode, 0) << copy.output;
    EXPECT_TRUE (copy.output.contains ("name: Rovurod3")) << copy.output;
}

TEST (Lv2Turtle, ValidatesWithOnlyTheGeneratorsKnownErrors)
{
    // What JUCE 7.0.5's turtle generator writes that the LV2 schemas reject: doap terms on the
    // plug-in, the UI's feature and extension lists, port properties on parameters and the
    // preset's program property.
    const juce::StringArray knownErrors {
        "error: Subject not in domain <http://usefulinc.com/ns/doap#Project>",
        "error: Object not in range <http://lv2plug.in/ns/lv2core#ExtensionData>",
        "error: Object not in range <http://lv2plug.in/ns/lv2core#Feature>",
        "error: Subject not in domain <http://lv2plug.in/ns/lv2core#Port>",
        "error: Use of undefined property",
        "error: Property <" JucePlugin_LV2URI ":Program> has no label",
    };

    const auto validator = juce::File ("/usr/bin/lv2_validate");
    ASSERT_TRUE (validator.existsAsFile()) << "lv2_validate comes with lv2-dev (scripts/setup-deps test)";

    const auto bundle = bundleFor (Format::lv2);
    juce::ChildProcess process;
    ASSERT_TRUE (process.start (juce::StringArray { validator.getFullPathName(),
                                                    bundle.getChildFile ("manifest.ttl").getFullPathName(),
                                                    bundle.getChildFile ("dsp.ttl").getFullPathName(),
                                                    bundle.getChildFile ("ui.ttl").getFullPathName() },
                                juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto output = process.readAllProcessOutput();
    ASSERT_TRUE (process.waitForProcessToFinish (60000));

    // The summary shows the validator ran (sord_validate comes with sordi).
    ASSERT_TRUE (output.contains ("errors among")) << output;
    EXPECT_FALSE (output.contains ("Skipping file " + bundle.getFullPathName())) << output;

    juce::StringArray lines;
    lines.addLines (output);
    for (const auto& line : lines)
    {
        if (line.startsWith ("error:") || line.startsWith ("warning:"))
        {
            EXPECT_TRUE (knownErrors.contains (line.trimEnd())) << "new finding: " << line << "\n" << output;
        }
    }
}

namespace
{
    // Reads a turtle file with sordi (from the test packages) and prints its triples; an empty link
    // (<>) reads as the base given here. Fails on any syntax error.
    ToolRun readTurtle (const juce::File& file, const juce::String& base)
    {
        return runProgram ({ "/usr/bin/sordi", "-i", "turtle", "-o", "ntriples", file.getFullPathName(), base });
    }

    juce::String baseFor (const juce::File& file)
    {
        return "file://" + file.getFullPathName();
    }
}

TEST (Lv2Turtle, NamesTheAuthorWithoutLinksToTheDescriptionItself)
{
    const auto dsp = bundleFor (Format::lv2).getChildFile ("dsp.ttl");
    const auto triples = readTurtle (dsp, baseFor (dsp));
    ASSERT_EQ (triples.exitCode, 0) << triples.output;

    EXPECT_TRUE (triples.output.contains ("<http://xmlns.com/foaf/0.1/name> \"Harrow Gate\" .")) << triples.output;
    EXPECT_FALSE (triples.output.contains ("<" + baseFor (dsp) + ">")) << triples.output;
}

TEST (Lv2Turtle, TheCorrectionLeavesOutOnlyEmptyAuthorLinks)
{
    struct Case
    {
        const char* homepage; // the text between < and >, as the generator writes it
        const char* mbox;
    };
    const Case cases[] {
        { "", "" },
        { "https://harrowgate.example/", "mailto:dev@harrowgate.example" },
        { "https://harrowgate.example/", "" },
        { "", "mailto:dev@harrowgate.example" },
    };

    ScratchFolder scratch;
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("homepage <") + c.homepage + ">, mbox <" + c.mbox + ">");

        // The generator's maintainer block, with the links of the case.
        const auto ttl = scratch.file ("dsp" + juce::String (index++) + ".ttl");
        ASSERT_TRUE (ttl.replaceWithText (juce::String ("@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                                                        "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                                                        "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                                        "\n"
                                                        "<urn:com.harrowgate.rovurod3>\n"
                                                        "\ta lv2:Plugin ;\n"
                                                        "\tdoap:maintainer [\n"
                                                        "\t\ta foaf:Person ;\n"
                                                        "\t\tfoaf:name \"Harrow Gate\" ;\n"
                                                        "\t\tfoaf:homepage <")
                                          + c.homepage + "> ;\n\t\tfoaf:mbox <" + c.mbox + "> ;\n\t] .\n"));

        const auto correction = runProgram ({ ROVUROD3_CMAKE_COMMAND, "-DTTL=" + ttl.getFullPathName(), "-P",
                                              ROVUROD3_SOURCE_DIR "/cmake/Lv2Turtle.cmake" });
        ASSERT_EQ (correction.exitCode, 0) << correction.output;

        const auto triples = readTurtle (ttl, baseFor (ttl));
        ASSERT_EQ (triples.exitCode, 0) << triples.output << ttl.loadFileAsString();
        EXPECT_TRUE (triples.output.contains ("<http://xmlns.com/foaf/0.1/name> \"Harrow Gate\" .")) << triples.output;

        for (const auto& [property, link] : { std::pair ("homepage", c.homepage), std::pair ("mbox", c.mbox) })
        {
            const auto predicate = juce::String ("<http://xmlns.com/foaf/0.1/") + property + ">";
            if (juce::String (link).isEmpty())
                EXPECT_FALSE (triples.output.contains (predicate)) << triples.output;
            else
                EXPECT_TRUE (triples.output.contains (predicate + " <" + link + "> .")) << triples.output;
        }
    }
}

namespace
{
    // Whether this process may make a mount namespace of its own, as the turtle generator does when
    // run by root to keep /var read-only for itself. Tried in a child, which ends at once.
    bool mayMakeAMountNamespace()
    {
        const auto child = fork();
        if (child == 0)
            _exit (unshare (CLONE_NEWNS) == 0 ? 0 : 1);

        int status = 0;
        return child > 0 && waitpid (child, &status, 0) == child && WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }

}

TEST (Lv2TurtleStep, WritesTheTurtleBesideTheLibraryAndNothingInTheHomeFolder)
{
    // Run by root where /var cannot be made read-only for it, the generator would rewrite the
    // machine's settings file for all users.
    if (geteuid() == 0 && ! mayMakeAMountNamespace())
        GTEST_SKIP() << "run by root without mount namespaces: the generator would write in /var";

    // The program and the library that the build's LV2 step runs, the library in a bundle folder of
    // the test's own, where the generator writes the turtle beside it.
    const juce::File builtLibrary (ROVUROD3_LV2_LIBRARY);
    ScratchFolder scratch;
    const auto library = scratch.file ("Rovurod3.lv2").getChildFile (builtLibrary.getFileName());
    ASSERT_TRUE (library.getParentDirectory().createDirectory());
    ASSERT_TRUE (builtLibrary.copyFileTo (library));

    // The editor's per-user settings, in the generator's home in the build folder: written there
    // when the settings file for all users cannot be written.
    const auto settingsInTheBuildFolder = juce::File (ROVUROD3_LV2_HELPER_HOME).getChildFile (".Rovurod3");
    ASSERT_TRUE (settingsInTheBuildFolder.deleteRecursively());

    ToolRun run;
    juce::StringArray inHome;
    {
        TemporaryHome home; // the home folder of whoever builds, new and empty
        run = runProgram ({ ROVUROD3_LV2_HELPER, library.getFullPathName() });
        inHome = FolderContents::everythingBelow (juce::File (home.path()));
    }

    ASSERT_EQ (run.exitCode, 0) << run.output;
    for (const auto* name : { "manifest.ttl", "dsp.ttl", "ui.ttl" })
        EXPECT_GT (library.getSiblingFile (name).getSize(), 0) << name;

    // The temporary home holds its own temporary folder, empty; the editor's settings went where it
    // puts them when the file for all users cannot be written.
    EXPECT_EQ (inHome.joinIntoString ("\n"), "tmp");
    EXPECT_TRUE (settingsInTheBuildFolder.getChildFile ("Rovurod3.settings").existsAsFile());
}

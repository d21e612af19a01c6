// Opening the editor as a host does (createEditorIfNeeded), which lays it out, then painting one
// frame into an off-screen image; closing is not timed. Figures per opening, in milliseconds:
// construct (with the layout), paint, and their sum as the time. The editor keeps its size in a
// temporary settings file of the benchmark's own, never in the machine's, so it opens at the
// default size.
//
//   editor/firstOpen        the first opening of a process, each sample in a fresh process
//   editor/laterOpen        the same instance opened again
//   editor/otherInstance    a new instance opened in a process that has opened one before
//   editor/openAfterCacheDrop  opened again after the framework's image cache has let go of what
//                           nobody holds (what it does after 5 s closed); held_MiB is the decoded
//                           artwork the process still keeps then

#include "EditorOpenBench.h"

#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "BinaryData.h"
#include "editor/GuipluginAudioProcessorEditor.h"

namespace
{
    using Clock = std::chrono::steady_clock;

    // While this lives, editors keep their size in a settings file in a folder of its own inside
    // the benchmark's temporary home. The file exists from the start, as on a machine where an
    // editor has opened before, and holds no size.
    class TemporaryEditorSettings
    {
    public:
        TemporaryEditorSettings()
        {
            auto options = editorSettingsOptions();

            // An absolute folder name replaces the all-users and the per-user folder alike.
            options.folderName = folder.getFullPathName();
            GuipluginAudioProcessorEditor::useSettingsOptions (options);
            juce::PropertiesFile (options).save();
        }

        ~TemporaryEditorSettings()
        {
            GuipluginAudioProcessorEditor::useSettingsOptions (std::nullopt);
            folder.deleteRecursively();
        }

    private:
        const juce::File folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                      .getNonexistentChildFile ("editor-settings", {}, false);

        JUCE_DECLARE_NON_COPYABLE (TemporaryEditorSettings)
    };

    double millisecondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    struct Opening
    {
        double construct = 0.0;
        double paint = 0.0;
        int width = 0;
        int height = 0;
    };

    Opening openPaintAndClose (juce::AudioProcessor& processor)
    {
        Opening opening;

        auto start = Clock::now();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        opening.construct = millisecondsSince (start);

        start = Clock::now();
        const auto frame = editor->createComponentSnapshot (editor->getLocalBounds());
        opening.paint = millisecondsSince (start);

        benchmark::DoNotOptimize (frame.getPixelAt (frame.getWidth() / 2, frame.getHeight() / 2));
        opening.width = editor->getWidth();
        opening.height = editor->getHeight();

        processor.editorBeingDeleted (editor.get());
        editor.reset();
        return opening;
    }

    std::unique_ptr<juce::AudioProcessor> makeProcessor()
    {
        return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
    }

    // Decoded bytes of the editor's images that the process still holds, found through the
    // framework's image cache, which is keyed by each resource's address.
    double heldMebibytes()
    {
        const void* const editorImages[] = {
            BinaryData::RovuroD3_Back_png, BinaryData::FreqKnob_png,
            BinaryData::QKnob_png,         BinaryData::RedKnob_png,
            BinaryData::Fader_png,         BinaryData::EQGainKnob_png,
            BinaryData::tubeglow_20_png,   BinaryData::knob_bidirectional_png,
            BinaryData::knob_png,          BinaryData::Switch_png,
            BinaryData::Power_png,         BinaryData::Dorvik_40x40_band_png,
            BinaryData::btn_save_png,      BinaryData::btn_delete_png,
            BinaryData::btn_left_png,      BinaryData::btn_right_png,
        };

        double bytes = 0.0;

        for (auto* data : editorImages)
        {
            const auto image = juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int) data);

            if (image.isValid())
            {
                const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
                bytes += (double) pixels.lineStride * pixels.height;
            }
        }

        return bytes / (1024.0 * 1024.0);
    }

    // Milliseconds summed over the iterations, reported as the mean per opening.
    struct Totals
    {
        double construct = 0.0;
        double paint = 0.0;

        void add (benchmark::State& state, const Opening& opening)
        {
            construct += opening.construct;
            paint += opening.paint;
            state.SetIterationTime ((opening.construct + opening.paint) / 1000.0);
            state.SetLabel (std::to_string (opening.width) + "x" + std::to_string (opening.height));
        }

        void report (benchmark::State& state) const
        {
            state.counters["construct_ms"] = benchmark::Counter (construct, benchmark::Counter::kAvgIterations);
            state.counters["paint_ms"] = benchmark::Counter (paint, benchmark::Counter::kAvgIterations);
        }
    };

    //==============================================================================
    void firstOpen (benchmark::State& state)
    {
        const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        Totals totals;

        for (auto _ : state)
        {
            juce::ChildProcess child;

            if (! child.start (juce::StringArray { program.getFullPathName(), editorFirstOpenFlag },
                               juce::ChildProcess::wantStdOut))
            {
                state.SkipWithError ("the benchmark program could not run itself");
                break;
            }

            const auto output = child.readAllProcessOutput();
            Opening opening;

            if (std::sscanf (output.toRawUTF8(), "construct %lf paint %lf size %dx%d", &opening.construct,
                             &opening.paint, &opening.width, &opening.height)
                != 4)
            {
                state.SkipWithError (("unexpected output: " + output).toRawUTF8());
                break;
            }

            totals.add (state, opening);
        }

        totals.report (state);
    }

    // The same instance opened again, with the image cache made to let go of what nobody holds
    // before each opening when afterCacheDrop is set.
    void reopen (benchmark::State& state, bool afterCacheDrop)
    {
        const TemporaryEditorSettings settings;
        auto processor = makeProcessor();
        openPaintAndClose (*processor);
        Totals totals;

        for (auto _ : state)
        {
            if (afterCacheDrop)
                juce::ImageCache::releaseUnusedImages();

            totals.add (state, openPaintAndClose (*processor));
        }

        totals.report (state);

        if (afterCacheDrop)
        {
            juce::ImageCache::releaseUnusedImages();
            state.counters["held_MiB"] = heldMebibytes();
        }
    }

    void otherInstance (benchmark::State& state)
    {
        const TemporaryEditorSettings settings;
        openPaintAndClose (*makeProcessor());
        Totals totals;

        for (auto _ : state)
        {
            auto processor = makeProcessor();
            totals.add (state, openPaintAndClose (*processor));
        }

        totals.report (state);
    }

    double minimum (const std::vector<double>& values)
    {
        return *std::min_element (values.begin(), values.end());
    }
} // namespace

void registerEditorOpenBenchmarks()
{
    // Each repetition is one sample; the min and the median over them are the figures to quote.
    const auto configure = [] (benchmark::internal::Benchmark* b, int iterations, int repetitions)
    {
        b->UseManualTime()
            ->Unit (benchmark::kMillisecond)
            ->Iterations (iterations)
            ->Repetitions (repetitions)
            ->ComputeStatistics ("min", minimum);
    };

    configure (benchmark::RegisterBenchmark ("editor/firstOpen", firstOpen), 1, 10);
    configure (benchmark::RegisterBenchmark ("editor/laterOpen", reopen, false), 10, 5);
    configure (benchmark::RegisterBenchmark ("editor/otherInstance", otherInstance), 10, 5);
    configure (benchmark::RegisterBenchmark ("editor/openAfterCacheDrop", reopen, true), 10, 5);
}

int runEditorFirstOpen()
{
    const TemporaryEditorSettings settings;
    auto processor = makeProcessor();
    const auto opening = openPaintAndClose (*processor);
    std::printf ("construct %.3f paint %.3f size %dx%d\n", opening.construct, opening.paint, opening.width,
                 opening.height);
    return 0;
}

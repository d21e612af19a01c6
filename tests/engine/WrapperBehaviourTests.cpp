// The host layer behaves as the plug-in wrapper does, and the processor holds up under it:
// preparation sizes, re-preparation on the processing thread, releases, bypass, state chunks
// and the throw-away scan instance.

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/GuipluginAudioProcessor.h"
#include "support/TestHost.h"

namespace
{
    enum class Call
    {
        prepare,
        release,
        process,
        processBypassed
    };

    struct RecordedCall
    {
        Call call;
        int blockSize = 0;
        double sampleRate = 0.0;
        std::thread::id thread;
        bool callbackLockHeld = false;
    };

    // The real processor, recording each lifecycle call it receives before passing it on.
    class RecordingProcessor : public GuipluginAudioProcessor
    {
    public:
        using GuipluginAudioProcessor::processBlock;
        using GuipluginAudioProcessor::processBlockBypassed;

        void prepareToPlay (double sampleRate, int samplesPerBlock) override
        {
            record (Call::prepare, samplesPerBlock, sampleRate);
            GuipluginAudioProcessor::prepareToPlay (sampleRate, samplesPerBlock);
        }

        void releaseResources() override
        {
            record (Call::release, 0, 0.0);
            GuipluginAudioProcessor::releaseResources();
        }

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
        {
            record (Call::process, buffer.getNumSamples(), 0.0);
            GuipluginAudioProcessor::processBlock (buffer, midi);
        }

        void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
        {
            record (Call::processBypassed, buffer.getNumSamples(), 0.0);
            GuipluginAudioProcessor::processBlockBypassed (buffer, midi);
        }

        std::vector<RecordedCall> takeCalls()
        {
            const std::lock_guard<std::mutex> guard (lock);
            return std::exchange (calls, {});
        }

    private:
        // Whether some thread holds the callback lock: another thread cannot take it then.
        bool callbackLockIsHeld()
        {
            return std::async (std::launch::async,
                               [this]
                               {
                                   if (! getCallbackLock().tryEnter())
                                       return true;
                                   getCallbackLock().exit();
                                   return false;
                               })
                .get();
        }

        void record (Call call, int numSamples, double sampleRate)
        {
            RecordedCall r { call, numSamples, sampleRate, std::this_thread::get_id(), callbackLockIsHeld() };
            const std::lock_guard<std::mutex> guard (lock);
            calls.push_back (r);
        }

        std::mutex lock;
        std::vector<RecordedCall> calls;
    };

    struct RecordingHost
    {
        RecordingHost()
        {
            auto p = std::make_unique<RecordingProcessor>();
            recorder = p.get();
            host = std::make_unique<TestHost> (std::move (p), 48000.0);
        }

        // Processes each block on one thread of its own, as a host's audio thread would.
        void processOnAudioThread (std::vector<juce::AudioBuffer<float>*> blocks)
        {
            std::thread audio (
                [&]
                {
                    audioThread = std::this_thread::get_id();
                    for (auto* b : blocks)
                        host->process (*b);
                });
            audio.join();
        }

        RecordingProcessor* recorder = nullptr;
        std::unique_ptr<TestHost> host;
        std::thread::id audioThread;
    };

    juce::AudioBuffer<float> noiseBlock (int numSamples, juce::int64 seed)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> b (2, numSamples);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                b.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
        return b;
    }

    float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float worst = 0.0f;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                worst = juce::jmax (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
        return worst;
    }

    // The message loop copies parameter values into the state tree on the tree's timer.
    void letTheTreeCatchUp (GuipluginAudioProcessor& processor, const juce::String& id, float plainValue)
    {
        auto& state = processor.getValueTreeState().state;
        for (int i = 0; i < 200; ++i)
        {
            const auto child = state.getChildWithProperty ("id", id);
            if (child.hasProperty ("value") && std::abs ((float) child["value"] - plainValue) < 1.0e-4f)
                return;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
        FAIL() << "the state tree never took " << id << " = " << plainValue;
    }
}

TEST (Wrapper, FirstPreparationIsOnTheMainThreadAtTheRateAndAtLeast1024)
{
    RecordingHost h;
    const auto calls = h.recorder->takeCalls();

    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].call, Call::prepare);
    EXPECT_EQ (calls[0].blockSize, 1024);
    EXPECT_EQ (calls[0].sampleRate, 48000.0);
    EXPECT_EQ (calls[0].thread, std::this_thread::get_id());
    EXPECT_EQ (h.recorder->getBlockSize(), 1024);
    EXPECT_EQ (h.recorder->getSampleRate(), 48000.0);

    // Blocks up to the prepared size need no new preparation.
    auto small = noiseBlock (256, 1);
    auto full = noiseBlock (1024, 2);
    h.processOnAudioThread ({ &small, &full });
    for (const auto& c : h.recorder->takeCalls())
        EXPECT_EQ (c.call, Call::process);
    EXPECT_EQ (h.host->numPreparations(), 1);
}

TEST (Wrapper, LargerBlockPreparesAgainOnTheAudioThreadInsideTheCallbackLockWithoutRelease)
{
    RecordingHost h;
    h.recorder->takeCalls();

    auto first = noiseBlock (512, 1);
    auto larger = noiseBlock (3000, 2);
    auto between = noiseBlock (2000, 3);
    h.processOnAudioThread ({ &first, &larger, &between });

    const auto calls = h.recorder->takeCalls();
    ASSERT_EQ (calls.size(), 4u);

    EXPECT_EQ (calls[0].call, Call::process);
    EXPECT_EQ (calls[1].call, Call::prepare);
    EXPECT_EQ (calls[1].blockSize, 3000);
    EXPECT_EQ (calls[1].sampleRate, 48000.0);
    EXPECT_EQ (calls[1].thread, h.audioThread);
    EXPECT_TRUE (calls[1].callbackLockHeld);
    EXPECT_EQ (calls[2].call, Call::process);
    EXPECT_EQ (calls[2].blockSize, 3000);
    EXPECT_EQ (calls[3].call, Call::process); // 2000 is below the largest seen: no preparation
    EXPECT_EQ (h.recorder->getBlockSize(), 3000);

    for (const auto& c : calls)
    {
        if (c.call == Call::process)
        {
            EXPECT_TRUE (c.callbackLockHeld);
            EXPECT_EQ (c.thread, h.audioThread);
        }
    }
}

TEST (Wrapper, MainThreadRepreparationReleasesFirstAndKeepsTheLargestBlock)
{
    RecordingHost h;
    auto larger = noiseBlock (2048, 1);
    h.processOnAudioThread ({ &larger });
    h.recorder->takeCalls();

    h.host->setSampleRate (96000.0);
    auto calls = h.recorder->takeCalls();
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0].call, Call::release);
    EXPECT_EQ (calls[1].call, Call::prepare);
    EXPECT_EQ (calls[1].sampleRate, 96000.0);
    EXPECT_EQ (calls[1].blockSize, 2048);
    EXPECT_EQ (calls[1].thread, std::this_thread::get_id());

    // Released by the host: no second release before the next preparation.
    h.host->releaseResources();
    h.host->prepare();
    calls = h.recorder->takeCalls();
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0].call, Call::release);
    EXPECT_EQ (calls[1].call, Call::prepare);
}

TEST (Wrapper, BypassPassesTheAudioUnchangedWithoutProcessBlock)
{
    RecordingHost h;
    // Settings that would change every sample if the chain ran.
    h.host->setParameter ("knob5", 10.0f);
    h.host->setParameter ("knob13", 6.0f);
    h.host->setParameter ("dswitcH power", 1.0f);
    h.recorder->takeCalls();

    h.host->setBypassed (true);
    const auto input = noiseBlock (700, 5);
    auto block = input;
    h.processOnAudioThread ({ &block });

    EXPECT_EQ (maxDifference (block, input), 0.0f);
    auto calls = h.recorder->takeCalls();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].call, Call::processBypassed);
    EXPECT_TRUE (calls[0].callbackLockHeld);

    h.host->setBypassed (false);
    block = input;
    h.processOnAudioThread ({ &block });
    calls = h.recorder->takeCalls();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].call, Call::process);
    EXPECT_GT (maxDifference (block, input), 0.01f);
}

TEST (Wrapper, RestoredChunkRendersWhatTheSavedInstanceRenders)
{
    struct Setting
    {
        const char* id;
        float value;
    };
    const Setting settings[] {
        { "knob5", 7.5f },         { "knob9", 0.8f },         { "knob3", 3200.0f }, { "knob7", -6.0f },
        { "dswitcH power", 1.0f }, { "prePost power", 0.0f }, { "knob16", 1.7f },   { "lcutswitcH power", 1.0f },
        { "knob12", 70.0f },       { "knob15", 60.0f },       { "os", 2.0f },
    };

    TestHost source;
    for (const auto& s : settings)
        source.setParameter (s.id, s.value);
    letTheTreeCatchUp (source.processor(), "os", 2.0f);

    const auto chunk = source.saveState();
    ASSERT_GT (chunk.getSize(), 0u);

    TestHost restored;
    restored.restoreState (chunk);

    for (const auto& s : settings)
        EXPECT_NEAR (restored.getParameter (s.id), source.getParameter (s.id), 1.0e-5f) << s.id;

    // Both instances, fresh from their first preparation, render the same blocks identically.
    const auto input = noiseBlock (4096, 9);
    auto a = input;
    auto b = input;
    for (int start = 0; start < input.getNumSamples(); start += 512)
    {
        juce::AudioBuffer<float> blockA (a.getArrayOfWritePointers(), 2, start, 512);
        juce::AudioBuffer<float> blockB (b.getArrayOfWritePointers(), 2, start, 512);
        source.process (blockA);
        restored.process (blockB);
    }

    EXPECT_EQ (maxDifference (a, b), 0.0f);
    EXPECT_GT (maxDifference (a, input), 0.01f);
    EXPECT_EQ (restored.processor().getLatencySamples(), source.processor().getLatencySamples());
    EXPECT_GT (restored.processor().getLatencySamples(), 0);

    // The restored instance saves what it was given.
    EXPECT_EQ (restored.saveState(), chunk);
}

TEST (Wrapper, ScanInstanceIsMadeAndDroppedThroughTheFactory)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                            .getChildFile ("Harrowgate/Presets/Rovurod3");
    folder.deleteRecursively();
    ASSERT_FALSE (folder.exists());

    TestHost::scanPlugin();

    // The throw-away instance ran the whole constructor: its preset folder and Default preset stay.
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_TRUE (folder.getChildFile ("Default.rcp").existsAsFile());
    EXPECT_GT (folder.getChildFile ("Default.rcp").getSize(), 0);

    // A scan before the real instance does not disturb it.
    TestHost host (48000.0, juce::AudioChannelSet::stereo(), true);
    EXPECT_EQ (host.numPreparations(), 1);
    EXPECT_EQ (host.processor().getName(), "Rovurod3");
}

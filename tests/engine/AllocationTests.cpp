#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "ScopedAllocationCount.h"

namespace
{
    // A sanitizer brings its own allocator, so the count is not available under one.
    class Allocation : public testing::Test
    {
    protected:
        void SetUp() override
        {
            if (! ScopedAllocationCount::isAvailable())
                GTEST_SKIP() << "allocation counting is compiled out under a sanitizer";
        }
    };

    // Where the canaries below leave their blocks: an allocation whose block is never used may be
    // removed by an optimising compiler (GCC and clang drop a realloc and free pair), and the
    // counter would then see nothing for a reason that has nothing to do with it.
    const void* volatile escaped = nullptr;

    // Every stage on, both drive positions and curves get their turn below.
    void switchEverythingOn (TestHost& host)
    {
        for (auto* id : EngineTest::stageSwitches)
            host.setParameter (id, 1.0f);
        host.setParameter ("knob5", 6.0f);
        host.setParameter ("knob6", -4.0f);
        host.setParameter ("knob7", 3.0f);
        host.setParameter ("knob8", 5.0f);
        host.setParameter ("knob15", 60.0f);
        host.setParameter ("knob13", 2.0f);
        host.setParameter ("knob14", -1.0f);
        host.setParameter ("knob16", 1.6f);
    }
}

TEST_F (Allocation, CounterSeesBothKindsOfAllocation)
{
    // The counter itself works, or a zero below would mean nothing: the coefficient objects
    // come from operator new, the framework's buffers and arrays from malloc.
    struct Case
    {
        const char* what;
        std::function<void()> allocateSomething;
    };
    const Case cases[] {
        { "operator new",
          []
          {
              auto p = juce::dsp::IIR::Coefficients<float>::makePeakFilter (48000.0, 1000.0f, 1.0f, 2.0f);
              escaped = p.get();
          } },
        { "audio buffer",
          []
          {
              juce::AudioBuffer<float> b (2, 4096);
              b.clear();
              escaped = b.getReadPointer (0);
          } },
        { "array growth",
          []
          {
              juce::Array<float> a;
              a.add (1.0f);
              escaped = a.getRawDataPointer();
          } },
    };

    for (const auto& c : cases)
    {
        ScopedAllocationCount scope;
        c.allocateSomething();
        EXPECT_GE (scope.count(), 1) << c.what;
    }
}

TEST_F (Allocation, SteadyStateProcessingAllocatesNothing)
{
    for (const auto& layout : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
    {
        SCOPED_TRACE (layout.getDescription());
        const int channels = layout.size();
        TestHost host (48000.0, layout);
        switchEverythingOn (host);

        auto input = EngineTest::noise (channels, 1024, 0.5f);
        juce::AudioBuffer<float> block (channels, 1024);
        auto processSome = [&] (int numSamples)
        {
            for (int ch = 0; ch < channels; ++ch)
                block.copyFrom (ch, 0, input, ch, 0, numSamples);
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), channels, 0, numSamples);
            host.process (view);
        };

        // Warm-up at every choice: the first block at a choice may report a latency.
        for (int os = 0; os < 4; ++os)
        {
            host.setParameter ("os", (float) os);
            processSome (1024);
            processSome (1024);
        }

        for (int os = 0; os < 4; ++os)
        {
            SCOPED_TRACE (os);
            host.setParameter ("os", (float) os);
            for (const float prePost : { 0.0f, 1.0f })
            {
                for (const float curve : { 0.0f, 1.0f })
                {
                    host.setParameter ("prePost power", prePost);
                    host.setParameter ("driveType power", curve);

                    ScopedAllocationCount scope;
                    for (const int n : { 1024, 512, 333, 1024, 64, 1 })
                        processSome (n);
                    EXPECT_EQ (scope.count(), 0);
                }
            }
        }

        // Switching the choice between blocks, latency reports included.
        long whileSwitching = 0;
        for (const int os : { 1, 3, 0, 2, 1, 2, 3, 0, 3, 1 })
        {
            host.setParameter ("os", (float) os);
            ScopedAllocationCount scope;
            processSome (512);
            whileSwitching += scope.count();
        }
        EXPECT_EQ (whileSwitching, 0);
        EXPECT_GT (host.numLatencyNotifications(), 4);

        // Power off passes blocks without allocating either.
        host.setParameter ("poweR power", 0.0f);
        {
            ScopedAllocationCount scope;
            processSome (1024);
            EXPECT_EQ (scope.count(), 0);
        }
    }
}

TEST_F (Allocation, FirstBlockAfterAPreparationAllocatesNothing)
{
    // Preparation sizes everything a block needs, the dry copy included, so even the first
    // block after it (on the audio thread) stays off the heap.
    {
        // Once per process, not per preparation: function-local statics on the processing path
        // register their exit functions, which can allocate. An instance of its own takes that.
        TestHost warmUp (48000.0);
        warmUp.prepare();
        auto block = EngineTest::noise (2, 64, 0.5f);
        warmUp.process (block);
    }

    for (int os = 0; os < 4; ++os)
    {
        SCOPED_TRACE (os);
        TestHost host (48000.0);
        switchEverythingOn (host);
        host.setParameter ("os", (float) os);
        host.prepare();

        auto block = EngineTest::noise (2, 1024, 0.5f);
        ScopedAllocationCount scope;
        host.process (block);
        EXPECT_EQ (scope.count(), 0);
    }
}

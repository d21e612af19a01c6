/*
 * Hosts one processor, owned through instance, and counts its latency-change notifications through
 * a private listener. Construction gives the single input and output bus the same layout, attaches
 * the listener and prepares. process grows the prepared size when a block exceeds it. prepared
 * records whether a release is owed, so prepare and the destructor release only after a
 * preparation. Parameters are found by ID through the processor's value tree state and converted
 * between plain and normalised values.
 */
#include "support/TestHost.h"

#include "engine/GuipluginAudioProcessor.h"

struct TestHost::LatencyListener : public juce::AudioProcessorListener
{
    explicit LatencyListener (TestHost& h) : host (h) {}

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Only latency changes are counted; every other change detail is ignored.
        if (details.latencyChanged)
            ++host.latencyNotifications;
    }

    TestHost& host;
};

// With scanFirst, a separate instance is made and dropped before the hosted one is created, as a
// host scan would do.
TestHost::TestHost (double sampleRate, const juce::AudioChannelSet& layout, bool scanFirst) : rate (sampleRate)
{
    if (scanFirst)
        scanPlugin();

    instance.reset (createPluginFilter());
    attach (layout);
}

TestHost::TestHost (std::unique_ptr<GuipluginAudioProcessor> processorToHost, double sampleRate,
                    const juce::AudioChannelSet& layout) :
    instance (std::move (processorToHost)),
    rate (sampleRate)
{
    attach (layout);
}

void TestHost::attach (const juce::AudioChannelSet& layout)
{
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (layout);
    buses.outputBuses.add (layout);
    // A rejected layout only trips the assertion; attaching carries on with whatever layout the
    // processor kept.
    const bool accepted = instance->setBusesLayout (buses);
    jassert (accepted);
    juce::ignoreUnused (accepted);

    latencyListener = std::make_unique<LatencyListener> (*this);
    instance->addListener (latencyListener.get());

    prepare();
}

TestHost::~TestHost()
{
    // The listener is removed first because latencyListener, declared after instance, is destroyed
    // before it.
    instance->removeListener (latencyListener.get());
    if (prepared)
        instance->releaseResources();
}

GuipluginAudioProcessor& TestHost::processor() noexcept
{
    return static_cast<GuipluginAudioProcessor&> (*instance);
}

void TestHost::prepare()
{
    if (prepared)
        instance->releaseResources();

    // With largestBlock at 0 this prepares for 1024; after a 2048-sample block it prepares for
    // 2048.
    preparedSize = juce::jmax (1024, largestBlock);
    instance->setRateAndBufferSizeDetails (rate, preparedSize);
    instance->prepareToPlay (rate, preparedSize);
    prepared = true;
    ++preparations;
}

void TestHost::releaseResources()
{
    instance->releaseResources();
    prepared = false;
}

void TestHost::setSampleRate (double newRate)
{
    rate = newRate;
    prepare();
}

void TestHost::process (juce::AudioBuffer<float>& block)
{
    const juce::ScopedLock callbackLock (instance->getCallbackLock());

    // Blocks of 512 and then 2048, with preparedSize 1024, raise largestBlock twice but re-prepare
    // only once, at 2048.
    if (block.getNumSamples() > largestBlock)
    {
        largestBlock = block.getNumSamples();

        // A larger block re-prepares right here, on the processing thread, without a release.
        if (largestBlock > preparedSize)
        {
            preparedSize = largestBlock;
            instance->setRateAndBufferSizeDetails (rate, preparedSize);
            instance->prepareToPlay (rate, preparedSize);
            ++preparations;
        }
    }

    // A fresh empty MidiBuffer each block, so no MIDI carries over between calls.
    juce::MidiBuffer midi;

    if (bypassed)
        instance->processBlockBypassed (block, midi);
    else
        instance->processBlock (block, midi);
}

juce::RangedAudioParameter& TestHost::parameter (const juce::String& id) const
{
    auto* p = static_cast<GuipluginAudioProcessor&> (*instance).getValueTreeState().getParameter (id);
    jassert (p != nullptr);
    return *p;
}

void TestHost::setParameter (const juce::String& id, float plainValue)
{
    auto& p = parameter (id);
    // The plain value is mapped into 0..1 by the parameter's own range before it is set.
    p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
}

float TestHost::getParameter (const juce::String& id) const
{
    auto& p = parameter (id);
    return p.convertFrom0to1 (p.getValue());
}

juce::MemoryBlock TestHost::saveState()
{
    juce::MemoryBlock chunk;
    instance->getStateInformation (chunk);
    return chunk;
}

void TestHost::restoreState (const juce::MemoryBlock& chunk)
{
    instance->setStateInformation (chunk.getData(), (int) chunk.getSize());
}

void TestHost::scanPlugin()
{
    std::unique_ptr<juce::AudioProcessor> scanned (createPluginFilter());
    // These reads only mirror what a scan does; their results are discarded.
    juce::ignoreUnused (scanned->getName(), scanned->getParameters().size(), scanned->getBusCount (true),
                        scanned->getBusCount (false));

    for (const auto& set : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        juce::ignoreUnused (scanned->checkBusesLayoutSupported (layout));
    }
}

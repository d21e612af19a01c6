#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <memory>

// A parameter that keeps its value when it is given a normalised value that is not a finite
// number. The framework's parameter types clamp a host's value into 0 to 1, but NaN passes their
// clamps and became the parameter's value (reaching the filters and gains, and saved with the
// state, which then no longer loads), and an infinity moved the parameter to the end of its range.
//
// The framework's types keep setValue to themselves, so this one holds a parameter of such a type,
// lets only finite values reach it, and passes everything else to it: value, default, text, steps
// and range are the held parameter's own.
//
// setValueNotifyingHost still tells the listeners of the host's value after setValue has ignored
// it; they are told the kept value afterwards on the message thread, so that the editor's controls
// and the host show what the parameter holds. A host that sends such a value on its audio thread
// has a message posted from there, as the framework's own attachments do for every value; a
// finite value posts nothing.
template<typename Held>
class FiniteValueParameter final : public juce::RangedAudioParameter, private juce::AsyncUpdater
{
public:
    explicit FiniteValueParameter (std::unique_ptr<Held> parameterToHold) :
        juce::RangedAudioParameter (
            juce::ParameterID { parameterToHold->getParameterID(), parameterToHold->getVersionHint() },
            parameterToHold->name,
            juce::AudioProcessorParameterWithIDAttributes()
                .withLabel (parameterToHold->label)
                .withCategory (parameterToHold->category)
                .withMeta (parameterToHold->isMetaParameter())
                .withAutomatable (parameterToHold->isAutomatable())
                .withInverted (parameterToHold->isOrientationInverted())),
        held (std::move (parameterToHold))
    {
    }

    // The framework parameter that holds the value, for its typed accessors.
    const Held& getHeld() const noexcept { return *held; }

    float getValue() const override { return base().getValue(); }

    void setValue (float newValue) override
    {
        if (std::isfinite (newValue))
            base().setValue (newValue);
        else
            triggerAsyncUpdate();
    }

    float getDefaultValue() const override { return base().getDefaultValue(); }
    int getNumSteps() const override { return base().getNumSteps(); }
    bool isDiscrete() const override { return base().isDiscrete(); }
    bool isBoolean() const override { return base().isBoolean(); }
    juce::String getText (float normalisedValue, int maximumLength) const override
    {
        return base().getText (normalisedValue, maximumLength);
    }
    float getValueForText (const juce::String& text) const override { return base().getValueForText (text); }
    juce::StringArray getAllValueStrings() const override { return base().getAllValueStrings(); }
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return held->getNormalisableRange(); }

private:
    // The framework's types override these privately; the base class reaches them.
    juce::AudioProcessorParameter& base() const noexcept { return *held; }

    void handleAsyncUpdate() override { sendValueChangedMessageToListeners (getValue()); }

    const std::unique_ptr<Held> held;

    JUCE_DECLARE_NON_COPYABLE (FiniteValueParameter)
};

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <optional>

#include "controls/ArtworkStore.h"
#include "controls/CustomLookAndFeelBI.h"
#include "controls/CustomLookAndFeelKn.h"
#include "controls/CustomLookAndFeelTT.h"
#include "controls/FadeinPopupSlider.h"
#include "controls/FilmStripComponent.h"
#include "controls/FilmStripDisplay.h"
#include "controls/FilmStripLookAndFeel.h"
#include "controls/MeterComponent.h"
#include "controls/PresetLookAndFeel.h"
#include "controls/Retrotogglebutton.h"
#include "controls/RezuzOdidudoSimpleButton.h"
#include "presets/PresetBox.h"

class GuipluginAudioProcessor;

// Options of the settings file that keeps the window's size ratio under the key "sizeRatio".
juce::PropertiesFile::Options editorSettingsOptions();

// The ratio the window opens at, from the stored "sizeRatio" text (empty when the key is
// missing): 0.5 when missing or not a number, otherwise limited to 0.25 .. 1.5, the ratios of
// the smallest and largest sizes the constrainer allows.
double editorFirstSizeRatio (const juce::String& storedText);

// The plug-in window: every control placed on the 1920 x 1080 design and scaled as a whole by
// width / 1920, each bound to its parameter; the window's size is remembered in a settings file.
class GuipluginAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit GuipluginAudioProcessorEditor (GuipluginAudioProcessor& processor);
    ~GuipluginAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The options of the settings file that editors opened from now on use: editorSettingsOptions()
    // unless a test or a host-less tool has pointed them at another file with useSettingsOptions
    // (std::nullopt points them back). Message thread only.
    static juce::PropertiesFile::Options settingsOptions();
    static void useSettingsOptions (std::optional<juce::PropertiesFile::Options> options);

    // The design size that the background covers and the controls are placed on.
    static constexpr int designWidth = 1920;
    static constexpr int designHeight = 1080;

private:
    // Members are built in this order and destroyed in reverse: every attachment goes before the
    // control it binds. The look-and-feels declared after the controls that use them are taken
    // off those controls in the destructor first. The artwork comes first, so that it decodes on
    // other threads while the members below are built.
    ArtworkStore& artwork;
    juce::Image backgroundImage;
    GuipluginAudioProcessor& audioProcessor;

    PresetBox presetBox;

    FilmStripLookAndFeel freqKnobLookAndFeel;
    FilmStripLookAndFeel qKnobLookAndFeel;
    FilmStripLookAndFeel redKnobLookAndFeel;
    FilmStripLookAndFeel faderLookAndFeel;
    FilmStripLookAndFeel eqGainKnobLookAndFeel;
    PresetLookAndFeel presetLookAndFeel;

    RezuzOdidudoSimpleButton saveButton { "Save Button" };
    RezuzOdidudoSimpleButton deleteButton { "Delete Button" };
    RezuzOdidudoSimpleButton previousPresetButton { "Previous Preset Button" };
    RezuzOdidudoSimpleButton nextPresetButton { "Next Preset Button" };

    Retrotogglebutton driveTypeButton { "drivetype Button" };
    Retrotogglebutton prePostButton { "prePost Button" };
    Retrotogglebutton powerButton { "poweR Button" };
    Retrotogglebutton lSwitchButton { "lswitcH Button" };
    Retrotogglebutton mSwitchButton { "mswitcH Button" };
    Retrotogglebutton hSwitchButton { "hswitcH Button" };
    Retrotogglebutton aSwitchButton { "aswitcH Button" };
    Retrotogglebutton lcutSwitchButton { "lcutswitcH Button" };
    Retrotogglebutton dSwitchButton { "dswitcH Button" };

    juce::ComboBox oversamplingBox { juce::String() };

    CustomLookAndFeelBI bidirectionalKnobLookAndFeel;
    CustomLookAndFeelKn knobLookAndFeel;

    juce::TooltipWindow tooltipWindow { nullptr };
    CustomLookAndFeelTT tooltipLookAndFeel;

    std::array<std::unique_ptr<FadeinPopupSlider>, 16> knobSliders;
    std::unique_ptr<FilmStripDisplay> tubeGlowDisplay;

    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, 16> sliderAttachments;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>, 9> buttonAttachments;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> oversamplingAttachment;

    std::array<FilmStripComponent, 2> filmStripComponents;
    MeterComponent inputMeter;
    MeterComponent outputMeter;

    juce::ApplicationProperties appProperties;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuipluginAudioProcessorEditor)
};

/*
 * Builds the whole plug-in editor. Every image comes from one shared artwork store, primed before
 * any member uses it, and the film-strip looks get their strips before the sixteen sliders are
 * made. Each control is then tied to its parameter by an attachment. The window keeps a 16:9 shape
 * between a quarter and one and a half times the design size, opens at a size ratio read from a
 * shared settings file, and writes the ratio back whenever it resizes. Each child keeps its design
 * rectangle and is scaled by one transform.
 */
#include "editor/GuipluginAudioProcessorEditor.h"

#include "BinaryData.h"
#include "engine/GuipluginAudioProcessor.h"

#include <cmath>

namespace
{
    // The constructor's read and resized's write must both use this key, or the stored size is
    // never found.
    const juce::Identifier sizeRatioKey { "sizeRatio" };

    // Used when no ratio is stored or the stored text is not a valid number.
    constexpr double defaultSizeRatio = 0.5;
    constexpr double smallestSizeRatio = 0.25; // 480 x 270
    constexpr double largestSizeRatio = 1.5;   // 2880 x 1620

    // Process-wide override of the settings-file options. While it is empty, settingsOptions falls
    // back to editorSettingsOptions.
    std::optional<juce::PropertiesFile::Options>& settingsOptionsInUse()
    {
        static std::optional<juce::PropertiesFile::Options> options;
        return options;
    }

    // Every image that the editor and its look-and-feels draw, the slowest to decode first.
    ArtworkStore& artworkDecodingAhead()
    {
        // Every editor calls getInstance, so all of them share this one store, and the list below
        // is handed to it each time an editor is made.
        auto& store = *ArtworkStore::getInstance();
        store.decodeAhead ({
            { BinaryData::tubeglow_20_png, BinaryData::tubeglow_20_pngSize },
            { BinaryData::RovuroD3_Back_png, BinaryData::RovuroD3_Back_pngSize },
            { BinaryData::EQGainKnob_png, BinaryData::EQGainKnob_pngSize },
            { BinaryData::RedKnob_png, BinaryData::RedKnob_pngSize },
            { BinaryData::FreqKnob_png, BinaryData::FreqKnob_pngSize },
            { BinaryData::knob_bidirectional_png, BinaryData::knob_bidirectional_pngSize },
            { BinaryData::QKnob_png, BinaryData::QKnob_pngSize },
            { BinaryData::Fader_png, BinaryData::Fader_pngSize },
            { BinaryData::knob_png, BinaryData::knob_pngSize },
            { BinaryData::Power_png, BinaryData::Power_pngSize },
            { BinaryData::Dorvik_40x40_band_png, BinaryData::Dorvik_40x40_band_pngSize },
            { BinaryData::Switch_png, BinaryData::Switch_pngSize },
            { BinaryData::btn_save_png, BinaryData::btn_save_pngSize },
            { BinaryData::btn_delete_png, BinaryData::btn_delete_pngSize },
            { BinaryData::btn_left_png, BinaryData::btn_left_pngSize },
            { BinaryData::btn_right_png, BinaryData::btn_right_pngSize },
        });
        // Returned so the artwork member can be initialized from the primed store in the
        // initializer list, ahead of every later use.
        return store;
    }

    // Design rectangles, in the order in which resized() places the children.
    constexpr int layout[33][4] = {
        { 726, 452, 137, 138 },  // knob1 LBandFreq
        { 1013, 452, 137, 138 }, // knob2 MBandFreq
        { 1299, 452, 137, 138 }, // knob3 HBandFreq
        { 1586, 452, 132, 132 }, // knob4 AirBandFreq
        { 717, 684, 149, 145 },  // knob5 LBandGain
        { 1004, 684, 149, 145 }, // knob6 MBandGain
        { 1288, 684, 149, 145 }, // knob7 HBandGain
        { 1575, 684, 149, 145 }, // knob8 AirBandGain
        { 734, 857, 113, 118 },  // knob9 LBandQ
        { 1022, 857, 113, 118 }, // knob10 MBandQ
        { 1305, 857, 113, 118 }, // knob11 HBandQ
        { 1531, 920, 260, 47 },  // knob12 LoFreq Cut (fader)
        { 1341, 29, 59, 59 },    // knob13 Input Gain
        { 1414, 29, 59, 59 },    // knob14 Output Gain
        { 1490, 29, 59, 59 },    // knob15 Dry/Wet
        { 409, 458, 143, 143 },  // knob16 Heat
        { 210, 59, 439, 265 },   // tube glow
        { 675, 25, 390, 70 },    // preset box
        { 1200, 31, 56, 112 },   // save
        { 1258, 31, 56, 112 },   // delete
        { 1074, 31, 56, 112 },   // previous
        { 1122, 31, 56, 112 },   // next
        { 437, 639, 94, 53 },    // drive type
        { 437, 700, 94, 53 },    // pre/post
        { 146, 367, 154, 157 },  // power
        { 363, 393, 40, 40 },    // drive on
        { 701, 393, 40, 40 },    // low band on
        { 990, 393, 40, 40 },    // mid band on
        { 1263, 393, 40, 40 },   // high band on
        { 1560, 393, 40, 40 },   // air band on
        { 1526, 876, 40, 40 },   // low cut on
        { 132, 403, 1200, 50 },  // output meter (never shown)
        { 236, 29, 100, 60 },    // oversampling box
    };
} // namespace

// Default place and format of the shared settings file: XML, common to all users, saved three
// seconds after a change, with no lock across processes.
juce::PropertiesFile::Options editorSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Rovurod3";
    options.filenameSuffix = "settings";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = true;
    options.folderName = juce::String();
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

// Example: " 0.75 " gives 0.75, "3" is held to 1.5 and "0.1" to 0.25, while "" and "0.75x" give
// the default 0.5.
double editorFirstSizeRatio (const juce::String& storedText)
{
    // The whole text must read as a number; JUCE's own conversion would take anything else as 0,
    // which would open a window of no size.
    auto text = storedText.getCharPointer();
    const auto start = text.findEndOfWhitespace();
    text = start;
    const auto ratio = juce::CharacterFunctions::readDoubleValue (text);
    // Compared with the position after any leading whitespace, so text made only of spaces counts
    // as nothing read.
    const bool readSomething = text != start;

    // Trailing spaces are allowed, but nothing else after the number. A NaN would pass the clamp
    // unchanged, so it is turned away here.
    if (! readSomething || ! text.findEndOfWhitespace().isEmpty() || std::isnan (ratio))
        return defaultSizeRatio;

    return juce::jlimit (smallestSizeRatio, largestSizeRatio, ratio);
}

// Read each time an editor is made, so an override set with useSettingsOptions applies to editors
// made after it.
juce::PropertiesFile::Options GuipluginAudioProcessorEditor::settingsOptions()
{
    return settingsOptionsInUse().value_or (editorSettingsOptions());
}

void GuipluginAudioProcessorEditor::useSettingsOptions (std::optional<juce::PropertiesFile::Options> options)
{
    settingsOptionsInUse() = std::move (options);
}

//==============================================================================
GuipluginAudioProcessorEditor::GuipluginAudioProcessorEditor (GuipluginAudioProcessor& p) :
    juce::AudioProcessorEditor (&p),
    artwork (artworkDecodingAhead()),
    audioProcessor (p),
    presetBox (p.getPresetManager()),
    filmStripComponents { FilmStripComponent (&p.displayLevel, 1.0f), FilmStripComponent (&p.displayLevel, 1.0f) },
    inputMeter (p.inputMeterLeft, p.inputMeterRight),
    outputMeter (p.outputMeterLeft, p.outputMeterRight)
{
    // The tooltip window draws with tooltipLookAndFeel, which the destructor takes off again.
    tooltipWindow.setMillisecondsBeforeTipAppears (100);
    tooltipWindow.setLookAndFeel (&tooltipLookAndFeel);

    // The strips hold their images before any knob that uses them exists.
    freqKnobLookAndFeel.filmStrip.setImage (artwork.get (BinaryData::FreqKnob_png, BinaryData::FreqKnob_pngSize), 60);
    // Each of these strips has 60 frames. A value in the middle of its range is 29.5 steps along,
    // which rounds to the even frame, 30.
    qKnobLookAndFeel.filmStrip.setImage (artwork.get (BinaryData::QKnob_png, BinaryData::QKnob_pngSize), 60);
    redKnobLookAndFeel.filmStrip.setImage (artwork.get (BinaryData::RedKnob_png, BinaryData::RedKnob_pngSize), 60);
    faderLookAndFeel.filmStrip.setImage (artwork.get (BinaryData::Fader_png, BinaryData::Fader_pngSize), 60);
    eqGainKnobLookAndFeel.filmStrip.setImage (artwork.get (BinaryData::EQGainKnob_png, BinaryData::EQGainKnob_pngSize),
                                              60);

    // One look per slider, in the order of the knob1..knob16 parameters: four frequency knobs,
    // four gain knobs, three Q knobs, the fader, two bidirectional knobs, one plain knob and the
    // Heat knob.
    const std::array<juce::LookAndFeel*, 16> knobLooks { &freqKnobLookAndFeel,
                                                         &freqKnobLookAndFeel,
                                                         &freqKnobLookAndFeel,
                                                         &freqKnobLookAndFeel,
                                                         &eqGainKnobLookAndFeel,
                                                         &eqGainKnobLookAndFeel,
                                                         &eqGainKnobLookAndFeel,
                                                         &eqGainKnobLookAndFeel,
                                                         &qKnobLookAndFeel,
                                                         &qKnobLookAndFeel,
                                                         &qKnobLookAndFeel,
                                                         &faderLookAndFeel,
                                                         &bidirectionalKnobLookAndFeel,
                                                         &bidirectionalKnobLookAndFeel,
                                                         &knobLookAndFeel,
                                                         &redKnobLookAndFeel };

    for (size_t i = 0; i < knobSliders.size(); ++i)
    {
        // Index 11 is the low-cut fader (knob12), the only linear slider; all the others turn by
        // vertical drag.
        const auto style = i == 11 ? juce::Slider::LinearHorizontal : juce::Slider::RotaryVerticalDrag;
        knobSliders[i] = std::make_unique<FadeinPopupSlider> (style, juce::Slider::NoTextBox);
        addAndMakeVisible (*knobSliders[i]);
        // Several sliders share one look object, so each look must outlive every slider that uses
        // it.
        knobSliders[i]->setLookAndFeel (knobLooks[i]);
    }

    // The tube glow has 20 frames and follows the Heat knob's value. Its range and value are bound
    // only after the attachments exist, further below.
    tubeGlowDisplay = std::make_unique<FilmStripDisplay> (
        artwork.get (BinaryData::tubeglow_20_png, BinaryData::tubeglow_20_pngSize), 20);
    addAndMakeVisible (*tubeGlowDisplay);

    addAndMakeVisible (presetBox);
    // Through this look the box also gets the options that fix where its menu opens and how wide
    // it is.
    presetBox.setLookAndFeel (&presetLookAndFeel);

    saveButton.buttonImage = artwork.get (BinaryData::btn_save_png, BinaryData::btn_save_pngSize);
    // Each preset button only forwards its click to the matching preset-box action.
    saveButton.onClick = [this] { presetBox.saveCurrentPreset(); };
    addAndMakeVisible (saveButton);

    deleteButton.buttonImage = artwork.get (BinaryData::btn_delete_png, BinaryData::btn_delete_pngSize);
    deleteButton.onClick = [this] { presetBox.deleteSelectedPreset(); };
    addAndMakeVisible (deleteButton);

    previousPresetButton.buttonImage = artwork.get (BinaryData::btn_left_png, BinaryData::btn_left_pngSize);
    previousPresetButton.onClick = [this] { presetBox.selectPreviousPreset(); };
    addAndMakeVisible (previousPresetButton);

    nextPresetButton.buttonImage = artwork.get (BinaryData::btn_right_png, BinaryData::btn_right_pngSize);
    nextPresetButton.onClick = [this] { presetBox.selectNextPreset(); };
    addAndMakeVisible (nextPresetButton);

    // Each image is fetched once and shared: both switches use one image, and the six band
    // switches use another.
    const auto switchImage = artwork.get (BinaryData::Switch_png, BinaryData::Switch_pngSize);
    const auto bandImage = artwork.get (BinaryData::Dorvik_40x40_band_png, BinaryData::Dorvik_40x40_band_pngSize);

    const std::array<std::pair<Retrotogglebutton*, juce::Image>, 9> switchesInSetUpOrder { {
        { &driveTypeButton, switchImage },
        { &prePostButton, switchImage },
        { &powerButton, artwork.get (BinaryData::Power_png, BinaryData::Power_pngSize) },
        { &dSwitchButton, bandImage },
        { &lSwitchButton, bandImage },
        { &mSwitchButton, bandImage },
        { &hSwitchButton, bandImage },
        { &aSwitchButton, bandImage },
        { &lcutSwitchButton, bandImage },
    } };

    // Children are painted in the order they are added, so where these switches overlap, a later
    // one is drawn above an earlier one.
    for (auto& [button, image] : switchesInSetUpOrder)
    {
        button->buttonImage = image;
        addAndMakeVisible (*button);
    }

    // Item ids 1..4 in the order of the choices of "os", so the attachment's index maps straight.
    oversamplingBox.addItemList (audioProcessor.oversamplingChoices, 1);
    addAndMakeVisible (oversamplingBox);
    oversamplingBox.setLookAndFeel (&presetLookAndFeel);

    auto& parameters = audioProcessor.getValueTreeState();

    // Attachment i joins slider i to parameter knob(i+1), so index 11 goes to knob12. Each
    // attachment also sets its slider's range from the parameter.
    for (size_t i = 0; i < knobSliders.size(); ++i)
        sliderAttachments[i] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            parameters, "knob" + juce::String ((int) i + 1), *knobSliders[i]);

    // The Heat knob's range is its parameter's only once its attachment exists.
    auto& heatKnob = *knobSliders[15];
    // Read after the attachment has set the range. The display range copies its ends with no skew
    // and no interval, so the glow follows the knob's linear position.
    const auto heatRange = heatKnob.getRange();
    tubeGlowDisplay->range =
        juce::NormalisableRange<float> ((float) heatRange.getStart(), (float) heatRange.getEnd(), 0.0f, 1.0f, false);
    // Done after the range is set, because referTo notifies at once and the first repaint must
    // already use the Heat range.
    tubeGlowDisplay->value.referTo (heatKnob.getValueObject());

    // The order differs from the set-up order above. Each pair names its own button, so only the
    // pairing matters.
    const std::array<std::pair<juce::Button*, const char*>, 9> switchParameters { {
        { &driveTypeButton, "driveType power" },
        { &prePostButton, "prePost power" },
        { &powerButton, "poweR power" },
        { &lSwitchButton, "lswitcH power" },
        { &mSwitchButton, "mswitcH power" },
        { &hSwitchButton, "hswitcH power" },
        { &aSwitchButton, "aswitcH power" },
        { &lcutSwitchButton, "lcutswitcH power" },
        { &dSwitchButton, "dswitcH power" },
    } };

    for (size_t i = 0; i < switchParameters.size(); ++i)
        buttonAttachments[i] = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            parameters, switchParameters[i].second, *switchParameters[i].first);

    // The box's items must already be listed, since the attachment selects an item by id as soon
    // as it is made.
    oversamplingAttachment =
        std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (parameters, "os", oversamplingBox);

    // Must come before the read of the common settings just below.
    appProperties.setStorageParameters (settingsOptions());

    auto* sizeRules = getConstrainer();
    sizeRules->setFixedAspectRatio (16.0 / 9.0);
    // Limits in design units run from a quarter to one and a half of the design size, the same
    // span the stored ratio is clamped to.
    sizeRules->setSizeLimits (designWidth / 4, designHeight / 4, designWidth * 3 / 2, designHeight * 3 / 2);

    auto ratio = defaultSizeRatio;

    // If the settings file cannot be opened, the default ratio stays; otherwise the stored text
    // goes through editorFirstSizeRatio.
    if (auto* settings = appProperties.getCommonSettings (true))
        ratio = editorFirstSizeRatio (settings->getValue (sizeRatioKey.toString()));

    setResizable (true, true);

    // Last, so that the first layout finds every child built and the settings file ready.
    setSize ((int) (ratio * designWidth), (int) (ratio * designHeight));
}

GuipluginAudioProcessorEditor::~GuipluginAudioProcessorEditor()
{
    // A box's open menu draws with the box's look-and-feel, in a window of its own that the
    // box does not own; not every host wrapper dismisses menus before it closes the editor.
    presetBox.hidePopup();
    oversamplingBox.hidePopup();

    // Several look-and-feels are members declared after the components that use them, so they
    // are taken off before any member goes.
    for (auto& knob : knobSliders)
        knob->setLookAndFeel (nullptr);

    tubeGlowDisplay->setLookAndFeel (nullptr);
    presetBox.setLookAndFeel (nullptr);
    driveTypeButton.setLookAndFeel (nullptr);
    powerButton.setLookAndFeel (nullptr);
    lSwitchButton.setLookAndFeel (nullptr);
    mSwitchButton.setLookAndFeel (nullptr);
    hSwitchButton.setLookAndFeel (nullptr);
    aSwitchButton.setLookAndFeel (nullptr);
    lcutSwitchButton.setLookAndFeel (nullptr);
    dSwitchButton.setLookAndFeel (nullptr);
    oversamplingBox.setLookAndFeel (nullptr);
    prePostButton.setLookAndFeel (nullptr);
    // The tooltip window's look was set in the constructor and is taken off last.
    tooltipWindow.setLookAndFeel (nullptr);
}

//==============================================================================
void GuipluginAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Filled first so that any part the background image leaves uncovered shows a plain colour.
    g.fillAll (juce::Colour (0xff323e44));
    g.setColour (juce::Colours::black);

    // Fetched on the first paint and kept in the member, so later paints reuse the same image.
    if (backgroundImage.isNull())
        backgroundImage = artwork.get (BinaryData::RovuroD3_Back_png, BinaryData::RovuroD3_Back_pngSize);

    // Stretched by width and height separately; the controls scale by the width alone.
    g.drawImage (backgroundImage, 0, 0, getWidth(), getHeight(), 0, 0, designWidth, designHeight, false);
}

void GuipluginAudioProcessorEditor::resized()
{
    // The scale comes from the width alone, since the constrainer keeps the height at 16:9; half
    // the design width gives a scale of 0.5.
    const auto scale = (float) getWidth() / (float) designWidth;

    // Written on every resize, including the first one made by the constructor. The file itself is
    // saved after its delay, not here.
    if (auto* settings = appProperties.getCommonSettings (true))
        settings->setValue (sizeRatioKey.toString(), juce::var ((double) scale));

    // Must follow the layout table row for row: child i takes row i.
    juce::Component* const children[33] = { knobSliders[0].get(),  knobSliders[1].get(),  knobSliders[2].get(),
                                            knobSliders[3].get(),  knobSliders[4].get(),  knobSliders[5].get(),
                                            knobSliders[6].get(),  knobSliders[7].get(),  knobSliders[8].get(),
                                            knobSliders[9].get(),  knobSliders[10].get(), knobSliders[11].get(),
                                            knobSliders[12].get(), knobSliders[13].get(), knobSliders[14].get(),
                                            knobSliders[15].get(), tubeGlowDisplay.get(), &presetBox,
                                            &saveButton,           &deleteButton,         &previousPresetButton,
                                            &nextPresetButton,     &driveTypeButton,      &prePostButton,
                                            &powerButton,          &dSwitchButton,        &lSwitchButton,
                                            &mSwitchButton,        &hSwitchButton,        &aSwitchButton,
                                            &lcutSwitchButton,     &outputMeter,          &oversamplingBox };

    // Every child keeps its design rectangle as bounds; the transform alone fits it to the window.
    const auto transform = juce::AffineTransform::scale (scale);

    for (size_t i = 0; i < std::size (children); ++i)
    {
        children[i]->setBounds (layout[i][0], layout[i][1], layout[i][2], layout[i][3]);
        // Bounds stay in design units and the transform scales them, so at scale 0.5 a knob at
        // (726, 452) appears at (363, 226); clicks are mapped back through the same transform.
        children[i]->setTransform (transform);
    }
}

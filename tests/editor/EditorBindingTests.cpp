/*
 * Checks that the editor's controls and the processor's parameters drive each other. It covers
 * defaults on a fresh instance, knob ranges and two-way updates, the oversampling box, each of the
 * nine switches, the double-click and alt-click reset, and the tube glow's frame. Children are
 * addressed by index in adding order: knobs 0 to 15, the preset bar from 17 to 21, switches 22 to
 * 30 and the oversampling box at 31. `EditorPresetBar` saves presets A and B beside Default before
 * each test, flushing parameter changes into the tree so the saved files hold them. The window
 * subclass then drives real clicks through the editor's peer, which needs a display.
 */
#include "EditorTestSupport.h"

#include "presets/ProcessorPresetManager.h"
#include "support/MessageLoop.h"

namespace
{
    // Child indices in adding order.
    constexpr int tubeGlowIndex = 16;
    // The preset box, followed by its four push buttons in their adding order.
    constexpr int presetBoxIndex = 17;
    constexpr int saveIndex = 18, deleteIndex = 19, previousIndex = 20, nextIndex = 21;
    // The power switch is the third of the switches that start at 22.
    constexpr int powerIndex = 24;
    constexpr int oversamplingIndex = 31;

    // The component as it paints itself at its own size (its transform plays no part).
    juce::Image snapshotOf (juce::Component& c)
    {
        // `paintEntireComponent` draws the component and its children untransformed, so the result
        // can be compared with an unscaled strip frame.
        return renderImage (c.getWidth(), c.getHeight(), [&] (juce::Graphics& g) { c.paintEntireComponent (g, true); });
    }

    // Frame `frame` of a strip of `numFrames` frames, drawn into a width x height area.
    juce::Image stripFrame (const char* resourceName, int numFrames, int frame, int width, int height)
    {
        // Frames are stacked vertically, so each is the strip's height divided by the frame count;
        // e.g. a 2-frame strip 314 high gives 157-high frames.
        const auto strip = resourceImage (resourceName);
        const auto frameHeight = strip.getHeight() / numFrames;
        return renderImage (
            width, height,
            [&] (juce::Graphics& g)
            { g.drawImage (strip, 0, 0, width, height, 0, frame * frameHeight, strip.getWidth(), frameHeight); });
    }

    // Builds a mouse event at the component's centre, with the component as both source and
    // origin, for calling its mouse handlers directly.
    juce::MouseEvent mouseEventOn (juce::Component& c, juce::ModifierKeys mods, int numberOfClicks)
    {
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &c, &c, now, centre, now, numberOfClicks, false);
    }

} // namespace

TEST_F (EditorTest, AFreshInstanceShowsTheParameterDefaults)
{
    openEditor();

    // Oversampling starts at its first choice.
    EXPECT_EQ (child<juce::ComboBox> (oversamplingIndex).getText(), "off");

    // Default states of the nine switches, in the same order as the parameter IDs in the switch
    // test.
    const bool switchOn[] = { false, true, true, false, true, true, true, true, false };
    for (int i = 0; i < 9; ++i)
    {
        // Switches are children 22 to 30.
        auto& button = child<Retrotogglebutton> (22 + i);
        EXPECT_EQ (button.getToggleState(), switchOn[i]) << button.getName();
    }

    // Default values of knob1 to knob16, in real (not normalised) units.
    const float knobDefaults[] = { 50, 100, 1000, 8000, 0, 0, 0, 0, 0.1f, 0.1f, 0.1f, 30, 0, 0, 100, 1 };
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR (child<juce::Slider> (k).getValue(), knobDefaults[k], 1.0e-4) << "knob" << k + 1;
}

TEST_F (EditorTest, KnobsFollowTheirParametersAndMoveThem)
{
    openEditor();

    for (int k = 1; k <= 16; ++k)
    {
        SCOPED_TRACE ("knob" + std::to_string (k));
        const auto id = "knob" + juce::String (k);
        auto* parameter = processor->getValueTreeState().getParameter (id);
        auto& knob = child<juce::Slider> (k - 1);

        // The knob has its parameter's range.
        const auto range = processor->getValueTreeState().getParameterRange (id);
        EXPECT_NEAR (knob.getMinimum(), range.start, 1.0e-4);
        EXPECT_NEAR (knob.getMaximum(), range.end, 1.0e-4);

        // A value in the parameter's real range, taken at 80% of its normalised span.
        const auto hostValue = range.convertFrom0to1 (0.8f);
        setParameter (id, hostValue);
        // The knob must show the value after the range snaps it to a legal step, not the raw
        // value.
        EXPECT_NEAR (knob.getValue(), range.snapToLegalValue (hostValue), 1.0e-3);

        const auto knobValue = range.convertFrom0to1 (0.3f);
        // A synchronous notification makes the parameter update before the next line checks it.
        knob.setValue (knobValue, juce::sendNotificationSync);
        // The parameter stores a normalised value, so it is converted back to real units before
        // comparing.
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), range.snapToLegalValue (knobValue), 1.0e-3);
    }
}

TEST_F (EditorTest, TheOversamplingBoxAndOsFollowEachOther)
{
    openEditor();
    auto& box = child<juce::ComboBox> (oversamplingIndex);

    // `os` is the choice index, so 1 selects the second item, "2x".
    setParameter ("os", 1.0f);
    EXPECT_EQ (box.getText(), "2x");

    // Picking from the menu changes the selection with an asynchronous notification.
    box.setSelectedId (4);
    // Waits for the asynchronous selection message to reach the parameter.
    EXPECT_TRUE (MessageLoop::runUntil ([&] { return parameterValue ("os") == 3.0f; }));
    EXPECT_EQ (box.getText(), "8x");
}

TEST_F (EditorTest, ThePowerSwitchShowsItsParameterAndAClickTurnsItBackOn)
{
    openEditor();
    auto& power = child<Retrotogglebutton> (powerIndex);

    // Frame 0 of the power strip is off and frame 1 is on, drawn at the switch's 154 x 157 size.
    const auto offFrame = stripFrame ("Power_png", 2, 0, 154, 157);
    const auto onFrame = stripFrame ("Power_png", 2, 1, 154, 157);
    // Guards the premise: if the frames were identical, the pixel checks below would prove
    // nothing.
    ASSERT_GT (countDifferingPixels (offFrame, onFrame), 0);

    // The power switch defaults to on.
    EXPECT_EQ (countDifferingPixels (snapshotOf (power), onFrame), 0);

    setParameter ("poweR power", 0.0f);
    EXPECT_FALSE (power.getToggleState());
    EXPECT_EQ (countDifferingPixels (snapshotOf (power), offFrame), 0);

    // The click only takes effect once its message is delivered, hence the wait below.
    power.triggerClick();
    EXPECT_TRUE (MessageLoop::runUntil ([&] { return parameterValue ("poweR power") == 1.0f; }));
    EXPECT_TRUE (power.getToggleState());
    EXPECT_EQ (countDifferingPixels (snapshotOf (power), onFrame), 0);
}

TEST_F (EditorTest, EverySwitchTogglesItsOwnParameter)
{
    openEditor();

    const char* const ids[] = { "driveType power", "prePost power", "poweR power",   "dswitcH power",   "lswitcH power",
                                "mswitcH power",   "hswitcH power", "aswitcH power", "lcutswitcH power" };

    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE (ids[i]);
        auto& button = child<Retrotogglebutton> (22 + i);
        // The switch's current value, which must be back at the end of the loop body.
        const auto before = parameterValue (ids[i]);

        button.setToggleState (! button.getToggleState(), juce::sendNotificationSync);
        // Toggling flips the parameter between exactly 0 and 1.
        EXPECT_EQ (parameterValue (ids[i]), before > 0.5f ? 0.0f : 1.0f);

        // No other switch moved.
        for (int j = 0; j < 9; ++j)
        {
            if (j == i)
                continue;

            // Every other switch still matches its own parameter, so no two switches share a
            // binding.
            EXPECT_EQ (child<Retrotogglebutton> (22 + j).getToggleState(), parameterValue (ids[j]) > 0.5f) << ids[j];
        }

        // Toggles back so each switch leaves the state it found and the next iteration starts from
        // the defaults.
        button.setToggleState (! button.getToggleState(), juce::sendNotificationSync);
        EXPECT_EQ (parameterValue (ids[i]), before);
    }
}

TEST_F (EditorTest, ADoubleClickOrAnAltClickResetsAKnobToItsDefault)
{
    struct ResetCase
    {
        int knob;
        float changedTo;
        float defaultValue;
    };

    // For each knob, a non-default value and the default it must return to (knob1, knob12 the
    // fader, knob16).
    const ResetCase cases[] = { { 1, 180.0f, 50.0f }, { 12, 70.0f, 30.0f }, { 16, 1.8f, 1.0f } };

    openEditor();

    for (const auto& c : cases)
    {
        const auto id = "knob" + juce::String (c.knob);
        auto& knob = child<juce::Slider> (c.knob - 1);
        SCOPED_TRACE (id);

        setParameter (id, c.changedTo);
        ASSERT_NEAR (knob.getValue(), c.changedTo, 1.0e-4);
        // A double click resets both the parameter and the knob.
        knob.mouseDoubleClick (mouseEventOn (knob, {}, 2));
        EXPECT_NEAR (parameterValue (id), c.defaultValue, 1.0e-4);
        EXPECT_NEAR (knob.getValue(), c.defaultValue, 1.0e-4);

        setParameter (id, c.changedTo);
        // An alt-click with the left button also resets; the knob is first set away from its
        // default again.
        const auto altClick = mouseEventOn (
            knob, juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier), 1);
        knob.mouseDown (altClick);
        knob.mouseUp (altClick);
        EXPECT_NEAR (parameterValue (id), c.defaultValue, 1.0e-4);
    }
}

TEST_F (EditorTest, TheTubeGlowShowsTheFrameOfTheHeat)
{
    openEditor();
    // Child 16 shows a 20-frame strip at 439 x 265; knob16 at 1 shows the first frame and at 2 the
    // last.
    auto& tubeGlow = child<FilmStripDisplay> (tubeGlowIndex);

    const auto first = stripFrame ("tubeglow_20_png", 20, 0, 439, 265);
    const auto last = stripFrame ("tubeglow_20_png", 20, 19, 439, 265);
    ASSERT_GT (countDifferingPixels (first, last), 0);

    EXPECT_EQ (countDifferingPixels (snapshotOf (tubeGlow), first), 0);

    setParameter ("knob16", 2.0f);
    EXPECT_EQ (countDifferingPixels (snapshotOf (tubeGlow), last), 0);

    setParameter ("knob16", 1.0f);
    EXPECT_EQ (countDifferingPixels (snapshotOf (tubeGlow), first), 0);

    // Turning the knob itself moves the glow too.
    child<juce::Slider> (15).setValue (2.0, juce::sendNotificationSync);
    EXPECT_EQ (countDifferingPixels (snapshotOf (tubeGlow), last), 0);
}

//==============================================================================
class EditorPresetBar : public EditorTest
{
protected:
    // Saves A with knob1 at 100 and B with knob1 at 150, then loads Default, whose knob1 is 50.
    void SetUp() override
    {
        // Two presets beside "Default": A (knob1 100) and B (knob1 150).
        auto& manager = processor->getPresetManager();
        // The folder the manager lists presets from; A and B are written into it.
        folder = manager.getPresetDirectory();

        // Each change reaches the tree before the next step, so the files hold it and no later
        // copy marks a preset as changed.
        setParameter ("knob1", 100.0f);
        // Without this flush, the file could miss the new value and the loaded preset would later
        // look changed.
        letTheTreeCatchUp();
        manager.savePreset (nullptr, folder.getChildFile ("A.rcp"));
        setParameter ("knob1", 150.0f);
        letTheTreeCatchUp();
        manager.savePreset (nullptr, folder.getChildFile ("B.rcp"));
        manager.loadPreset (folder.getChildFile ("Default.rcp"), nullptr);
        letTheTreeCatchUp();
        ASSERT_EQ (parameterValue ("knob1"), 50.0f);
    }

    // What the framework's timer does with changed parameters, done at once: their values are
    // copied into the tree. Then whatever that set off is delivered.
    void letTheTreeCatchUp()
    {
        // `copyState` pulls the parameter values into the state tree, which the framework
        // otherwise does later on a timer.
        processor->getValueTreeState().copyState();
        // Delivers any messages the copy posted.
        MessageLoop::deliverPendingMessages();
    }

    // The name shown, without the mark of a changed preset.
    juce::String shownPreset() const { return box().getText().upToFirstOccurrenceOf ("*", false, false); }

    // The preset box is child 17.
    PresetBox& box() const { return child<PresetBox> (presetBoxIndex); }

    // The click arrives as a message, and the box announces a new selection with another.
    void click (int index)
    {
        // Two deliveries: one for the click and one for the selection change the box announces in
        // response.
        child<juce::Button> (index).triggerClick();
        MessageLoop::deliverPendingMessages();
        MessageLoop::deliverPendingMessages();
    }

    // The preset folder, kept so tests can check which files exist.
    juce::File folder;
};

TEST_F (EditorPresetBar, NextAndPreviousStepThroughThePresetsWithWrapAround)
{
    openEditor();
    // Items are listed in name order: A, B, Default.
    ASSERT_EQ (box().getText(), "Default"); // items: A, B, Default

    // From Default, Next selects A and loads its knob1 value of 100.
    click (nextIndex);
    EXPECT_EQ (shownPreset(), "A");
    EXPECT_EQ (parameterValue ("knob1"), 100.0f);

    click (nextIndex);
    EXPECT_EQ (shownPreset(), "B");
    EXPECT_EQ (parameterValue ("knob1"), 150.0f);

    // Previous from B goes back to A, then to Default.
    click (previousIndex);
    EXPECT_EQ (shownPreset(), "A");
    click (previousIndex);
    EXPECT_EQ (shownPreset(), "Default");
    EXPECT_EQ (parameterValue ("knob1"), 50.0f);
}

TEST_F (EditorPresetBar, DeleteRemovesTheSelectedPreset)
{
    openEditor();
    click (nextIndex);
    // A is shown with no changed mark, because its file holds every value the tree has after
    // loading.
    ASSERT_EQ (box().getText(), "A"); // A's file holds every value, so nothing marks it changed

    // Deleting A removes its file only, clears the selection and leaves two items in the box.
    click (deleteIndex);
    EXPECT_FALSE (folder.getChildFile ("A.rcp").exists());
    EXPECT_TRUE (folder.getChildFile ("B.rcp").existsAsFile());
    EXPECT_EQ (box().getSelectedItemIndex(), -1);
    EXPECT_EQ (box().getNumItems(), 2);
}

// The save dialog is a window of its own.
class EditorPresetBarInAWindow : public EditorPresetBar
{
};

TEST_F (EditorPresetBarInAWindow, SaveAsksWhereToSave)
{
    // The test is skipped when no `DISPLAY` variable is set.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "the save dialog needs a display";

    openEditor();

    // The dialog runs modally; note its title and cancel it.
    juce::String dialogTitle;
    // Polls every 50 ms for a modal component, takes its name as the title and dismisses it with
    // result 0 so the test does not block.
    struct DialogWatcher : juce::Timer
    {
        explicit DialogWatcher (juce::String& t) : title (t) { startTimer (50); }
        void timerCallback() override
        {
            if (auto* modal = juce::Component::getCurrentlyModalComponent())
            {
                title = modal->getName();
                modal->exitModalState (0);
            }
        }
        juce::String& title;
    } watcher (dialogTitle);

    click (saveIndex);
    // Waits until the watcher has seen the dialog.
    EXPECT_TRUE (MessageLoop::runUntil ([&] { return dialogTitle.isNotEmpty(); }));
    EXPECT_EQ (dialogTitle, "Choose output file location...");
}

TEST_F (EditorPresetBarInAWindow, EachButtonActsWhereItIsDrawnAndNotOnTheBlankBelow)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "clicks reach the buttons through a window";

    // At ratio 1 the editor opens at design size, so the points clicked below are design
    // coordinates.
    settings.storeRatioText ("1"); // window coordinates are design coordinates
    auto& ed = openEditor();

    ed.setTopLeftPosition (1080, 720);
    ed.addToDesktop (0);
    ed.setVisible (true);
    // Clicks go through the peer, so they are hit-tested the same way real mouse input is.
    auto* peer = ed.getPeer();
    ASSERT_NE (peer, nullptr);

    int saveQuestions = 0;
    // Counts each save request and returns an empty file, which leaves the save cancelled without
    // a dialog.
    processor->getPresetManager().chooseSaveTarget = [&] (const juce::File&)
    {
        ++saveQuestions;
        return juce::File();
    };

    // Sends a move, a left-button press and a release at the same point, then delivers the
    // messages these produce.
    const auto clickAt = [&] (juce::Point<int> at)
    {
        for (const auto mods : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 juce::ModifierKeys() })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
        MessageLoop::deliverPendingMessages();
    };

    // Everything one of the four actions changes: the dialog's questions, the files, the preset shown.
    const auto observed = [&]
    {
        juce::StringArray files;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false))
            files.add (entry.getFile().getFileName());
        files.sort (false);
        return juce::String (saveQuestions) + " | " + files.joinIntoString (" ") + " | " + box().getText();
    };

    struct Case
    {
        const char* name;
        // Each button is 112 high in layout, but only the top 56 (y 31 to 86) are drawn.
        int left; // each button is 56 wide from here, its frame drawn over y 31 to 86
    };

    // In this order each click changes something: the save is cancelled, Default is deleted,
    // Previous goes from nothing to B, Next wraps from B to A.
    const Case cases[] {
        { "save", 1200 },
        { "delete", 1258 },
        { "previous", 1074 },
        { "next", 1122 },
    };

    // The run starts from Default, which the case order relies on.
    ASSERT_EQ (box().getText(), "Default");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto before = observed();

        // At y 91, below the drawn frame but still inside the button's bounds, a click must change
        // nothing.
        clickAt ({ c.left + 28, 31 + 56 + 4 });
        EXPECT_EQ (observed(), before);

        // At y 59, the middle of the drawn frame, the same button must act.
        clickAt ({ c.left + 28, 31 + 28 });
        EXPECT_NE (observed(), before);
    }

    // Only the one save click reached the save request; the click below it did not.
    EXPECT_EQ (saveQuestions, 1);
    EXPECT_FALSE (folder.getChildFile ("Default.rcp").exists());
    EXPECT_EQ (shownPreset(), "A");
    ed.removeFromDesktop();
}

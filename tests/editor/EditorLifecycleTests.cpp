#include "EditorTestSupport.h"
#include "support/MessageLoop.h"

// JUCE counts the live objects of every class that has a leak detector, and asserts at exit
// when a count is not back to zero. The count itself is private; these readers reach it
// through explicit instantiation, where access rules do not apply, so a test can see a leak
// while it runs instead of at exit.
namespace liveobjects
{
    template<typename Owner, auto counter>
    struct LiveObjectReader
    {
        friend int liveObjects (const Owner*) { return counter().numObjects.get(); }
    };

    int liveObjects (const juce::Component*);
    int liveObjects (const juce::ImagePixelData*);
    int liveObjects (const juce::AudioProcessorValueTreeState::SliderAttachment*);
    int liveObjects (const juce::PropertiesFile*);
    int liveObjects (const GuipluginAudioProcessorEditor*);

    // Access rules do not apply to the names in an explicit instantiation.
    template struct LiveObjectReader<juce::Component, &juce::LeakedObjectDetector<juce::Component>::getCounter>;
    template struct LiveObjectReader<juce::ImagePixelData,
                                     &juce::LeakedObjectDetector<juce::ImagePixelData>::getCounter>;
    template struct LiveObjectReader<
        juce::AudioProcessorValueTreeState::SliderAttachment,
        &juce::LeakedObjectDetector<juce::AudioProcessorValueTreeState::SliderAttachment>::getCounter>;
    template struct LiveObjectReader<juce::PropertiesFile,
                                     &juce::LeakedObjectDetector<juce::PropertiesFile>::getCounter>;
    template struct LiveObjectReader<GuipluginAudioProcessorEditor,
                                     &juce::LeakedObjectDetector<GuipluginAudioProcessorEditor>::getCounter>;
} // namespace liveobjects

namespace
{
    using liveobjects::liveObjects;

    struct LiveCounts
    {
        int components, images, attachments, settingsFiles, editors;

        static LiveCounts now()
        {
            return { liveObjects ((const juce::Component*) nullptr),
                     liveObjects ((const juce::ImagePixelData*) nullptr),
                     liveObjects ((const juce::AudioProcessorValueTreeState::SliderAttachment*) nullptr),
                     liveObjects ((const juce::PropertiesFile*) nullptr),
                     liveObjects ((const GuipluginAudioProcessorEditor*) nullptr) };
        }
    };

    void hover (juce::Component& c, bool entering)
    {
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), centre, {},
                                  juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                  juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                  juce::MouseInputSource::defaultTiltY, &c, &c, now, centre, now, 0, false);
        if (entering)
            c.mouseEnter (e);
        else
            c.mouseExit (e);
    }
} // namespace

TEST_F (EditorTest, OpeningResizingAndClosingManyTimesLeavesNothingBehind)
{
#if ! JUCE_CHECK_MEMORY_LEAKS
    GTEST_SKIP() << "the framework counts live objects only when it checks for leaks";
#endif

    // One round first, painted, so that the image cache holds every image an editor draws: the
    // background is taken only at the first paint, and may be decoding on another thread until then.
    {
        auto& ed = openEditor();
        ed.createComponentSnapshot (ed.getLocalBounds());
    }
    closeEditor();
    MessageLoop::deliverPendingMessages();

    const auto before = LiveCounts::now();
    const int widths[] = { 480, 2880, 1000, 1920, 733 };

    for (int round = 0; round < 12; ++round)
    {
        auto& ed = openEditor();
        EXPECT_EQ (LiveCounts::now().editors, before.editors + 1);

        for (const auto w : widths)
            ed.setBoundsConstrained ({ 0, 0, w, w * 9 / 16 });

        // Every other round the editor closes while a knob's value bubble is showing or fading.
        if (round % 2 == 1)
        {
            auto& knob = *ed.getChildComponent (round % 16);
            hover (knob, true);
            runMessageLoop (30);
            if (round % 4 == 3)
                hover (knob, false);
        }

        closeEditor();
    }

    MessageLoop::deliverPendingMessages(); // what the closed editors left posted arrives
    const auto after = LiveCounts::now();

    EXPECT_EQ (after.editors, before.editors);
    EXPECT_EQ (after.components, before.components);
    EXPECT_EQ (after.attachments, before.attachments);
    EXPECT_EQ (after.settingsFiles, before.settingsFiles);
    EXPECT_LE (after.images, before.images); // the cache may let go of unused images
}

// Menus open in windows of their own on the shared display.
class EditorMenuInAWindow : public EditorTest
{
};

TEST_F (EditorMenuInAWindow, ClosingWhileABoxsMenuIsOpenLeavesNoMenuOnItsLook)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "a menu opens in a window of its own";

    struct Case
    {
        const char* name;
        int childIndex;
    };

    const Case cases[] {
        { "preset box", 17 },
        { "oversampling box", 31 },
    };

    auto& desktop = juce::Desktop::getInstance();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openEditor().setTopLeftPosition (1080, 720);
        auto& box = child<juce::ComboBox> (c.childIndex);
        const auto windowsBefore = desktop.getNumComponents();

        box.showPopup();
        ASSERT_EQ (desktop.getNumComponents(), windowsBefore + 1);
        auto* menu = desktop.getComponent (desktop.getNumComponents() - 1);
        ASSERT_EQ (&menu->getLookAndFeel(), &box.getLookAndFeel());
        menu->createComponentSnapshot (menu->getLocalBounds()); // the menu paints in the box's look

        // Closed as a wrapper that does not dismiss menus first; deleting the look-and-feel
        // under the open menu would fail the test with the framework's assertion.
        closeEditor();
        MessageLoop::deliverPendingMessages();

        EXPECT_EQ (desktop.getNumComponents(), windowsBefore);
    }
}

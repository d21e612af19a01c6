#include "EditorTestSupport.h"
#include "WindowCapture.h"

#include "controls/CustomLookAndFeelTT.h"
#include "support/MessageLoop.h"

namespace
{
    struct WindowSize
    {
        int width, height;
    };

    std::ostream& operator<< (std::ostream& os, const WindowSize& s)
    {
        return os << s.width << "x" << s.height;
    }

    // Design areas that no control covers: only the background shows there.
    const juce::Rectangle<int> backgroundOnly[] = {
        { 900, 150, 150, 200 },  // between the tube glow and the preset buttons
        { 20, 560, 100, 340 },   // left of the power switch and the drive section
        { 1750, 150, 150, 200 }, // right of the dry/wet knob
        { 600, 1000, 600, 60 },  // below the Q knobs
    };

    // Controls whose frame at the parameter defaults is known, drawn where the design puts them.
    struct FrameAt
    {
        const char* what;
        const char* strip;
        int numFrames;
        int frame;                   // the frame the default value shows
        juce::Rectangle<int> design; // where the control lies
        juce::Rectangle<int> drawn;  // where the frame is drawn, in design coordinates
    };

    const FrameAt framesAtDefaults[] = {
        { "knob1 at 50 of 50..200", "FreqKnob_png", 60, 0, { 726, 452, 137, 138 }, { 726, 452, 137, 138 } },
        { "knob6 at 0 of -10..10", "EQGainKnob_png", 60, 30, { 1004, 684, 149, 145 }, { 1004, 684, 149, 145 } },
        { "knob10 at 0.1 of 0.1..2", "QKnob_png", 60, 0, { 1022, 857, 113, 118 }, { 1022, 857, 113, 118 } },
        { "knob16 at 1 of 1..2", "RedKnob_png", 60, 0, { 409, 458, 143, 143 }, { 409, 458, 143, 143 } },
        // The fader's frame is drawn 12 in from either end.
        { "knob12 at 30 of 30..80", "Fader_png", 60, 0, { 1531, 920, 260, 47 }, { 1543, 920, 236, 47 } },
        // Switches draw their frame at its natural size; the power switch is on.
        { "power on", "Power_png", 2, 1, { 146, 367, 154, 157 }, { 146, 367, 154, 157 } },
        { "tube glow at Heat 1", "tubeglow_20_png", 20, 0, { 210, 59, 439, 265 }, { 210, 59, 439, 265 } },
    };

    juce::Rectangle<int> onScreen (juce::Rectangle<int> design, float scale)
    {
        return design.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer();
    }

    // Pixels of the area in which two images differ by more than the tolerance in a colour channel.
    int differingIn (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int tolerance)
    {
        return countDifferingPixels (a.getClippedImage (area).convertedToFormat (juce::Image::RGB),
                                     b.getClippedImage (area).convertedToFormat (juce::Image::RGB), tolerance);
    }

    juce::Image toImage (const WindowPixels& pixels)
    {
        juce::Image image (juce::Image::RGB, pixels.width, pixels.height, false);
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                image.setPixelAt (
                    x, y, juce::Colour ((juce::uint32) (0xff000000u | pixels.rgb[(size_t) (y * pixels.width + x)])));
        return image;
    }

    void writeArtifact (const juce::Image& image, const juce::String& name)
    {
        const auto folder = juce::File (ROVUROD3_BINARY_DIR).getChildFile ("screenshots");
        folder.createDirectory();
        const auto file = folder.getChildFile (name);
        file.deleteFile();

        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        ASSERT_TRUE (out.openedOk() && png.writeImageToStream (image, out)) << file.getFullPathName();
    }

    // Brings the component's window to the front and runs the message loop until the window has
    // the display's focus and the process knows it. One request and a wait are not enough. The
    // window manager neither focuses a window kept off the taskbar (as a plug-in's window is) when
    // it appears nor gives the focus back to it after another window had it, so each pass asks
    // again. And the framework handles X events only when bytes arrive on its connection: a focus
    // event that one of its own calls read from the connection early waits unhandled until more
    // come, and while the test waits nothing else may come. So each pass ends with a message that
    // means nothing to the window, sent from a connection of the test's own. False if the focus
    // never comes.
    bool bringToFrontWithFocus (juce::Component& window)
    {
        auto* peer = window.getPeer();
        if (peer == nullptr)
            return false;

        const auto windowId = (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle();

        return MessageLoop::runUntil (
            [&]
            {
                if (juce::Process::isForegroundProcess() && peer->isFocused())
                    return true;

                window.toFront (true);
                sendMeaninglessMessage (windowId);
                return false;
            });
    }

    class EditorInAWindow : public EditorTest, public testing::WithParamInterface<WindowSize>
    {
    };

    class EditorTooltipInAWindow : public EditorTest
    {
    };
} // namespace

// The editor's tooltip window is private; an explicit instantiation, where access rules do not
// apply, reaches it (as the lifecycle tests reach the framework's object counts).
template<auto member>
struct TooltipWindowReader
{
    friend juce::TooltipWindow& tooltipWindowOf (GuipluginAudioProcessorEditor& editor) { return editor.*member; }
};

juce::TooltipWindow& tooltipWindowOf (GuipluginAudioProcessorEditor& editor);
template struct TooltipWindowReader<&GuipluginAudioProcessorEditor::tooltipWindow>;

TEST_P (EditorInAWindow, ShowsEveryControlWhereTheDesignPutsIt)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no display";

    const auto size = GetParam();
    const auto scale = (float) size.width / 1920.0f;
    settings.storeRatioText (juce::String ((double) scale));

    auto& ed = openEditor();
    ASSERT_EQ (ed.getWidth(), size.width);
    ASSERT_EQ (ed.getHeight(), size.height);

    // A window of its own without decorations, as a host's plug-in window holds the editor.
    ed.addToDesktop (0);
    ed.setVisible (true);
    ed.toFront (false);
    auto* peer = ed.getPeer();
    ASSERT_NE (peer, nullptr);

    const auto painted = ed.createComponentSnapshot (ed.getLocalBounds());
    const auto windowId = (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle();

    // Wait until the window shows what the editor paints.
    juce::Image shot;
    std::string captureError;
    MessageLoop::runUntil (
        [&]
        {
            runMessageLoop (100);
            const auto pixels = captureWindow (windowId, size.width, size.height);
            captureError = pixels.error;
            if (! captureError.empty())
                return true;
            shot = toImage (pixels);
            return differingIn (shot, painted, shot.getBounds(), 0) == 0;
        });
    ASSERT_TRUE (captureError.empty()) << captureError;

    writeArtifact (shot, "editor-" + juce::String (size.width) + "x" + juce::String (size.height) + ".png");
    EXPECT_EQ (differingIn (shot, painted, shot.getBounds(), 0), 0)
        << "the window does not show what the editor paints";

    // What the design says the window shows: the background stretched to the window, each
    // control's frame in its design rectangle, scaled by width / 1920.
    const auto background = resourceImage ("RovuroD3_Back_png");
    const auto expected =
        renderImage (size.width, size.height,
                     [&] (juce::Graphics& g)
                     {
                         g.drawImage (background, 0, 0, size.width, size.height, 0, 0, 1920, 1080);
                         g.addTransform (juce::AffineTransform::scale (scale));

                         for (const auto& f : framesAtDefaults)
                         {
                             const auto strip = resourceImage (f.strip);
                             const auto frameHeight = strip.getHeight() / f.numFrames;
                             g.drawImage (strip, f.drawn.getX(), f.drawn.getY(), f.drawn.getWidth(),
                                          f.drawn.getHeight(), 0, f.frame * frameHeight, strip.getWidth(), frameHeight);
                         }
                     });

    const auto plain = renderImage (size.width, size.height,
                                    [&] (juce::Graphics& g)
                                    { g.drawImage (background, 0, 0, size.width, size.height, 0, 0, 1920, 1080); });

    // Scaled drawing may resample edges a little differently; the picture must still agree.
    const int tolerance = scale == 1.0f ? 0 : 24;

    for (const auto& area : backgroundOnly)
    {
        const auto r = onScreen (area, scale).reduced (2);
        SCOPED_TRACE ("background at " + area.toString());
        EXPECT_EQ (differingIn (shot, expected, r, 2), 0);
    }

    for (const auto& f : framesAtDefaults)
    {
        SCOPED_TRACE (f.what);
        const auto r = onScreen (f.design, scale);

        // The frame shows there ...
        EXPECT_LE (differingIn (shot, expected, r, tolerance), r.getWidth() * r.getHeight() / 50);

        // ... and it is not just the background.
        EXPECT_GT (differingIn (shot, plain, r, 8), r.getWidth() * r.getHeight() / 20);
    }

    ed.removeFromDesktop();
}

INSTANTIATE_TEST_SUITE_P (Sizes, EditorInAWindow, testing::Values (WindowSize { 960, 540 }, WindowSize { 1920, 1080 }),
                          [] (const auto& testInfo) { return std::to_string (testInfo.param.width); });

TEST_F (EditorTooltipInAWindow, ShowsSoonAfterTheMouseRestsInTheEditorsTooltipLook)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no display";

    settings.storeRatioText ("1");
    auto& ed = openEditor();
    ed.addToDesktop (0);
    ed.setVisible (true);
    auto* peer = ed.getPeer();
    ASSERT_NE (peer, nullptr);

    // Tips show only while the process has the focus.
    ASSERT_TRUE (bringToFrontWithFocus (ed)) << "the editor's window never got the focus";

    // No control has a tip of its own; this one gets one so that the editor's tooltip window shows.
    auto& save = child<juce::Button> (18);
    save.setTooltip ("save");

    // The test ticks the tip window's timer itself, reading the clock around each tick, and runs
    // no message loop from here on: only the moves below reach the window.
    auto& tipWindow = tooltipWindowOf (ed);
    const auto tick = [&] { MessageLoop::fireTimer (tipWindow); };
    const auto now = [] { return juce::Time::getMillisecondCounter(); };
    const auto waitUntil = [&] (juce::uint32 time)
    {
        while (now() < time)
            juce::Thread::sleep (1);
    };

    // The pointer moves as the window reports it: the X server's pointer, which the tip window
    // reads, and the window's motion event.
    const auto moveMouseTo = [&] (juce::Point<int> inEditor)
    {
        juce::Desktop::setMousePosition (ed.localPointToGlobal (inEditor));
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inEditor.toFloat(), {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };

    // The mouse rests first where nothing has a tip, then on the button.
    moveMouseTo ({ 960, 300 });
    tick();
    waitUntil (now() + 200);
    tick();
    ASSERT_FALSE (tipWindow.isVisible());

    // On the drawn frame, the upper half of the button's bounds.
    moveMouseTo (save.getBounds().removeFromTop (save.getHeight() / 2).getCentre());
    const auto beforeArrival = now();
    tick();
    const auto arrived = now();
    EXPECT_FALSE (tipWindow.isVisible());

    // Not yet within 100 ms of coming to rest; looked at only when the tick is known to be early.
    waitUntil (arrived + 50);
    tick();
    if (now() < beforeArrival + 100)
    {
        EXPECT_FALSE (tipWindow.isVisible());
    }

    // Shown by the first tick after 100 ms; the framework's own delay of 700 ms would not show it.
    waitUntil (arrived + 110);
    tick();
    ASSERT_TRUE (tipWindow.isVisible());
    EXPECT_TRUE (tipWindow.isOnDesktop());
    EXPECT_FALSE (ed.isParentOf (&tipWindow));
    EXPECT_NE (dynamic_cast<CustomLookAndFeelTT*> (&tipWindow.getLookAndFeel()), nullptr);

    moveMouseTo ({ 960, 300 });
    tick();
    EXPECT_FALSE (tipWindow.isVisible());
    ed.removeFromDesktop();
}

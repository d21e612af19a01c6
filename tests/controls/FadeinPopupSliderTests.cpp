#include <gtest/gtest.h>

#include "controls/ControlPixelProbes.h"
#include "controls/FadeinPopupSlider.h"

#include <limits>
#include <memory>

namespace
{
    using Bubble = FadeinPopupSlider::NumberPopup;

    constexpr double fadeMs = 200.0;
    const juce::Colour black { 0xff000000u };
    const juce::Colour darkOrange { 0xffff8c00u };

    Bubble* findBubble (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
            if (auto* bubble = dynamic_cast<Bubble*> (child))
                return bubble;

        return nullptr;
    }

    int countBubbles (juce::Component& parent)
    {
        int n = 0;
        for (auto* child : parent.getChildren())
            n += dynamic_cast<Bubble*> (child) != nullptr ? 1 : 0;
        return n;
    }

    // Everything in the top-level component that is neither the bubble nor one of the given
    // children: the snapshot that fades out in the bubble's place.
    juce::Array<juce::Component*> strangers (juce::Component& top, std::initializer_list<juce::Component*> known)
    {
        juce::Array<juce::Component*> result;

        for (auto* child : top.getChildren())
            if (dynamic_cast<Bubble*> (child) == nullptr
                && std::find (known.begin(), known.end(), child) == known.end())
                result.add (child);

        return result;
    }

    struct Hover
    {
        Hover()
        {
            top.setBounds (0, 0, 1000, 600);
            slider.setBounds (100, 100, 137, 138);
            top.addAndMakeVisible (slider);
        }

        void enter() { slider.mouseEnter (probes::mouseEventFor (slider)); }
        void exit() { slider.mouseExit (probes::mouseEventFor (slider)); }

        juce::Component top;
        FadeinPopupSlider slider { juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox };
    };

    // Opacity of a component sampled every few milliseconds while the message loop runs, until it
    // reaches full opacity or the time is up.
    //
    // The framework's animator fades linearly in elapsed time, so a sample at t ms with progress
    // p (0 < p < 1) implies a fade of t / p ms. A sample read late only makes that longer, never
    // shorter, so the shortest implied length over a fade is close to the true one.
    struct FadeTrace
    {
        bool sawPartialOpacity = false;
        double msToFullOpacity = -1.0;
        double shortestImpliedFadeMs = std::numeric_limits<double>::max();
    };

    void noteProgress (double& shortestImpliedFadeMs, double elapsedMs, float progress)
    {
        if (progress > 0.0f && progress < 1.0f)
            shortestImpliedFadeMs = juce::jmin (shortestImpliedFadeMs, elapsedMs / (double) progress);
    }

    FadeTrace traceFadeIn (juce::Component& c, double startMs, int limitMs = 3000)
    {
        FadeTrace trace;

        while (juce::Time::getMillisecondCounterHiRes() - startMs < limitMs)
        {
            const auto alpha = c.getAlpha();

            if (alpha > 0.0f && alpha < 1.0f)
                trace.sawPartialOpacity = true;

            noteProgress (trace.shortestImpliedFadeMs, juce::Time::getMillisecondCounterHiRes() - startMs, alpha);

            if (alpha >= 1.0f)
            {
                trace.msToFullOpacity = juce::Time::getMillisecondCounterHiRes() - startMs;
                break;
            }

            probes::runMessageLoop (5);
        }

        return trace;
    }
}

TEST (FadeinPopupSlider, EachConstructorLeavesTheBubbleDetached)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<FadeinPopupSlider>()> make;
        juce::Slider::SliderStyle style;
        juce::Slider::TextEntryBoxPosition textBox;
    };

    const Case cases[] {
        { "default", [] { return std::make_unique<FadeinPopupSlider>(); }, juce::Slider::LinearHorizontal,
          juce::Slider::TextBoxLeft },
        { "named", [] { return std::make_unique<FadeinPopupSlider> ("knob"); }, juce::Slider::LinearHorizontal,
          juce::Slider::TextBoxLeft },
        { "knob",
          []
          { return std::make_unique<FadeinPopupSlider> (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox); },
          juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox },
        { "fader",
          [] { return std::make_unique<FadeinPopupSlider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox); },
          juce::Slider::LinearHorizontal, juce::Slider::NoTextBox },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Component top;
        top.setBounds (0, 0, 500, 300);
        auto slider = c.make();
        top.addAndMakeVisible (*slider);

        EXPECT_EQ (slider->getSliderStyle(), c.style);
        EXPECT_EQ (slider->getTextBoxPosition(), c.textBox);
        EXPECT_EQ (countBubbles (top), 0);
        EXPECT_EQ (countBubbles (*slider), 0);
    }

    FadeinPopupSlider named ("knob");
    EXPECT_EQ (named.getName(), "knob");
}

TEST (FadeinPopupSlider, EntryPlacesTheBubbleToTheRightOfTheSlider)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> sliderBounds;
        float parentScale;             // the slider sits in a panel scaled like the editor's children
        juce::Rectangle<int> expected; // in the top-level component
    };

    const Case cases[] {
        // Right edge 237, middle 169: the body (50 x 20) 10 to the right, centred on 169.
        { "knob", { 100, 100, 137, 138 }, 1.0f, { 232, 144, 80, 50 } },
        // A wide target would otherwise get the bubble above or below it.
        { "fader", { 400, 500, 260, 47 }, 1.0f, { 655, 498, 80, 50 } },
        { "tall and narrow", { 400, 100, 20, 300 }, 1.0f, { 415, 225, 80, 50 } },
        // No room on the right: placed there all the same, cut off by the edge.
        { "at the right edge", { 900, 100, 100, 100 }, 1.0f, { 995, 125, 80, 50 } },
        // The slider's transform counts, but the bubble keeps its own size.
        { "in a half-scale panel", { 20, 30, 50, 50 }, 0.5f, { 30, 2, 80, 50 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Component top, panel;
        top.setBounds (0, 0, 1000, 600);
        panel.setBounds (0, 0, 2000, 1200);
        panel.setTransform (juce::AffineTransform::scale (c.parentScale));
        top.addAndMakeVisible (panel);

        FadeinPopupSlider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        slider.setBounds (c.sliderBounds);
        panel.addAndMakeVisible (slider);

        slider.mouseEnter (probes::mouseEventFor (slider));

        auto* bubble = findBubble (top);
        ASSERT_NE (bubble, nullptr);
        EXPECT_EQ (bubble->getBounds(), c.expected);
        EXPECT_EQ (top.getIndexOfChildComponent (bubble), top.getNumChildComponents() - 1) << "in front";
        EXPECT_TRUE (bubble->isVisible());
        EXPECT_EQ (countBubbles (panel), 0);
        EXPECT_EQ (countBubbles (slider), 0);
    }
}

TEST (FadeinPopupSlider, FadesInOverTwoHundredMilliseconds)
{
    Hover hover;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    hover.enter();

    auto* bubble = findBubble (hover.top);
    ASSERT_NE (bubble, nullptr);
    EXPECT_EQ (bubble->getAlpha(), 0.0f);

    const auto trace = traceFadeIn (*bubble, start);
    EXPECT_TRUE (trace.sawPartialOpacity);
    EXPECT_GE (trace.msToFullOpacity, fadeMs - 10);
    EXPECT_LT (trace.msToFullOpacity, 2000.0) << "never reached full opacity";

    // Allowing 1 ms for the animator's millisecond clock, and samples read a little late.
    EXPECT_GT (trace.shortestImpliedFadeMs, fadeMs * 0.9);
    EXPECT_LT (trace.shortestImpliedFadeMs, fadeMs * 1.5);

    // A second entry while fully shown changes nothing.
    hover.enter();
    EXPECT_EQ (bubble->getAlpha(), 1.0f);
    EXPECT_EQ (countBubbles (hover.top), 1);
}

TEST (FadeinPopupSlider, ExitDetachesTheBubbleAndTheNextEntryPlacesItAnew)
{
    Hover hover;
    hover.enter();
    auto* bubble = findBubble (hover.top);
    ASSERT_NE (bubble, nullptr);
    const auto firstBounds = bubble->getBounds();

    // Placed only on entry: moving the slider leaves the shown bubble where it is.
    hover.slider.setTopLeftPosition (300, 200);
    EXPECT_EQ (bubble->getBounds(), firstBounds);

    hover.exit();
    EXPECT_EQ (countBubbles (hover.top), 0);
    EXPECT_EQ (bubble->getParentComponent(), nullptr);
    EXPECT_FALSE (bubble->isVisible());

    hover.enter();
    EXPECT_EQ (findBubble (hover.top), bubble);
    EXPECT_EQ (bubble->getBounds(), firstBounds.translated (200, 100));
    EXPECT_EQ (bubble->getAlpha(), 0.0f) << "fades in again from nothing";
    EXPECT_TRUE (traceFadeIn (*bubble, juce::Time::getMillisecondCounterHiRes()).msToFullOpacity > 0);

    // An exit without an entry leaves nothing behind.
    hover.exit();
    hover.exit();
    EXPECT_EQ (hover.top.getNumChildComponents(), 1);
}

TEST (FadeinPopupSlider, BubbleShowsTheCurrentValueTextInDarkOrangeOnBlack)
{
    Hover hover;
    hover.slider.setRange (0.0, 1.0);
    hover.slider.textFromValueFunction = [] (double v)
    { return v > 0.5 ? juce::String ("HIGH") : juce::String ("lo"); };
    hover.slider.setValue (0.2, juce::dontSendNotification);
    hover.enter();

    auto* bubble = findBubble (hover.top);
    ASSERT_NE (bubble, nullptr);
    bubble->setAlpha (1.0f);

    const auto low = probes::snapshot (*bubble);
    const juce::Rectangle<int> body (15, 15, 50, 20);

    // Black body with a one-pixel dark-orange outline along its straight edges.
    EXPECT_EQ (low.getPixelAt (body.getX() + 2, body.getY() + 10), black);
    EXPECT_EQ (low.getPixelAt (body.getCentreX(), body.getY()), darkOrange);
    EXPECT_EQ (low.getPixelAt (body.getCentreX(), body.getBottom() - 1), darkOrange);

    // The arrow reaches from the body's left side towards the slider; nothing solid to the right.
    EXPECT_EQ (low.getPixelAt (body.getX() - 3, body.getCentreY()).getAlpha(), 255);
    EXPECT_LT (low.getPixelAt (body.getRight() + 5, body.getCentreY()).getAlpha(), 128);

    // Inside the outline every pixel is dark orange blended with black, and some are the full
    // text colour.
    const auto inside = body.reduced (2);
    EXPECT_TRUE (probes::allPixelsIn (low, inside,
                                      [] (juce::Colour c) {
                                          return c.getAlpha() == 255 && c.getBlue() == 0
                                                 && std::abs (c.getGreen() - c.getRed() * 140 / 255) <= 2;
                                      }));
    EXPECT_TRUE (probes::anyPixelIn (low, inside, [] (juce::Colour c) { return c.getRed() > 220; }));

    // The text comes from the slider's own text function and is centred in the body.
    const auto lowText =
        probes::boundsWhere (low.getClippedImage (inside), [] (juce::Colour c) { return c.getRed() > 60; });
    EXPECT_NEAR (lowText.getCentreX() + inside.getX(), body.getCentreX(), 2);
    EXPECT_NEAR (lowText.getCentreY() + inside.getY(), body.getCentreY(), 2);

    hover.slider.setValue (0.9, juce::dontSendNotification);
    const auto high = probes::snapshot (*bubble);
    const auto highText =
        probes::boundsWhere (high.getClippedImage (inside), [] (juce::Colour c) { return c.getRed() > 60; });
    EXPECT_GT (highText.getWidth(), lowText.getWidth()) << "\"HIGH\" is wider than \"lo\"";

    hover.slider.setValue (0.2, juce::dontSendNotification);
    EXPECT_TRUE (probes::samePixels (probes::snapshot (*bubble), low));
}

TEST (FadeinPopupSlider, FitsAVeryLongValueTextIntoOneLine)
{
    Hover hover;
    hover.slider.textFromValueFunction = [] (double)
    { return juce::String ("an extremely long value text that cannot fit"); };
    hover.enter();
    auto* bubble = findBubble (hover.top);
    ASSERT_NE (bubble, nullptr);
    bubble->setAlpha (1.0f);

    const juce::Rectangle<int> body (15, 15, 50, 20);
    const auto image = probes::snapshot (*bubble);
    const auto text =
        probes::boundsWhere (image.getClippedImage (body.reduced (2)), [] (juce::Colour c) { return c.getRed() > 60; });

    EXPECT_FALSE (text.isEmpty());
    EXPECT_LE (text.getHeight(), 16) << "one line only";
}

TEST (FadeinPopupSlider, RepaintsTheAttachedBubbleOnEveryValueChange)
{
    Hover hover;
    hover.slider.setRange (0.0, 10.0);
    hover.enter();
    auto* bubble = findBubble (hover.top);
    ASSERT_NE (bubble, nullptr);
    traceFadeIn (*bubble, juce::Time::getMillisecondCounterHiRes()); // the fade repaints too

    auto* counter = new probes::RepaintCounter();
    bubble->setCachedComponentImage (counter);
    counter->count = 0; // installing it repaints once

    hover.slider.setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (counter->count, 1);

    // Changes from a parameter attachment may arrive asynchronously.
    hover.slider.setValue (4.0, juce::sendNotificationAsync);
    probes::runMessageLoop (50);
    EXPECT_EQ (counter->count, 2);

    // Detached, it has nothing to repaint.
    bubble->setCachedComponentImage (nullptr);
    hover.exit();
    counter = new probes::RepaintCounter();
    bubble->setCachedComponentImage (counter);
    counter->count = 0;
    hover.slider.setValue (6.0, juce::sendNotificationSync);
    EXPECT_EQ (counter->count, 0);

    bubble->setCachedComponentImage (nullptr);
}

TEST (FadeinPopupSlider, DestroysCleanlyInEitherState)
{
    struct Case
    {
        const char* name;
        int entries, exits;
        int msBeforeDestruction;
    };

    const Case cases[] {
        { "never hovered", 0, 0, 0 },
        { "fading in", 1, 0, 0 },
        { "fully shown", 1, 0, 300 },
        { "detached again", 1, 1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Component top;
        top.setBounds (0, 0, 800, 400);

        auto slider = std::make_unique<FadeinPopupSlider> (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        slider->setBounds (50, 50, 100, 100);
        top.addAndMakeVisible (*slider);

        for (int i = 0; i < c.entries; ++i)
            slider->mouseEnter (probes::mouseEventFor (*slider));

        for (int i = 0; i < c.exits; ++i)
            slider->mouseExit (probes::mouseEventFor (*slider));

        probes::runMessageLoop (c.msBeforeDestruction);
        slider.reset();

        EXPECT_EQ (top.getNumChildComponents(), 0);
        probes::runMessageLoop (50); // no animation step may reach the deleted bubble
    }
}

TEST (FadeinPopupSliderInAWindow, HoverFadesTheBubbleInAndOutWithTheMouse)
{
    if (! probes::displayAvailable())
        GTEST_SKIP() << "needs a display";

    probes::Window window (700, 400);
    auto& top = window.component();
    FadeinPopupSlider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    slider.setBounds (100, 100, 137, 138);
    top.addAndMakeVisible (slider);

    window.moveMouse ({ 20.0f, 20.0f });
    window.moveMouse ({ 150.0f, 150.0f });

    auto* bubble = findBubble (top);
    ASSERT_NE (bubble, nullptr);
    EXPECT_EQ (bubble->getBounds(), juce::Rectangle<int> (232, 144, 80, 50));
    EXPECT_GT (traceFadeIn (*bubble, juce::Time::getMillisecondCounterHiRes()).msToFullOpacity, 0.0);

    // Leaving: the bubble goes at once and a snapshot of it fades in its place.
    window.moveMouse ({ 20.0f, 20.0f });
    EXPECT_EQ (countBubbles (top), 0);
    auto fading = strangers (top, { &slider });
    ASSERT_EQ (fading.size(), 1);
    EXPECT_EQ (fading[0]->getBounds(), juce::Rectangle<int> (232, 144, 80, 50));

    probes::runMessageLoop (80);
    fading = strangers (top, { &slider });
    ASSERT_EQ (fading.size(), 1);
    EXPECT_LT (fading[0]->getAlpha(), 1.0f);

    // Entering again while the snapshot fades: it vanishes at once and the bubble starts from 0.
    window.moveMouse ({ 150.0f, 150.0f });
    EXPECT_TRUE (strangers (top, { &slider }).isEmpty());
    EXPECT_EQ (bubble->getAlpha(), 0.0f);
    EXPECT_GT (traceFadeIn (*bubble, juce::Time::getMillisecondCounterHiRes()).msToFullOpacity, 0.0);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    window.moveMouse ({ 20.0f, 20.0f });
    auto shortestImpliedFadeMs = std::numeric_limits<double>::max();

    for (;;)
    {
        const auto snapshots = strangers (top, { &slider });

        if (snapshots.isEmpty() || juce::Time::getMillisecondCounterHiRes() - start > 3000)
            break;

        noteProgress (shortestImpliedFadeMs, juce::Time::getMillisecondCounterHiRes() - start,
                      1.0f - snapshots[0]->getAlpha());
        probes::runMessageLoop (5);
    }

    const auto fadeOutMs = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_GT (shortestImpliedFadeMs, fadeMs * 0.9);
    EXPECT_LT (shortestImpliedFadeMs, fadeMs * 1.5);
    EXPECT_GE (fadeOutMs, fadeMs - 10);
    EXPECT_LT (fadeOutMs, 2000.0);
    EXPECT_EQ (top.getNumChildComponents(), 1);
}

TEST (FadeinPopupSliderInAWindow, BubbleStaysDuringADragAndLeavesOnReleaseOutside)
{
    if (! probes::displayAvailable())
        GTEST_SKIP() << "needs a display";

    probes::Window window (700, 400);
    auto& top = window.component();
    FadeinPopupSlider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    slider.setRange (0.0, 100.0);
    slider.setBounds (100, 100, 137, 138);
    top.addAndMakeVisible (slider);

    window.moveMouse ({ 20.0f, 20.0f });
    window.moveMouse ({ 150.0f, 150.0f });
    auto* bubble = findBubble (top);
    ASSERT_NE (bubble, nullptr);
    traceFadeIn (*bubble, juce::Time::getMillisecondCounterHiRes());

    auto* counter = new probes::RepaintCounter();
    bubble->setCachedComponentImage (counter);
    counter->count = 0;

    window.press ({ 150.0f, 150.0f });
    const juce::ModifierKeys held (juce::ModifierKeys::leftButtonModifier);
    window.moveMouse ({ 150.0f, 120.0f }, held);
    window.moveMouse ({ 400.0f, 40.0f }, held); // outside the slider, still dragging
    probes::runMessageLoop (30);

    EXPECT_GT (slider.getValue(), 0.0);
    EXPECT_EQ (findBubble (top), bubble);
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_GE (counter->count, 1);

    bubble->setCachedComponentImage (nullptr);
    window.release ({ 400.0f, 40.0f });
    EXPECT_EQ (countBubbles (top), 0);
}

TEST (FadeinPopupSliderInAWindow, DestructionWhileTheSnapshotFadesLeavesNothingBehind)
{
    if (! probes::displayAvailable())
        GTEST_SKIP() << "needs a display";

    probes::Window window (700, 400);
    auto& top = window.component();
    auto slider = std::make_unique<FadeinPopupSlider> (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    slider->setBounds (100, 100, 137, 138);
    top.addAndMakeVisible (*slider);

    window.moveMouse ({ 20.0f, 20.0f });
    window.moveMouse ({ 150.0f, 150.0f });
    probes::runMessageLoop (250);
    window.moveMouse ({ 20.0f, 20.0f });
    ASSERT_EQ (strangers (top, { slider.get() }).size(), 1);

    slider.reset();
    EXPECT_EQ (top.getNumChildComponents(), 0);
    probes::runMessageLoop (50);
}

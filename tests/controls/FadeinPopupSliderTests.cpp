#include <gtest/gtest.h>

#include "controls/ControlPixelProbes.h"
#include "controls/FadeinPopupSlider.h"
#include "support/MessageLoop.h"

#include <memory>

namespace
{
    using Bubble = FadeinPopupSlider::NumberPopup;

    constexpr int fadeMs = 200;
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

    // The framework's animator moves a fade on, at each step, by the time passed since its last
    // step (or since the fade began). The tests step it themselves and read the clock around the
    // start and each step, so they know how much time a step can have seen however late it came.
    struct Moment
    {
        juce::uint32 earliest, latest;
    };

    juce::uint32 now()
    {
        return juce::Time::getMillisecondCounter();
    }

    template<typename Action>
    Moment during (Action&& action)
    {
        const auto earliest = now();
        action();
        return { earliest, now() };
    }

    void waitUntil (juce::uint32 time)
    {
        while (now() < time)
            juce::Thread::sleep (1);
    }

    // Steps the animator at least afterMs after the fade began and checks how far the fade has
    // come: the share of fadeMs that passed, up to the whole. A component that the step removed
    // (the snapshot of a fade-out) has faded completely.
    void expectFadeProgress (juce::Component::SafePointer<juce::Component> faded, juce::ComponentAnimator& animator,
                             Moment start, int afterMs, bool fadingIn)
    {
        waitUntil (start.latest + (juce::uint32) afterMs);
        const auto step = during ([&] { MessageLoop::fireTimer (animator); });

        const auto alpha = faded != nullptr ? faded->getAlpha() : 0.0f;
        const auto progress = (double) (fadingIn ? alpha : 1.0f - alpha);
        const auto shortest = (double) (step.earliest - start.latest);
        const auto longest = (double) (step.latest - start.earliest);

        // A component keeps its opacity in 255 steps.
        const auto rounding = 0.5 / 255.0 + 1.0e-6;

        if (progress >= 1.0)
        {
            EXPECT_GE (longest, fadeMs) << "the fade ended early";
        }
        else
        {
            EXPECT_GE (progress, shortest / fadeMs - rounding);
            EXPECT_LE (progress, longest / fadeMs + rounding);
        }
    }

    // Steps the animator once the whole fade has passed since it began, which ends it.
    void stepAfterTheFade (juce::ComponentAnimator& animator, Moment start)
    {
        waitUntil (start.latest + (juce::uint32) fadeMs);
        MessageLoop::fireTimer (animator);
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
    const auto entry = during ([&] { hover.enter(); });

    auto* bubble = findBubble (hover.top);
    ASSERT_NE (bubble, nullptr);
    EXPECT_EQ (bubble->getAlpha(), 0.0f);

    // Linear in time: a third of the way, then three quarters, then the whole.
    expectFadeProgress (bubble, bubble->animator, entry, 67, true);
    expectFadeProgress (bubble, bubble->animator, entry, 150, true);
    stepAfterTheFade (bubble->animator, entry);
    EXPECT_EQ (bubble->getAlpha(), 1.0f);
    EXPECT_FALSE (bubble->animator.isAnimating());

    // A second entry while fully shown changes nothing.
    hover.enter();
    EXPECT_EQ (bubble->getAlpha(), 1.0f);
    EXPECT_FALSE (bubble->animator.isAnimating());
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

    const auto entry = during ([&] { hover.enter(); });
    EXPECT_EQ (findBubble (hover.top), bubble);
    EXPECT_EQ (bubble->getBounds(), firstBounds.translated (200, 100));
    EXPECT_EQ (bubble->getAlpha(), 0.0f) << "fades in again from nothing";
    stepAfterTheFade (bubble->animator, entry);
    EXPECT_EQ (bubble->getAlpha(), 1.0f);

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
    const auto entry = during ([&] { hover.enter(); });
    auto* bubble = findBubble (hover.top);
    ASSERT_NE (bubble, nullptr);
    stepAfterTheFade (bubble->animator, entry); // the fade repaints too

    auto* counter = new probes::RepaintCounter();
    bubble->setCachedComponentImage (counter);
    counter->count = 0; // installing it repaints once

    hover.slider.setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (counter->count, 1);

    // Changes from a parameter attachment may arrive asynchronously.
    hover.slider.setValue (4.0, juce::sendNotificationAsync);
    MessageLoop::deliverPendingMessages();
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
        bool fadeEnds;
    };

    const Case cases[] {
        { "never hovered", 0, 0, false },
        { "fading in", 1, 0, false },
        { "fully shown", 1, 0, true },
        { "detached again", 1, 1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Component top;
        top.setBounds (0, 0, 800, 400);

        auto slider = std::make_unique<FadeinPopupSlider> (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        slider->setBounds (50, 50, 100, 100);
        top.addAndMakeVisible (*slider);

        const auto entries = during (
            [&]
            {
                for (int i = 0; i < c.entries; ++i)
                    slider->mouseEnter (probes::mouseEventFor (*slider));
            });

        for (int i = 0; i < c.exits; ++i)
            slider->mouseExit (probes::mouseEventFor (*slider));

        if (c.fadeEnds)
        {
            auto* bubble = findBubble (top);
            ASSERT_NE (bubble, nullptr);
            stepAfterTheFade (bubble->animator, entries);
            ASSERT_EQ (bubble->getAlpha(), 1.0f);
        }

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
    const auto entry = during ([&] { window.moveMouse ({ 150.0f, 150.0f }); });

    auto* bubble = findBubble (top);
    ASSERT_NE (bubble, nullptr);
    EXPECT_EQ (bubble->getBounds(), juce::Rectangle<int> (232, 144, 80, 50));
    expectFadeProgress (bubble, bubble->animator, entry, 100, true);
    stepAfterTheFade (bubble->animator, entry);
    EXPECT_EQ (bubble->getAlpha(), 1.0f);

    // Leaving: the bubble goes at once and a snapshot of it fades in its place.
    window.moveMouse ({ 20.0f, 20.0f });
    EXPECT_EQ (countBubbles (top), 0);
    auto fading = strangers (top, { &slider });
    ASSERT_EQ (fading.size(), 1);
    EXPECT_EQ (fading[0]->getBounds(), juce::Rectangle<int> (232, 144, 80, 50));
    EXPECT_EQ (fading[0]->getAlpha(), 1.0f);

    // Entering again while the snapshot fades: it vanishes at once and the bubble starts from 0.
    const auto reentry = during ([&] { window.moveMouse ({ 150.0f, 150.0f }); });
    EXPECT_TRUE (strangers (top, { &slider }).isEmpty());
    EXPECT_EQ (bubble->getAlpha(), 0.0f);
    stepAfterTheFade (bubble->animator, reentry);
    EXPECT_EQ (bubble->getAlpha(), 1.0f);

    // The snapshot fades out over the same time as the bubble fades in, then goes.
    const auto leaving = during ([&] { window.moveMouse ({ 20.0f, 20.0f }); });
    fading = strangers (top, { &slider });
    ASSERT_EQ (fading.size(), 1);
    const juce::Component::SafePointer<juce::Component> snapshot (fading[0]);
    expectFadeProgress (snapshot, bubble->animator, leaving, 80, false);
    expectFadeProgress (snapshot, bubble->animator, leaving, 150, false);
    stepAfterTheFade (bubble->animator, leaving);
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
    const auto entry = during ([&] { window.moveMouse ({ 150.0f, 150.0f }); });
    auto* bubble = findBubble (top);
    ASSERT_NE (bubble, nullptr);
    stepAfterTheFade (bubble->animator, entry);

    auto* counter = new probes::RepaintCounter();
    bubble->setCachedComponentImage (counter);
    counter->count = 0;

    window.press ({ 150.0f, 150.0f });
    const juce::ModifierKeys held (juce::ModifierKeys::leftButtonModifier);
    window.moveMouse ({ 150.0f, 120.0f }, held);
    window.moveMouse ({ 400.0f, 40.0f }, held); // outside the slider, still dragging
    MessageLoop::deliverPendingMessages();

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
    const auto entry = during ([&] { window.moveMouse ({ 150.0f, 150.0f }); });
    auto* bubble = findBubble (top);
    ASSERT_NE (bubble, nullptr);
    stepAfterTheFade (bubble->animator, entry);
    window.moveMouse ({ 20.0f, 20.0f });
    ASSERT_EQ (strangers (top, { slider.get() }).size(), 1);

    slider.reset();
    EXPECT_EQ (top.getNumChildComponents(), 0);
    probes::runMessageLoop (50);
}

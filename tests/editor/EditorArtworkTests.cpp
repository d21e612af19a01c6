#include "EditorTestSupport.h"

#include "support/PixelDataWatch.h"

#include <list>
#include <vector>

namespace
{
    // The strip or button image of every control that draws one, in adding order: the sixteen
    // knobs, the four preset buttons and the nine switches.
    std::vector<juce::Image> imagesDrawnBy (juce::Component& editor)
    {
        std::vector<juce::Image> images;

        for (auto* c : editor.getChildren())
        {
            auto* look = &c->getLookAndFeel();

            if (auto* filmStripLook = dynamic_cast<FilmStripLookAndFeel*> (look))
                images.push_back (filmStripLook->filmStrip.image);
            else if (auto* bidirectionalLook = dynamic_cast<CustomLookAndFeelBI*> (look))
                images.push_back (bidirectionalLook->knobStrip);
            else if (auto* knobLook = dynamic_cast<CustomLookAndFeelKn*> (look))
                images.push_back (knobLook->knobStrip);
            else if (auto* presetButton = dynamic_cast<RezuzOdidudoSimpleButton*> (c))
                images.push_back (presetButton->buttonImage);
            else if (auto* toggle = dynamic_cast<Retrotogglebutton*> (c))
                images.push_back (toggle->buttonImage);
        }

        return images;
    }
} // namespace

TEST_F (EditorTest, TwoInstancesOpenAtOnceDrawFromOneDecodedCopy)
{
    const auto images = imagesDrawnBy (openEditor());
    ASSERT_EQ (images.size(), 29u);

    GuipluginAudioProcessor otherProcessor;
    std::unique_ptr<juce::AudioProcessorEditor> otherEditor (otherProcessor.createEditorIfNeeded());
    const auto otherImages = imagesDrawnBy (*otherEditor);

    ASSERT_EQ (otherImages.size(), images.size());
    for (size_t i = 0; i < images.size(); ++i)
    {
        EXPECT_TRUE (images[i].isValid()) << i;
        EXPECT_EQ (otherImages[i], images[i]) << i;
    }

    otherProcessor.editorBeingDeleted (otherEditor.get());
}

// The framework's image cache lets go of images that nothing else holds 5 s after their last
// use; here it is made to do so at once.
TEST_F (EditorTest, ReopeningAfterTheImageCacheLetGoDecodesNothing)
{
    std::list<PixelDataWatch> watches;
    for (const auto& image : imagesDrawnBy (openEditor()))
        watches.emplace_back (image);

    closeEditor();
    juce::ImageCache::releaseUnusedImages();

    for (const auto& watch : watches)
        EXPECT_FALSE (watch.wasFreed());

    const auto reopened = imagesDrawnBy (openEditor());
    ASSERT_EQ (reopened.size(), watches.size());

    auto watch = watches.begin();
    for (size_t i = 0; i < reopened.size(); ++i, ++watch)
        EXPECT_TRUE (watch->isSharedBy (reopened[i])) << i;
}

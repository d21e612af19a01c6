/*
 * Provides the editor tests' shared fixtures and image helpers: a settings file moved into a fresh
 * folder under the home directory, an editor opened and closed the way a host's wrapper does,
 * host-style parameter changes, and pixel comparison. The settings member is declared before the
 * processor, so it exists before any editor opens and is destroyed only after TearDown has closed
 * the editor and freed the processor. openEditor closes any open editor first, so at most one
 * editor per fixture is open at a time.
 */
#include "EditorTestSupport.h"

#include "BinaryData.h"

namespace
{
    juce::PropertiesFile::Options optionsInAFolderOfItsOwn()
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        auto options = editorSettingsOptions();

        // An absolute folder name replaces the all-users and the per-user folder alike.
        options.folderName = home.getNonexistentChildFile ("editor-settings", {}).getFullPathName();
        return options;
    }
} // namespace

//==============================================================================
TemporarySettingsFile::TemporarySettingsFile() : options (optionsInAFolderOfItsOwn()), file (options.getDefaultFile())
{
    GuipluginAudioProcessorEditor::useSettingsOptions (options);
}

TemporarySettingsFile::~TemporarySettingsFile()
{
    // Editors go back to their default options before the folder is removed, so no later editor
    // points at a deleted path.
    GuipluginAudioProcessorEditor::useSettingsOptions (std::nullopt);
    file.getParentDirectory().deleteRecursively();
}

void TemporarySettingsFile::storeRatioText (const juce::String& text) const
{
    // A separate PropertiesFile on the same options writes the file in the framework's own format.
    juce::PropertiesFile props (options);
    props.setValue ("sizeRatio", text);
    ASSERT_TRUE (props.save());
}

void TemporarySettingsFile::storeRawContent (const juce::String& content) const
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (content));
}

double TemporarySettingsFile::storedRatio() const
{
    // A new PropertiesFile loads the file again, so only what has reached the disk shows.
    juce::PropertiesFile props (options);
    return props.getDoubleValue ("sizeRatio", -1.0);
}

//==============================================================================
void EditorTest::TearDown()
{
    // The editor goes first: closeEditor calls into the processor, which must still exist.
    closeEditor();
    processor.reset();
}

GuipluginAudioProcessorEditor& EditorTest::openEditor()
{
    // Without closing first, createEditorIfNeeded would return the editor already open instead of
    // building a new one.
    closeEditor();
    openedEditor.reset (processor->createEditorIfNeeded());

    auto* editor = dynamic_cast<GuipluginAudioProcessorEditor*> (openedEditor.get());
    if (editor == nullptr)
        throw std::runtime_error ("createEditor did not make the plug-in's editor");

    return *editor;
}

void EditorTest::closeEditor()
{
    if (openedEditor != nullptr)
    {
        // The processor is told before deletion, so it drops its pointer to the editor before the
        // object is freed.
        processor->editorBeingDeleted (openedEditor.get());
        openedEditor.reset();
    }
}

void EditorTest::setParameter (const juce::String& id, float plainValue)
{
    auto* parameter = processor->getValueTreeState().getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    // The change is wrapped in a gesture as host automation is; convertTo0to1 maps the plain value
    // through the parameter's range.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    parameter->endChangeGesture();
}

float EditorTest::parameterValue (const juce::String& id) const
{
    return processor->getValueTreeState().getRawParameterValue (id)->load();
}

void EditorTest::runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

//==============================================================================
juce::Image renderImage (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

int countDifferingPixels (const juce::Image& a, const juce::Image& b, int tolerance)
{
    // Every pixel of the larger image counts: 960x540 against 1920x1080 gives 2073600.
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return juce::jmax (a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight());

    int differing = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);

            // A pixel counts once however many of its channels differ.
            if (std::abs ((int) p.getRed() - (int) q.getRed()) > tolerance
                || std::abs ((int) p.getGreen() - (int) q.getGreen()) > tolerance
                || std::abs ((int) p.getBlue() - (int) q.getBlue()) > tolerance
                || std::abs ((int) p.getAlpha() - (int) q.getAlpha()) > tolerance)
                ++differing;
        }
    }

    return differing;
}

juce::Image resourceImage (const char* resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);
    if (data == nullptr)
        throw std::runtime_error (std::string ("no resource ") + resourceName);

    return juce::ImageCache::getFromMemory (data, size);
}

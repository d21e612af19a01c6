#include "EditorTestSupport.h"

namespace
{
    struct StoredRatioCase
    {
        const char* label;
        const char* storedText; // nullptr: no settings file at all
        int width, height;      // the size the editor opens at
    };

    std::ostream& operator<< (std::ostream& os, const StoredRatioCase& c)
    {
        return os << c.label;
    }

    class EditorFirstSize : public EditorTest, public testing::WithParamInterface<StoredRatioCase>
    {
    };

    // The single-precision ratio that a layout at this width stores (the file keeps it to 15 or
    // more significant digits).
    double ratioStoredFor (int width)
    {
        return (double) ((float) width / 1920.0f);
    }
} // namespace

TEST_P (EditorFirstSize, OpensAtTheStoredRatioAndStoresTheRatioOfThatSize)
{
    const auto c = GetParam();
    if (c.storedText != nullptr)
        settings.storeRatioText (c.storedText);

    auto& ed = openEditor();
    EXPECT_EQ (ed.getWidth(), c.width);
    EXPECT_EQ (ed.getHeight(), c.height);

    // The first layout ran inside the constructor: the children are already scaled.
    EXPECT_EQ (ed.getChildComponent (0)->getTransform(), juce::AffineTransform::scale ((float) c.width / 1920.0f));

    // The common file is written at once when opened, and the ratio is saved when the editor goes.
    closeEditor();
    ASSERT_TRUE (settings.file.existsAsFile());
    EXPECT_NEAR (settings.storedRatio(), ratioStoredFor (c.width), 1.0e-14);
}

INSTANTIATE_TEST_SUITE_P (
    StoredRatios, EditorFirstSize,
    testing::Values (
        StoredRatioCase { "NoSettingsFile", nullptr, 960, 540 }, StoredRatioCase { "Half", "0.5", 960, 540 },
        StoredRatioCase { "ThreeQuarters", "0.75", 1440, 810 },
        StoredRatioCase { "FractionsDropped", "0.3333", 639, 359 },
        StoredRatioCase { "ThousandWideReopensOneNarrower", "0.5208333134651184", 999, 562 },
        StoredRatioCase { "TwelveEightyReopensAtTheSameSize", "0.6666666865348816", 1280, 720 },
        StoredRatioCase { "Smallest", "0.25", 480, 270 }, StoredRatioCase { "Largest", "1.5", 2880, 1620 },
        // Stored values the editor never writes open at the nearest allowed size.
        StoredRatioCase { "NotANumber", "wide", 960, 540 }, StoredRatioCase { "EmptyText", "", 960, 540 },
        StoredRatioCase { "NumberWithTrailingText", "0.75px", 960, 540 }, StoredRatioCase { "NaN", "nan", 960, 540 },
        StoredRatioCase { "Zero", "0", 480, 270 }, StoredRatioCase { "Negative", "-0.75", 480, 270 },
        StoredRatioCase { "JustBelowTheSmallest", "0.2", 480, 270 },
        StoredRatioCase { "JustAboveTheLargest", "1.6", 2880, 1620 }, StoredRatioCase { "Huge", "1e300", 2880, 1620 },
        StoredRatioCase { "Infinite", "inf", 2880, 1620 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.label); });

TEST_F (EditorTest, ASettingsFileInAnotherFormatOpensAtHalfSizeAndIsOverwritten)
{
    settings.storeRawContent ("sizeRatio=0.75\n");

    auto& ed = openEditor();
    EXPECT_EQ (ed.getWidth(), 960);
    EXPECT_EQ (ed.getHeight(), 540);

    closeEditor();
    EXPECT_EQ (settings.storedRatio(), 0.5);
}

TEST_F (EditorTest, EveryLayoutStoresItsRatioAndTheNextEditorOpensFromIt)
{
    auto& ed = openEditor();
    ed.setSize (1000, 563);
    closeEditor(); // well within the save delay: closing saves the pending value

    EXPECT_EQ (settings.storedRatio(), 0.5208333134651184);

    auto& reopened = openEditor();
    EXPECT_EQ (reopened.getWidth(), 999);
    EXPECT_EQ (reopened.getHeight(), 562);
    closeEditor();

    EXPECT_EQ (settings.storedRatio(), 0.520312488079071);
}

TEST_F (EditorTest, ResizingThroughTheConstrainerKeepsTheShapeAndTheLimits)
{
    struct Request
    {
        juce::Rectangle<int> asked;
        int width, height;
        double stored;
    };

    const Request requests[] = {
        { { 0, 0, 300, 169 }, 480, 270, 0.25 },    // below the smallest
        { { 0, 0, 4000, 2250 }, 2880, 1620, 1.5 }, // above the largest
        { { 0, 0, 1920, 1080 }, 1920, 1080, 1.0 },
    };

    openEditor();
    auto* constrainer = editor().getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 16.0 / 9.0);
    EXPECT_TRUE (editor().isResizable());

    for (const auto& r : requests)
    {
        SCOPED_TRACE (r.asked.toString());

        // Each round opens a new editor: the one before it is gone.
        auto& ed = editor();
        ed.setBoundsConstrained (r.asked);
        EXPECT_EQ (ed.getWidth(), r.width);
        EXPECT_EQ (ed.getHeight(), r.height);

        closeEditor();
        EXPECT_EQ (settings.storedRatio(), r.stored);
        openEditor();
    }

    // A drag of one side only: the other follows at 16:9, to the nearest pixel.
    auto& dragged = editor();
    dragged.setBoundsConstrained ({ 0, 0, 1000, dragged.getHeight() });
    EXPECT_EQ (dragged.getWidth(), 1000);
    EXPECT_NEAR (dragged.getHeight(), 562.5, 0.5);
}

TEST_F (EditorTest, EditorsOpenAtTheSameTimeEachStoreTheirOwnRatioAndTheLastSaveWins)
{
    auto second = std::make_unique<GuipluginAudioProcessor>();
    openEditor().setSize (1440, 810);

    std::unique_ptr<juce::AudioProcessorEditor> other (second->createEditorIfNeeded());
    EXPECT_EQ (other->getWidth(), 960); // the first editor's value is not saved yet
    other->setSize (1920, 1080);

    closeEditor();
    EXPECT_EQ (settings.storedRatio(), 0.75);

    second->editorBeingDeleted (other.get());
    other.reset();
    EXPECT_EQ (settings.storedRatio(), 1.0);
}

// Where an editor keeps its settings unless it is told otherwise. Checked on the options alone,
// so that no test writes outside its own folders.
TEST (EditorSettingsFile, IsAnXmlFileForAllUsersNamedAfterThePlugIn)
{
    const auto options = GuipluginAudioProcessorEditor::settingsOptions();

    EXPECT_EQ (options.getDefaultFile(), juce::File ("/var/.Rovurod3/Rovurod3.settings"));

    // Where the all-users file cannot be written, the per-user file of the same name.
    auto perUser = options;
    perUser.commonToAllUsers = false;
    EXPECT_EQ (perUser.getDefaultFile(), juce::File ("~/.Rovurod3/Rovurod3.settings"));

    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_FALSE (options.doNotSave);
    EXPECT_EQ (options.processLock, nullptr);
    EXPECT_EQ (options.osxLibrarySubFolder, "Application Support");
}

TEST_F (EditorTest, ANewRatioIsSavedAfterTheDelayOrWhenTheEditorCloses)
{
    // The stored text; empty while the file or the key is missing.
    const auto storedInFile = [&]() -> juce::String
    {
        if (! settings.file.existsAsFile())
            return {};

        const auto xml = juce::parseXML (settings.file);
        if (xml == nullptr || ! xml->hasTagName ("PROPERTIES"))
            return "not a properties file";

        const auto* value = xml->getChildByAttribute ("name", "sizeRatio");
        return value != nullptr ? value->getStringAttribute ("val") : juce::String();
    };

    // Opening writes the file at once (to learn whether it can be written), before the first
    // layout's ratio is due.
    auto& ed = openEditor();
    EXPECT_TRUE (settings.file.existsAsFile());
    EXPECT_EQ (storedInFile(), juce::String());

    const auto changed = juce::Time::getMillisecondCounter();
    ed.setSize (1440, 810);
    EXPECT_EQ (storedInFile(), juce::String());

    // The save timer may run now. Nothing is saved within the delay; that is looked at only when
    // the loop came back well inside it, so a slow machine cannot make the check fail.
    runMessageLoop (1500);
    if (juce::Time::getMillisecondCounter() - changed < 2500)
    {
        EXPECT_EQ (storedInFile(), juce::String());
    }

    closeEditor();
    EXPECT_EQ (storedInFile(), "0.75");
}

TEST_F (EditorTest, TheKeyIsReadOnlyInItsOwnCase)
{
    const auto fileWithKey = [] (const char* key)
    {
        return juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"") + key
               + "\" val=\"0.75\"/>\n</PROPERTIES>\n";
    };

    settings.storeRawContent (fileWithKey ("sizeRatio"));
    EXPECT_EQ (openEditor().getWidth(), 1440);
    closeEditor();

    settings.storeRawContent (fileWithKey ("SizeRatio"));
    EXPECT_EQ (openEditor().getWidth(), 960);
}

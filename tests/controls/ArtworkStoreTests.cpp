/*
 * Checks the single program-wide artwork store against the framework's image cache. Each embedded
 * PNG should decode to one shared image whose bytes match a fresh framework decode. The store and
 * the cache should hand out that same copy whichever of them is asked first, and the store should
 * keep it after the cache drops unused images. Requests made at the same time, including ones
 * decoded ahead on workers, should share one decoding, and bytes that do not decode should give a
 * null image.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <thread>
#include <vector>

#include "BinaryData.h"
#include "controls/ArtworkStore.h"
#include "support/PixelDataWatch.h"

// The store lives as long as the test program. A test that needs resources not yet decoded takes
// ones that nothing else in the program asks for, so it finds them so whatever ran before it.
namespace
{
    // The instance outlives every test, so whatever one test decodes is already there for the
    // next.
    ArtworkStore& store()
    {
        return *ArtworkStore::getInstance();
    }

    bool sameBytes (const juce::Image& a, const juce::Image& b)
    {
        // Rows of a different format or width would have different byte lengths, so these must
        // match before any row is compared.
        if (a.getFormat() != b.getFormat() || a.getBounds() != b.getBounds())
            return false;

        const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);

        // Each row is compared through its own line pointer and only width times pixelStride
        // bytes, so padding past the pixels is skipped: a 64-pixel ARGB row compares 256 bytes.
        for (int y = 0; y < pa.height; ++y)
            if (std::memcmp (pa.getLinePointer (y), pb.getLinePointer (y), (size_t) (pa.width * pa.pixelStride)) != 0)
                return false;

        return true;
    }
} // namespace

TEST (ArtworkStore, GivesEveryCallerOneCopyWithTheFrameworkDecodersPixels)
{
    const ArtworkStore::Resource resources[] = {
        { BinaryData::knob_png, BinaryData::knob_pngSize },                   // RGBA
        { BinaryData::Switch_png, BinaryData::Switch_pngSize },               // palette with transparency
        { BinaryData::RovuroD3_Back_png, BinaryData::RovuroD3_Back_pngSize }, // opaque palette
    };

    for (const auto& r : resources)
    {
        const auto image = store().get (r.data, r.size);
        ASSERT_TRUE (image.isValid());

        // Image equality compares the shared pixel data, not the pixels, so this proves one copy.
        EXPECT_EQ (store().get (r.data, r.size), image);
        EXPECT_EQ (juce::ImageCache::getFromMemory (r.data, r.size), image);
        // loadFrom decodes independently of both caches, so only the bytes can match.
        EXPECT_TRUE (sameBytes (image, juce::ImageFileFormat::loadFrom (r.data, (size_t) r.size)));
    }
}

TEST (ArtworkStore, KeepsItsCopyAfterTheImageCacheLetsGoOfWhatNobodyHolds)
{
    const auto* data = BinaryData::Dorvik_68x18_preset_save_png;
    const auto size = BinaryData::Dorvik_68x18_preset_save_pngSize;

    auto image = store().get (data, size);
    ASSERT_TRUE (image.isValid());
    // The watch is taken before the local handle is dropped, leaving the store as the only holder.
    const PixelDataWatch watch (image);
    image = {};

    juce::ImageCache::releaseUnusedImages();

    EXPECT_FALSE (watch.wasFreed());
    EXPECT_TRUE (watch.isSharedBy (store().get (data, size)));
    EXPECT_TRUE (watch.isSharedBy (juce::ImageCache::getFromMemory (data, size)));
}

TEST (ArtworkStore, TakesOverACopyThatTheImageCacheDecodedFirst)
{
    const auto* data = BinaryData::Dorvik_73x83_lamp_png;
    const auto size = BinaryData::Dorvik_73x83_lamp_pngSize;

    const auto cached = juce::ImageCache::getFromMemory (data, size);
    ASSERT_TRUE (cached.isValid());

    EXPECT_EQ (store().get (data, size), cached);
}

// Worker threads decoding ahead and several callers asking at the same moment end with one
// decoded copy of each resource.
TEST (ArtworkStore, RequestsAtTheSameTimeShareOneDecoding)
{
    const std::array<ArtworkStore::Resource, 4> resources { {
        { BinaryData::Q_knob_59x59_129_png, BinaryData::Q_knob_59x59_129_pngSize },
        { BinaryData::lowcut_slider_174x50_129_png, BinaryData::lowcut_slider_174x50_129_pngSize },
        { BinaryData::main_knob_97x97_129_png, BinaryData::main_knob_97x97_129_pngSize },
        { BinaryData::Dorvik_53x53_switch_png, BinaryData::Dorvik_53x53_switch_pngSize },
    } };

    constexpr int numCallers = 4;
    std::array<std::array<juce::Image, resources.size()>, numCallers> received;

    // Only the first two are decoded ahead, so the other two are first decoded by whichever caller
    // reaches them.
    store().decodeAhead ({ resources[0], resources[1] });

    std::vector<std::thread> callers;
    for (size_t c = 0; c < numCallers; ++c)
        callers.emplace_back (
            [&, c]
            {
                // Each caller in its own order, so that some start on a resource nobody has begun.
                for (size_t k = 0; k < resources.size(); ++k)
                {
                    // Caller 1 asks in the order 1, 2, 3, 0 and caller 3 in the order 3, 0, 1, 2.
                    const auto i = (k + c) % resources.size();
                    received[c][i] = store().get (resources[i].data, resources[i].size);
                }
            });

    for (auto& caller : callers)
        caller.join();

    for (size_t i = 0; i < resources.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& first = received[0][i];
        ASSERT_TRUE (first.isValid());

        for (size_t c = 1; c < numCallers; ++c)
            EXPECT_EQ (received[c][i], first);

        EXPECT_EQ (store().get (resources[i].data, resources[i].size), first);
    }
}

TEST (ArtworkStore, BytesThatDoNotDecodeGiveANullImage)
{
    static const char notAnImage[] = "these bytes are not a PNG";
    // sizeof counts the terminating null too.
    const auto size = (int) sizeof (notAnImage);

    store().decodeAhead ({ { notAnImage, size } });

    EXPECT_TRUE (store().get (notAnImage, size).isNull());
    EXPECT_TRUE (store().get (notAnImage, size).isNull());
    // getFromMemory keys the cache by the data pointer, so this checks that no entry was left
    // under that key.
    EXPECT_TRUE (juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int) notAnImage).isNull());
}

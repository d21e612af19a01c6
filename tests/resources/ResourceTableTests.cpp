/*
 * Checks the resources compiled into BinaryData against the files in resources/ and against what
 * their consumers expect. resourceTable lists every file with its generated name, source name,
 * pixel size and frame count. The tests first confirm that BinaryData holds exactly these entries,
 * byte for byte. They then probe the name lookup, including names it must reject and its matching
 * by hash. Finally they decode the images and the font to check format, size and transparency, and
 * how each knob strip's frames change. lightOf counts the lit pixels in one 64-pixel knob frame,
 * so frames can be compared by number.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "BinaryData.h"

namespace
{
    // One row per file. height is the whole strip, so each frame is height / frames pixels tall;
    // for knob.png that is 3840 / 60 = 64.
    struct ResourceEntry
    {
        const char* resourceName;
        const char* fileName;
        int width; // 0 for the font
        int height;
        int frames;          // frames stacked vertically; 1 for a still image
        bool drawnOverPanel; // shown on top of the background, so it needs transparency
    };

    // Every file of resources/, with the pixel size and frame count its consumer relies on.
    const ResourceEntry resourceTable[] = {
        { "knob_bidirectional_png", "knob_bidirectional.png", 64, 8320, 130, true },
        { "knob_reverse_png", "knob_reverse.png", 64, 3840, 60, true },
        { "knob_png", "knob.png", 64, 3840, 60, true },
        { "RovuroD3_Back_png", "RovuroD3_Back.png", 1920, 1080, 1, false },
        { "EQGainKnob_png", "EQGainKnob.png", 149, 8700, 60, true },
        { "Fader_png", "Fader.png", 240, 2820, 60, true },
        { "FreqKnob_png", "FreqKnob.png", 137, 8280, 60, true },
        { "Power_png", "Power.png", 154, 314, 2, true },
        { "QKnob_png", "QKnob.png", 113, 7080, 60, true },
        { "RedKnob_png", "RedKnob.png", 143, 8580, 60, true },
        { "Switch_png", "Switch.png", 94, 106, 2, true },
        { "tubeglow_20_png", "tubeglow_20.png", 439, 5300, 20, true },
        { "Dorvik2_1100x550BG_png", "Dorvik2_1100x550BG.png", 1100, 550, 1, false },
        { "Dorvik_freq_132x132_129_png", "Dorvik_freq_132x132_129.png", 132, 17028, 129, true },
        { "VogieSemiBoldExpanded_ttf", "Vogie-SemiBoldExpanded.ttf", 0, 0, 0, false },
        { "Dorvik_gain_108x108_129_png", "Dorvik_gain_108x108_129.png", 108, 13932, 129, true },
        { "tube_glow_141x142_129_png", "tube_glow_141x142_129.png", 141, 18318, 129, true },
        { "main_knob_97x97_129_png", "main_knob_97x97_129.png", 97, 12513, 129, true },
        { "drive_knob_115x115_129_png", "drive_knob_115x115_129.png", 115, 14835, 129, true },
        { "Q_knob_59x59_129_png", "Q_knob_59x59_129.png", 59, 7611, 129, true },
        { "lowcut_slider_174x50_129_png", "lowcut_slider_174x50_129.png", 174, 6450, 129, true },
        { "Dorvik_36x17_preset_png", "Dorvik_36x17_preset.png", 37, 17, 1, true },
        { "Dorvik_40x40_band_png", "Dorvik_40x40_band.png", 41, 82, 2, true },
        { "Dorvik_53x53_switch_png", "Dorvik_53x53_switch.png", 53, 106, 2, true },
        { "Dorvik_68x18_preset_save_png", "Dorvik_68x18_preset_save.png", 69, 19, 1, true },
        { "Dorvik_73x83_lamp_png", "Dorvik_73x83_lamp.png", 74, 168, 2, true },
        { "Dorvik_80x18_preset_delete_png", "Dorvik_80x18_preset_delete.png", 81, 19, 1, true },
        { "btn_delete_png", "btn_delete.png", 28, 56, 2, true },
        { "btn_left_png", "btn_left.png", 28, 56, 2, true },
        { "btn_right_png", "btn_right.png", 28, 56, 2, true },
        { "btn_save_png", "btn_save.png", 28, 56, 2, true },
    };

    // The font is the only row with width 0, so the image tests use this to skip it.
    bool isFont (const ResourceEntry& e)
    {
        return e.width == 0;
    }

    juce::File resourceFile (const char* fileName)
    {
        // Reads from the source tree's resources/ folder, so the embedded bytes can be compared
        // with the files they came from.
        return juce::File (ROVUROD3_SOURCE_DIR).getChildFile ("resources").getChildFile (fileName);
    }

    // The table's lookup key: h = 31 * h + c over the name's bytes, each byte taken as signed.
    uint32_t nameHash (const char* name)
    {
        // The arithmetic is unsigned, so it wraps modulo 2^32 and long names cannot overflow into
        // undefined behaviour. An empty name hashes to 0.
        uint32_t h = 0;
        for (auto* p = name; *p != 0; ++p)
            h = 31u * h + (uint32_t) (int32_t) (signed char) *p;
        return h;
    }

    juce::MemoryBlock resourceBytes (const char* resourceName)
    {
        int size = -1;
        auto* data = BinaryData::getNamedResource (resourceName, size);
        // A missing resource gives an empty block, so the callers' size or validity assertions
        // report it.
        return data != nullptr ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
    }

    juce::Image frameOf (const juce::Image& strip, int frames, int index)
    {
        // Frames are stacked top to bottom, so frame index starts at y = index * h. With 3840
        // pixels and 60 frames, frame 2 starts at y = 128. The integer division relies on the
        // height dividing evenly, which the PNG test checks.
        const auto h = strip.getHeight() / frames;
        return strip.getClippedImage ({ 0, index * h, strip.getWidth(), h });
    }
}

TEST (ResourceTable, ListsEveryFileOnceWithItsOriginalName)
{
    // Equal counts, together with each distinct row being found exactly once, mean the table and
    // BinaryData's list match one to one.
    ASSERT_EQ (BinaryData::namedResourceListSize, (int) std::size (resourceTable));

    for (const auto& e : resourceTable)
    {
        SCOPED_TRACE (e.resourceName);
        int index = -1;
        for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
            if (std::strcmp (BinaryData::namedResourceList[i], e.resourceName) == 0)
            {
                EXPECT_EQ (index, -1) << "listed twice";
                index = i;
            }
        ASSERT_GE (index, 0);
        // originalFilenames runs parallel to namedResourceList, so the index found above picks
        // this row's source name. The next check reaches the same name through the lookup function
        // instead.
        EXPECT_STREQ (BinaryData::originalFilenames[index], e.fileName);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (e.resourceName), e.fileName);
    }
}

TEST (ResourceTable, EveryResourceHoldsExactlyTheBytesOfItsFile)
{
    for (const auto& e : resourceTable)
    {
        SCOPED_TRACE (e.resourceName);
        const auto file = resourceFile (e.fileName);
        ASSERT_TRUE (file.existsAsFile());

        juce::MemoryBlock onDisk;
        ASSERT_TRUE (file.loadFileAsData (onDisk));

        int size = -1;
        auto* data = BinaryData::getNamedResource (e.resourceName, size);
        ASSERT_NE (data, nullptr);
        EXPECT_EQ ((juce::int64) size, file.getSize());
        // The size is compared first, so a changed length gives a readable failure. The block
        // comparison then catches changed content of equal length.
        EXPECT_TRUE (juce::MemoryBlock (data, (size_t) size) == onDisk);
    }
}

TEST (ResourceTable, KnobIsFoundByTheHashOfItsName)
{
    // Pins nameHash to a fixed value for one name, so the alias cases below rest on a hash
    // function that has been checked.
    EXPECT_EQ (nameHash ("knob_png"), 0xE90704E0u);

    int size = -1;
    auto* data = BinaryData::getNamedResource ("knob_png", size);
    // The lookup must return the generated array's own address, so the pointer is compared
    // directly.
    EXPECT_EQ (data, BinaryData::knob_png);
    EXPECT_EQ (size, BinaryData::knob_pngSize);
    EXPECT_EQ ((juce::int64) size, resourceFile ("knob.png").getSize());
}

TEST (ResourceTable, NamesThatAreNotResourceNamesGiveNothing)
{
    // Each name differs from a real one: a source file name, different case, a trailing space, a
    // missing suffix, an empty name or null. For all of them to miss, none may share a hash with a
    // listed name.
    const char* const names[] = { "knob.png",    "Knob_png", "knob_png ", "knob", "", "Vogie-SemiBoldExpanded.ttf",
                                  "tubeglow_20", nullptr };

    for (auto* name : names)
    {
        SCOPED_TRACE (name != nullptr ? name : "(null)");
        // size starts non-zero, so the check below proves that a miss writes 0 into it.
        int size = 12345;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (name), nullptr);
    }
}

TEST (ResourceTable, OriginalFilenameGivesBackTheSourceName)
{
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("VogieSemiBoldExpanded_ttf"),
                  "Vogie-SemiBoldExpanded.ttf");
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("tubeglow_20_png"), "tubeglow_20.png");
}

// The lookup selects by hash alone, so a different name with the same hash finds the same
// resource; the file-name lookup compares whole names and does not.
TEST (ResourceTable, LookupSelectsByHashAlone)
{
    struct Case
    {
        const char* alias;
        const char* resourceName;
    };
    const Case cases[] = {
        { "lOob_png", "knob_png" },    // 'l' * 31 + 'O' == 'k' * 31 + 'n'
        { "o\xF2ob_png", "knob_png" }, // 0xF2 counts as -14, not 242
        { "knob_poH", "knob_png" },    // 'o' * 31 + 'H' == 'n' * 31 + 'g'
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.alias);
        // The ASSERT stops this case if the premise fails, so a lookup mismatch below is never
        // blamed on the hash.
        ASSERT_EQ (nameHash (c.alias), nameHash (c.resourceName));

        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (c.alias, size), BinaryData::knob_png);
        EXPECT_EQ (size, BinaryData::knob_pngSize);
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (c.alias), nullptr);
    }
}

TEST (ResourceTable, EveryPngIsWellFormedAndHasItsTableSize)
{
    static const uint8_t signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    static const uint8_t endChunk[] = { 0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82 };

    for (const auto& e : resourceTable)
    {
        if (isFont (e))
            continue;

        SCOPED_TRACE (e.resourceName);
        const auto bytes = resourceBytes (e.resourceName);
        // The file must hold at least the signature, one full IHDR chunk and the end chunk. The
        // IHDR chunk is 4 length bytes + 4 type bytes + 13 data bytes + 4 CRC bytes = 25. With
        // that size, the fixed offsets read below stay in range.
        ASSERT_GT (bytes.getSize(), sizeof (signature) + 25 + sizeof (endChunk));

        auto* b = static_cast<const uint8_t*> (bytes.getData());
        EXPECT_EQ (std::memcmp (b, signature, sizeof (signature)), 0);
        EXPECT_EQ (std::memcmp (b + bytes.getSize() - sizeof (endChunk), endChunk, sizeof (endChunk)), 0);

        // IHDR: 8 bits per channel, not interlaced.
        EXPECT_EQ (std::memcmp (b + 12, "IHDR", 4), 0);
        // Offsets count from the start of the file. The 8 signature bytes come first, then IHDR's
        // length and type, which put its data at 16. Width and height fill bytes 16 to 23, so bit
        // depth is byte 24 and interlace method is byte 28.
        EXPECT_EQ (b[24], 8);
        EXPECT_EQ (b[28], 0);

        const auto image = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), e.width);
        EXPECT_EQ (image.getHeight(), e.height);
        // Because e.height divides evenly by e.frames, frameOf and lightOf never meet a partial
        // frame at the bottom of a strip.
        EXPECT_EQ (e.height % e.frames, 0) << "frames must fill the strip exactly";
    }
}

TEST (ResourceTable, BackgroundIsOpaqueAndOverlaysAreTransparentSomewhere)
{
    for (const auto& e : resourceTable)
    {
        if (isFont (e))
            continue;

        SCOPED_TRACE (e.resourceName);
        const auto bytes = resourceBytes (e.resourceName);
        // Converting to ARGB gives every image an alpha channel, so an image stored without one
        // reads as fully opaque.
        auto image =
            juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize()).convertedToFormat (juce::Image::ARGB);
        ASSERT_TRUE (image.isValid());

        int transparent = 0, opaque = 0;
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
            {
                const auto a = pixels.getPixelColour (x, y).getAlpha();
                transparent += a == 0 ? 1 : 0;
                opaque += a == 255 ? 1 : 0;
            }

        // An overlay needs just one fully transparent pixel. A background must be opaque at every
        // pixel, counted against the table's width times height.
        if (e.drawnOverPanel)
            EXPECT_GT (transparent, 0);
        else
            EXPECT_EQ (opaque, e.width * e.height);
    }
}

namespace
{
    // What a frame of a 64 x 64 knob strip shows: the near-white pixels on its ring track (the lit
    // arc), left of the knob's centre, on its centre column or right of it, and those of the pointer
    // well inside the ring.
    struct KnobFrameLight
    {
        // These are counts of lit pixels, not angles. arc() sums the three ring regions and leaves
        // out the pointer.
        int left = 0, centre = 0, right = 0, pointer = 0;

        int arc() const { return left + centre + right; }
    };

    KnobFrameLight lightOf (const juce::Image& strip, int frame)
    {
        KnobFrameLight light;

        for (int y = 0; y < 64; ++y)
        {
            for (int x = 0; x < 64; ++x)
            {
                const auto c = strip.getPixelAt (x, frame * 64 + y);
                // A pixel counts only if it is nearly opaque and near white. Blue is allowed down
                // to 180, against 200 for the other channels.
                if (c.getAlpha() < 200 || c.getRed() < 200 || c.getGreen() < 200 || c.getBlue() < 180)
                    continue;

                // Distance is measured from the frame centre (32, 32) to each pixel's centre.
                // Pixels between or beyond the two bands are ignored. On the ring, columns 31 and
                // 32 count as centre; for example, x = 20 counts as left and x = 40 as right.
                const auto r = std::hypot ((float) x + 0.5f - 32.0f, (float) y + 0.5f - 32.0f);
                if (r > 23.0f && r < 30.0f)
                    ++(x < 31 ? light.left : x > 32 ? light.right : light.centre);
                else if (r > 6.0f && r < 18.0f)
                    ++light.pointer;
            }
        }

        return light;
    }

    juce::Image decodedStrip (const char* resourceName)
    {
        const auto bytes = resourceBytes (resourceName);
        return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
    }
} // namespace

TEST (ResourceTable, PlainAndReversedKnobStripsLightTheirArcFromOppositeEnds)
{
    const auto plain = decodedStrip ("knob_png");
    const auto reversed = decodedStrip ("knob_reverse_png");
    // These checks guard lightOf, which assumes 64-pixel frames.
    ASSERT_EQ (plain.getHeight(), 60 * 64);
    ASSERT_EQ (reversed.getHeight(), 60 * 64);

    // The plain strip's arc grows from nothing at the lower left, the reversed one's shrinks
    // towards the lower right until nothing is lit; every frame shows its pointer.
    for (int k = 0; k < 60; ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_GT (lightOf (plain, k).pointer, 0);
        EXPECT_GT (lightOf (reversed, k).pointer, 0);

        if (k > 0)
        {
            // Strictly more lit pixels at each frame for the plain strip, and strictly fewer for
            // the reversed one, so no two neighbouring frames may look the same.
            EXPECT_GT (lightOf (plain, k).arc(), lightOf (plain, k - 1).arc());
            EXPECT_LT (lightOf (reversed, k).arc(), lightOf (reversed, k - 1).arc());
        }
    }

    // The plain strip starts unlit and has not reached the right side by frame 29. The reversed
    // strip has cleared its left side by frame 30 and is dark at frame 59.
    EXPECT_EQ (lightOf (plain, 0).arc(), 0);
    EXPECT_EQ (lightOf (plain, 29).right, 0);
    EXPECT_EQ (lightOf (reversed, 30).left, 0);
    EXPECT_EQ (lightOf (reversed, 59).arc(), 0);

    // The whole sweep, evenly either side of the centre.
    const auto whole = lightOf (plain, 59);
    EXPECT_GT (whole.left, 0);
    // The two halves may differ by two pixels. The reversed strip's first frame must light exactly
    // as many pixels as the plain strip's last.
    EXPECT_NEAR (whole.left, whole.right, 2);
    EXPECT_EQ (lightOf (reversed, 0).arc(), whole.arc());
}

TEST (ResourceTable, BidirectionalKnobStripLightsEachHalfFromTheTopCentre)
{
    const auto strip = decodedStrip ("knob_bidirectional_png");
    // The plain strip's last frame is the reference for a fully lit arc.
    const auto whole = lightOf (decodedStrip ("knob_png"), 59);
    // 130 frames of 64 pixels give 8320, the height in the table.
    ASSERT_EQ (strip.getHeight(), 130 * 64);

    // Frames 0 and 65 show the pointer alone.
    for (const auto k : { 0, 65 })
    {
        SCOPED_TRACE (k);
        EXPECT_EQ (lightOf (strip, k).arc(), 0);
        EXPECT_GT (lightOf (strip, k).pointer, 0);
    }

    // Frames 1 to 64 light more of the left half at each frame, 66 to 129 more of the right.
    for (int k = 1; k < 130; ++k)
    {
        if (k == 65)
            continue;

        SCOPED_TRACE (k);
        const auto light = lightOf (strip, k);
        // In the first run the right side stays dark, in the second the left. The arc still grows
        // at every step, including frame 66 over frame 65, because frame 65 is unlit.
        EXPECT_EQ (k < 65 ? light.right : light.left, 0);
        EXPECT_GT (light.arc(), lightOf (strip, k - 1).arc());
    }

    // Frame 64 lights the whole left half and frame 128, the last one the knob draws, 63 of the
    // 64 steps of the right half.
    EXPECT_NEAR (lightOf (strip, 64).left, whole.left, 2);
    // Frame 128 must reach 95% of the full right half yet stay below frame 129. With whole.right
    // at 200, for example, frame 128 needs at least 190.
    EXPECT_GE (lightOf (strip, 128).right, whole.right * 95 / 100);
    EXPECT_LT (lightOf (strip, 128).right, lightOf (strip, 129).right);
}

// Turning a knob moves only its pointer: everything outside the pointer's reach (the shadow and
// the outer edge of the skirt) is the same in every frame, so the knob doesn't shimmer or
// change its light as it turns.
TEST (ResourceTable, FilmStripKnobsMoveOnlyTheirPointer)
{
    const char* const knobs[] = { "FreqKnob_png", "EQGainKnob_png", "QKnob_png", "RedKnob_png" };

    for (auto* name : knobs)
    {
        SCOPED_TRACE (name);
        const auto& e =
            *std::find_if (std::begin (resourceTable), std::end (resourceTable),
                           [name] (const ResourceEntry& r) { return std::strcmp (r.resourceName, name) == 0; });
        const auto bytes = resourceBytes (name);
        const auto strip = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
        ASSERT_TRUE (strip.isValid());

        // For FreqKnob a frame is 8280 / 60 = 138 tall and 137 wide, so reach is 0.8 * 137 / 2 =
        // 54.8. Only pixels farther than that from the frame centre are compared.
        const auto frameHeight = e.height / e.frames;
        const auto reach = 0.8f * (float) juce::jmin (e.width, frameHeight) / 2.0f;
        const auto first = frameOf (strip, e.frames, 0);
        int changed = 0, compared = 0;

        // Every frame is compared with frame 0 rather than with its neighbour, so a slow drift
        // across frames is caught as well.
        for (int k = 1; k < e.frames; ++k)
        {
            const auto frame = frameOf (strip, e.frames, k);
            for (int y = 0; y < frameHeight; ++y)
                for (int x = 0; x < e.width; ++x)
                    if (std::hypot ((float) x + 0.5f - (float) e.width / 2.0f,
                                    (float) y + 0.5f - (float) frameHeight / 2.0f)
                        > reach)
                    {
                        ++compared;
                        // getARGB packs all four channels, so a change in colour or in alpha
                        // counts alike.
                        changed += frame.getPixelAt (x, y).getARGB() != first.getPixelAt (x, y).getARGB() ? 1 : 0;
                    }
        }

        // compared > 0 shows that the mask actually covered pixels, so changed == 0 cannot pass
        // vacuously.
        EXPECT_GT (compared, 0);
        EXPECT_EQ (changed, 0);
    }
}

TEST (ResourceTable, FontLoadsFromMemoryWithGlyphOutlines)
{
    // Built from the embedded bytes, so the check covers exactly what the binary carries.
    auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::VogieSemiBoldExpanded_ttf,
                                                             (size_t) BinaryData::VogieSemiBoldExpanded_ttfSize);
    ASSERT_NE (typeface, nullptr);

    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface->getGlyphPositions ("Rovurod3 Harrow Gate", glyphs, offsets);
    // The string is 20 characters with one glyph each. Indexes 8 and 15 are its two spaces.
    ASSERT_EQ (glyphs.size(), 20);

    for (int i = 0; i < glyphs.size(); ++i)
    {
        if (i == 8 || i == 15)
            continue; // the blanks have no outline

        SCOPED_TRACE (i);
        EXPECT_GT (glyphs[i], 0) << "the font has no glyph for this character";

        juce::Path outline;
        EXPECT_TRUE (typeface->getOutlineForGlyph (glyphs[i], outline));
        EXPECT_FALSE (outline.isEmpty());
    }

    const juce::Font font (typeface);
    // Eight characters at height 30 must span more than 30 units, so the glyphs have to advance
    // rather than stack.
    EXPECT_GT (font.withHeight (30.0f).getStringWidthFloat ("Rovurod3"), 30.0f);
}

#pragma once

// Hostile state data built byte by byte: value-tree streams whose counts lie, nesting too deep to
// walk, foreign files and non-finite values. The hostile-state tests and the state-restore
// benchmark restore the same data.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

namespace CraftedStates
{
    // Plain text, not juce::Identifier: a global with a destructor takes a slot in the C library's
    // exit-function list, whose next block the allocation tests would then see being allocated
    // inside their counted first block.
    constexpr const char* nameProperty = "Current_Selected_Preset";
    constexpr const char* flagProperty = "Preset_Has_Been_Modified";

    // Writes the framework's value-tree stream piece by piece, so that its counts can lie.
    class Bytes
    {
    public:
        Bytes& text (const char* utf8)
        {
            out.writeString (juce::String::fromUTF8 (utf8));
            return *this;
        }
        Bytes& count (int value)
        {
            out.writeCompressedInt (value);
            return *this;
        }
        Bytes& raw (std::initializer_list<int> values)
        {
            for (auto b : values)
                out.writeByte ((char) b);
            return *this;
        }
        Bytes& raw (const juce::MemoryBlock& block)
        {
            out.write (block.getData(), block.getSize());
            return *this;
        }
        Bytes& value (const juce::var& v)
        {
            v.writeToStream (out);
            return *this;
        }
        Bytes& tree (const juce::ValueTree& t)
        {
            t.writeToStream (out);
            return *this;
        }

        juce::MemoryBlock block() const { return out.getMemoryBlock(); }

    private:
        juce::MemoryOutputStream out;
    };

    inline juce::MemoryBlock streamOf (const juce::ValueTree& tree)
    {
        return Bytes().tree (tree).block();
    }

    // The state tree with one parameter child's "value" replaced.
    inline juce::MemoryBlock withValue (const juce::ValueTree& state, const char* id, const juce::var& value)
    {
        auto copy = state.createCopy();
        copy.getChildWithProperty ("id", id).setProperty ("value", value, nullptr);
        return streamOf (copy);
    }

    // A root of the state's type claiming this many properties, and nothing after the count.
    inline juce::MemoryBlock propertyCount (int claimed)
    {
        return Bytes().text ("Rovurod3").count (claimed).block();
    }

    // A root of the state's type with one list property claiming this many entries.
    inline juce::MemoryBlock listCount (int claimed)
    {
        return Bytes().text ("Rovurod3").count (1).text ("list").count (1).raw ({ 7 }).count (claimed).block();
    }

    // A root of the state's type without properties, claiming this many children.
    inline juce::MemoryBlock childCount (int claimed)
    {
        return Bytes().text ("Rovurod3").count (0).count (claimed).block();
    }

    // A root of the state's type and a chain of single children below it: levels in all.
    inline juce::MemoryBlock nestedChildren (int levels)
    {
        Bytes b;
        b.text ("Rovurod3").count (0).count (levels > 1 ? 1 : 0);
        for (int level = 2; level <= levels; ++level)
            b.text ("a").count (0).count (level < levels ? 1 : 0);
        return b.block();
    }

    // A root of the state's type with one property holding a list in a list ... (listLevels
    // lists, the innermost holding one void value), each list's size exactly its content as the
    // writer makes it. The root counts as a level, so the levels in all are listLevels + 1.
    inline juce::MemoryBlock nestedLists (int listLevels)
    {
        // From the inside out: each level is its size, the list marker, a count of 1, the inner.
        std::vector<juce::MemoryBlock> prefixes;
        size_t innerSize = 1; // the void value

        for (int i = 0; i < listLevels; ++i)
        {
            juce::MemoryOutputStream head;
            const auto payload = 2 + innerSize; // count of 1 (two bytes), then the inner value
            head.writeCompressedInt ((int) (1 + payload));
            head.writeByte (7);
            head.writeCompressedInt (1);
            prefixes.push_back (head.getMemoryBlock());
            innerSize += prefixes.back().getSize();
        }

        Bytes b;
        b.text ("Rovurod3").count (1).text ("deep");
        for (auto it = prefixes.rbegin(); it != prefixes.rend(); ++it)
            b.raw (*it);
        return b.raw ({ 0 }).count (0).block();
    }

    // The same lists, sized as the reader ignores sizes (each claims one byte): refused at the
    // first list, but the reader of old would have recursed through every level.
    inline juce::MemoryBlock nestedListsIgnoringSizes (int listLevels)
    {
        Bytes b;
        b.text ("Rovurod3").count (1).text ("deep");
        for (int i = 0; i < listLevels; ++i)
            b.raw ({ 1, 1, 7, 1, 1 });
        return b.raw ({ 0 }).count (0).block();
    }

    inline juce::MemoryBlock pngFile()
    {
        juce::Image image (juce::Image::ARGB, 8, 8, true);
        image.setPixelAt (3, 4, juce::Colours::orange);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    inline juce::MemoryBlock wavFile()
    {
        auto* out = new juce::MemoryOutputStream();
        juce::MemoryBlock result;
        {
            std::unique_ptr<juce::AudioFormatWriter> writer (
                juce::WavAudioFormat().createWriterFor (out, 44100.0, 2, 16, {}, 0));
            juce::AudioBuffer<float> sound (2, 64);
            for (int i = 0; i < 64; ++i)
                sound.setSample (i % 2, i, 0.25f * std::sin (0.3f * (float) i));
            writer->writeFromAudioSampleBuffer (sound, 0, 64);
            writer->flush();
            result = out->getMemoryBlock();
        }
        return result;
    }

    // What another plug-in built on the same framework stores: a tree of its own type with
    // parameter children, here even with the IDs of this state's parameters and this plug-in's
    // preset property names.
    inline juce::MemoryBlock otherPluginState (const juce::ValueTree& state)
    {
        juce::ValueTree tree ("PARAMETERS");
        tree.setProperty (nameProperty, "Theirs", nullptr);
        tree.setProperty (flagProperty, false, nullptr);
        for (const auto& child : state)
            if (child.hasProperty ("id"))
                tree.appendChild (juce::ValueTree ("PARAM", { { "id", child["id"] }, { "value", 0.0 } }), nullptr);
        return streamOf (tree);
    }
} // namespace CraftedStates

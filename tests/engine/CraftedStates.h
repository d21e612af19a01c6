#pragma once

// Hostile state data built byte by byte: value-tree streams whose counts lie, nesting too deep to
// walk, foreign files and non-finite values. The hostile-state tests and the state-restore
// benchmark restore the same data.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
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
        // A name as it stands, and its terminator: here a name need not be valid text.
        Bytes& name (const std::string& bytes)
        {
            out.write (bytes.data(), bytes.size());
            out.writeByte (0);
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

    // The tree's stream with one more property at the root after its own, and one more child after
    // its own, each written by a function (when given), so that their names can be any bytes.
    inline juce::MemoryBlock extended (const juce::ValueTree& tree, const std::function<void (Bytes&)>& property,
                                       const std::function<void (Bytes&)>& child)
    {
        Bytes b;
        b.text (tree.getType().toString().toRawUTF8()).count (tree.getNumProperties() + (property ? 1 : 0));
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);
            b.text (name.toString().toRawUTF8()).value (tree[name]);
        }
        if (property)
            property (b);
        b.count (tree.getNumChildren() + (child ? 1 : 0));
        for (const auto& c : tree)
            b.tree (c);
        if (child)
            child (b);
        return b.block();
    }

    // The tree's stream with this many empty children added after its own.
    inline juce::MemoryBlock withEmptyChildren (const juce::ValueTree& tree, int count)
    {
        auto copy = tree.createCopy();
        for (int i = 0; i < count; ++i)
            copy.appendChild (juce::ValueTree ("a"), nullptr);
        return streamOf (copy);
    }

    // A root of the state's type holding one binary value (zeros), the stream totalSize bytes long.
    inline juce::MemoryBlock oneBinaryValue (size_t totalSize)
    {
        const auto withPayload = [] (size_t payload)
        {
            return Bytes()
                .text ("Rovurod3")
                .count (1)
                .text ("blob")
                .value (juce::MemoryBlock (payload, true))
                .count (0)
                .block();
        };
        const auto around = withPayload (totalSize).getSize() - totalSize;
        return withPayload (totalSize - around);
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

    //==============================================================================
    // Honest counts: each count is the number of items that follow, and yet the reader's cost
    // grows faster than the bytes. Each maker takes the number of items.

    // A distinct property name for each index, all of the same length (8 characters).
    inline juce::String distinctName (int index)
    {
        return "p" + juce::String::toHexString (index).paddedLeft ('0', 7);
    }

    // A root of the state's type holding this many distinct property names, each with a void
    // value (10 bytes each).
    inline juce::MemoryBlock namesAtRoot (int count)
    {
        Bytes b;
        b.text ("Rovurod3").count (count);
        for (int i = 0; i < count; ++i)
            b.text (distinctName (i).toRawUTF8()).count (0);
        return b.count (0).block();
    }

    // A root of the state's type whose children hold this many distinct property names in all,
    // perChild each (the last child the rest).
    inline juce::MemoryBlock namesInChildren (int count, int perChild = 256)
    {
        const auto children = (count + perChild - 1) / perChild;
        Bytes b;
        b.text ("Rovurod3").count (0).count (children);
        for (int c = 0, i = 0; c < children; ++c)
        {
            const auto here = std::min (perChild, count - i);
            b.text ("a").count (here);
            for (int k = 0; k < here; ++k, ++i)
                b.text (distinctName (i).toRawUTF8()).count (0);
            b.count (0);
        }
        return b.block();
    }

    // A root of the state's type with this many empty children (4 bytes each).
    inline juce::MemoryBlock emptyChildren (int count)
    {
        Bytes b;
        b.text ("Rovurod3").count (0).count (count);
        for (int i = 0; i < count; ++i)
            b.text ("a").count (0).count (0);
        return b.block();
    }

    // A list value as the writer writes it: its size, the list marker, the count, the elements.
    inline juce::MemoryBlock listValue (int count, const juce::MemoryBlock& elements)
    {
        juce::MemoryOutputStream countBytes;
        countBytes.writeCompressedInt (count);
        Bytes b;
        b.count ((int) (1 + countBytes.getDataSize() + elements.getSize())).raw ({ 7 });
        return b.raw (countBytes.getMemoryBlock()).raw (elements).block();
    }

    // A root of the state's type with one property holding a list of this many void values (one
    // byte each).
    inline juce::MemoryBlock longList (int count)
    {
        juce::MemoryBlock voids ((size_t) count, true);
        return Bytes().text ("Rovurod3").count (1).text ("list").raw (listValue (count, voids)).count (0).block();
    }

    // A root of the state's type with one property holding a list of this many lists, each of
    // one void value (6 bytes each): list elements in all are twice the count.
    inline juce::MemoryBlock listOfLists (int count)
    {
        const auto inner = listValue (1, juce::MemoryBlock (1, true));
        Bytes elements;
        for (int i = 0; i < count; ++i)
            elements.raw (inner);
        return Bytes()
            .text ("Rovurod3")
            .count (1)
            .text ("lists")
            .raw (listValue (count, elements.block()))
            .count (0)
            .block();
    }

    // A valid state followed by zero bytes up to a total size.
    inline juce::MemoryBlock paddedTo (const juce::MemoryBlock& state, size_t totalSize)
    {
        auto padded = state;
        padded.setSize (totalSize, true);
        return padded;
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

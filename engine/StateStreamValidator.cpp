#include "engine/StateStreamValidator.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

namespace
{
    // var::writeToStream's kind markers (juce_Variant.cpp, VariantStreamMarkers).
    enum : std::uint8_t
    {
        markerInt = 1,
        markerBoolTrue = 2,
        markerBoolFalse = 3,
        markerDouble = 4,
        markerString = 5,
        markerInt64 = 6,
        markerArray = 7,
        markerBinary = 8,
        markerUndefined = 9
    };

    // The smallest encodings, used to tell whether the bytes left could hold a claimed count:
    // a property is a name of one character and its terminator and a void value (one byte); a child
    // is a type of one character and its terminator, a property count and a child count; a list
    // element is a void value.
    constexpr std::int64_t smallestProperty = 3;
    constexpr std::int64_t smallestChild = 4;
    constexpr std::int64_t smallestElement = 1;

    // Whether bytes are strict UTF-8: no overlong form, no lone continuation byte, no truncated
    // sequence, no surrogate and nothing above U+10FFFF. Only such text reads back as the bytes it
    // came from, so only such a name is written as it was read.
    bool isStrictUtf8 (const std::uint8_t* text, std::size_t length) noexcept
    {
        const auto* end = text + length;

        while (text < end)
        {
            const auto lead = *text++;

            if (lead < 0x80)
                continue;

            int numContinuations = 0;
            std::uint32_t lowest = 0, highest = 0;

            if (lead >= 0xc2 && lead <= 0xdf)
                numContinuations = 1, lowest = 0x80, highest = 0x7ff;
            else if (lead >= 0xe0 && lead <= 0xef)
                numContinuations = 2, lowest = 0x800, highest = 0xffff;
            else if (lead >= 0xf0 && lead <= 0xf4)
                numContinuations = 3, lowest = 0x10000, highest = 0x10ffff;
            else
                return false; // a continuation byte, the start of an overlong pair, or beyond Unicode

            if (end - text < numContinuations)
                return false;

            auto codePoint = (std::uint32_t) lead & (0x3fu >> numContinuations);

            for (int i = 0; i < numContinuations; ++i)
            {
                const auto next = *text++;

                if ((next & 0xc0) != 0x80)
                    return false;

                codePoint = (codePoint << 6) | (next & 0x3fu);
            }

            if (codePoint < lowest || codePoint > highest || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                return false;
        }

        return true;
    }

    // One character of text that ends at end, as the framework's UTF-8 reader takes it
    // (CharPointer_UTF8::getAndAdvance): it reads any byte sequence as some character, and the
    // text it holds ends with a zero, read as character 0.
    std::uint32_t readCharacter (const std::uint8_t*& pos, const std::uint8_t* end) noexcept
    {
        if (pos == end)
            return 0;

        std::uint32_t character = *pos++;

        if (character < 0x80)
            return character;

        std::uint32_t mask = 0x7f, bit = 0x40;
        int numExtraBytes = 0;

        while ((character & bit) != 0 && bit > 0x8)
        {
            mask >>= 1;
            ++numExtraBytes;
            bit >>= 1;
        }

        character &= mask;

        while (--numExtraBytes >= 0 && pos != end && (*pos & 0xc0) == 0x80)
            character = (character << 6) | (*pos++ & 0x3fu);

        return character;
    }

    // Whether text reads as name when the framework compares the two: character by character, up
    // to the first character 0 (juce::String's comparison, which finds a parameter by its ID).
    bool readsAs (const std::uint8_t* text, const std::uint8_t* end, std::string_view name) noexcept
    {
        const auto* namePos = reinterpret_cast<const std::uint8_t*> (name.data());
        const auto* nameEnd = namePos + name.size();

        for (;;)
        {
            const auto c = readCharacter (text, end);

            if (c != readCharacter (namePos, nameEnd))
                return false;

            if (c == 0)
                return true;
        }
    }

    // The bytes the writer takes for a count or size (OutputStream::writeCompressedInt): a size
    // byte and as many bytes as the value needs.
    std::int64_t countBytes (std::int64_t value) noexcept
    {
        std::int64_t numBytes = 1;

        for (; value > 0; value >>= 8)
            ++numBytes;

        return numBytes;
    }

    // A name as the writer writes it: its bytes and a zero.
    std::int64_t nameBytes (std::string_view name) noexcept
    {
        return (std::int64_t) name.size() + 1;
    }

    // The framework's parameter children (AudioProcessorValueTreeState): the type of one it adds,
    // and the names of the properties that hold a parameter's ID and its value.
    constexpr std::string_view parameterChildType = "PARAM", idProperty = "id", valueProperty = "value";

    // A value as the writer writes a parameter's: a double (size, kind marker, 8 bytes).
    constexpr std::int64_t doubleValueBytes = 2 + 1 + 8;

    // A string value as the writer writes it: size, kind marker, the text and a zero.
    std::int64_t stringValueBytes (std::string_view text) noexcept
    {
        return countBytes ((std::int64_t) text.size() + 2) + 1 + (std::int64_t) text.size() + 1;
    }

    // A parameter child as the framework adds it, with its value written: the type, two
    // properties ("id" with the ID as text, "value"), no children.
    std::int64_t parameterChildBytes (std::string_view id) noexcept
    {
        return nameBytes (parameterChildType) + countBytes (2) + nameBytes (idProperty) + stringValueBytes (id)
               + nameBytes (valueProperty) + doubleValueBytes + countBytes (0);
    }

    bool sameName (const char* name, std::size_t length, std::string_view other) noexcept
    {
        return std::string_view (name, length) == other;
    }
}

// A read position in bytes that are known to be there (nothing is read past end), and what the
// limits still allow, shared by every cursor of one walk.
struct StateStreamValidator::Cursor
{
    struct Allowance
    {
        int trees = maxTrees;
        int properties = maxProperties;
        int listElements = maxListElements;

        // Takes count items from what is left of one limit, if that many are left.
        static bool take (int& left, int count) noexcept
        {
            if (count > left)
                return false;

            left -= count;
            return true;
        }
    };

    const std::uint8_t* pos;
    const std::uint8_t* end;
    Allowance& allowance;

    std::int64_t remaining() const noexcept { return end - pos; }

    bool readByte (std::uint8_t& result) noexcept
    {
        if (pos == end)
            return false;

        result = *pos++;
        return true;
    }

    bool skip (std::int64_t numBytes) noexcept
    {
        if (numBytes < 0 || numBytes > remaining())
            return false;

        pos += numBytes;
        return true;
    }

    // InputStream::readCompressedInt: a size byte (the number of value bytes in its low 7 bits, the
    // sign in its top bit) and that many little-endian bytes. Accepts only what the reader reads
    // without an assertion (more than 4 value bytes) and without running out, and only counts from
    // 0 to the largest int, since every count and size in the stream is one of those.
    bool readCount (int& result) noexcept
    {
        std::uint8_t sizeByte = 0;

        if (! readByte (sizeByte))
            return false;

        const int numValueBytes = sizeByte & 0x7f;

        if (numValueBytes > 4 || numValueBytes > remaining())
            return false;

        std::uint32_t bits = 0;

        for (int i = 0; i < numValueBytes; ++i)
            bits |= (std::uint32_t) pos[i] << (8 * i);

        pos += numValueBytes;

        // The reader takes the bits as an int, then negates it when the sign bit is set.
        const auto magnitude = (std::int64_t) (std::int32_t) bits;
        const auto value = (sizeByte & 0x80) != 0 ? -magnitude : magnitude;

        if (value < 0 || value > std::numeric_limits<int>::max())
            return false;

        result = (int) value;
        return true;
    }

    // InputStream::readString: the bytes up to a zero byte, which must be there.
    bool readString (const char*& text, std::size_t& length) noexcept
    {
        const auto* terminator = static_cast<const std::uint8_t*> (std::memchr (pos, 0, (std::size_t) remaining()));

        if (terminator == nullptr)
            return false;

        text = reinterpret_cast<const char*> (pos);
        length = (std::size_t) (terminator - pos);
        pos = terminator + 1;
        return true;
    }

    // A tree type or property name: a string that is not empty and that the writer writes back
    // as it stands (strict UTF-8).
    bool readName (const char*& text, std::size_t& length) noexcept
    {
        return readString (text, length) && length > 0
               && isStrictUtf8 (reinterpret_cast<const std::uint8_t*> (text), length);
    }
};

// Notes, taken during one walk, of what a restore adds to the state and the saves after it rewrite,
// and what that comes to at its largest. Sizes are those of the data; where the writer writes a
// piece shorter (a string it re-encodes, a count in more bytes than it needs, a property named
// twice), the data's size is the larger, so the state is never counted smaller than it can become.
struct StateStreamValidator::Completion
{
    // The child that names a parameter, if any: the last one, as the framework connects the last.
    struct ParameterNote
    {
        bool named = false, hasValue = false;
        std::int64_t valueBytes = 0;
        int numProperties = 0;
    };

    struct RootPropertyNote
    {
        bool present = false;
        std::int64_t valueBytes = 0;
    };

    // An amount of state: bytes of tree, trees, properties.
    struct Amount
    {
        std::int64_t bytes = 0, trees = 0, properties = 0;
    };

    const OwnContent& own;
    ParameterNote parameters[maxOwnParameters] {};
    RootPropertyNote rootProperties[maxOwnRootProperties] {};
    int rootNumProperties = 0, rootNumChildren = 0;

    // The parameter whose ID a value (as it stands between valueStart and valueEnd) names, or -1:
    // the framework finds a parameter by the value as text, so only a string can name one.
    int parameterNamedBy (const std::uint8_t* valueStart, const std::uint8_t* valueEnd) const noexcept
    {
        const auto sizeBytes = 1 + (*valueStart & 0x7f);

        if (valueEnd - valueStart <= sizeBytes || valueStart[sizeBytes] != markerString)
            return -1;

        const auto* text = valueStart + sizeBytes + 1;

        for (size_t i = 0; i < own.parameterIds.size(); ++i)
            if (readsAs (text, valueEnd, own.parameterIds[i]))
                return (int) i;

        return -1;
    }

    void noteRootProperty (const char* name, std::size_t length, std::int64_t valueBytes) noexcept
    {
        for (size_t i = 0; i < own.rootProperties.size(); ++i)
            if (sameName (name, length, own.rootProperties[i].name))
                rootProperties[i] = { true, valueBytes };
    }

    // What the restore and later saves add to the state noted, at the most.
    Amount growth() const noexcept
    {
        Amount added;
        int numAddedRootProperties = 0, numAddedChildren = 0;

        for (size_t i = 0; i < own.rootProperties.size(); ++i)
        {
            const auto& property = own.rootProperties[i];
            const auto largest = (std::int64_t) property.largestValueBytes;

            if (rootProperties[i].present)
            {
                added.bytes += std::max<std::int64_t> (0, largest - rootProperties[i].valueBytes);
            }
            else
            {
                added.bytes += nameBytes (property.name) + largest;
                ++numAddedRootProperties;
            }
        }

        for (size_t i = 0; i < own.parameterIds.size(); ++i)
        {
            const auto& note = parameters[i];

            if (! note.named)
            {
                added.bytes += parameterChildBytes (own.parameterIds[i]);
                added.properties += 2;
                ++numAddedChildren;
            }
            else if (note.hasValue)
            {
                added.bytes += std::max<std::int64_t> (0, doubleValueBytes - note.valueBytes);
            }
            else
            {
                added.bytes += nameBytes (valueProperty) + doubleValueBytes + countBytes (note.numProperties + 1)
                               - countBytes (note.numProperties);
                added.properties += 1;
            }
        }

        added.bytes += countBytes (rootNumProperties + numAddedRootProperties) - countBytes (rootNumProperties)
                       + countBytes (rootNumChildren + numAddedChildren) - countBytes (rootNumChildren);
        added.trees = numAddedChildren;
        added.properties += numAddedRootProperties;
        return added;
    }

    // The plug-in's own content at its largest: what the growth of an empty root is.
    Amount ownAtLargest() const noexcept
    {
        Completion empty { own };
        return empty.growth();
    }
};

bool StateStreamValidator::isReadableTree (const void* data, std::size_t numBytes, const char* rootType,
                                           const OwnContent& own, Extent* counted) noexcept
{
    if (data == nullptr || numBytes == 0 || numBytes > maxStreamBytes || rootType == nullptr || *rootType == 0)
        return false;

    if (own.parameterIds.size() > maxOwnParameters || own.rootProperties.size() > maxOwnRootProperties)
        return false;

    // Foreign data is told by its first bytes (the root type and its terminator), before anything
    // is set up for the walk.
    const auto rootTypeLength = std::strlen (rootType);

    if (numBytes <= rootTypeLength || std::memcmp (data, rootType, rootTypeLength + 1) != 0)
        return false;

    // What the walk allows holds the own content too (a tree with two properties for each
    // parameter, and the root's properties): a state beyond that is beyond the limits however
    // little of it it lacks.
    const auto numOwnParameters = (int) own.parameterIds.size();
    Cursor::Allowance allowance;
    allowance.trees += numOwnParameters;
    allowance.properties += 2 * numOwnParameters + (int) own.rootProperties.size();
    const auto allowed = allowance;

    const auto* start = static_cast<const std::uint8_t*> (data);
    Cursor in { start, start + numBytes, allowance };
    Completion completion { own };

    if (! walkTree (in, 1, rootType, completion))
        return false;

    const auto ownContent = completion.ownAtLargest();
    const auto growth = completion.growth();
    const Extent extent { (in.pos - start) + growth.bytes, allowed.trees - allowance.trees + (int) growth.trees,
                          allowed.properties - allowance.properties + (int) growth.properties,
                          allowed.listElements - allowance.listElements };

    if (extent.trees > maxTrees + ownContent.trees || extent.properties > maxProperties + ownContent.properties
        || extent.bytes > (std::int64_t) maxContentBytes + ownContent.bytes)
        return false;

    if (counted != nullptr)
        *counted = extent;

    return true;
}

// ValueTree::readFromStream: type, property count, properties (name and value), child count,
// children.
bool StateStreamValidator::walkTree (Cursor& in, int depth, const char* requiredType, Completion& completion) noexcept
{
    if (depth > maxNestingDepth || ! Cursor::Allowance::take (in.allowance.trees, 1))
        return false;

    const char* type = nullptr;
    std::size_t typeLength = 0;

    // An empty type reads as an invalid tree: at the root the reader gives up, and for a child
    // it stops reading the parent's children and goes on reading the rest of the stream out of
    // step. The writer never writes one.
    if (! in.readName (type, typeLength))
        return false;

    if (requiredType != nullptr
        && (typeLength != std::strlen (requiredType) || std::memcmp (type, requiredType, typeLength) != 0))
        return false;

    int numProperties = 0;

    // The child count follows the properties, so it needs one more byte.
    if (! in.readCount (numProperties) || numProperties * smallestProperty + 1 > in.remaining()
        || ! Cursor::Allowance::take (in.allowance.properties, numProperties))
        return false;

    // A child of the root may be the one that holds a parameter's value.
    Completion::ParameterNote parameterNote;
    int namedParameter = -1;

    for (int i = 0; i < numProperties; ++i)
    {
        const char* name = nullptr;
        std::size_t nameLength = 0;

        // The reader asserts on an empty name and then reads the next name where the value is.
        if (! in.readName (name, nameLength))
            return false;

        const auto* valueStart = in.pos;

        if (! walkValue (in, depth))
            return false;

        if (depth == 1)
        {
            completion.noteRootProperty (name, nameLength, in.pos - valueStart);
        }
        else if (depth == 2)
        {
            // Of a name given twice, the reader keeps the last value.
            if (sameName (name, nameLength, idProperty))
                namedParameter = completion.parameterNamedBy (valueStart, in.pos);
            else if (sameName (name, nameLength, valueProperty))
            {
                parameterNote.hasValue = true;
                parameterNote.valueBytes = in.pos - valueStart;
            }
        }
    }

    int numChildren = 0;

    // Each child takes its own tree from the allowance as it is walked; a count beyond what is
    // left is refused before any of them.
    if (! in.readCount (numChildren) || numChildren * smallestChild > in.remaining()
        || numChildren > in.allowance.trees)
        return false;

    if (depth == 1)
    {
        completion.rootNumProperties = numProperties;
        completion.rootNumChildren = numChildren;
    }

    for (int i = 0; i < numChildren; ++i)
        if (! walkTree (in, depth + 1, nullptr, completion))
            return false;

    if (namedParameter >= 0)
    {
        parameterNote.named = true;
        parameterNote.numProperties = numProperties;
        completion.parameters[namedParameter] = parameterNote;
    }

    return true;
}

// var::readFromStream: a compressed size, then (when it is not 0) a kind marker and the rest.
// depth is the nesting level of the tree or list that holds the value.
bool StateStreamValidator::walkValue (Cursor& in, int depth) noexcept
{
    int numBytes = 0;

    // A negative size reads as void without reading on, but the writer never writes one.
    if (! in.readCount (numBytes))
        return false;

    if (numBytes == 0)
        return true; // void

    if (numBytes > in.remaining())
        return false;

    std::uint8_t marker = 0;
    in.readByte (marker);
    const std::int64_t payload = numBytes - 1;

    // The reader reads the fixed kinds by their own sizes, whatever the size says; the walk takes
    // only the sizes the writer writes, so that both read the same bytes.
    switch (marker)
    {
        case markerInt:
            return payload == 4 && in.skip (payload);

        case markerInt64:
        case markerDouble:
            return payload == 8 && in.skip (payload);

        case markerBoolTrue:
        case markerBoolFalse:
        case markerUndefined: // read through the reader's unknown-kind path, which skips nothing here
            return payload == 0;

        case markerString:
            // The text and the zero the writer ends it with.
            return payload > 0 && in.skip (payload) && in.pos[-1] == 0;

        case markerBinary:
            // The reader sizes its buffer for the binary block by the claim: it is known to fit.
            return in.skip (payload);

        case markerArray:
        {
            // The reader ignores the list's size and reads the element count and the elements from
            // the stream; the walk keeps them within the size, which the writer makes exactly theirs.
            if (depth + 1 > maxNestingDepth)
                return false;

            Cursor content { in.pos, in.pos + payload, in.allowance };
            int numElements = 0;

            if (! content.readCount (numElements) || numElements * smallestElement > content.remaining()
                || ! Cursor::Allowance::take (in.allowance.listElements, numElements))
                return false;

            for (int i = 0; i < numElements; ++i)
                if (! walkValue (content, depth + 1))
                    return false;

            if (content.pos != content.end)
                return false;

            in.pos = content.end;
            return true;
        }

        default:
            // Kinds the writer never writes (the reader skips them and yields void).
            return false;
    }
}

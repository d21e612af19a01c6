#include "engine/StateStreamValidator.h"

#include <cstdint>
#include <cstring>
#include <limits>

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
};

bool StateStreamValidator::isReadableTree (const void* data, std::size_t numBytes, const char* rootType) noexcept
{
    if (data == nullptr || numBytes == 0 || numBytes > maxStreamBytes || rootType == nullptr || *rootType == 0)
        return false;

    const auto* start = static_cast<const std::uint8_t*> (data);
    Cursor::Allowance allowance;
    Cursor in { start, start + numBytes, allowance };
    return walkTree (in, 1, rootType);
}

// ValueTree::readFromStream: type, property count, properties (name and value), child count,
// children.
bool StateStreamValidator::walkTree (Cursor& in, int depth, const char* requiredType) noexcept
{
    if (depth > maxNestingDepth || ! Cursor::Allowance::take (in.allowance.trees, 1))
        return false;

    const char* type = nullptr;
    std::size_t typeLength = 0;

    // An empty type reads as an invalid tree: at the root the reader gives up, and for a child
    // it stops reading the parent's children and goes on reading the rest of the stream out of
    // step. The writer never writes one.
    if (! in.readString (type, typeLength) || typeLength == 0)
        return false;

    if (requiredType != nullptr
        && (typeLength != std::strlen (requiredType) || std::memcmp (type, requiredType, typeLength) != 0))
        return false;

    int numProperties = 0;

    // The child count follows the properties, so it needs one more byte.
    if (! in.readCount (numProperties) || numProperties * smallestProperty + 1 > in.remaining()
        || ! Cursor::Allowance::take (in.allowance.properties, numProperties))
        return false;

    for (int i = 0; i < numProperties; ++i)
    {
        const char* name = nullptr;
        std::size_t nameLength = 0;

        // The reader asserts on an empty name and then reads the next name where the value is.
        if (! in.readString (name, nameLength) || nameLength == 0)
            return false;

        if (! walkValue (in, depth))
            return false;
    }

    int numChildren = 0;

    // Each child takes its own tree from the allowance as it is walked; a count beyond what is
    // left is refused before any of them.
    if (! in.readCount (numChildren) || numChildren * smallestChild > in.remaining()
        || numChildren > in.allowance.trees)
        return false;

    for (int i = 0; i < numChildren; ++i)
        if (! walkTree (in, depth + 1, nullptr))
            return false;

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

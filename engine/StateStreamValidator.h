#pragma once

#include <cstddef>

// Checks a state stream (the framework's binary value-tree stream) before
// juce::ValueTree::readFromStream is let near it. That reader believes every count in the data:
// a property, child or list count of two thousand million in a few bytes keeps it busy for
// minutes, grows memory until the host dies or asks for one allocation of many gigabytes, and
// deep nesting overflows its stack.
//
// The check walks the bytes the way JUCE 7.0.5's reader does (ValueTree::readFromStream and
// var::readFromStream) without building anything: the type string, the compressed property count,
// each property's name and value, the compressed child count, then each child the same way; a
// value is void, a bool, an int, an int64, a double, a string, a binary block, "undefined" or a
// list of values (which may hold lists in turn). It never allocates, never recurses deeper than
// maxNestingDepth and looks at each byte at most once, so it takes time in proportion to the bytes
// present, never to a count they claim. A count is taken only when the bytes left could hold that
// many of the smallest items it counts.
//
// It accepts only what the writer (ValueTree::writeToStream, var::writeToStream) can produce and
// what the reader then reads completely, without running out of bytes and without reaching one of
// its assertions. Bytes after the tree are ignored, as the reader ignores them (they count towards
// the size limit below).
//
// Honest counts can still cost the reader far more than the bytes they take: it adds each property
// after a search of those before it and pools every new name, so distinct names cost time that
// grows with the square of their number, and each tree or list element takes a few hundred bytes
// of memory from a few bytes of data. A state is therefore also refused when it goes beyond limits
// that no state of this plug-in comes near (its own is about 1.1 KB: a root with 2 properties and
// 26 children of 2 properties each), while the reader stays quick at each of them.
class StateStreamValidator
{
public:
    // Levels of nesting allowed, counting the root tree as 1, each child tree one more than its
    // parent, and each list value one more than the tree or list that holds it. The state that
    // this plug-in writes has 2 (the root and its parameter children, whose values are plain
    // numbers); 32 leaves room for any tree that another version could add, while the reader's
    // recursion at that depth needs a few kilobytes of stack at most.
    static constexpr int maxNestingDepth = 32;

    // The most bytes a state may have. Anything longer is refused unread; a preset file longer
    // than this is not read past it.
    static constexpr std::size_t maxStreamBytes = 1 << 20;

    // The most trees (the root and every child at any depth), properties (of all trees) and list
    // elements (of all lists at any depth) a state may hold.
    static constexpr int maxTrees = 2048;
    static constexpr int maxProperties = 8192;
    static constexpr int maxListElements = 8192;

    // True when data starts with a complete, well-formed value tree whose root type is rootType
    // (compared byte for byte) and which the reader reads in full from those bytes, and when the
    // data keeps within the limits above.
    static bool isReadableTree (const void* data, std::size_t numBytes, const char* rootType) noexcept;

private:
    struct Cursor;

    static bool walkTree (Cursor& in, int depth, const char* requiredType) noexcept;
    static bool walkValue (Cursor& in, int depth) noexcept;
};

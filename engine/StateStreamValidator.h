#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
// maxStreamBytes). A tree type or property name must be UTF-8 that the writer writes back byte for
// byte: it writes a name's own bytes but counts them by the name's text, so a name whose bytes are
// not strict UTF-8 comes out of step with its count, and the stream after it is unreadable. A
// string value must end with the zero the writer always writes: the reader takes one without it,
// and the writer would add the zero and write it longer than it came.
//
// So the writer writes nothing it reads here longer than it came: a string keeps its zero and is
// written in no more bytes (text that is not strict UTF-8 is read as characters no longer than
// their bytes, and ends at a character read as 0), counts and sizes (a list's too) take the fewest
// bytes their values need, a name given twice keeps one value, "undefined" is written as void, and
// bytes after the tree are dropped. A state grows on a save only by the plug-in's own content.
//
// Honest counts can still cost the reader far more than the bytes they take: it adds each property
// after a search of those before it and pools every new name, so distinct names cost time that
// grows with the square of their number, and each tree or list element takes a few hundred bytes
// of memory from a few bytes of data. A state is therefore also refused when it goes beyond limits
// that no state of this plug-in comes near (its own is about 1.1 KB: a root with 2 properties and
// 26 children of 2 properties each), while the reader stays quick at each of them.
//
// A restore completes the state it takes, and saves after it rewrite parts of it (OwnContent), so
// the limits count a state as it can become: with what the plug-in keeps in it of its own at its
// largest. The limits apply to everything besides that. A state the check accepts therefore saves
// as a state it accepts again, however its own content has changed in between.
class StateStreamValidator
{
public:
    // Levels of nesting allowed, counting the root tree as 1, each child tree one more than its
    // parent, and each list value one more than the tree or list that holds it. The state that
    // this plug-in writes has 2 (the root and its parameter children, whose values are plain
    // numbers); 32 leaves room for any tree that another version could add, while the reader's
    // recursion at that depth needs a few kilobytes of stack at most.
    static constexpr int maxNestingDepth = 32;

    // The most bytes of tree, trees (the root and every child at any depth), properties (of all
    // trees) and list elements (of all lists at any depth) a state may hold besides the plug-in's
    // own content.
    static constexpr std::size_t maxContentBytes = 1 << 20;
    static constexpr int maxTrees = 2048;
    static constexpr int maxProperties = 8192;
    static constexpr int maxListElements = 8192;

    // Room over maxContentBytes for the plug-in's own content at its largest (about 2.2 KB).
    static constexpr std::size_t roomForOwnContent = 4096;

    // The most bytes a state may have in all, bytes after the tree included. Anything longer is
    // refused unread; a preset file longer than this is not read past it.
    static constexpr std::size_t maxStreamBytes = maxContentBytes + roomForOwnContent;

    // What the plug-in keeps in a state of its own, and can add to one it restores:
    // - the framework's parameter children: the child of the root whose "id" names a parameter
    //   (compared as the framework compares text; the last of several) holds its "value", which
    //   the framework writes as a double; for a parameter that no child names it adds a "PARAM"
    //   child with that "id";
    // - properties of the root that the plug-in sets, each with the most bytes its value can take
    //   in the stream (size, kind and content).
    struct OwnContent
    {
        struct RootProperty
        {
            std::string name;
            std::size_t largestValueBytes;
        };

        std::vector<std::string> parameterIds;
        std::vector<RootProperty> rootProperties;
    };

    // The most parameters and root properties an OwnContent may hold: the walk keeps a note of
    // each on its stack. One with more refuses every state.
    static constexpr std::size_t maxOwnParameters = 64;
    static constexpr std::size_t maxOwnRootProperties = 8;

    // What the check counts a state as: the tree, with the own content at its largest, in bytes,
    // trees, properties and list elements. No save of the state grows it beyond this.
    struct Extent
    {
        std::int64_t bytes = 0;
        int trees = 0, properties = 0, listElements = 0;
    };

    // True when data starts with a complete, well-formed value tree whose root type is rootType
    // (compared byte for byte) and which the reader reads in full from those bytes, and when the
    // data keeps within the limits above once completed with own, at its largest. The state's
    // extent goes into counted (when given) when it is accepted.
    static bool isReadableTree (const void* data, std::size_t numBytes, const char* rootType,
                                const OwnContent& own = {}, Extent* counted = nullptr) noexcept;

private:
    struct Cursor;
    struct Completion;

    static bool walkTree (Cursor& in, int depth, const char* requiredType, Completion& completion) noexcept;
    static bool walkValue (Cursor& in, int depth) noexcept;
};

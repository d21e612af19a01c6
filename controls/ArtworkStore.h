#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The decoded images of the embedded PNGs, one copy per process. Each is decoded once and then
// kept until the framework shuts down (when the last plug-in instance of the process goes), so
// opening an editor again decodes nothing, however long it was closed. Each image is also put in
// the framework's image cache under its resource's address, so anything that asks the cache for
// it gets the same copy, and the cache never drops it while it is kept here.
class ArtworkStore : private juce::DeletedAtShutdown
{
public:
    struct Resource
    {
        const char* data;
        int size;
    };

    ArtworkStore();
    ~ArtworkStore() override;

    // Starts decoding those of these resources that are neither decoded nor underway, on a few
    // threads of their own in the order given, and returns at once.
    void decodeAhead (std::initializer_list<Resource> resources);

    // The image of an embedded PNG, null if its bytes do not decode. Waits for a decoding that
    // is underway, and decodes on the calling thread a resource that nobody has started on.
    juce::Image get (const char* data, int size);

    JUCE_DECLARE_SINGLETON (ArtworkStore, false)

private:
    struct Entry;
    struct Batch;

    Entry& entryFor (const char* data, int size); // with entriesLock held
    static void decode (Entry& entry);

    std::mutex entriesLock;
    std::map<const void*, std::unique_ptr<Entry>> entries;
    std::vector<std::thread> workers;

    JUCE_DECLARE_NON_COPYABLE (ArtworkStore)
};

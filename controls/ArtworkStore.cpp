#include "controls/ArtworkStore.h"

#include <atomic>
#include <system_error>

struct ArtworkStore::Entry
{
    Entry (const char* dataToUse, int sizeToUse) : data (dataToUse), size (sizeToUse) {}

    const char* const data;
    const int size;
    std::once_flag decoded; // whoever comes first decodes; anyone arriving meanwhile waits
    juce::Image image;
};

// The resources of one decodeAhead call, each taken by exactly one of its workers.
struct ArtworkStore::Batch
{
    std::vector<Entry*> entries;
    std::atomic<size_t> next { 0 };
};

namespace
{
    juce::int64 cacheKey (const void* data)
    {
        return (juce::int64) (juce::pointer_sized_int) data;
    }

    // More than four would not help: the largest image alone then sets how long a batch takes.
    size_t numWorkersFor (size_t numEntries)
    {
        const auto spareCores = (int) std::thread::hardware_concurrency() - 1;
        return juce::jmin (numEntries, (size_t) juce::jlimit (1, 4, spareCores));
    }
} // namespace

JUCE_IMPLEMENT_SINGLETON (ArtworkStore)

ArtworkStore::ArtworkStore() = default;

ArtworkStore::~ArtworkStore()
{
    for (auto& worker : workers)
        worker.join();

    clearSingletonInstance();
}

void ArtworkStore::decodeAhead (std::initializer_list<Resource> resources)
{
    const std::scoped_lock sl (entriesLock);
    auto batch = std::make_shared<Batch>();

    for (const auto& resource : resources)
        if (entries.find (resource.data) == entries.end())
            batch->entries.push_back (&entryFor (resource.data, resource.size));

    const auto work = [batch]
    {
        for (auto i = batch->next++; i < batch->entries.size(); i = batch->next++)
            decode (*batch->entries[i]);
    };

    for (size_t i = 0; i < numWorkersFor (batch->entries.size()); ++i)
    {
        try
        {
            workers.emplace_back (work);
        }
        catch (const std::system_error&)
        {
            break; // no thread to be had: get() decodes whatever is left
        }
    }
}

juce::Image ArtworkStore::get (const char* data, int size)
{
    Entry* entry = nullptr;
    {
        const std::scoped_lock sl (entriesLock);
        entry = &entryFor (data, size);
    }

    decode (*entry);

    if (entry->image.isValid() && juce::ImageCache::getFromHashCode (cacheKey (data)).isNull())
        juce::ImageCache::addImageToCache (entry->image, cacheKey (data));

    return entry->image;
}

ArtworkStore::Entry& ArtworkStore::entryFor (const char* data, int size)
{
    auto& entry = entries[data];

    if (entry == nullptr)
    {
        entry = std::make_unique<Entry> (data, size);

        // A copy that the framework's cache decoded before is taken over, not decoded again.
        const auto cached = juce::ImageCache::getFromHashCode (cacheKey (data));

        if (cached.isValid())
            std::call_once (entry->decoded, [&] { entry->image = cached; });
    }

    return *entry;
}

void ArtworkStore::decode (Entry& entry)
{
    // Nothing may leave the call by an exception: a throwing call_once can leave later callers
    // waiting for ever with some standard libraries.
    std::call_once (entry.decoded,
                    [&entry]
                    {
                        try
                        {
                            entry.image = juce::ImageFileFormat::loadFrom (entry.data, (size_t) entry.size);
                        }
                        catch (...)
                        {
                            // Out of memory: the image stays null and is drawn as nothing.
                        }
                    });
}

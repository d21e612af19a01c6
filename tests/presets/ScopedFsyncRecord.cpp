/*
 * Replaces fsync for the test program so that one thread's calls can be logged and made to fail. A
 * thread-local pointer names the ScopedFsyncRecord active on that thread. fsync passes each call
 * to that recorder's sync, which notes the descriptor's path and whether it is a folder. It then
 * either fakes a failure or forwards the call to the next fsync that the dynamic linker finds.
 */
#include "presets/ScopedFsyncRecord.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>

namespace
{
    thread_local ScopedFsyncRecord* recording = nullptr;

    int nextFsync (int fd)
    {
        using Function = int (*) (int);
        // The next fsync is looked up only once. If there is no further definition, the call has
        // nowhere to go, so the process stops.
        static const auto next = reinterpret_cast<Function> (dlsym (RTLD_NEXT, "fsync"));

        if (next == nullptr)
            std::abort();

        return next (fd);
    }

    std::string pathOf (int fd)
    {
        char path[4096];
        const auto link = "/proc/self/fd/" + std::to_string (fd);
        const auto length = readlink (link.c_str(), path, sizeof (path));
        return length > 0 ? std::string (path, (size_t) length) : std::string();
    }
}

extern "C" int fsync (int fd)
{
    if (recording != nullptr)
        return recording->sync (fd);

    return nextFsync (fd);
}

ScopedFsyncRecord::ScopedFsyncRecord (Failing failingToUse, int failureErrorToUse,
                                      std::function<void (const Sync&)> observerToUse) :
    failing (failingToUse),
    failureError (failureErrorToUse),
    observer (std::move (observerToUse))
{
    if (recording != nullptr)
        std::abort();

    recording = this;
}

ScopedFsyncRecord::~ScopedFsyncRecord()
{
    recording = nullptr;
}

int ScopedFsyncRecord::sync (int fd)
{
    Sync entry;
    entry.path = pathOf (fd);

    struct stat info;
    entry.isFolder = fstat (fd, &info) == 0 && S_ISDIR (info.st_mode);

    const auto fails = failing == (entry.isFolder ? Failing::folders : Failing::files);
    entry.result = fails ? -1 : nextFsync (fd);
    // errno is captured here because push_back and the observer may overwrite it. It is restored
    // just before returning. With Failing::nothing neither case matches, so every call reaches the
    // real fsync.
    const auto error = fails ? failureError : errno;

    recorded.push_back (entry);

    if (observer)
        observer (entry);

    errno = error;
    return entry.result;
}

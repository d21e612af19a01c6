#pragma once

#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

// Records, in order, the fsync calls that the current thread makes while an instance exists, and
// can make those on files or on folders fail. The presets test program defines fsync itself (in
// ScopedFsyncRecord.cpp) and hands every call on to the next definition in the search order: a
// sanitizer's, which hands it on to the C library's, or the C library's. Other threads, and calls
// made while no instance exists, are handed on unrecorded.
class ScopedFsyncRecord
{
public:
    enum class Failing
    {
        nothing,
        files,
        folders
    };

    struct Sync
    {
        std::string path; // what the descriptor was open on
        bool isFolder = false;
        int result = 0;
    };

    // observer (if any) is called right after each recorded sync, before fsync returns.
    explicit ScopedFsyncRecord (Failing failing = Failing::nothing, int failureError = EIO,
                                std::function<void (const Sync&)> observer = {});
    ~ScopedFsyncRecord();

    const std::vector<Sync>& syncs() const noexcept { return recorded; }

private:
    friend int ::fsync (int);
    int sync (int fd);

    Failing failing;
    int failureError;
    std::function<void (const Sync&)> observer;
    std::vector<Sync> recorded;

    ScopedFsyncRecord (const ScopedFsyncRecord&) = delete;
    ScopedFsyncRecord& operator= (const ScopedFsyncRecord&) = delete;
};

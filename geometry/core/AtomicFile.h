#pragma once
// A file written under a temporary name and renamed over its target only when
// complete, so the target is always either the old file or the complete new
// one.

#include <cstdio>
#include <string>

// 0666 without the bits of the process's umask: the permissions a plain
// fopen gives a new file.
unsigned umaskedFileMode();

class AtomicFile {
public:
    // Permissions the new file gets.
    enum class Perms {
        Umask,         // what a plain fopen would give it (0666 without the umask bits)
        KeepExisting,  // those of the regular file it replaces, else as Umask
        Fixed0644,     // rw-r--r-- regardless of the umask
    };

    // Creates the temporary file (unpredictable name, in the target's folder).
    explicit AtomicFile(const char* path, Perms perms = Perms::Umask);
    // Removes the temporary file unless commit() succeeded.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The open stream (read and write), null when the temporary file could not
    // be created.
    FILE* file() const { return file_; }
    // Flushes, syncs, closes and renames; false (temporary removed) when any
    // step or an earlier write failed.
    bool commit();
    // Like commit() but leaves the stream open and hands it to the caller, who
    // then owns it as the stream of the renamed file; null on failure.
    FILE* commitKeepOpen();

private:
    void discard();
    std::string target_;
    std::string temp_;
    FILE* file_ = nullptr;
};

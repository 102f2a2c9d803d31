#pragma once
// Writes a tile file under a temporary name in the target's folder and
// renames it over the target when complete, so that a reader never sees a
// half-written tile. Unlike the kit's AtomicFile it does not force every
// file to disk: pyramids are many hundreds of tiles, each one re-creatable.

#include <cstdio>
#include <string>

class TileFileWriter {
public:
    explicit TileFileWriter(const std::string& path);
    // Removes the temporary file unless commit() succeeded.
    ~TileFileWriter();
    TileFileWriter(const TileFileWriter&) = delete;
    TileFileWriter& operator=(const TileFileWriter&) = delete;

    // The open stream, null when the temporary file could not be created.
    FILE* file() const { return file_; }
    // Flushes, closes and renames; false (temporary removed) on any failure.
    bool commit();

private:
    std::string target_;
    std::string temp_;
    FILE* file_ = nullptr;
};

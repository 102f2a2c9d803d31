#pragma once
// Opening the archive lists named by data files: each non-empty line of the
// list file names an archive relative to the list's folder (separators and
// letter case of the names as written on any system).

#include <cstdint>
#include <string>
#include <vector>

class BlobSourceList;

// Adds the archives of a list file to an empty list; false when the list file
// cannot be read or names no archive.
bool addArchiveList(BlobSourceList& list, const std::string& listFile);
// Finds an entry and reads it whole, checking its size against `maxBytes`
// first. False when it is missing, too big or cannot be read completely.
bool readWholeEntry(BlobSourceList& list, const std::string& name, std::vector<uint8_t>& out,
                    int64_t maxBytes);

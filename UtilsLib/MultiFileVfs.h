#pragma once
// Multi-file storage below SQLite: one database (and its journal) spread over a
// base file N and part files "N-000", "N-001", ... of a fixed part size. SQLite
// sees one file of the summed size. The layer sits on SQLite's own file-system
// layer of the platform, which keeps locking, temporary names and the rest;
// only file contents and sizes are mapped to the parts.

#include <sqlite3.h>

#include <string>

// Name of the layer that databases with the multi-file flag are opened with.
inline constexpr const char* kMultiFileVfsName = "multiFileWin32";
// Size of one part: 1 GiB.
inline constexpr sqlite3_int64 kMultiFilePartSize = 0x40000000;

// Registers kMultiFileVfsName with the standard part size, not as the default.
// Registering again does nothing. True when the layer is available.
bool registerMultiFileVfs();

// Registers a layer of the same kind under another name and part size (used to
// exercise part boundaries with small files). The name is copied.
bool registerMultiFileVfs(const char* name, sqlite3_int64 partSize);

// Name of part k (k >= 1) of the database file `base`: base-%03d of k - 1.
std::string multiFilePartName(const char* base, int k);

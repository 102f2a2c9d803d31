// The hash dump, the binary cache of a blob directory (either byte order),
// read and looked up.
#include "fuzz/support/Fuzz.h"

#include "UtilsLib/BlobDirectory.h"
#include "UtilsLib/BlobNameKey.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

const char* const names[] = {"12.34.5.tex", "12.34.5.height", "readme.txt"};

// The caller gets a heap object, which the seeds hand on to the directory. The digest is copied
// because the key dies on return.
blobHashEntry* entryFor(const char* name, int record) {
    const BlobNameKey key(name);
    auto* e = new blobHashEntry;
    e->indexInTable = key.hash;
    e->indexInBlob = record;
    std::memcpy(e->md5Key, key.digest.bytes(), 16);
    return e;
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    // Three names crowd a table of 3 buckets and leave one of 401 nearly empty, so the seeds hold
    // both dense and sparse tables.
    for (int buckets : {3, 401}) {
        directoryInterface d;
        d.setTableSize(buckets);
        int record = 0;
        for (const char* name : names) d.insert(entryFor(name, record++));
        const std::string name = "dump_" + std::to_string(buckets) + ".hashDump";
        const std::string path = seeds.scratch(name);
        if (!d.dumpBinary(path.c_str())) throw std::runtime_error("cannot write the seed hash dump");
        seeds.addFile(name, path);
    }
}

GLIDORA_FUZZ_TARGET(data, size) {
    const std::string path = fuzz::writeInput("input.hashDump", data, size);
    directoryInterface directory;
    if (!directory.readBinary(path.c_str())) return;
    for (const char* name : names) directory.findEntry(name);
    // The numbers are those of "12.34.5.tex", so an unchanged seed is asked for a tile whose name
    // it holds.
    directory.table().lookupTile(12, 34, 5, 0);
}

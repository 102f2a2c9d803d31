// Blob archives: name look-ups across five archives of 2 * 10^5 entries each,
// and inflating a compressed entry against plain zlib on the same stream.
#include <benchmark/benchmark.h>

#include "UtilsLib/BlobFile.h"
#include "UtilsLib/BlobSourceList.h"
#include "bench/support/BenchSupport.h"

#include <zlib.h>

#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The look-up benchmark fills its archives once, on first use, and asks only for names it has
// written. For inflation a single entry of 262144 bytes is stored compressed; one benchmark reads
// it back through BlobFile, the other calls zlib directly, and both unpack into a buffer of the
// original size. All files lie in one temporary folder that lasts until the program ends.
constexpr int kArchives = 5;
constexpr int kEntries = 200000;
constexpr int kLookups = 100000;

// Splitting the index by 700 keeps the names distinct: index 1401 in archive 2 becomes
// tiles/2/2/1.png. The longest names stay far below the 64 bytes of the buffer.
std::string tileName(int archive, int i) {
    char name[64];
    std::snprintf(name, sizeof name, "tiles/%d/%d/%d.png", archive, i / 700, i % 700);
    return name;
}

// The sets of files ask for this folder inside their constructors, so it is complete before they
// are and is destroyed after them.
QTemporaryDir& tempDir() {
    static QTemporaryDir dir;
    return dir;
}

struct ArchiveSet {
    std::vector<std::string> paths;
    ArchiveSet() {
        for (int a = 0; a < kArchives; ++a) {
            std::string path = tempDir().filePath(QStringLiteral("set%1.blob").arg(a)).toStdString();
            BlobFile b(path.c_str(), 1, 0);
            b.setNameTableSize(kEntries);
            for (int i = 0; i < kEntries; ++i) {
                // Eight bytes holding archive and index are enough, as the look-up benchmark never
                // reads the contents.
                uint32_t payload[2] = {static_cast<uint32_t>(a), static_cast<uint32_t>(i)};
                b.writeEntry(tileName(a, i).c_str(), payload, sizeof payload, false, false);
            }
            b.close();
            paths.push_back(path);
        }
    }
};

const ArchiveSet& archives() {
    static ArchiveSet set;
    return set;
}

void BM_NameLookup5Archives(benchmark::State& state) {
    const ArchiveSet& set = archives();
    BlobSourceList list;
    for (const auto& p : set.paths) list.addArchive(p.c_str());
    std::vector<std::string> names;
    names.reserve(kLookups);
    uint32_t seed = 12345;
    for (int i = 0; i < kLookups; ++i) {
        // In a generator modulo 2^32 the low bits repeat after short periods, so the shifts take
        // higher ones. The fixed seed gives the same names in every run.
        seed = seed * 1103515245u + 12345u;
        int archive = static_cast<int>((seed >> 16) % kArchives);
        seed = seed * 1103515245u + 12345u;
        names.push_back(tileName(archive, static_cast<int>((seed >> 8) % kEntries)));
    }
    list.selectSource(names[0].c_str());  // opens the archives
    int64_t found = 0;
    for (auto _ : state) {
        for (const auto& n : names) found += list.selectSource(n.c_str()) ? 1 : 0;
    }
    // Every name exists in one of the archives, so each pass has to find all 100000.
    if (found != static_cast<int64_t>(state.iterations()) * kLookups) state.SkipWithError("look-up missed");
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_NameLookup5Archives)->Unit(benchmark::kMillisecond);

struct PackedEntry {
    std::string path;
    std::string original;
    std::vector<unsigned char> stream;  // the stored gzip stream
    PackedEntry() {
        // Map-tile-like bytes: runs and repeated rows with some noise.
        uint32_t seed = 99;
        for (int i = 0; i < 256 * 1024; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Every seventh block of 64 bytes is noise, the others hold runs of 16 equal bytes: i
            // = 100 lies in block 1 and gives 100 / 16 = 6, i = 450 lies in block 7 and is noise.
            original.push_back(static_cast<char>((i / 64) % 7 == 0 ? (seed >> 24) : (i % 256) / 16));
        }
        path = tempDir().filePath(QStringLiteral("packed.blob")).toStdString();
        BlobFile b(path.c_str(), 1, 2);
        b.writeEntry("tile", original.data(), static_cast<int>(original.size()), false, true);
        b.close();
        // Opened again for reading, after the close above, to learn where the entry's data starts.
        BlobFile r(path.c_str(), 0, 0);
        BlobEntryInfo info;
        r.readEntry(1, &info, 0, 0, nullptr);
        FILE* f = std::fopen(path.c_str(), "rb");
        unsigned char len[4];
        std::fseek(f, static_cast<long>(info.offset), SEEK_SET);
        if (std::fread(len, 1, 4, f) == 4) {
            // The stream's length stands before it in little-endian order: bytes 16, 2, 0, 0 mean
            // 16 + 2 * 256 = 528. The last byte is widened to unsigned first, since shifting it as
            // an int could reach the sign bit.
            uint32_t n = len[0] | (len[1] << 8) | (len[2] << 16) | (uint32_t(len[3]) << 24);
            stream.resize(n);
            if (std::fread(stream.data(), 1, n, f) != n) stream.clear();
        }
        std::fclose(f);
    }
};

const PackedEntry& packed() {
    static PackedEntry e;
    return e;
}

void BM_InflateEntry_BlobFile(benchmark::State& state) {
    const PackedEntry& e = packed();
    BlobFile b(e.path.c_str(), 0, 0);
    std::vector<char> out(e.original.size());
    for (auto _ : state) {
        // Finding the entry by name is part of each round's measured time, along with reading it.
        b.findEntry("tile");
        if (b.read(out.data(), static_cast<int>(out.size())) != static_cast<int>(out.size())) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    // Compares the last round's output only, outside the timed loop.
    if (std::memcmp(out.data(), e.original.data(), out.size()) != 0) state.SkipWithError("wrong bytes");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(e.original.size()));
}
BENCHMARK(BM_InflateEntry_BlobFile)->Unit(benchmark::kMicrosecond);

void BM_InflateEntry_Zlib(benchmark::State& state) {
    const PackedEntry& e = packed();
    std::vector<unsigned char> out(e.original.size());
    FILE* f = std::fopen(e.path.c_str(), "rb");
    std::vector<unsigned char> file(e.stream.size());
    for (auto _ : state) {
        // Same work as the archive: read the stored stream, inflate it whole.
        std::fseek(f, 19, SEEK_SET);
        if (std::fread(file.data(), 1, file.size(), f) != file.size()) break;
        // Zeroed because inflateInit2 reads the allocator fields; null there selects zlib's own.
        // Adding 16 to the window bits makes zlib expect a gzip header and trailer.
        z_stream z{};
        inflateInit2(&z, 16 + MAX_WBITS);
        z.next_in = const_cast<unsigned char*>(e.stream.data());
        z.avail_in = static_cast<uInt>(e.stream.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        // One call is enough because the output buffer holds the whole entry. Z_STREAM_END comes
        // only once the trailer's checksum and length have matched.
        int rc = inflate(&z, Z_FINISH);
        inflateEnd(&z);
        if (rc != Z_STREAM_END) {
            state.SkipWithError("zlib failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    std::fclose(f);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(e.original.size()));
}
BENCHMARK(BM_InflateEntry_Zlib)->Unit(benchmark::kMicrosecond);

}  // namespace

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("Blob entry inflation", "BM_InflateEntry_BlobFile", "BM_InflateEntry_Zlib", 1.5);

// The blob archive, opened read-only: header, entry index, name table, and
// every entry read whole, in pieces and by name (gzip-compressed and
// enciphered entries included).
#include "fuzz/support/Fuzz.h"

#include "UtilsLib/BlobFile.h"
#include "UtilsLib/LocalSettings.h"

#include <QString>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The order matters to the seeds, which pick names by index: a text, a 300-byte tile, a 40-byte
// height entry and an empty one. The target looks the same names up.
const char* const names[] = {"readme.txt", "12.34.5.tex", "height", "leer"};

// The static's initialiser runs once per process, so later calls cost nothing. Seeds and target
// both call this before they open an archive.
void settingsBesideTheScratch() {
    // The cipher keys are settings: never the user's own.
    static const bool done = [] {
        LocalSettings::setFolder(QString::fromStdString(fuzz::scratchDir()));
        return true;
    }();
    (void)done;
}

// The bytes depend on the arguments alone, so seeds come out the same on each run. The shifted
// term breaks the pattern every eight bytes: with seed 1, i = 0 gives 7, i = 1 gives 38 and i = 8
// gives 248 + 7 + 1 = 256, cut to 0.
std::string content(int n, int seed) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(char((i * 31 + seed * 7 + (i >> 3)) & 0xff));
    return s;
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    settingsBesideTheScratch();
    struct Form {
        const char* name;
        int kind;
        bool encipher;
        bool compress;
        int buckets;
    } forms[] = {
        {"plain.blob", 0, false, false, 0},
        {"compressed.blob", 2, false, true, 0},
        {"enciphered.blob", 1, true, false, 0},
        {"both_small_table.blob", 3, true, true, 3},
    };
    for (const Form& f : forms) {
        const std::string path = seeds.scratch(f.name);
        std::remove(path.c_str());
        {
            BlobFile archive;
            if (!archive.open(path.c_str(), 1, f.kind))
                throw std::runtime_error("cannot create the seed archive");
            // Three buckets for four names force at least two names to share one; 0 keeps the
            // archive's own table size.
            if (f.buckets) archive.setNameTableSize(f.buckets);
            const std::string text = "Karte 1:25000, Blatt 12\n";
            archive.writeEntry(names[0], text.data(), int(text.size()), f.encipher, f.compress);
            const std::string tile = content(300, 1);
            archive.writeEntry(names[1], tile.data(), int(tile.size()), f.encipher, f.compress);
            const std::string height = content(40, 2);
            // This entry stays plain even in the enciphered forms, so those archives mix both
            // kinds.
            archive.writeEntry(names[2], height.data(), int(height.size()), false, f.compress);
            archive.writeEntry(names[3], "", 0, f.encipher, false);
            if (!archive.close()) throw std::runtime_error("cannot close the seed archive");
        }
        seeds.addFile(f.name, path);
    }
}

GLIDORA_FUZZ_TARGET(data, size) {
    settingsBesideTheScratch();
    const std::string path = fuzz::writeInput("input.blob", data, size);
    BlobFile archive;
    if (!archive.open(path.c_str(), 0, 0)) return;
    const int entries = archive.entryNumber(nullptr);
    std::vector<char> buffer(256);
    // Entry numbers start at 1. The cap of 64 bounds the work when a damaged header claims a huge
    // count.
    for (int n = 1; n <= entries && n <= 64; ++n) {
        if (!archive.hasEntry(n)) continue;
        BlobEntryInfo info;
        // Without a buffer the entry comes back in allocated memory that the caller must release
        // with free.
        if (void* whole = archive.readEntry(n, &info, 0, 0, nullptr)) std::free(whole);
        archive.readEntry(n, &info, 3, 17, buffer.data());
        if (archive.selectEntry(n)) {
            archive.read(buffer.data(), 5);
            // The jump may go forward or back: a 300-byte entry goes from 5 to 150, a 4-byte one
            // to 2. The loop then drains the rest until a read returns 0 or less.
            archive.seek(archive.entrySize() / 2);
            while (archive.read(buffer.data(), int(buffer.size())) > 0) {
            }
            archive.closeEntry();
        }
    }
    for (const char* name : names)
        if (archive.findEntry(name)) archive.read(buffer.data(), int(buffer.size()));
    archive.close();
}

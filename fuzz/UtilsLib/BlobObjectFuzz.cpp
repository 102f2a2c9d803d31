// The simple blob file: a data file and its directory (".blobDir"), opened
// read-only and read record by record; and the same directory and data as
// hex texts, set into a scratch object.
//
// Input: the two files joined (fuzz::joinTwo): directory first, then data.
#include "fuzz/support/Fuzz.h"

#include "UtilsLib/BlobObject.h"
#include "UtilsLib/LocalSettings.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void settingsBesideTheScratch() {
    static const bool done = [] {
        LocalSettings::setFolder(QString::fromStdString(fuzz::scratchDir()));
        return true;
    }();
    (void)done;
}

void readRecords(blobObject& blob) {
    std::vector<char> buffer(64);
    for (int i = 0; i < blob.recordCount() && i < 64; ++i) {
        BlobLocation where;
        if (void* whole = blob.blobread(i, &where, 0, 0, nullptr)) std::free(whole);
        blob.blobread(i, &where, 1, int(buffer.size()), buffer.data());
    }
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    settingsBesideTheScratch();
    struct Form {
        const char* name;
        bool transform;
    } forms[] = {{"plain.seed", false}, {"transformed.seed", true}};
    for (const Form& f : forms) {
        const std::string path = seeds.scratch(f.name);
        std::remove(path.c_str());
        std::remove((path + ".blobDir").c_str());
        {
            blobObject blob(path.c_str(), true);
            if (!blob.isOpen()) throw std::runtime_error("cannot create the seed blob file");
            blob.appendRecord("hello", 5, false);
            blob.appendRecord("login:secret", 12, f.transform);
            blob.appendRecord("", 0, false);
            blob.appendRecord("\x01\xab\x00z", 4, f.transform);
            blob.flush();
        }
        seeds.add(f.name, fuzz::joinTwo(fuzz::readFile(path + ".blobDir"), fuzz::readFile(path)));
    }
}

GLIDORA_FUZZ_TARGET(data, size) {
    settingsBesideTheScratch();
    const fuzz::TwoParts parts = fuzz::splitTwo(data, size);
    const std::string path = fuzz::writeInput("input.blob", parts.second);
    fuzz::writeInput("input.blob.blobDir", parts.first);
    {
        blobObject blob(path.c_str(), true, true);
        if (blob.isOpen()) {
            readRecords(blob);
            int n = 0;
            std::free(blob.getHexDir(&n));
            std::free(blob.getHexBlob(&n));
        }
    }

    // The hex forms: a fresh object in the scratch folder takes them over.
    fuzz::removeInput("hex.blob");
    fuzz::removeInput("hex.blob.blobDir");
    blobObject hex((fuzz::scratchDir() + "/hex.blob").c_str(), true);
    if (hex.isOpen() && hex.setHexBlob(parts.second.data(), int(parts.second.size())) &&
        hex.setHexDir(parts.first.data(), int(parts.first.size())))
        readRecords(hex);
}

// Point lists: read as an import does, the questions answered by the
// recording prompt (with their default, No); a failed import adds nothing.
// The first byte chooses the reader (ASC or CSV).
#include "fuzz/support/Fuzz.h"

#include "LCGeoObj/ImportExport/PointListFormat.h"
#include "app/Prompt.h"
#include "fuzz/LCGeoObj/ImportSample.h"

GLIDORA_FUZZ_SEEDS(seeds) {
    seeds.add("hand.asc",
              "ATomTom Navigator Places of Interest\r\nPoints\r\n7.123457,50.123457,\"Gipfel\"\r\n"
              " 11.25, 48.5,\"a, \"b\"\"\n# c\n");
    seeds.add("bad.csv", "B7.5,72,\"a\"\n");
}

GLIDORA_FUZZ_TARGET(data, size) {
    static RecordingPrompt* prompt = new RecordingPrompt();
    prompt->clear();
    if (size == 0) return;
    GeoObjectManager* gom = GeoObjectManager::instance();
    const bool asc = data[0] & 1;
    const std::string path = fuzz::writeInput(asc ? "input.asc" : "input.csv", data + 1, size - 1);
    std::unique_ptr<PointListFormat> format;
    if (asc)
        format = std::make_unique<ASCFormat>();
    else
        format = std::make_unique<CSVFormat>();
    if (!format->import(QString::fromStdString(path)) && gom->count() != 0) __builtin_trap();
    gom->clear();
}

// The index the border-file update server answers with (one "name|date"
// line per file): read as an update run reads it.
#include "fuzz/support/Fuzz.h"

#include "app/FileUpdateManager.h"

#include <QByteArray>

GLIDORA_FUZZ_SEEDS(seeds) {
    seeds.add("index.txt",
              "grenzen_de.dat|2026-03-01T12:00:00\r\nwege.dat|2025-11-30T23:59:59Z\n"
              "ohne_datum.dat\n\nleer.dat|\n");
}

GLIDORA_FUZZ_TARGET(data, size) {
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<IndexEntry> entries = FileUpdateManager::parseIndex(body);
    if (entries.size() > FileUpdateManager::kMaxIndexEntries) __builtin_trap();  // the cap holds
    for (const IndexEntry& e : entries)
        if (e.name.contains(QLatin1Char('\n'))) __builtin_trap();  // one entry per line
}

// The XML directory of a simple blob file (names keyed by hash and digest),
// parsed, dumped as the hash-dump cache and read back from it, and looked up.
#include "fuzz/support/Fuzz.h"

#include "UtilsLib/BlobDirectory.h"
#include "UtilsLib/BlobNameKey.h"

#include <QByteArray>
#include <QXmlStreamWriter>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const char* const names[] = {"12.34.5.tex", "12.34.5.height", "readme.txt", "Übersicht"};

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    // The directory comes from the tools that publish maps; the kit reads it
    // but writes only its hash-dump cache, so it is written here as they do.
    for (int withCount = 0; withCount < 2; ++withCount) {
        QByteArray xml;
        QXmlStreamWriter w(&xml);
        w.setAutoFormatting(true);
        w.writeStartDocument();
        w.writeStartElement("blobdirectory");
        if (withCount) {
            w.writeStartElement("directory");
            w.writeAttribute("n", QString::number(4));
            w.writeEndElement();
        }
        w.writeStartElement("file");
        w.writeAttribute("name", "karte.blob");
        w.writeEndElement();
        int record = 0;
        for (const char* name : names) {
            const BlobNameKey key(name);
            uint32_t words[4];
            std::memcpy(words, key.digest.bytes(), 16);
            w.writeStartElement("hash");
            w.writeAttribute("t", QString::number(key.hash));
            w.writeAttribute("b", QString::number(record++));
            w.writeAttribute(
                "m", QStringLiteral("%1#%2#%3#%4").arg(words[0]).arg(words[1]).arg(words[2]).arg(words[3]));
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndDocument();
        seeds.add(withCount ? "sized.xml" : "unsized.xml",
                  std::string_view(xml.constData(), size_t(xml.size())));
    }
}

GLIDORA_FUZZ_TARGET(data, size) {
    xmlDirectory handler(fuzz::writeInput("input.xml", data, size));
    directoryInterface directory;
    handler.setDirectory(&directory);
    if (!handler.parse()) return;
    for (const char* name : names) directory.findEntry(name);
    directory.table().lookupTile(12, 34, 5, 1);

    // The cache written for a parsed directory reads back.
    const std::string dump = fuzz::scratchDir() + "/input.xml.hashDump";
    if (directory.dumpBinary(dump.c_str())) {
        directoryInterface cached;
        if (!cached.readBinary(dump.c_str())) {
            std::fprintf(stderr, "the hash dump of a parsed directory does not read back\n");
            __builtin_trap();
        }
    }
}

// The reading half of KMLFormat: KML files and KMZ archives into the project.
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ImportExport/KMLFormat.h"
#include "LCGeoObj/ImportExport/KmlReader.h"
#include "LCGeoObj/LCGeoObject.h"
#include "UtilsLib/ZipArchiveReader.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <cctype>

namespace {

XmlCaps kmlCaps() {
    XmlCaps caps;
    caps.maxDepth = KMLFormat::kMaxDepth;
    caps.maxBytes = KMLFormat::kMaxDocumentBytes;
    caps.maxElements = KMLFormat::kMaxElements;
    return caps;
}

enum class DocResult { Built, NotXml, WrongRoot };

// Whether the file holds nothing but white space (read again from the start,
// piece by piece).
bool onlyBlanks(QFile& in) {
    if (!in.seek(0)) return false;
    char chunk[65536];
    for (;;) {
        const qint64 n = in.read(chunk, sizeof chunk);
        if (n < 0) return false;
        if (n == 0) return true;
        for (qint64 i = 0; i < n; ++i)
            if (!std::isspace(static_cast<unsigned char>(chunk[i]))) return false;
    }
}

void discard(KmlBuildContext& ctx) {
    for (LCGeoObject* o : ctx.created) delete o;
    ctx.created.clear();
}

// Reads one document from the device piece by piece and adds its objects to
// the context; a document that fails adds nothing. The root must be a `kml`
// element (a prefix allowed).
DocResult readDocument(QIODevice& device, KmlBuildContext& ctx, QString* reason = nullptr) {
    KmlNodeStore store;
    KmlBuildContext built;
    KmlFormatQtXmlHandler handler(store, built);
    const XmlReadResult r = runXmlSaxStreamed(device, handler, kmlCaps());
    if (reason) *reason = xmlReadReason(r, kmlCaps());
    if (!r.ok() || handler.wrongRoot()) {
        discard(built);
        return r.ok() ? DocResult::WrongRoot : DocResult::NotXml;
    }
    buildKmlObjects(store, built);
    ctx.created.insert(ctx.created.end(), built.created.begin(), built.created.end());
    return DocResult::Built;
}

}  // namespace

bool KMLFormat::isZipArchive(const QString& file) { return ZipArchiveReader::isZipArchive(file); }

bool KMLFormat::import(const QString& file) {
    {
        QFile probe(file);
        if (!probe.open(QIODevice::ReadOnly)) {
            errorCode = kCannotOpen;
            return false;
        }
    }
    KmlBuildContext ctx;
    if (isZipArchive(file)) {
        ZipCaps caps;
        caps.maxEntryBytes = kMaxArchiveBytes;
        caps.maxTotalBytes = kMaxArchiveBytes;
        ZipArchiveReader zip(caps);
        if (!zip.openFile(file)) {
            errorCode = kCannotRead;
            return false;
        }
        // Documents named .kml first, then every other entry, each group in
        // archive order: older archives named their document by its full
        // source path. Entries climbing out with ".." are never read.
        std::vector<int> order;
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < zip.entries().size(); ++i) {
                const ZipArchiveReader::Entry& e = zip.entries()[i];
                if (e.directory || e.parentStep || e.encrypted) continue;
                if (e.name.toLower().endsWith(".kml") == (pass == 0)) order.push_back(i);
            }
        // What the directory claims is not believed, but a claim beyond
        // the cap refuses the archive before anything is inflated.
        quint64 declared = 0;
        for (int i : order)
            if ((declared += std::min(zip.entries()[i].declaredSize, quint64(kMaxArchiveBytes) + 1)) >
                quint64(kMaxArchiveBytes))
                break;
        if (declared > quint64(kMaxArchiveBytes)) {
            errorCode = kCannotRead;
            return false;
        }
        int built = 0;
        for (int i : order) {
            QByteArray data;
            if (!zip.readEntry(i, data)) {
                if (zip.status() == ZipArchiveReader::Status::TotalTooLarge) {
                    discard(ctx);
                    errorCode = kCannotRead;
                    return false;
                }
                continue;
            }
            QBuffer buffer(&data);
            buffer.open(QIODevice::ReadOnly);
            if (readDocument(buffer, ctx) == DocResult::Built) ++built;
        }
        if (built == 0) {
            discard(ctx);
            errorCode = kCannotRead;
            return false;
        }
    } else {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
            errorCode = kCannotOpen;
            return false;
        }
        if (in.size() > kMaxDocumentBytes) {
            errorCode = kCannotRead;
            return false;
        }
        QString reason;
        switch (readDocument(in, ctx, &reason)) {
            case DocResult::NotXml:
                discard(ctx);
                errorCode = onlyBlanks(in) ? kNothingSuitable : kCannotRead;
                if (errorCode == kCannotRead) errorDetail = reason;
                return false;
            case DocResult::WrongRoot:
                discard(ctx);
                errorCode = kWrongFormat;
                return false;
            case DocResult::Built:
                break;
        }
    }
    GeoObjectManager* gom = GeoObjectManager::instance();
    for (LCGeoObject* o : ctx.created) gom->addObject(o, nullptr);
    ctx.created.clear();
    errorCode = kOk;
    gom->sendSigObjectListChanged();
    return true;
}

BaseFormat* createKmlFormat() { return new KMLFormat(); }

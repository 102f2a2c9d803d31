// The reading half of KMLFormat: KML files and KMZ archives into the project.
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ImportExport/KMLFormat.h"
#include "LCGeoObj/ImportExport/KmlReader.h"
#include "LCGeoObj/LCGeoObject.h"
#include "UtilsLib/ZipArchiveReader.h"

#include <QFile>

namespace {

XmlCaps kmlCaps() {
    XmlCaps caps;
    caps.maxDepth = KMLFormat::kMaxDepth;
    caps.maxBytes = KMLFormat::kMaxDocumentBytes;
    caps.maxElements = KMLFormat::kMaxElements;
    return caps;
}

enum class DocResult { Built, NotXml, WrongRoot };

// Parses one document and builds its objects into the context. The root
// must be a `kml` element (a prefix allowed).
DocResult readDocument(const QByteArray& data, KmlBuildContext& ctx) {
    KmlNodeStore store;
    KmlFormatQtXmlHandler handler(store);
    if (!runXmlSax(data, handler, kmlCaps()).ok()) return DocResult::NotXml;
    if (store.root < 0 || XmlSaxHandler::localName(store.element(store.root)->name) != QLatin1String("kml"))
        return DocResult::WrongRoot;
    buildKmlObjects(store, ctx);
    return DocResult::Built;
}

void discard(KmlBuildContext& ctx) {
    for (LCGeoObject* o : ctx.created) delete o;
    ctx.created.clear();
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
        caps.maxEntryBytes = kMaxDocumentBytes;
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
            if (readDocument(data, ctx) == DocResult::Built) ++built;
        }
        if (built == 0) {
            discard(ctx);
            errorCode = kCannotRead;
            return false;
        }
    } else {
        QByteArray data;
        const XmlReadResult r = readCappedBytes(file, kMaxDocumentBytes, data);
        if (!r.ok()) {
            errorCode = r.error == XmlReadError::OpenFailed ? kCannotOpen : kCannotRead;
            return false;
        }
        switch (readDocument(data, ctx)) {
            case DocResult::NotXml:
                discard(ctx);
                errorCode = data.trimmed().isEmpty() ? kNothingSuitable : kCannotRead;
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

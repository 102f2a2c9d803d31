/*
 * Turns GPX text into point and line objects and writes such objects back as GPX. On import the
 * file is loaded under a size cap and parsed by a SAX handler, whose context (the enclosing
 * element) and textKind (the value being collected) together decide where a text goes. Finished
 * objects wait in the handler's created list until parsing has succeeded; only then are photos
 * copied and the objects handed to GeoObjectManager. On export the document is built in memory
 * while pictures are copied into a folder beside the target, and the target itself is committed
 * last.
 */
#include "LCGeoObj/ImportExport/GPXFormat.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/GeoPositionCheck.h"
#include "LCGeoObj/ImportExport/ExportSupport.h"
#include "LCGeoObj/ImportExport/GPXFormatPrivate.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "UtilsLib/FileNameSanitiser.h"
#include "geometry/core/NumberText.h"

namespace gpxns {
const QString kGpx11 = QStringLiteral("http://www.topografix.com/GPX/1/1");
const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString kTrackPointV1 = QStringLiteral("http://www.garmin.com/xmlschemas/TrackPointExtension/v1");
}  // namespace gpxns

namespace {

// Cuts the last four characters whatever they are: "/a/tour.gpx" gives "/a/tour". A name of four
// characters or fewer gives an empty string, which import and writeDocument both treat as having
// no photo folder.
QString photoFolderOf(const QString& file) {
    return file.size() > 4 ? file.left(file.size() - 4) : QString();
}

// The source as a regular file below the size cap, or empty.
bool usablePictureSource(const QString& source) {
    const QFileInfo info(source);
    return info.exists() && info.isFile() && info.size() <= importexport::kPhotoMaxBytes;
}

QImage loadPicture(const QString& source) {
    QImageReader reader(source);
    // An orientation noted in the picture's metadata is not applied; the pixels are taken as they
    // are stored.
    reader.setAutoTransform(false);
    return reader.read();
}

// Scales to the largest size that fits the frame without distortion, then copies the rows into the
// middle of a black canvas. Smaller pictures are enlarged too. A 1200 x 800 picture becomes 240 x
// 160, so ox is 0 and oy is 120.
QImage fitted(const QImage& image) {
    constexpr int kW = 240, kH = 400;
    const QImage scaled = image.scaled(kW, kH, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB32);
    QImage out(kW, kH, QImage::Format_RGB32);
    out.fill(QColor(0, 0, 0));
    const int ox = (kW - scaled.width()) / 2;
    const int oy = (kH - scaled.height()) / 2;
    for (int y = 0; y < scaled.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
        // Both images are RGB32 with one QRgb per pixel, so ox counts pixels, not bytes, and a row
        // can be copied whole.
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y + oy)) + ox;
        std::copy(src, src + scaled.width(), dst);
    }
    return out;
}

// Encodes into memory first, so a picture that cannot be encoded leaves the target untouched. The
// error code stays local: callers learn only whether it worked.
bool savePng(const QImage& image, const QString& path) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return false;
    QSaveFile file(path);
    int code = 0;
    return importexport::openForWriting(file, code) && importexport::writeAndCommit(file, png, code);
}

// Shared part of both copiers: checks, load, the target name, save.
QString copyPicture(const QString& source, const QString& targetFolder, bool keepSize,
                    const std::function<QString(const QString&)>& chooseName) {
    if (targetFolder.isEmpty()) return QString();
    // The folder has to exist before chooseName runs, because the chooser of copyPictureAsPng
    // looks for a free name in it.
    if (!QDir().mkpath(targetFolder)) return QString();
    if (!usablePictureSource(source)) return QString();
    const QString name = chooseName(sanitiseFileName(QFileInfo(source).baseName()) + QStringLiteral(".png"));
    const QString target = joinInside(targetFolder, name);
    // A folder that already has the chosen name cannot be replaced by a file, so this ends before
    // the picture is decoded.
    if (target.isEmpty() || QFileInfo(target).isDir()) return QString();
    const QImage image = loadPicture(source);
    if (image.isNull()) return QString();
    if (!savePng(keepSize ? image : fitted(image), target)) return QString();
    return name;
}

}  // namespace

QString userPicturesFolder() { return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation); }

QString copyPictureAsPng(const QString& source, const QString& targetFolder, bool keepSize, bool* ok) {
    if (ok) *ok = false;
    const QString name = copyPicture(source, targetFolder, keepSize,
                                     [&](const QString& n) { return freeFileName(targetFolder, n); });
    if (ok) *ok = !name.isEmpty();
    return name;
}

QString copyPictureAsPngForExport(const QString& source, const QString& targetFolder, bool keepSize,
                                  QSet<QString>& used) {
    const QString name = copyPicture(source, targetFolder, keepSize, [&](const QString& n) {
        // The name ends in ".png", so lastIndexOf finds a dot to put the number before. With
        // "a.png" and "a_1.png" used, the loop returns "a_2.png".
        if (!used.contains(n)) return n;
        const qsizetype dot = n.lastIndexOf(u'.');
        for (int i = 1;; ++i) {
            const QString candidate = n.left(dot) + u'_' + QString::number(i) + n.mid(dot);
            if (!used.contains(candidate)) return candidate;
        }
    });
    // Only a name that was really written is reserved; after a failed copy the next picture may
    // take it.
    if (!name.isEmpty()) used.insert(name);
    return name;
}

// ------------------------------------------------------------------ reader

GPXFormatPrivate::GPXFormatPrivate() = default;

GPXFormatPrivate::~GPXFormatPrivate() { clear(); }

// The photos list holds bare pointers to waypoints deleted here, so it has to be emptied in the
// same step.
void GPXFormatPrivate::clear() {
    qDeleteAll(created);
    created.clear();
    delete currentObject;
    currentObject = nullptr;
    delete currentPoint;
    currentPoint = nullptr;
    photos.clear();
}

// Has to run before each parse: clear drops only objects and photos, and the nesting state of an
// earlier import would otherwise remain. photoFolder, pictureFolder and photosEnabled are left
// alone because import sets them beforehand.
void GPXFormatPrivate::startDocument() {
    clear();
    context = 0;
    textKind = 0;
    expectRoot = true;
    wrongRoot = false;
    lastPulse = 0;
    pulseSeen = false;
    text.resize(0);  // keeps the buffer for the next value
    namespaces_.clear();
    depth_ = 0;
}

namespace {

// A number text of the file: its ASCII characters go to the parser as they
// are, from the stack for short texts; other texts as `encode` gives them.
template <typename Encode>
bool parseNumber(QStringView text, double& value, Encode encode) {
    char ascii[64];
    if (text.size() <= qsizetype(sizeof ascii)) {
        qsizetype n = 0;
        // Stops at the first non-ASCII character; n then stays below text.size() and the encoded
        // path takes over, as it does for texts of more than 64 characters.
        for (; n < text.size() && text[n].unicode() < 0x80; ++n) ascii[n] = char(text[n].unicode());
        if (n == text.size()) return kex::num::parseDouble(std::string_view(ascii, size_t(n)), value);
    }
    return kex::num::parseDouble(encode(text), value);
}

std::string latin1(QStringView text) { return text.toLatin1().toStdString(); }
std::string utf8(QStringView text) { return text.toUtf8().toStdString(); }

// The text kind an element's local name stands for (the text-kind table;
// `atEnd`: also the kinds set by context, which end with their element),
// -1 for other names.
int textKindOf(QStringView local, bool atEnd) {
    switch (local.size()) {
        case 2:
            // hr and photo mean something only inside their extension blocks, so startElement gets
            // -1 for them here and sets kinds 10 and 8 from its own state.
            return atEnd && local == u"hr" ? 10 : -1;
        case 3:
            if (local == u"ele") return 3;
            if (local == u"cmt") return 5;
            return -1;
        case 4:
            if (local == u"name") return 1;
            if (local == u"desc") return 2;
            if (local == u"time") return 4;
            return -1;
        case 5:
            if (local == u"speed") return 6;
            return atEnd && (local == u"Photo" || local == u"photo") ? 8 : -1;
        case 10:
            return local == u"extensions" ? 7 : -1;
        default:
            return -1;
    }
}

}  // namespace

// Fails on a missing, empty or unreadable attribute. lat may already be overwritten when lon
// fails, so the results may be used only after true.
bool GPXFormatPrivate::readLatLon(const QXmlStreamAttributes& a, double& lon, double& lat) {
    const QStringView latText = a.value(QStringLiteral("lat"));
    const QStringView lonText = a.value(QStringLiteral("lon"));
    if (latText.isEmpty() || lonText.isEmpty()) return false;
    if (!parseNumber(latText, lat, latin1)) return false;
    if (!parseNumber(lonText, lon, latin1)) return false;
    // Positions outside the globe (and non-finite texts) are not usable.
    return geocheck::validPosition(lon, lat);
}

// Searches from the innermost declaration outwards, so a prefix declared again in a nested element
// hides the outer one. A name without a colon looks up the default namespace; an undeclared prefix
// gives an empty string, which matches no known namespace.
QString GPXFormatPrivate::resolveNamespace(QStringView qualifiedName) const {
    const qsizetype colon = qualifiedName.indexOf(u':');
    const QStringView prefix = colon < 0 ? QStringView() : qualifiedName.left(colon);
    for (auto it = namespaces_.rbegin(); it != namespaces_.rend(); ++it)
        if (it->prefix == prefix) return it->uri;
    return QString();
}

bool GPXFormatPrivate::startElement(const QString& name, const QXmlStreamAttributes& attributes) {
    ++depth_;
    // Declarations are recorded before the name is resolved, because an element may declare the
    // very prefix it uses. The stored depth lets endElement drop them again. "xmlns:" has 6
    // characters, so "xmlns:gpxtpx" is stored as prefix "gpxtpx".
    for (const QXmlStreamAttribute& a : attributes) {
        const QStringView q = a.qualifiedName();
        if (q == u"xmlns")
            namespaces_.push_back({depth_, QString(), a.value().toString()});
        else if (q.startsWith(u"xmlns:"))
            namespaces_.push_back({depth_, q.mid(6).toString(), a.value().toString()});
    }
    const QStringView local = localName(name);
    // Only the local name of the first element is checked, not its namespace. Returning false
    // stops the parse, and wrongRoot lets import tell this case from other failures.
    if (expectRoot) {
        expectRoot = false;
        if (local != u"gpx") {
            wrongRoot = true;
            return false;
        }
    }
    text.resize(0);  // keeps the buffer for the next value
    double lon = 0.0, lat = 0.0;
    if (local == u"wpt" && context == 0) {
        // Without a usable position the context stays 0, so the texts of this waypoint are not
        // collected and its end tag creates nothing.
        if (readLatLon(attributes, lon, lat)) {
            delete currentObject;
            POI* poi = new POI(1, 1, P2D(lon, lat));
            // Stands in as name and text until the file supplies its own, so a waypoint without a
            // name element is not left blank.
            const QString n = QCoreApplication::translate("GPX Import", "Wegpunkt");
            poi->setName(n);
            poi->setText(2, n);
            currentObject = poi;
            context = 1;
        }
    } else if ((local == u"rte" || local == u"trk") && context == 0) {
        delete currentObject;
        Path* path = new Path(Path::kLine);
        path->setName(QCoreApplication::translate("GPX Import", local == u"rte" ? "Route" : "Track"));
        currentObject = path;
        context = local == u"rte" ? 2 : 3;
        // A heart rate must not carry over from one line to the next. It does carry on across the
        // segments of one track, as trkseg does not reset it.
        pulseSeen = false;
    } else if ((local == u"rtept" && context == 2) || (local == u"trkpt" && context == 4)) {
        // An unusable position leaves the context at 2 or 4 and makes no point, so the matching
        // end tag adds nothing to the line.
        if (readLatLon(attributes, lon, lat)) {
            delete currentPoint;
            currentPoint = new PathPoint();
            currentPoint->setGeoPosition(lon, lat);
            context = local == u"rtept" ? 6 : 5;
        }
    } else if (local == u"trkseg" && context == 3) {
        context = 4;
    }
    // Names without a kind leave textKind as it is. Kind 7 therefore survives wrapper elements
    // inside extensions until a photo or a TrackPointExtension turns up.
    if (const int kind = textKindOf(local, false); kind > 0) textKind = kind;
    if (textKind == 7 && (local == u"Photo" || local == u"photo")) {
        textKind = 8;
    } else if (textKind == 7 && local == u"TrackPointExtension" &&
               resolveNamespace(name) == gpxns::kTrackPointV1) {
        // A heart rate is reached in steps: extensions gives 7, TrackPointExtension 9, hr 10. The
        // namespace is compared by its URI, so the file may use a prefix other than gpxtpx.
        textKind = 9;
    } else if (textKind == 9 && local == u"hr" && resolveNamespace(name) == gpxns::kTrackPointV1) {
        textKind = 10;
    }
    return true;
}

bool GPXFormatPrivate::characters(const QString& chars) {
    // The parser may deliver one text in several pieces, so they are appended; the start and end
    // tags empty the buffer.
    if (wantsCharacters()) text += chars;
    return true;
}

// Stores the collected text in the object or point that context names. Blank text changes nothing,
// so defaults set at the start tag stay. Names and descriptions are stored untrimmed, while
// numbers, times and photo names are trimmed first.
void GPXFormatPrivate::applyText() {
    if (textKind == 0 || context == 0) return;
    const QString trimmedText = text.trimmed();
    if (trimmedText.isEmpty()) return;
    double value = 0.0;
    if (context == 1) {
        POI* poi = static_cast<POI*>(currentObject);
        switch (textKind) {
            case 1:
                poi->setName(text);
                // name, desc and cmt all write text 2, so the one that ends last in the file
                // decides it.
                poi->setText(2, text);
                break;
            case 2:
            case 5:
                poi->setText(2, text);
                break;
            case 3:
                if (parseNumber(trimmedText, value, utf8) && std::isfinite(value)) poi->setHeight(value);
                break;
            case 4: {
                const QDateTime t = QDateTime::fromString(trimmedText, Qt::ISODate);
                if (t.isValid()) poi->setDateTime(t);
                break;
            }
            case 8:
                photos.append({poi, trimmedText});
                break;
            default:
                break;
        }
    } else if ((context == 2 || context == 3) && textKind == 1) {
        // A name inside a usable point has context 5 or 6 and does not get here, so it cannot
        // rename the line.
        currentObject->setName(text);
    } else if ((context == 5 || context == 6) && currentPoint) {
        switch (textKind) {
            case 3:
                if (parseNumber(trimmedText, value, utf8) && std::isfinite(value)) currentPoint->setHeight(value);
                break;
            case 4: {
                const QDateTime t = QDateTime::fromString(trimmedText, Qt::ISODate);
                if (t.isValid()) currentPoint->setDateTime(t);
                break;
            }
            case 6:
                if (parseNumber(trimmedText, value, utf8) && std::isfinite(value)) currentPoint->setSpeed(value);
                break;
            case 10: {
                // C notation: decimal, 0x hexadecimal, leading 0 octal.
                const std::string trimmed = trimmedText.toStdString();
                // strtol reports overflow through errno but does not reset it, so an old value has
                // to be cleared first. "72" gives 72, "0x50" gives 80 and "010" gives 8; "72.5" is
                // refused because end stops at the dot. The range check also keeps the value
                // within int, as lastPulse needs.
                errno = 0;
                char* end = nullptr;
                const long v = std::strtol(trimmed.c_str(), &end, 0);
                if (errno == 0 && end && *end == '\0' && end != trimmed.c_str() && v >= -100000 &&
                    v <= 100000)
                    currentPoint->setPulse(double(v));
                break;
            }
            default:
                break;
        }
    }
}

bool GPXFormatPrivate::endElement(const QString& name) {
    const QStringView local = localName(name);
    // The text of a value element is complete at its end tag.
    const int endKind = textKindOf(local, true);
    // Runs before the context changes below, since applyText picks its target by context. Kind 7
    // is left out because extensions is only a container.
    if (endKind == textKind && textKind != 0 && textKind != 7) applyText();
    text.resize(0);  // keeps the buffer for the next value

    if ((local == u"wpt" && context == 1) || (local == u"trk" && context == 3) ||
        (local == u"rte" && context == 2)) {
        // The cast gives null for a waypoint, which is therefore kept in any case, while a route
        // or track without a single usable point is dropped.
        Path* path = dynamic_cast<Path*>(currentObject);
        if (path && path->pointCount() == 0) {
            delete currentObject;
        } else {
            if (path) path->pointsChanged();
            // Ownership moves to created; currentObject is set to null below so that clear does
            // not delete the object twice.
            created.append(currentObject);
        }
        currentObject = nullptr;
        context = 0;
        textKind = 0;
    } else if (local == u"trkseg" && context == 4) {
        context = 3;
    } else if ((local == u"rtept" && context == 6) || (local == u"trkpt" && context == 5)) {
        context = local == u"rtept" ? 2 : 4;
        textKind = 0;
        // A point without a heart rate repeats the last one seen in its line: 120, none, 125
        // becomes 120, 120, 125. Points before the first reading stay without one.
        if (currentPoint->hasPulse()) {
            lastPulse = int(currentPoint->pulse());
            pulseSeen = true;
        } else if (pulseSeen) {
            currentPoint->setPulse(lastPulse);
        }
        // Contexts 5 and 6 can be reached only through trk or rte, which create a Path, so the
        // static_cast holds.
        static_cast<Path*>(currentObject)->addPoint(*currentPoint, true);
        delete currentPoint;
        currentPoint = nullptr;
    }
    if (endKind == textKind && textKind != 0) textKind = 0;
    // The extension block of the heart rate ends with the point too.
    if (textKind == 9 && local == u"TrackPointExtension") textKind = 0;
    if (endKind == 7) textKind = 0;
    while (!namespaces_.empty() && namespaces_.back().depth == depth_) namespaces_.pop_back();
    // Lowered only after the namespaces were popped, as the loop above compares against the depth
    // of the element that is ending.
    --depth_;
    return true;
}

// Removes only unfinished objects; created stays filled for import to hand over.
bool GPXFormatPrivate::endDocument() {
    delete currentObject;
    currentObject = nullptr;
    delete currentPoint;
    currentPoint = nullptr;
    return true;
}

QString GPXFormatPrivate::errorString() const {
    return wrongRoot ? QStringLiteral("the first element is not gpx") : QStringLiteral("handler stopped");
}

// ------------------------------------------------------------------ format

GPXFormat::GPXFormat() : d_(std::make_unique<GPXFormatPrivate>()) {
    // This is only the default; setCaps replaces the whole set of limits.
    caps_.maxBytes = importexport::kGpxMaxBytes;
}

GPXFormat::~GPXFormat() = default;

bool GPXFormat::import(const QString& file) {
    GPXFormatPrivate& d = *d_;
    const QString photoFolder = photoFolderOf(file);
    // Without a photo folder beside the file, or without a pictures folder to copy into, the
    // waypoints are still imported but their photo names are ignored.
    d.photoFolder = QFileInfo(photoFolder).isDir() ? photoFolder : QString();
    d.pictureFolder = userPicturesFolder();
    d.photosEnabled = !d.photoFolder.isEmpty() && !d.pictureFolder.isEmpty();

    QByteArray bytes;
    XmlReadResult r = readCappedBytes(file, caps_.maxBytes, bytes);
    // Runs even if the file could not be read, because it resets wrongRoot. A value left from an
    // earlier import would otherwise select code 23 below.
    d.startDocument();
    if (r.ok()) r = runXmlSax(bytes, d, caps_);
    // Frees the file's bytes before pictures are decoded, as the parse no longer needs them.
    bytes = QByteArray();
    if (!r.ok()) {
        errorCode = d.wrongRoot ? 23 : importexport::codeOfReadError(r, 24);
        if (!d.wrongRoot) errorDetail = xmlReadReason(r, caps_);
        d.clear();
        return false;
    }
    // Pictures are copied only once the file was read whole.
    if (d.photosEnabled) {
        for (const auto& [poi, name] : d.photos) {
            // A name for which joinInside gives no path, or a copy that fails, costs only the
            // picture; the waypoint is imported all the same.
            const QString source = joinInside(d.photoFolder, name);
            if (source.isEmpty()) continue;
            bool ok = false;
            const QString png = copyPictureAsPng(source, d.pictureFolder, true, &ok);
            if (!ok) continue;
            // The name is read before the draw types change and set again afterwards, so the
            // waypoint ends up with the name from the file.
            const QString keptName = poi->name();
            poi->setDrawType2D(0);
            poi->setDrawType3D(0);
            poi->setName(keptName);
            poi->storePicFileName(d.pictureFolder + u'/' + png);
        }
    }
    // The list points at waypoints that are about to belong to the manager, so it is emptied
    // before they are handed over.
    d.photos.clear();
    GeoObjectManager* gom = GeoObjectManager::instance();
    for (LCGeoObject* object : std::as_const(d.created)) gom->addObject(object);
    // The manager has the objects now; left in the list, they would be deleted by the next clear
    // or by the handler's destructor.
    d.created.clear();
    emit gom->sigObjectListChanged();
    errorCode = 0;
    return true;
}

bool GPXFormat::exportObject(LCGeoObject* object, const QString& file) {
    if (!object) {
        errorCode = 10;
        return false;
    }
    return writeDocument(file, {object}, false);
}

bool GPXFormat::exportAll(const QString& file) { return exportSelection(file, false); }

bool GPXFormat::exportSelection(const QString& file, bool withPhotos) {
    // exportAll comes through here as well, so it writes whatever importexport::selection returns.
    const QList<LCGeoObject*> objects = importexport::selection();
    if (objects.isEmpty()) {
        errorCode = 10;
        return false;
    }
    return writeDocument(file, objects, withPhotos);
}

namespace {

// Converts to UTC before adding the literal Z and drops fractions of a second: 14:30:05 at UTC+2
// is written with the time 12:30:05Z.
QString utcText(const QDateTime& t) { return t.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")); }

void writeNumber(QXmlStreamWriter& w, const char* name, double value, int decimals) {
    w.writeTextElement(QLatin1String(name), QString::fromStdString(kex::num::fixed(value, decimals)));
}

// A height of 0 is ambiguous, so it is written only when it was stored explicitly; any other
// finite height is written either way.
void writeEle(QXmlStreamWriter& w, bool stored, double height) {
    if (!geocheck::finite(height)) return;
    if (stored || height != 0.0) writeNumber(w, "ele", height, 1);
}

void writePathPoint(QXmlStreamWriter& w, const char* element, PathPoint& p, bool withPulse) {
    w.writeStartElement(QLatin1String(element));
    // Nine decimals of a degree of latitude resolve about a tenth of a millimetre.
    w.writeAttribute(QStringLiteral("lat"), QString::fromStdString(kex::num::fixed(p.latitude(), 9)));
    w.writeAttribute(QStringLiteral("lon"), QString::fromStdString(kex::num::fixed(p.longitude(), 9)));
    // GPX 1.1 fixes the order of a point's children: ele comes before time, and extensions comes
    // last.
    writeEle(w, p.hasHeight(), importexport::pointHeight(p));
    if (p.getDateTime().isValid()) w.writeTextElement(QStringLiteral("time"), utcText(p.getDateTime()));
    if (withPulse && p.hasPulse() && geocheck::finite(p.pulse())) {
        w.writeStartElement(QStringLiteral("extensions"));
        w.writeStartElement(QStringLiteral("gpxtpx:TrackPointExtension"));
        writeNumber(w, "gpxtpx:hr", p.pulse(), 0);
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
}

}  // namespace

bool GPXFormat::writeDocument(const QString& file, const QList<LCGeoObject*>& objects, bool withPhotos) {
    QList<POI*> points;
    QList<Path*> lines;
    // Has to be known before the root element is written, since the gpxtpx prefix is declared
    // there. Routes are skipped to match writePathPoint, which gets withPulse only for tracks; if
    // the two rules drifted apart, the prefix could be used undeclared.
    bool pulses = false;
    for (LCGeoObject* o : objects) {
        if (POI* poi = dynamic_cast<POI*>(o)) points.append(poi);
        if (Path* path = dynamic_cast<Path*>(o)) {
            lines.append(path);
            if (!path->exportAsGPXRoute() && path->anyPointHasPulse()) pulses = true;
        }
    }
    QString photoFolder;
    if (withPhotos) {
        photoFolder = photoFolderOf(file);
        const QFileInfo info(photoFolder);
        // If something other than a folder already has that name, the export goes on without
        // photos. A folder that does not exist yet is created by the first copy.
        if (photoFolder.isEmpty() || (info.exists() && !info.isDir())) photoFolder.clear();
    }

    // Opened before anything is built, so an unwritable target fails before a picture is copied.
    // QSaveFile keeps an existing file in place until the commit at the end.
    QSaveFile out(file);
    if (!importexport::openForWriting(out, errorCode)) return false;
    QByteArray document;
    QXmlStreamWriter w(&document);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("gpx"));
    w.writeAttribute(QStringLiteral("xmlns"), gpxns::kGpx11);
    w.writeAttribute(QStringLiteral("xmlns:xsi"), gpxns::kXsi);
    // Prefixes are written here as plain parts of the names, so this one has to match the
    // "gpxtpx:" spelled out in writePathPoint.
    if (pulses) w.writeAttribute(QStringLiteral("xmlns:gpxtpx"), gpxns::kTrackPointV1);
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    w.writeAttribute(
        QStringLiteral("creator"),
        QCoreApplication::translate("GPX Export", "Lumicarta Vistaro", "creator-Attribut in GPX-Dateien"));
    // schemaLocation is a list of pairs, each a namespace followed by the place of its schema, all
    // separated by spaces.
    QString schema = gpxns::kGpx11 + QStringLiteral(" ") + gpxns::kGpx11 + QStringLiteral("/gpx.xsd");
    if (pulses)
        schema += QStringLiteral(" ") + gpxns::kTrackPointV1 + QStringLiteral(" ") +
                  QStringLiteral("http://www.garmin.com/xmlschemas/TrackPointExtensionv1.xsd");
    w.writeAttribute(QStringLiteral("xsi:schemaLocation"), schema);

    QSet<QString> usedPhotoNames;
    for (POI* poi : std::as_const(points)) {
        const P2D geo = poi->geoPosition();
        // Positions off the globe are left out: the file gets no "nan".
        if (!geocheck::validPosition(geo)) continue;
        w.writeStartElement(QStringLiteral("wpt"));
        // In a P2D position y is the latitude and x the longitude.
        w.writeAttribute(QStringLiteral("lat"), QString::fromStdString(kex::num::fixed(geo.y, 9)));
        w.writeAttribute(QStringLiteral("lon"), QString::fromStdString(kex::num::fixed(geo.x, 9)));
        writeEle(w, poi->isHeightSet(), importexport::poiHeight(*poi));
        if (poi->dateTime().isValid()) w.writeTextElement(QStringLiteral("time"), utcText(poi->dateTime()));
        // XML 1.0 cannot carry most control characters, not even escaped, so user text passes
        // through xmlLegalText first.
        w.writeTextElement(QStringLiteral("name"), xmlLegalText(poi->name()));
        bool has2D = false;
        const QString signText = poi->text(0, &has2D);
        if (poi->drawable2D()) w.writeTextElement(QStringLiteral("desc"), xmlLegalText(signText));
        bool hasPicture = false;
        const QString picture = poi->drawable2D() ? poi->picFileName(0, &hasPicture) : QString();
        if (!photoFolder.isEmpty() && hasPicture) {
            // Returns the bare file name, which import later looks up in the folder beside the
            // file. If the copy fails, the extensions block is left out and the waypoint is still
            // written.
            const QString png = copyPictureAsPngForExport(picture, photoFolder, false, usedPhotoNames);
            if (!png.isEmpty()) {
                w.writeStartElement(QStringLiteral("extensions"));
                w.writeTextElement(QStringLiteral("photo"), xmlLegalText(png));
                w.writeTextElement(QStringLiteral("text"),
                                   xmlLegalText(poi->drawable2D() ? signText : QString()));
                w.writeEndElement();
            }
        }
        w.writeEndElement();
    }
    for (Path* path : std::as_const(lines)) {
        const bool route = path->exportAsGPXRoute();
        w.writeStartElement(route ? QStringLiteral("rte") : QStringLiteral("trk"));
        w.writeTextElement(QStringLiteral("name"), xmlLegalText(path->name()));
        // All points go into one segment. Import likewise gathers the segments of a track in one
        // Path, so a track read with several segments is written back with one.
        if (!route) w.writeStartElement(QStringLiteral("trkseg"));
        for (int i = 0; i < path->pointCount(); ++i) {
            PathPoint& p = *path->point(i);
            if (geocheck::validPosition(p.longitude(), p.latitude()))
                writePathPoint(w, route ? "rtept" : "trkpt", p, !route);
        }
        if (!route) w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    if (!importexport::writeAndCommit(out, document, errorCode)) return false;
    errorCode = 0;
    return true;
}

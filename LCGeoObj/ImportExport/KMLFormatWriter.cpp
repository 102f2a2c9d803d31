// The writing half of KMLFormat: the KML document and the KMZ archive.
#include "LCGeoObj/ImportExport/KMLFormat.h"

#include "LCGeoObj/GeoPositionCheck.h"
#include "LCGeoObj/ImportExport/ExportSupport.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "UtilsLib/CappedXmlReader.h"
#include "UtilsLib/FileNameSanitiser.h"
#include "UtilsLib/ZipArchiveWriter.h"
#include "geometry/core/NumberText.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>

#include <cmath>

namespace {

QString number(const std::string& s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

QString coordinate(double v) { return number(kex::num::fixed(v, 8)); }
QString heightText(double v) { return number(kex::num::general(v, 6)); }

// Longitude comes first, then latitude, then height. A missing or non-finite height is written as
// zero, so each tuple has three numbers and our reader takes that zero as a given height.
QString tuple(double lon, double lat, bool hasHeight, double height) {
    return coordinate(lon) + QLatin1Char(',') + coordinate(lat) + QLatin1Char(',') +
           heightText(hasHeight && geocheck::finite(height) ? height : 0.0);
}

// "a.jpg", "a_1.jpg", "a_2.jpg", ... the first not yet taken (case folded).
QString uniqueEntryName(const QString& name, QSet<QString>& taken) {
    // The number goes before the last dot: a second "a.tar.gz" becomes "a.tar_1.gz". A dot in
    // first place does not start a suffix, so ".jpg" turns into ".jpg_1".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    QString candidate = name;
    // The plain name is tried first. With "a.jpg" taken, "A.JPG" counts as a clash and comes out
    // as "A_1.JPG": the set holds case-folded names, the result keeps its own case.
    for (int n = 1; taken.contains(candidate.toCaseFolded()); ++n)
        candidate = base + QLatin1Char('_') + QString::number(n) + suffix;
    taken.insert(candidate.toCaseFolded());
    return candidate;
}

}  // namespace

QString KMLFormat::cdata(const QString& text) {
    // Illegal characters go first: dropping one from between "]]" and ">" could form a new end
    // mark, which the replacement must still see. "a]]>b" becomes a section ending in "a]]"
    // followed by one starting with ">b".
    QString clean = xmlLegalText(text);
    clean.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    return QLatin1String("<![CDATA[") + clean + QLatin1String("]]>");
}

QString KMLFormat::kmlColor(const RGBAColor& colour) {
    // Rounds to the nearest step and clamps before the cast, so that a component outside 0 to 1
    // cannot spill into its neighbour's byte: 0.5 gives 127.5 + 0.5 = 128, while 1.2 gives 306 and
    // is cut to 255.
    auto byte = [](float c) {
        const double v = std::floor(static_cast<double>(c) * 255.0 + 0.5);
        return static_cast<quint32>(v < 0.0 ? 0.0 : (v > 255.0 ? 255.0 : v));
    };
    const quint32 value = byte(colour.a) << 24 | byte(colour.b) << 16 | byte(colour.g) << 8 | byte(colour.r);
    // Zero padding keeps all eight digits when alpha is small: fully transparent red is 000000ff.
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
}

// Besides naming the picture, a KMZ export records it here for packing, so the document has to be
// written before writeKmzFile goes through pictureEntries_.
QString KMLFormat::hrefFor(const QString& picture) {
    if (!kmz_) return picture;
    // Points that share a picture share one archive entry.
    if (auto it = entryOf_.constFind(picture); it != entryOf_.constEnd()) return *it;
    const QFileInfo info(picture);
    if (!info.isFile() || !info.isReadable() || info.size() <= 0)
        return picture;  // not packed: the href stays as the point stores it
    // Only the file name enters the archive, so x/a.jpg and y/a.jpg would collide; the second
    // becomes files/a_1.jpg.
    const QString entry =
        QStringLiteral("files/") + uniqueEntryName(sanitiseFileName(info.fileName()), takenEntries_);
    // The hash answers repeated lookups and the vector keeps the packing order; the two must grow
    // together.
    entryOf_.insert(picture, entry);
    pictureEntries_.emplace_back(picture, entry);
    return entry;
}

int KMLFormat::writeKml(QTextStream& out, QStringList& pictures) {
    return writeKml(out, pictures, importexport::selection());
}

// Points are written in a first pass and paths in a second, each in list order. Objects that are
// skipped still count in the result, which is the size of the list.
int KMLFormat::writeKml(QTextStream& out, QStringList& pictures, const QList<LCGeoObject*>& objects) {
    if (objects.isEmpty()) return 0;
    const QChar nl = QLatin1Char('\n');
    out << "<kml xmlns=\"http://earth.google.com/kml/2.0\">" << nl;
    out << " <Folder>" << nl;
    for (LCGeoObject* object : objects) {
        if (object->geoObjectType() != 0) continue;
        auto* poi = dynamic_cast<POI*>(object);
        if (!poi) continue;
        const P2D geo = poi->geoPosition();
        // Positions off the globe are left out: the file gets no "nan".
        if (!geocheck::validPosition(geo)) continue;
        bool has2D = false;
        const QString text = poi->text(0, &has2D);
        bool colourOk = false;
        RGBAColor textColour = poi->textColor(0, &colourOk);
        if (!colourOk) textColour = RGBAColor(0, 0, 0, 1);
        // Only picture points carry a picture: every sign stores a default
        // picture name, which a text point never shows.
        const QString picture = poi->drawType2D() == 0 ? poi->picFileName(0, nullptr) : QString();
        out << "  <Placemark>" << nl;
        out << "    <name>" << cdata(poi->name()) << "</name>" << nl;
        if (has2D) out << "    <description>" << cdata(text) << "</description>" << nl;
        out << "    <LookAt>" << nl;
        out << "      <longitude>" << coordinate(geo.x) << "</longitude>" << nl;
        out << "      <latitude>" << coordinate(geo.y) << "</latitude>" << nl;
        out << "      <range>500</range>" << nl << "      <tilt>0</tilt>" << nl
            << "      <heading>3</heading>" << nl;
        out << "    </LookAt>" << nl;
        out << "    <Style>" << nl;
        // A text point gets a coloured label, a picture point an icon; with neither, the Style
        // element stays empty.
        if (has2D && picture.isEmpty()) {
            out << "      <LabelStyle>" << nl;
            out << "        <color>" << kmlColor(textColour) << "</color>" << nl;
            out << "        <colorMode>normal</colorMode>" << nl;
            out << "      </LabelStyle>" << nl;
        }
        if (!picture.isEmpty()) {
            out << "      <IconStyle>" << nl << "        <Icon>" << nl;
            out << "          <href>" << cdata(hrefFor(picture)) << "</href>" << nl;
            out << "        </Icon>" << nl << "      </IconStyle>" << nl;
            pictures.append(picture);
        }
        out << "    </Style>" << nl;
        out << "    <Point>" << nl;
        out << "      <coordinates>" << tuple(geo.x, geo.y, poi->isHeightSet(), poi->height())
            << "</coordinates>" << nl;
        out << "    </Point>" << nl << "  </Placemark>" << nl;
    }
    for (LCGeoObject* object : objects) {
        if (object->geoObjectType() != 1) continue;
        auto* path = dynamic_cast<Path*>(object);
        if (!path) continue;
        bool colourOk = false;
        RGBAColor colour = path->pathColor(0, &colourOk);
        if (!colourOk) colour = RGBAColor(0, 0, 0, 1);
        const bool area = path->pathDrawType() == Path::kArea;
        out << "  <Placemark>" << nl;
        out << "    <name>" << cdata(path->name()) << "</name>" << nl;
        out << "    <Style>" << nl;
        if (area) {
            out << "      <PolyStyle>" << nl << "        <color>" << kmlColor(colour) << "</color>" << nl;
            out << "        <colorMode>normal</colorMode>" << nl << "        <fill>1</fill>" << nl
                << "        <outline>1</outline>" << nl << "      </PolyStyle> " << nl;
        } else {
            out << "      <LineStyle>" << nl << "        <color>" << kmlColor(colour) << "</color>" << nl;
            out << "        <width>4</width>" << nl << "      </LineStyle>" << nl;
        }
        out << "    </Style>" << nl;
        const QString indent(area ? 15 : 8, QLatin1Char(' '));
        // Each tuple stands on a line of its own, since white space separates tuples in KML. A
        // path point off the globe is dropped and the rest of the path is kept.
        auto writePoint = [&](int i) {
            const PathPoint* p = path->point(i);
            if (!geocheck::validPosition(p->longitude(), p->latitude())) return;
            out << indent << tuple(p->longitude(), p->latitude(), p->hasHeight(), p->height()) << nl;
        };
        if (area) {
            out << "    <Polygon>" << nl << "      <outerBoundaryIs>" << nl << "        <LinearRing>" << nl
                << "          <coordinates>" << nl;
            for (int i = 0; i < path->pointCount(); ++i) writePoint(i);
            // A KML ring repeats its first point at the end: corners A, B, C are written as A, B,
            // C, A. The count is checked because an empty path has no point 0.
            if (path->pointCount() > 0) writePoint(0);
            out << "          </coordinates>" << nl << "        </LinearRing>" << nl
                << "      </outerBoundaryIs>" << nl << "    </Polygon>" << nl;
        } else {
            out << "    <LineString>" << nl << "      <coordinates>" << nl;
            for (int i = 0; i < path->pointCount(); ++i) writePoint(i);
            out << "      </coordinates>" << nl << "    </LineString>" << nl;
        }
        out << "  </Placemark>" << nl;
    }
    out << " </Folder>" << nl << "</kml>" << nl;
    return static_cast<int>(objects.size());
}

bool KMLFormat::exportAll(const QString& file) {
    // The selection is checked before the file is touched: an empty one
    // leaves an existing file as it was.
    const QList<LCGeoObject*> objects = importexport::selection();
    if (objects.isEmpty()) {
        errorCode = kNothingSelected;
        return false;
    }
    errorCode = kOk;
    kmz_ = file.endsWith(QLatin1String("kmz"), Qt::CaseInsensitive);
    // Entries left from an earlier export by the same object would be packed again and push new
    // pictures to numbered names.
    entryOf_.clear();
    pictureEntries_.clear();
    takenEntries_.clear();
    return kmz_ ? writeKmzFile(file, objects) : writeKmlFile(file, objects);
}

bool KMLFormat::writeKmlFile(const QString& file, const QList<LCGeoObject*>& objects) {
    QSaveFile out(file);
    if (!importexport::openForWriting(out, errorCode)) return false;
    QTextStream stream(&out);
    stream.setEncoding(QStringConverter::Utf8);
    QStringList pictures;
    writeKml(stream, pictures, objects);
    // The stream buffers, so a failed write may show in its status only after the flush; the
    // commit must come later still.
    stream.flush();
    if (stream.status() != QTextStream::Ok) {
        errorCode = kCannotWrite;
        return false;  // the save file is dropped, an old file stays
    }
    return importexport::commit(out, errorCode);
}

bool KMLFormat::writeKmzFile(const QString& file, const QList<LCGeoObject*>& objects) {
    // The document is built in memory first, because writing it is what fills pictureEntries_ and
    // because it goes into the archive as a single entry. The inner block ends the stream and
    // buffer before the bytes are used.
    QByteArray document;
    {
        QBuffer buffer(&document);
        buffer.open(QIODevice::WriteOnly);
        QTextStream stream(&buffer);
        stream.setEncoding(QStringConverter::Utf8);
        QStringList pictures;
        writeKml(stream, pictures, objects);
        stream.flush();
    }
    QSaveFile out(file);
    if (!importexport::openForWriting(out, errorCode)) return false;
    const QDateTime now = QDateTime::currentDateTime();
    ZipArchiveWriter zip(&out);
    zip.addEntry("doc.kml", document, now);
    for (const auto& [source, entry] : pictureEntries_) {
        // A picture that vanished or cannot be read since is left out.
        QFile picture(source);
        if (!picture.open(QIODevice::ReadOnly)) continue;
        const QByteArray data = picture.readAll();
        // A short read shows as a size mismatch; packing it would store a cut-off picture.
        if (data.isEmpty() || data.size() != picture.size()) continue;
        zip.addEntry(entry.toUtf8(), data, now);
    }
    // The archive must be finished while the save file is still open, before the commit moves it
    // into place.
    if (!zip.close()) {
        errorCode = kCannotWrite;
        return false;  // the save file is dropped, no archive is left
    }
    return importexport::commit(out, errorCode);
}

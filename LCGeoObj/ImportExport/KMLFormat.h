#pragma once
// KML 2.0 documents and KMZ archives: writes the selected points, lines and
// areas as placemarks, and reads the placemarks of a document (or of every
// document in an archive) back as text points and lines.
//
// Writing: a name ending in "kmz" (any case) gives a KMZ archive holding
// "doc.kml" and the pictures of picture points as "files/<unique name>"
// (the document's hrefs point there); any other name a plain KML file. Both
// are saved whole or not at all.
//
// Reading: the content decides between KMZ and KML. Files and archive entries
// are capped in size, depth and element count; nothing is added to the
// project unless the whole import succeeded. The reader's element tree lives
// in KmlReader.h.

#include "LCGeoObj/ImportExport/BaseFormat.h"
#include "geometry/core/RGBAColor.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

class LCGeoObject;
class QTextStream;

class KMLFormat : public BaseFormat {
public:
    // Caps of the reader: a KML file (read piece by piece, so as large as
    // real exports get), all entries of an archive together (each entry is
    // unpacked into memory, so it is held to that cap too), and the element
    // tree (placemarks are dropped once built: the count bounds time only).
    static constexpr qint64 kMaxDocumentBytes = qint64(512) << 20;
    static constexpr qint64 kMaxArchiveBytes = qint64(256) << 20;
    static constexpr int kMaxDepth = 256;
    static constexpr qint64 kMaxElements = 64'000'000;

    bool exportAll(const QString& file) override;
    bool import(const QString& file) override;

    // Writes the document for the selected objects to the stream and appends
    // the picture file names of picture points to `pictures` (one per point,
    // in the order written). Returns the number of selected objects; with
    // none, nothing is written and 0 returned.
    int writeKml(QTextStream& out, QStringList& pictures);
    // "aabbggrr" in lower-case hex: opaque red is ff0000ff.
    static QString kmlColor(const RGBAColor& colour);
    // True when the file holds a ZIP archive.
    static bool isZipArchive(const QString& file);

    // Text for a CDATA section: characters XML does not allow dropped and
    // every "]]>" split across two sections, so that no text can end the
    // section early. The result includes the section markers.
    static QString cdata(const QString& text);

private:
    int writeKml(QTextStream& out, QStringList& pictures, const QList<LCGeoObject*>& objects);
    bool writeKmlFile(const QString& file, const QList<LCGeoObject*>& objects);
    bool writeKmzFile(const QString& file, const QList<LCGeoObject*>& objects);
    // The href written for a picture: the stored name in a KML file, the
    // archive entry in a KMZ (readable pictures only).
    QString hrefFor(const QString& picture);

    bool kmz_ = false;
    QHash<QString, QString> entryOf_;                          // picture file -> archive entry
    std::vector<std::pair<QString, QString>> pictureEntries_;  // in order of first use
    QSet<QString> takenEntries_;                               // entry names, case folded
};

#pragma once
// GPX 1.1 files: waypoints as point objects, routes and tracks as lines.
// Heart rates travel in the TrackPointExtension v1, photos of waypoints in a
// small extension of our own (a picture file beside the GPX file, in the
// folder named like the file without ".gpx").
//
// Reading: every object is created first and added to GeoObjectManager only
// after the whole file was read without error (then sigObjectListChanged is
// emitted once); a failed read adds nothing and copies no picture. Codes:
// 23 the first element is not "gpx", 21 larger than the caps allow, 24 any
// other failure. Writing goes through a QSaveFile: 10 nothing to write, 20
// the file cannot be opened, 22 the file cannot be committed.

#include <QSet>
#include <QString>

#include <memory>

#include "LCGeoObj/ImportExport/BaseFormat.h"
#include "UtilsLib/CappedXmlReader.h"

class GPXFormatPrivate;
class LCGeoObject;

namespace gpxns {
extern const QString kGpx11;         // default namespace of written files
extern const QString kXsi;           // XML Schema instance
extern const QString kTrackPointV1;  // Garmin's TrackPointExtension v1
}  // namespace gpxns

class GPXFormat : public BaseFormat {
public:
    GPXFormat();
    ~GPXFormat() override;

    bool exportObject(LCGeoObject* object, const QString& file) override;
    bool exportAll(const QString& file) override;
    bool import(const QString& file) override;

    bool exportSelection(const QString& file, bool withPhotos);

    // Reader limits (tests lower them).
    void setCaps(const XmlCaps& caps) { caps_ = caps; }
    const XmlCaps& caps() const { return caps_; }

protected:
    bool writeDocument(const QString& file, const QList<LCGeoObject*>& objects, bool withPhotos);

private:
    std::unique_ptr<GPXFormatPrivate> d_;
    XmlCaps caps_;
};

// Copies a picture as PNG into the folder under the source's base name (the
// file name up to its first dot) + ".png"; a name that is taken gets a
// number ("a_1.png"): nothing in the folder is replaced or deleted. keepSize
// false fits the picture into 240 x 400 pixels, centred on opaque black.
// Returns the bare file name written and sets *ok; empty when the folder
// cannot be made, the source is missing, not a regular file, larger than
// 64 MiB or no readable picture, or the PNG cannot be saved.
QString copyPictureAsPng(const QString& source, const QString& targetFolder, bool keepSize, bool* ok);

// As above for an export folder the export owns: the PNG replaces a file of
// that name left by an earlier export, but two pictures of one export never
// share a name (`used` holds the names this export already wrote).
QString copyPictureAsPngForExport(const QString& source, const QString& targetFolder, bool keepSize,
                                  QSet<QString>& used);

// The user's pictures folder (empty when the platform names none).
QString userPicturesFolder();

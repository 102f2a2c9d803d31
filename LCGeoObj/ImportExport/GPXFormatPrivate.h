#pragma once
// The SAX handler of the GPX reader (see GPXFormat.h). It owns the objects
// it creates until the format hands them to GeoObjectManager.

#include <QList>
#include <QPair>
#include <QString>

#include <vector>

#include "UtilsLib/CappedXmlReader.h"

class LCGeoObject;
class PathPoint;
class POI;

class GPXFormatPrivate : public XmlSaxHandler {
public:
    GPXFormatPrivate();
    ~GPXFormatPrivate() override;

    void startDocument();
    bool startElement(const QString& name, const QXmlStreamAttributes& attributes) override;
    bool endElement(const QString& name) override;
    bool characters(const QString& text) override;
    bool wantsCharacters() const override { return textKind != 0 && context != 0; }
    bool endDocument() override;
    QString errorString() const override;
    // Deletes every object created and the unfinished ones.
    void clear();

    QList<LCGeoObject*> created;  // in the order their elements ended
    LCGeoObject* currentObject = nullptr;
    PathPoint* currentPoint = nullptr;
    // 0 nothing, 1 wpt, 2 rte, 3 trk, 4 trkseg, 5 trkpt, 6 rtept
    int context = 0;
    // 1 name, 2 desc, 3 ele, 4 time, 5 cmt, 6 speed, 7 extensions, 8 photo,
    // 9 TrackPointExtension, 10 hr
    int textKind = 0;
    bool expectRoot = true;
    bool wrongRoot = false;
    QString photoFolder;
    QString pictureFolder;
    bool photosEnabled = false;
    int lastPulse = 0;
    bool pulseSeen = false;
    // Photos named by waypoints, copied after a successful read.
    QList<QPair<POI*, QString>> photos;

private:
    // Namespace declarations in scope, innermost last. Prefixes are
    // resolved here rather than by the parser, so that a file using a
    // prefix it never declares is still read (its elements by local name).
    struct NamespaceDeclaration {
        int depth;
        QString prefix;  // empty for the default namespace
        QString uri;
    };
    QString resolveNamespace(QStringView qualifiedName) const;
    std::vector<NamespaceDeclaration> namespaces_;
    int depth_ = 0;

    static bool readLatLon(const QXmlStreamAttributes& a, double& lon, double& lat);
    void applyText();
    QString text;  // text of the current value element
};

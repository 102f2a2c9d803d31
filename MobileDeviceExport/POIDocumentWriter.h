#pragma once
// The process-wide writer of a POI document: an XML file of named boxes in
// layers, each layer with its level (0-15), its metres per pixel and the
// distance range in which it is shown. Calls come in this order:
//
//   POIDocumentWriter& w = POIDocumentWriter::instance();
//   w.open(folder + "/build.xml");
//   w.defineLayer(0, 10, 1000, 5);
//   w.beginData();
//   w.addPOI(0, "bild.jpg", BBox2D(p, q));
//   w.close();                       // the file appears complete or not at all
//
// Each call that fails returns false and leaves its reason in errorText();
// an out-of-order call changes nothing.

#include "geometry/core/BBox2D.h"

#include <QString>

#include <memory>

class QSaveFile;
class QXmlStreamWriter;

class POIDocumentWriter {
public:
    static POIDocumentWriter& instance();
    POIDocumentWriter();
    ~POIDocumentWriter();
    POIDocumentWriter(const POIDocumentWriter&) = delete;
    POIDocumentWriter& operator=(const POIDocumentWriter&) = delete;

    bool open(const QString& file);
    // level 0-15, metres per pixel > 0, 0 < smallest distance <= largest.
    bool defineLayer(int level, int metresPerPixel, int largestDistance, int smallestDistance);
    bool beginData();
    // One element in a defined layer (by its level).
    bool addPOI(int layer, const QString& name, const BBox2D& position);
    // Writes the file in place of an older one; false (and no file) after
    // a write failure.
    bool close();
    // Drops an open document without writing it.
    void cancel();
    const QString& errorText() const { return error_; }

private:
    enum State { Closed, Layers, Data };
    bool fail(const QString& text);

    State state_ = Closed;
    unsigned layers_ = 0;  // bit per defined level
    std::unique_ptr<QSaveFile> file_;
    std::unique_ptr<QXmlStreamWriter> xml_;
    QString error_;
};

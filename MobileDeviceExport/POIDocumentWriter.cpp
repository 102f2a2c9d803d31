/*
 * Streams the XML into a QSaveFile, so the target name changes only when close() commits. A
 * three-value state decides which calls are accepted: open() enters the layer section, beginData()
 * swaps it for the data section, and close() or cancel() returns to closed. The layer bit mask
 * filled by defineLayer() is what addPOI() checks its layer against. Arguments are tested before
 * anything is emitted, so a refused layer or box leaves the XML as it was.
 */
#include "MobileDeviceExport/POIDocumentWriter.h"

#include "geometry/core/NumberText.h"

#include <QSaveFile>

#include <cmath>
#include <QXmlStreamWriter>

POIDocumentWriter& POIDocumentWriter::instance()
{
    static POIDocumentWriter writer;
    return writer;
}

// Defined here because deleting the unique_ptr members needs the complete types, which the header
// only forward-declares.
POIDocumentWriter::POIDocumentWriter() = default;
POIDocumentWriter::~POIDocumentWriter() { cancel(); }

// Returns false so that a caller can record the reason and leave in one statement. The text stays
// until another failure replaces it or an open() succeeds.
bool POIDocumentWriter::fail(const QString& text)
{
    error_ = text;
    return false;
}

bool POIDocumentWriter::open(const QString& file)
{
    if (state_ != Closed) return fail(QStringLiteral("Es ist bereits ein Dokument geöffnet."));
    auto out = std::make_unique<QSaveFile>(file);
    if (file.isEmpty() || !out->open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Die Datei %1 kann nicht angelegt werden.").arg(file));
    // The members are set only after the file has opened, so a failed open() leaves the state
    // closed. The XML writer keeps a plain pointer to the file, which must therefore outlive it.
    file_ = std::move(out);
    xml_ = std::make_unique<QXmlStreamWriter>(file_.get());
    xml_->setAutoFormatting(true);
    xml_->writeStartDocument();
    xml_->writeStartElement(QStringLiteral("POIDocument"));
    xml_->writeStartElement(QStringLiteral("Layers"));
    state_ = Layers;
    layers_ = 0;
    error_.clear();
    return true;
}

bool POIDocumentWriter::defineLayer(int level, int metresPerPixel, int largestDistance, int smallestDistance)
{
    if (state_ != Layers) return fail(QStringLiteral("Ebenen können nur vor den Daten festgelegt werden."));
    if (level < 0 || level > 15) return fail(QStringLiteral("Ungültige Ebene %1.").arg(level));
    // One bit per level: level 3 is 1 << 3 = 8, so defining levels 0 and 3 gives 9, and a second
    // level 3 is refused.
    if (layers_ & (1u << level)) return fail(QStringLiteral("Die Ebene %1 ist bereits festgelegt.").arg(level));
    if (metresPerPixel <= 0) return fail(QStringLiteral("Ungültige Auflösung %1.").arg(metresPerPixel));
    if (smallestDistance <= 0 || smallestDistance > largestDistance)
        return fail(QStringLiteral("Ungültiger Entfernungsbereich %1 bis %2.").arg(smallestDistance).arg(largestDistance));
    xml_->writeEmptyElement(QStringLiteral("Layer"));
    xml_->writeAttribute(QStringLiteral("level"), QString::number(level));
    xml_->writeAttribute(QStringLiteral("metresPerPixel"), QString::number(metresPerPixel));
    xml_->writeAttribute(QStringLiteral("largestDistance"), QString::number(largestDistance));
    xml_->writeAttribute(QStringLiteral("smallestDistance"), QString::number(smallestDistance));
    layers_ |= 1u << level;
    return true;
}

bool POIDocumentWriter::beginData()
{
    if (state_ != Layers) return fail(QStringLiteral("Kein Dokument in der Ebenendefinition."));
    if (!layers_) return fail(QStringLiteral("Es ist keine Ebene festgelegt."));
    xml_->writeEndElement();  // Layers
    xml_->writeStartElement(QStringLiteral("Data"));
    state_ = Data;
    return true;
}

bool POIDocumentWriter::addPOI(int layer, const QString& name, const BBox2D& position)
{
    if (state_ != Data) return fail(QStringLiteral("Punkte können nur im Datenteil geschrieben werden."));
    if (layer < 0 || layer > 15 || !(layers_ & (1u << layer)))
        return fail(QStringLiteral("Die Ebene %1 ist nicht festgelegt.").arg(layer));
    const P2D lo = position.min, hi = position.max;
    // A NaN fails the ordered comparison, but an infinite corner can pass it and is caught by
    // isfinite. Equal corners are accepted, so a box may be a single point.
    if (!(lo.x <= hi.x && lo.y <= hi.y) || !std::isfinite(lo.x) || !std::isfinite(lo.y) || !std::isfinite(hi.x) ||
        !std::isfinite(hi.y))
        return fail(QStringLiteral("Ungültiger Bereich für %1.").arg(name));
    const auto n = [](double v) { return QString::fromStdString(kex::num::shortest(v)); };
    xml_->writeEmptyElement(QStringLiteral("POI"));
    xml_->writeAttribute(QStringLiteral("layer"), QString::number(layer));
    xml_->writeAttribute(QStringLiteral("name"), name);
    xml_->writeAttribute(QStringLiteral("minX"), n(lo.x));
    xml_->writeAttribute(QStringLiteral("minY"), n(lo.y));
    xml_->writeAttribute(QStringLiteral("maxX"), n(hi.x));
    xml_->writeAttribute(QStringLiteral("maxY"), n(hi.y));
    return true;
}

bool POIDocumentWriter::close()
{
    if (state_ == Closed) return fail(QStringLiteral("Es ist kein Dokument geöffnet."));
    if (state_ == Layers) xml_->writeEndElement();  // Layers
    else xml_->writeEndElement();                    // Data
    xml_->writeEndElement();                         // POIDocument
    xml_->writeEndDocument();
    // After an XML write error the commit is skipped, and destroying the uncommitted QSaveFile
    // discards its data. The name is read before file_ is reset because the message needs it.
    const bool written = !xml_->hasError() && file_->commit();
    const QString name = file_->fileName();
    xml_.reset();
    file_.reset();
    state_ = Closed;
    return written ? true : fail(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(name));
}

void POIDocumentWriter::cancel()
{
    xml_.reset();
    if (file_) file_->cancelWriting();
    file_.reset();
    state_ = Closed;
}

/*
 * Imports points from comma-separated text for two variants that differ in the traits they pass to
 * the shared base. import checks size and suffix, parses the whole file into records and sorts
 * them by whether they lie within the current map. Depending on the counts it asks the user up to
 * two questions, whose answers may shorten or empty the list or end the import. What remains
 * becomes POI objects in the GeoObjectManager, under a progress display that can be cancelled.
 * errorCode holds the result.
 */
#include "LCGeoObj/ImportExport/PointListFormat.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <memory>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ImportExport/ImportProgress.h"
#include "LCGeoObj/POI.h"
#include "UtilsLib/CappedXmlReader.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "coords/CoordManager.h"
#include "geometry/core/BBox2D.h"
#include "geometry/core/NumberText.h"

namespace {

// The ASC variant warns about a malformed file and moves its progress bar in steps; the CSV
// variant reports the error code alone and moves the bar with each point.
const PointListFormat::Traits kAsc{"ASCFormat", "asc", true, "Import von %n POI(s).", true};
const PointListFormat::Traits kCsv{"CSVFormat", "csv", false, "Import von %n POI(s)", false};

bool numberIn(const QString& text, float low, float high, float& value) {
    float v = 0.0f;
    // The range test is negated as a whole so that NaN, which fails both comparisons, is refused.
    // value changes on success alone.
    if (!kex::num::parseFloat(text.toStdString(), v) || !(v >= low && v <= high)) return false;
    value = v;
    return true;
}

// The rectangle of the current product's current 2D data set in 2D-map
// grid coordinates; false without one.
bool currentMapArea(BBox2D& area) {
    const Product* product = Product::current();
    const DataSet2D* set = product ? product->getDataSet2D(product->getCurrentDataSet2D()) : nullptr;
    if (!set) return false;
    area = BBox2D(P2D(set->coordLUX, set->coordLUY), P2D(set->coordROX, set->coordROY));
    return true;
}

}  // namespace

ASCFormat::ASCFormat() : PointListFormat(kAsc) {}
CSVFormat::CSVFormat() : PointListFormat(kCsv) {}

QString PointListFormat::text(const char* source, int n) const {
    return QCoreApplication::translate(traits_.context, source, nullptr, n);
}

int PointListFormat::ask(const QString& question) const {
    return Prompt::question(nullptr, text("Rückfrage"), question,
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
}

bool PointListFormat::exportAll(const QString&) {
    errorCode = kOk;
    return true;
}

// Expects lines such as 11.57,48.14,"Town hall". At the first bad line it returns false; records
// may then hold earlier lines, which import does not use.
bool PointListFormat::parseRecords(const QByteArray& bytes, QList<Record>& records) {
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0) end = bytes.size();
        QByteArray raw = bytes.mid(at, end - at);
        at = end + 1;
        if (raw.endsWith('\r')) raw.chop(1);
        const QString line = QString::fromLatin1(raw);
        const qsizetype comma = line.indexOf(u',');
        // Lines without a comma, or starting with one, are passed over, which covers blank lines
        // and plain headings. With a comma further on, the line has to be complete, or the whole
        // file is refused.
        if (comma <= 0) continue;
        Record r;
        if (!numberIn(line.left(comma), 1.0f, 30.0f, r.lon)) return false;
        const QString rest = line.mid(comma + 1, 200);
        const qsizetype second = rest.indexOf(u',');
        if (second <= 0 || !numberIn(rest.left(second), 30.0f, 70.0f, r.lat)) return false;
        const QString name = rest.mid(second + 1, 200);
        // The length test catches a name that is one single quote, which would count as both the
        // opening and the closing one. Two quotes give an empty name, which is accepted.
        if (name.size() < 2 || !name.startsWith(u'"') || !name.endsWith(u'"')) return false;
        r.name = name.mid(1, name.size() - 2);
        records << r;
    }
    return true;
}

bool PointListFormat::formatError() {
    if (traits_.warnOnFormatError)
        Prompt::warning(nullptr, text("Fehler"),
                        text("ASCII-POI-Datei konnte nicht korrekt interpretiert werden!"));
    errorCode = kReadWriteError;
    return false;
}

bool PointListFormat::noRecords() {
    Prompt::warning(nullptr, text("Hinweis"), text("ASCII-POI-Datei enthält keine verwertbaren Datensätze!"));
    errorCode = kOtherError;
    return false;
}

bool PointListFormat::import(const QString& file) {
    const QFileInfo info(file);
    // A missing file has size 0 here and so passes; with a fitting suffix it ends in formatError
    // once the read fails.
    if (info.size() > kMaxBytes) {
        Prompt::warning(nullptr, text("Fehler"),
                        text("Datei zu groß. Es können nur Dateien bis zu einer maximalen Größe von 50 MB "
                             "eingelesen werden."));
        errorCode = kOtherError;
        return false;
    }
    if (info.suffix().toLower() != QLatin1String(traits_.suffix)) {
        errorCode = kWrongFormat;
        return false;
    }
    BBox2D area;
    const bool haveArea = currentMapArea(area);
    QByteArray bytes;
    QList<Record> records;
    if (!readCappedBytes(file, kMaxBytes, bytes).ok() || !parseRecords(bytes, records)) return formatError();
    bytes = QByteArray();

    // Points outside the map: compared with the map area in the 2D map's
    // grid coordinates, the frame its corners are given in.
    const CoordManager* cm = CoordManager::instance();
    // Without a current data set there is nothing to compare with: the records all go to inside,
    // and neither map question is asked.
    QList<Record> inside, outside;
    for (const Record& r : std::as_const(records))
        (!haveArea || area.contains(cm->convertGeoTo2D(r.lon, r.lat, false)) ? inside : outside) << r;
    const int n = int(records.size());
    const int k = int(outside.size());
    // Yes drops the outside points, No keeps the full list, and another answer ends the import
    // with kOk and nothing added.
    if (k > 0 && k < n) {
        const int answer = ask(
            text("Die Datei enthält %n POI(s), von denen allerdings %1 außerhalb der aktuellen Karte liegen. "
                 "Sollen diese entfernt werden?",
                 n)
                .arg(k));
        if (answer == QMessageBox::Yes) {
            records = inside;
        } else if (answer != QMessageBox::No) {
            errorCode = kOk;
            return true;
        }
    } else if (k == n && n > 0) {
        // The sense is reversed here: Yes loads the points, while No empties the list and so leads
        // to the noRecords warning.
        const int answer = ask(text(
            "Die Datei enthält %n POI(s), von denen allerdings keine innerhalb der aktuellen Karte liegen. "
            "Sollen diese trotzdem geladen werden?",
            n));
        if (answer == QMessageBox::No) {
            records.clear();
        } else if (answer != QMessageBox::Yes) {
            errorCode = kOk;
            return true;
        }
    }
    const int count = int(records.size());
    // Counts what the map question left: of 1200 points with 900 outside, Yes leaves 300 and this
    // question is skipped. The limits are tested from the largest down, so 6000 gets the text for
    // more than 5000.
    if (count > 500) {
        const char* question =
            count > 10000
                ? "Die Zahl der POIs in dieser Datei ist mit %1 so groß, dass das System völlig überfordert "
                  "wäre und instabil werden könnte.\nWollen Sie diese Datei dennoch öffnen?"
            : count > 5000
                ? "Die Zahl der POIs in dieser Datei ist mit %1 so groß, dass sie nicht sinnvoll genutzt "
                  "werden können.\nWollen Sie diese Datei dennoch öffnen?"
            : count > 1000
                ? "Die Zahl der POIs in dieser Datei ist mit %1 so groß, dass sie von dieser Software nur "
                  "schwer bewältigt werden kann.\nWollen Sie diese Datei dennoch öffnen?"
                : "Die Zahl der POIs in dieser Datei ist mit %1 so groß, dass das Einladen recht lange "
                  "dauern kann.\nWollen Sie diese Datei dennoch öffnen?";
        const int answer = ask(text(question).arg(count));
        if (answer == QMessageBox::No) {
            records.clear();
        } else if (answer != QMessageBox::Yes) {
            errorCode = kOk;
            return true;
        }
    }
    if (records.isEmpty()) return noRecords();

    const int total = int(records.size());
    const std::unique_ptr<ImportProgress> progress =
        ImportProgress::create(text(traits_.progressLabel, total), text("Abbrechen"), total);
    GeoObjectManager* gom = GeoObjectManager::instance();
    // Limits the bar to 150 updates at most: 1500 points give a step of 11 and 137 updates, fewer
    // than 150 points a step of 1.
    const int step = total / 150 + 1;
    for (int i = 0; i < total; ++i) {
        // Records are added from the last to the first.
        const Record& r = records[total - 1 - i];
        auto* poi = new POI(1, 1);
        poi->setGeoPosition(P2D(r.lon, r.lat));
        poi->setText(2, r.name);
        gom->addObject(poi);
        if (traits_.progressInSteps) {
            if (i % step == 0) {
                progress->setValue(i + 1);
                // Lets the display repaint and a click on the cancel button get through to
                // wasCanceled.
                QCoreApplication::processEvents();
            }
        } else {
            progress->setValue(i + 1);
            if (i % 10 == 0) QCoreApplication::processEvents();
        }
        // Points added before the cancel stay, and the import still ends with kOk.
        if (progress->wasCanceled()) break;
    }
    errorCode = kOk;
    return true;
}

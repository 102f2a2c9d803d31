#pragma once
// The import and the export facade: pick a format class by number, run one
// operation on a fresh format object, keep its error code as the last error
// and delete it again.
//
// Import numbers: 0 GPX, 1 OVL, 2 and 10 KML/KMZ, 3 PTH, 4 SGN, 5 ASCII,
// 6 XOL, 7 ASC, 8 CSV, 9 CRS, 11 TCX, 12 LOG.
// Export numbers: 0 GPX, 1 OVL, 2 and 9 KML/KMZ, 3 PTH, 4 ASCII (geographic),
// 5 ASCII (LUREF), 6 XOL (no writer: false with 11), 7 CRS, 8 SGN, 10 TCX
// (exportAll only). Any other number is outside the tables: a call with it
// returns false and leaves the last error as it was.

#include <QString>

class BaseFormat;
class LCGeoObject;

class ImportFacade {
public:
    static ImportFacade* instance();
    bool import(int formatIndex, const QString& file);
    int lastError() const { return lastError_; }
    // The format's reason for the last refusal (empty when it gave none).
    const QString& lastErrorDetail() const { return lastErrorDetail_; }

private:
    ImportFacade() = default;
    int lastError_ = 0;
    QString lastErrorDetail_;
};

class ExportFacade {
public:
    static ExportFacade* instance();
    bool exportAll(int formatIndex, const QString& file);
    // The file comes before the object here; the format takes the object first.
    bool exportObject(int formatIndex, const QString& file, LCGeoObject* object);
    int lastError() const { return lastError_; }

private:
    ExportFacade() = default;
    int lastError_ = 0;
};

// ---- Registration point of the KML/KMZ format ---------------------------------------
// The KML/KMZ rows (import 2 and 10, export 2 and 9) create their format
// object through this function; it is defined beside the KML format
// (KMLFormatReader.cpp).
BaseFormat* createKmlFormat();

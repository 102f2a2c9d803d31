#pragma once
// The import and the export facade: pick a format class by number, run one
// operation on a fresh format object, keep its error code as the last error
// and delete it again.
//
// Import numbers: 0 GPX, 1 OVL, 2 and 10 KML/KMZ, 6 XOL, 9 CRS, 11 TCX, 12 LOG.
// Export numbers: 0 GPX, 1 OVL, 2 and 9 KML/KMZ, 6 XOL (no writer: false
// with 11), 7 CRS, 10 TCX (exportAll only).
// The numbers of the text and sign formats (import 3-5, 7, 8; export 3-5, 8)
// are reserved for those formats and count as outside the tables until they
// are built: a call with them returns false and leaves the last error as it
// was, like a number outside the table.

#include <QString>

class BaseFormat;
class LCGeoObject;

class ImportFacade {
public:
    static ImportFacade* instance();
    bool import(int formatIndex, const QString& file);
    int lastError() const { return lastError_; }

private:
    ImportFacade() = default;
    int lastError_ = 0;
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
// object through this function. Its definition belongs to the KML format's
// source; until that exists, KmlFormatPlaceholder.cpp defines it to return
// null and those rows report "not available" (false, last error 50). The KML
// branch deletes KmlFormatPlaceholder.cpp when it adds its definition.
BaseFormat* createKmlFormat();

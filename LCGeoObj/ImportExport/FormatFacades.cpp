/*
 * Maps a format number to a factory function and runs a single import or export on the object it
 * makes. Both facades pass their own table and a lambda to runOnFormat, which creates the format,
 * runs the lambda, copies the error state out and destroys the format. No format state survives
 * from one call to the next; only the last error stays in the facade.
 */
#include "LCGeoObj/ImportExport/FormatFacades.h"

#include "LCGeoObj/ImportExport/ASCIIFormat.h"
#include "LCGeoObj/ImportExport/BaseFormat.h"
#include "LCGeoObj/ImportExport/CRSFormat.h"
#include "LCGeoObj/ImportExport/GPXFormat.h"
#include "LCGeoObj/ImportExport/LOGFormat.h"
#include "LCGeoObj/ImportExport/OVLFormat.h"
#include "LCGeoObj/ImportExport/PTHFormat.h"
#include "LCGeoObj/ImportExport/PointListFormat.h"
#include "LCGeoObj/ImportExport/SGNFormat.h"
#include "LCGeoObj/ImportExport/TCXFormat.h"
#include "LCGeoObj/ImportExport/XOLFormat.h"

#include <memory>

namespace {

using Factory = BaseFormat* (*)();

BaseFormat* makeGpx() { return new GPXFormat(); }
BaseFormat* makeCrs() { return new CRSFormat(); }
BaseFormat* makeTcx() { return new TCXFormat(); }
BaseFormat* makePth() { return new PTHFormat(); }
BaseFormat* makeSgn() { return new SGNFormat(); }
BaseFormat* makeAsc() { return new ASCFormat(); }
BaseFormat* makeCsv() { return new CSVFormat(); }
BaseFormat* makeAscii() { return new ASCIIFormat(); }
BaseFormat* makeLurefAscii() {
    auto* format = new ASCIIFormat();
    // Mode 3 is all that separates export number 5 from number 4.
    format->setMode(3);
    return format;
}
BaseFormat* makeOvl() { return new OVLFormat(); }
BaseFormat* makeXol() { return new XOLFormat(); }
BaseFormat* makeLog() { return new LOGFormat(); }

// Rows are found by `number`, not by their place in the table. Import and export numbers are
// separate sets: 4 is SGN on import but ASCII on export, and 10 is KML on import but TCX on
// export.
struct Row {
    int number;
    Factory make;  // null result: the format is not available
};

const Row kImportRows[] = {{0, makeGpx},  {1, makeOvl},          {2, createKmlFormat}, {3, makePth},
                           {4, makeSgn},  {5, makeAscii},        {6, makeXol},         {7, makeAsc},
                           {8, makeCsv},  {9, makeCrs},          {10, createKmlFormat}, {11, makeTcx},
                           {12, makeLog}};
const Row kExportRows[] = {{0, makeGpx},   {1, makeOvl},         {2, createKmlFormat}, {3, makePth},
                           {4, makeAscii}, {5, makeLurefAscii},  {6, makeXol},         {7, makeCrs},
                           {8, makeSgn},   {9, createKmlFormat}, {10, makeTcx}};

// Runs one operation on a fresh format of the row; the facade's last error
// changes only when a row was found (a missing KML format reports 50).
template <std::size_t N, typename Run>
bool runOnFormat(const Row (&rows)[N], int number, int& lastError, Run run, QString* detail = nullptr) {
    for (const Row& row : rows) {
        if (row.number != number) continue;
        const std::unique_ptr<BaseFormat> format(row.make());
        if (!format) {
            lastError = BaseFormat::kOtherError;
            return false;
        }
        const bool ok = run(*format);
        // The code and the detail must be copied before the return, because the format object dies
        // with this scope. The code is taken over after a success too, replacing that of an
        // earlier failure.
        lastError = format->errorCode;
        if (detail) *detail = ok ? QString() : format->errorDetail;
        return ok;
    }
    return false;
}

}  // namespace

ImportFacade* ImportFacade::instance() {
    // Created on first use and never deleted, so no destructor runs at program exit.
    static ImportFacade* facade = new ImportFacade();
    return facade;
}

bool ImportFacade::import(int formatIndex, const QString& file) {
    return runOnFormat(
        kImportRows, formatIndex, lastError_, [&](BaseFormat& f) { return f.import(file); }, &lastErrorDetail_);
}

ExportFacade* ExportFacade::instance() {
    static ExportFacade* facade = new ExportFacade();
    return facade;
}

bool ExportFacade::exportAll(int formatIndex, const QString& file) {
    return runOnFormat(kExportRows, formatIndex, lastError_,
                       [&](BaseFormat& f) { return f.exportAll(file); });
}

bool ExportFacade::exportObject(int formatIndex, const QString& file, LCGeoObject* object) {
    // Returns before the table is searched, although number 10 has a row there, so the last error
    // keeps its earlier value.
    if (formatIndex > 9) return false;  // the TCX writer only takes the selection
    return runOnFormat(kExportRows, formatIndex, lastError_,
                       [&](BaseFormat& f) { return f.exportObject(object, file); });
}

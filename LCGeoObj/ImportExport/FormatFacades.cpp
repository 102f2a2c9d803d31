#include "LCGeoObj/ImportExport/FormatFacades.h"

#include "LCGeoObj/ImportExport/BaseFormat.h"
#include "LCGeoObj/ImportExport/CRSFormat.h"
#include "LCGeoObj/ImportExport/GPXFormat.h"
#include "LCGeoObj/ImportExport/TCXFormat.h"

#include <memory>

namespace {

enum class Row { Outside, Built, NotAvailable };

// Creates the format of a row; Outside for numbers without a built format.
Row createImportFormat(int index, std::unique_ptr<BaseFormat>& out) {
    switch (index) {
        case 0:
            out = std::make_unique<GPXFormat>();
            break;
        case 2:
        case 10:
            out.reset(createKmlFormat());
            break;
        case 9:
            out = std::make_unique<CRSFormat>();
            break;
        case 11:
            out = std::make_unique<TCXFormat>();
            break;
        default:
            return Row::Outside;
    }
    return out ? Row::Built : Row::NotAvailable;
}

Row createExportFormat(int index, std::unique_ptr<BaseFormat>& out) {
    switch (index) {
        case 0:
            out = std::make_unique<GPXFormat>();
            break;
        case 2:
        case 9:
            out.reset(createKmlFormat());
            break;
        case 7:
            out = std::make_unique<CRSFormat>();
            break;
        case 10:
            out = std::make_unique<TCXFormat>();
            break;
        default:
            return Row::Outside;
    }
    return out ? Row::Built : Row::NotAvailable;
}

// Runs one operation on a fresh format of the row; the facade's last error
// changes only when a format (or the missing KML format) was reached.
template <typename Create, typename Run>
bool runOnFormat(int index, int& lastError, Create create, Run run) {
    std::unique_ptr<BaseFormat> format;
    switch (create(index, format)) {
        case Row::Outside:
            return false;
        case Row::NotAvailable:
            lastError = BaseFormat::kOtherError;
            return false;
        case Row::Built:
            break;
    }
    const bool ok = run(*format);
    lastError = format->errorCode;
    return ok;
}

}  // namespace

ImportFacade* ImportFacade::instance() {
    static ImportFacade* facade = new ImportFacade();
    return facade;
}

bool ImportFacade::import(int formatIndex, const QString& file) {
    return runOnFormat(formatIndex, lastError_, createImportFormat,
                       [&](BaseFormat& f) { return f.import(file); });
}

ExportFacade* ExportFacade::instance() {
    static ExportFacade* facade = new ExportFacade();
    return facade;
}

bool ExportFacade::exportAll(int formatIndex, const QString& file) {
    return runOnFormat(formatIndex, lastError_, createExportFormat,
                       [&](BaseFormat& f) { return f.exportAll(file); });
}

bool ExportFacade::exportObject(int formatIndex, const QString& file, LCGeoObject* object) {
    if (formatIndex > 9) return false;  // the TCX writer only takes the selection
    return runOnFormat(formatIndex, lastError_, createExportFormat,
                       [&](BaseFormat& f) { return f.exportObject(object, file); });
}

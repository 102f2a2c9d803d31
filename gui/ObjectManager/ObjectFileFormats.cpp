/*
 * Chooses format numbers and dialog filters from constant tables, turns error codes into
 * sentences, and runs the import and export commands with them. An import goes from the file
 * dialog through importFiles to ImportFacade one file at a time, and a failed file is rolled back
 * in GeoObjectManager before the user hears of it. An export builds its filter from the selection,
 * asks for one file name and hands the format chosen by that name's suffix to ExportFacade. The
 * folders used last are kept in ConfigManager, where the next dialog finds its start folder.
 */
#include "gui/ObjectManager/ObjectFileFormats.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <span>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ImportExport/FormatFacades.h"
#include "LCGeoObj/LCGeoObject.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/Prompt.h"

namespace objectfiles {

namespace {

// One row of a suffix table. The suffix is written in lower case and without the dot, because
// lookUp compares it exactly with the result of lowerSuffix.
struct SuffixRow {
    const char* suffix;
    int number;
};

// First match wins; both tables are searched in this order.
constexpr SuffixRow kImportSuffixes[] = {
    {"gpx", 0}, {"kml", 2}, {"kmz", 10}, {"ovl", 1},  {"xol", 6},  {"pth", 3},
    {"txt", 5}, {"sgn", 4}, {"crs", 9},  {"tcx", 11}, {"log", 12},
};

// Both numbers belong to ".txt". The table can hold just one row that is found for a suffix, so it
// names the geographic one and exportFormatFor switches to the other.
constexpr int kExportAsciiGeographic = 4;
constexpr int kExportAsciiLuref = 5;

// Export numbers are a set of their own and must not be mixed with the import numbers: "kmz" is 10
// for import but 9 here, "sgn" 4 but 8, "crs" 9 but 7, "tcx" 11 but 10.
constexpr SuffixRow kExportSuffixes[] = {
    {"gpx", 0}, {"kml", 2}, {"kmz", 9},  {"ovl", 1}, {"xol", 6}, {"pth", 3}, {"txt", kExportAsciiGeographic},
    {"sgn", 8}, {"crs", 7}, {"tcx", 10},
};

// The array length N is deduced from the table, so a new row needs no change here.
template <std::size_t N>
int lookUp(const SuffixRow (&table)[N], const QString& suffix) {
    for (const SuffixRow& row : table)
        if (suffix == QLatin1String(row.suffix)) return row.number;
    // The fallback equals the number of "gpx", so a caller can't tell an unknown suffix from a
    // real GPX file.
    return 0;
}

// QFileInfo::suffix takes what follows the last dot, so "tour.v2.GPX" gives "gpx" and a name
// without a dot gives an empty text.
QString lowerSuffix(const QString& file) { return QFileInfo(file).suffix().toLower(); }

// One entry of a file dialog's filter. The label is translated when the filter is built; the
// pattern is appended as it stands and brings its own leading blank and the closing ";;".
struct FilterRow {
    const char* label;
    const char* pattern;
};

constexpr FilterRow kImportFilters[] = {
    {QT_TRANSLATE_NOOP("Filter", "Unterstützte Formate"),
     " (*.gpx *.pth *.ovl *.xol *.txt *.kml *.kmz *.sgn *.crs *.tcx *.log);;"},
    {QT_TRANSLATE_NOOP("Filter", "GPX-Datei"), " (*.gpx);;"},
    {QT_TRANSLATE_NOOP("Filter", "Google-Earth-Datei"), " (*.kml);;"},
    {QT_TRANSLATE_NOOP("Filter", "Komprimierte Google-Earth-Datei"), " (*.kmz);;"},
    {QT_TRANSLATE_NOOP("Filter", "ASCII-OVL-Datei"), " (*.ovl);;"},
    {QT_TRANSLATE_NOOP("Filter", "Lumicarta-Pfad-Datei"), " (*.pth);;"},
    {QT_TRANSLATE_NOOP("Filter", "Lumicarta-ASCII-Datei (Geographisch)"), " (*.txt);;"},
    {QT_TRANSLATE_NOOP("Filter", "Lumicarta-ASCII-Datei (Luref)"), " (*.txt);;"},
    {QT_TRANSLATE_NOOP("Filter", "Lumicarta-Schilder-Datei"), " (*.sgn);;"},
    {QT_TRANSLATE_NOOP("Filter", "Garmin-Training-Center-Datei"), " (*.tcx);;"},
    {QT_TRANSLATE_NOOP("Filter", "NMEA-Track-Datei"), " (*.log);;"},
};

// QT_TRANSLATE_NOOP merely marks a label for the translation tools. The lookup happens here, in
// the same context "Filter", so the text follows the language set at the time of the call.
QString entry(const FilterRow& row) {
    return QCoreApplication::translate("Filter", row.label) + QLatin1String(row.pattern);
}

template <std::size_t N>
QString entries(const FilterRow (&rows)[N]) {
    QString text;
    for (const FilterRow& row : rows) text += entry(row);
    return text;
}

// The values of geoObjectType() that decide which export formats are offered.
constexpr int kTypePoint = 0;
constexpr int kTypeLine = 1;

}  // namespace

int importFormatFor(const QString& file) { return lookUp(kImportSuffixes, lowerSuffix(file)); }

int exportFormatFor(const QString& path) {
    const int number = lookUp(kExportSuffixes, lowerSuffix(path));
    // The folder names count too: "/data/luref/a.txt" gives 5 and "/data/a.txt" gives 4, while
    // "/data/luref/a.gpx" stays 0 because the number is tested first.
    if (number == kExportAsciiGeographic && path.contains(QLatin1String("luref"), Qt::CaseInsensitive))
        return kExportAsciiLuref;
    return number;
}

QString importFilter() { return entries(kImportFilters); }

QString gpxImportFilter() {
    return QCoreApplication::translate("Filter", "Format") + QLatin1String("Alle (*.*);;") +
           QCoreApplication::translate("Filter", "GPX-Datei") + QLatin1String(" (*.gpx);;");
}

// Entries are added from general to special: those for all objects, those for the type of the
// current object, then the one that needs a line somewhere. Their order here is their order in the
// dialog.
QString exportFilter(const QList<LCGeoObject*>& selected, const LCGeoObject* current) {
    if (selected.isEmpty()) return QString();
    static constexpr FilterRow kAll[] = {
        {QT_TRANSLATE_NOOP("Filter", "GPX-Datei"), " (*.gpx);;"},
        {QT_TRANSLATE_NOOP("Filter", "Google-Earth-Datei"), " (*.kml);;"},
        {QT_TRANSLATE_NOOP("Filter", "Komprimierte Google-Earth-Datei"), " (*.kmz);;"},
        {QT_TRANSLATE_NOOP("Filter", "ASCII-OVL-Datei"), " (*.ovl);;"},
    };
    static constexpr FilterRow kCurrentLine[] = {
        {QT_TRANSLATE_NOOP("Filter", "Lumicarta-Pfad-Datei"), " (*.pth);;"},
        {QT_TRANSLATE_NOOP("Filter", "Lumicarta-ASCII-Datei (Geographisch)"), " (*.txt);;"},
        {QT_TRANSLATE_NOOP("Filter", "Lumicarta-ASCII-Datei (Luref)"), " (*.txt);;"},
        {QT_TRANSLATE_NOOP("Filter", "Garmin-TCX-Datei"), " (*.tcx);;"},
    };
    static constexpr FilterRow kCurrentPoint[] = {
        {QT_TRANSLATE_NOOP("Filter", "Lumicarta-Schilder-Datei"), " (*.sgn);;"},
    };
    static constexpr FilterRow kAnyLine[] = {
        {QT_TRANSLATE_NOOP("Filter", "Garmin-Training-Center-Datei"), " (*.crs);;"},
    };
    QString text = entries(kAll);
    // Without a current object the type is -1, which matches neither constant, so no entry that
    // depends on it is added.
    const int currentType = current ? current->geoObjectType() : -1;
    if (currentType == kTypeLine) text += entries(kCurrentLine);
    if (currentType == kTypePoint) text += entries(kCurrentPoint);
    // A current line counts even when it is not among the selected objects, and null entries in
    // the selection are passed over. The training center entry therefore appears once, however
    // many lines there are.
    bool anyLine = currentType == kTypeLine;
    for (const LCGeoObject* object : selected)
        if (object && object->geoObjectType() == kTypeLine) anyLine = true;
    if (anyLine) text += entries(kAnyLine);
    return text;
}

namespace {

// One error code of a format with its untranslated sentence; failureSentence looks it up by the
// code, so the order of the rows carries no meaning.
struct CodeText {
    int code;
    const char* text;
};

// Holds the same ten codes as kExportSentences in the import wording. A code added to one table
// has to be added to the other as well, see failureSentence.
constexpr CodeText kImportSentences[] = {
    {10,
     QT_TRANSLATE_NOOP(
         "WinObject",
         "Der Import der folgenden Datei konnte nicht beendet werden, da keine Objekte selektiert wurden.")},
    {11, QT_TRANSLATE_NOOP("WinObject",
                           "Der Import der folgenden Datei konnte nicht beendet werden, da keine passenden "
                           "Objekte selektiert wurden.")},
    {12, QT_TRANSLATE_NOOP("WinObject",
                           "Der Import der folgenden Datei konnte nicht beendet werden, da zu viele Objekte "
                           "selektiert wurden.")},
    {20, QT_TRANSLATE_NOOP("WinObject",
                           "Der Import der folgenden Datei konnte nicht beendet werden, da die Datei nicht "
                           "geöffnet werden konnte.")},
    {21, QT_TRANSLATE_NOOP("WinObject",
                           "Der Import der folgenden Datei konnte nicht beendet werden, da die Datei nicht "
                           "gelesen werden konnte.")},
    {22, QT_TRANSLATE_NOOP("WinObject",
                           "Der Import der folgenden Datei konnte nicht beendet werden, da die Datei nicht "
                           "geschrieben werden konnte.")},
    {23, QT_TRANSLATE_NOOP("WinObject",
                           "Der Import der folgenden Datei konnte nicht beendet werden, da die Datei das "
                           "falsche Format besitzt.")},
    {24, QT_TRANSLATE_NOOP("WinObject",
                           "Der Import der folgenden Datei konnte nicht beendet werden, da während des "
                           "Imports ein Fehler auftrat.")},
    {30, QT_TRANSLATE_NOOP("WinObject",
                           "Der Import der folgenden Datei konnte nicht beendet werden, da nicht genügend "
                           "Speicher zur Verfügung stand.")},
    {50, QT_TRANSLATE_NOOP(
             "WinObject",
             "Der Import der folgenden Datei konnte nicht beendet werden, da irgendein Fehler auftrat.")},
};

constexpr CodeText kExportSentences[] = {
    {10,
     QT_TRANSLATE_NOOP(
         "WinObject",
         "Der Export der folgenden Datei konnte nicht beendet werden, da keine Objekte selektiert wurden.")},
    {11, QT_TRANSLATE_NOOP("WinObject",
                           "Der Export der folgenden Datei konnte nicht beendet werden, da keine passenden "
                           "Objekte selektiert wurden.")},
    {12, QT_TRANSLATE_NOOP("WinObject",
                           "Der Export der folgenden Datei konnte nicht beendet werden, da zu viele Objekte "
                           "selektiert wurden.")},
    {20, QT_TRANSLATE_NOOP("WinObject",
                           "Der Export der folgenden Datei konnte nicht beendet werden, da die Datei nicht "
                           "geöffnet werden konnte.")},
    {21, QT_TRANSLATE_NOOP("WinObject",
                           "Der Export der folgenden Datei konnte nicht beendet werden, da die Datei nicht "
                           "gelesen werden konnte.")},
    {22, QT_TRANSLATE_NOOP("WinObject",
                           "Der Export der folgenden Datei konnte nicht beendet werden, da die Datei nicht "
                           "geschrieben werden konnte.")},
    {23, QT_TRANSLATE_NOOP("WinObject",
                           "Der Export der folgenden Datei konnte nicht beendet werden, da die Datei das "
                           "falsche Format besitzt.")},
    {24, QT_TRANSLATE_NOOP("WinObject",
                           "Der Export der folgenden Datei konnte nicht beendet werden, da während des "
                           "Exports ein Fehler auftrat.")},
    {30, QT_TRANSLATE_NOOP("WinObject",
                           "Der Export der folgenden Datei konnte nicht beendet werden, da nicht genügend "
                           "Speicher zur Verfügung stand.")},
    {50, QT_TRANSLATE_NOOP(
             "WinObject",
             "Der Export der folgenden Datei konnte nicht beendet werden, da irgendein Fehler auftrat.")},
};

}  // namespace

QString failureSentence(int code, bool import) {
    // The conditional needs one type for both branches, and std::span takes the length of its
    // array into its type. The two tables must therefore have equally many rows, or this line does
    // not compile.
    for (const CodeText& row : import ? std::span(kImportSentences) : std::span(kExportSentences))
        if (row.code == code) return QCoreApplication::translate("WinObject", row.text);
    return QString();
}

// For a code without a sentence, just the blank and the file name remain.
QString failureMessage(int code, bool import, const QString& file) {
    return failureSentence(code, import) + QLatin1Char(' ') + file;
}

QString toFileName(const QString& name) {
    static const QString allowed = QStringLiteral(
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890-.#~'$!_ äöüÄÖÜß()[]{}@");
    QString out;
    out.reserve(name.size());
    // Character by character: a pair of surrogates is one character.
    for (const char32_t c : name.toUcs4()) {
        // The first test keeps characters above 16 bits from being cut down to some other, allowed
        // character by the cast. "Tour 1/2: Höhe" becomes "Tour 1_2_ Höhe", and an emoji becomes a
        // single "_".
        if (c < 0x10000 && allowed.contains(QChar(static_cast<char16_t>(c))))
            out += QChar(static_cast<char16_t>(c));
        else
            out += QLatin1Char('_');
    }
    // This runs after the replacement, so it finds just blanks: a tab or line break has already
    // become "_" and is not shrunk.
    return out.simplified();
}

namespace {

QString text(const char* source) { return QCoreApplication::translate("WinObject", source); }

}  // namespace

bool importFiles(QWidget* parent, const QStringList& files, int format,
                 const std::function<void()>& afterFile, bool rememberFolder) {
    ImportFacade* facade = ImportFacade::instance();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& file = files.at(i);
        // A file that fails adds nothing: what its format took in before it
        // stopped goes again, and the project is as it was.
        GeoObjectManager* objects = GeoObjectManager::instance();
        // Taken anew for each file, so that a failure removes the objects of this file and keeps
        // those of the files before it. The modified flag is remembered with it, since a failed
        // import must not leave the project marked as changed.
        const QList<LCGeoObject*> before = objects->objects();
        const bool wasModified = objects->isModified();
        // A negative format means that the suffix decides, separately for each file.
        if (!facade->import(format >= 0 ? format : importFormatFor(file), file)) {
            objects->dropObjectsAddedSince(before, wasModified);
            const QString message = failureMessage(facade->lastError(), true, QDir::toNativeSeparators(file));
            // The format's reason, where it gave one, in the line below.
            const QString detail = facade->lastErrorDetail();
            const auto withDetail = [&detail](const QString& shown) {
                return detail.isEmpty() ? shown : shown + QLatin1Char('\n') + detail;
            };
            const QString title = text(QT_TRANSLATE_NOOP("WinObject", "Fehler beim Import"));
            // The question makes sense just while files are waiting. A single file, or the last
            // one, gets a plain notice, and the run still counts as finished.
            if (files.size() > 1 && i + 1 < files.size()) {
                const QString question = withDetail(
                    message + QLatin1Char(' ') +
                    text(QT_TRANSLATE_NOOP("WinObject",
                                           "Wollen Sie mit dem Import der restlichen Dateien fortfahren?")));
                // Closing the box with No or Cancel leaves before the lines below, so for this
                // file no folder is remembered, no signal is sent and afterFile does not run.
                if (Prompt::critical(parent, title, question,
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                     QMessageBox::Yes) != QMessageBox::Yes)
                    return false;
            } else {
                Prompt::critical(parent, title, withDetail(message), QMessageBox::Ok);
            }
        }
        if (rememberFolder) ConfigManager::instance()->setImportDir(QFileInfo(file).absolutePath());
        // Sent per file, before afterFile, so a callback finds the listeners of the signal already
        // told, as far as they are connected directly.
        GeoObjectManager::instance()->sendSigObjectListChanged();
        if (afterFile) afterFile();
    }
    return true;
}

bool importWithDialog(QWidget* parent, const QString& startFolder, const QString& filter, int format,
                      const std::function<void()>& afterFile, bool rememberFolder) {
    const QStringList files = Prompt::current().openFileNames(
        parent,
        text(QT_TRANSLATE_NOOP("WinObject", "Dateiimport: Bitte wählen Sie eine oder mehrere Dateien aus.")),
        startFolder, filter);
    // An empty list of files runs no pass of the loop there, so the result is true and nothing
    // changes.
    return importFiles(parent, files, format, afterFile, rememberFolder);
}

QString importStartFolder() {
    QString folder = ConfigManager::instance()->getImportDir();
    if (folder.isEmpty() && Product::current()) folder = Product::current()->getImportBase();
    return folder;
}

QString exportStartFolder() {
    QString folder = ConfigManager::instance()->getExportDir();
    if (folder.isEmpty() && Product::current()) folder = Product::current()->getExportBase();
    return folder;
}

bool exportSelection(QWidget* parent, const LCGeoObject* current) {
    const QList<LCGeoObject*> selected = GeoObjectManager::instance()->selectedObjects();
    const QString filter = exportFilter(selected, current);
    // exportFilter is empty exactly when the selection is, so this test also guarantees an element
    // for selected.first() below.
    if (filter.isEmpty()) {
        Prompt::information(
            parent, text(QT_TRANSLATE_NOOP("WinObject", "Keine Objekte selektiert")),
            text(QT_TRANSLATE_NOOP("WinObject", "Sie haben keine Objekte in der Objektliste ausgewählt.")),
            QMessageBox::Ok);
        return false;
    }
    // The name of the first selected object is proposed, even when several objects go into the
    // file.
    const QString start = exportStartFolder() + QLatin1Char('/') + toFileName(selected.first()->name());
    const QString file = Prompt::current().saveFileName(
        parent, text(QT_TRANSLATE_NOOP("WinObject", "Dateiexport: Bitte geben Sie einen Dateinamen an.")),
        start, filter);
    if (file.isEmpty()) return false;
    ExportFacade* facade = ExportFacade::instance();
    // The format follows from the suffix of the returned name, not from the filter entry picked in
    // the dialog. That entry is not known here.
    if (!facade->exportAll(exportFormatFor(file), file)) {
        Prompt::critical(parent, text(QT_TRANSLATE_NOOP("WinObject", "Fehler beim Export")),
                         failureMessage(facade->lastError(), false, file), QMessageBox::Ok);
        return false;
    }
    // Reached after a successful export alone: a cancelled or failed one leaves the remembered
    // folder as it was.
    ConfigManager::instance()->setExportDir(QFileInfo(file).absolutePath());
    return true;
}

}  // namespace objectfiles

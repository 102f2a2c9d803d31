#pragma once
// What the object manager's import and export commands decide before and
// after a format runs: the format number a file's suffix selects, the filter
// texts of the file dialogs, the sentence for a format's error code and the
// default file name made from an object name. No state; GUI thread or not.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class LCGeoObject;
class QWidget;

namespace objectfiles {

// The import format number for a file: its suffix, compared without regard
// to case, in the import table; 0 (GPX) for any other suffix or none.
int importFormatFor(const QString& file);

// The export format number for a chosen path; ".txt" gives 5 (LUREF) when
// the whole path contains "luref" in any case, else 4; 0 (GPX) for any
// suffix outside the table.
int exportFormatFor(const QString& path);

// The filter of the import command: all supported suffixes first, then one
// entry per format; ends with ";;".
QString importFilter();
// The filter of the GPX-only import dialog.
QString gpxImportFilter();
// The filter of the export dialog for the selected objects and the object
// whose page the object manager shows; empty when nothing is selected.
QString exportFilter(const QList<LCGeoObject*>& selected, const LCGeoObject* current);

// The sentence for a format's error code (import or export wording), empty
// for a code outside the vocabulary.
QString failureSentence(int code, bool import);
// The sentence, one blank and the file name as chosen.
QString failureMessage(int code, bool import, const QString& file);

// Every character outside the allowed set becomes "_", then runs of white
// space shrink to one blank and the ends are trimmed.
QString toFileName(const QString& name);

// --- The runs of the commands -------------------------------------------------
// Boxes and file dialogs go through the prompt interface, with `parent` as
// their parent; texts are those of the object manager ("WinObject").

// Imports the files in order, each with the format its suffix selects (or
// `format` for every file when it is not negative). A failure is reported
// naming the file; while further files wait, the user is asked whether to go
// on, and any answer but Yes stops the run at once. After every file that
// was not stopped at, failed or not, its folder becomes the last import
// folder (unless `rememberFolder` is false: a device's folder is no place
// to start the next import from), GeoObjectManager announces the changed
// list and `afterFile` runs. A file that fails adds nothing. False when the
// user stopped.
bool importFiles(QWidget* parent, const QStringList& files, int format,
                 const std::function<void()>& afterFile, bool rememberFolder = true);

// Asks for files in a multi-selection dialog that opens in `startFolder`
// with the given filter and imports them as importFiles does.
bool importWithDialog(QWidget* parent, const QString& startFolder, const QString& filter, int format,
                      const std::function<void()>& afterFile, bool rememberFolder = true);

// The last import and export folders, else the current product's import and
// export base folders.
QString importStartFolder();
QString exportStartFolder();

// Writes the objects selected in GeoObjectManager to a file the user names;
// `current` is the object whose page the object manager shows. True when a
// file was written.
bool exportSelection(QWidget* parent, const LCGeoObject* current);

}  // namespace objectfiles

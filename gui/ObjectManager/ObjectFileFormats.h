#pragma once
// What the object manager's import and export commands decide before and
// after a format runs: the format number a file's suffix selects, the filter
// texts of the file dialogs, the sentence for a format's error code and the
// default file name made from an object name. No state; GUI thread or not.

#include <QList>
#include <QString>

class LCGeoObject;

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

}  // namespace objectfiles

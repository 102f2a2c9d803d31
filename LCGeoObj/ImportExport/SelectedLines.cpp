/*
 * Splits a selection into one write call per line and turns the outcome into an error code. The
 * selection is checked for a line before the first file is written.
 */
#include "LCGeoObj/ImportExport/SelectedLines.h"

#include <QDir>
#include <QFileInfo>

#include "LCGeoObj/ImportExport/BaseFormat.h"
#include "LCGeoObj/ImportExport/ExportSupport.h"
#include "LCGeoObj/Path.h"

namespace importexport {

// For /data/tour.asc, position 2 and suffix csv the result is /data/tour_2.csv.
QString numberedFileName(const QString& file, int position, const QString& suffix) {
    const QFileInfo info(file);
    return info.absolutePath() + QDir::separator() + info.baseName() + u'_' + QString::number(position) +
           u'.' + suffix;
}

int writeSelectedLines(const QString& file, const QString& suffix,
                       const std::function<bool(const QString& file, Path* line)>& write) {
    const QList<LCGeoObject*> objects = selection();
    if (objects.isEmpty()) return BaseFormat::kNothingSelected;
    bool anyLine = false;
    for (LCGeoObject* o : objects) anyLine = anyLine || dynamic_cast<Path*>(o);
    if (!anyLine) return BaseFormat::kNothingSuitable;
    // The check above has already proved that the single object is a Path, so the static cast
    // holds and the file name stays unnumbered.
    if (objects.size() == 1)
        return write(file, static_cast<Path*>(objects.first())) ? BaseFormat::kOk
                                                                : BaseFormat::kReadWriteError;
    for (int i = 0; i < objects.size(); ++i) {
        Path* line = dynamic_cast<Path*>(objects[i]);
        if (line && !write(numberedFileName(file, i, suffix), line)) return BaseFormat::kReadWriteError;
    }
    return BaseFormat::kOk;
}

}  // namespace importexport

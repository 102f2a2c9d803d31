#pragma once
// The export of the selected lines shared by the one-line text formats
// (coordinate lists, line files): one selected object goes to the given
// file; of several, every line goes to "<folder>/<base>_<n>.<suffix>", n its
// position in the whole selection (counting from 0, objects of other kinds
// counted too) and base the given file name up to its first dot.

#include <QString>

#include <functional>

class Path;

namespace importexport {

// Writes the selected lines with `write` (false when a file could not be
// written). Answers the error code: 0, 10 (nothing selected), 11 (no line
// among the selection) or 24 (the first failed write; the files written
// before it stay).
int writeSelectedLines(const QString& file, const QString& suffix,
                       const std::function<bool(const QString& file, Path* line)>& write);

// The file of the object at `position` in an export of several objects.
QString numberedFileName(const QString& file, int position, const QString& suffix);

}  // namespace importexport

#include "app/Paths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QString toSlashes(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

namespace {

// The entries of `folder` whose names equal `name` without regard to case,
// the exact spelling first, the others in code-point order of the names
// (whatever the locale).
QStringList entriesIgnoringCase(const QString& folder, const QString& name) {
    QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::sort(entries.begin(), entries.end());
    QStringList out;
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) {
            if (e == name)
                out.prepend(e);
            else
                out << e;
        }
    return out;
}

QString joined(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The existing path below `folder` that spells steps[i..] without regard to
// case, trying the spellings of each step in the order entriesIgnoringCase
// gives them: a file is found in "Icons" when a sibling "icons" holds other
// files. Empty when there is none. `listings` bounds the folders read, so
// a tree of many case twins costs no more than that.
QString existingBelow(const QString& folder, const QStringList& steps, int i, int& listings) {
    if (i == steps.size()) return folder;
    const QString exact = joined(folder, steps[i]);
    if (QFileInfo::exists(exact)) {
        const QString found = existingBelow(exact, steps, i + 1, listings);
        if (!found.isEmpty()) return found;
    }
    if (listings <= 0) return QString();
    --listings;
    for (const QString& entry : entriesIgnoringCase(folder, steps[i])) {
        if (entry == steps[i]) continue;
        const QString found = existingBelow(joined(folder, entry), steps, i + 1, listings);
        if (!found.isEmpty()) return found;
    }
    return QString();
}

}  // namespace

QString resolvePath(const QString& path, const QString& base) {
    QString p = toSlashes(path);
    if (QDir::isRelativePath(p)) {
        QString b = base.isEmpty() ? QDir::currentPath() : toSlashes(base);
        p = b + QLatin1Char('/') + p;
    }
    p = QDir::cleanPath(p);
    if (QFileInfo::exists(p)) return p;

    const QStringList steps = p.split(QLatin1Char('/'));
    const QString root = steps.first().isEmpty() ? QStringLiteral("/") : steps.first();
    int listings = 64;
    const QString existing = existingBelow(root, steps, 1, listings);
    if (!existing.isEmpty()) return existing;

    // Nothing by that name yet: walk from the root, keep exact steps, match
    // the others ignoring case; from the first step without a match the rest
    // stays as given.
    QString result = steps.first();  // "" for an absolute path
    int i = 1;
    for (; i < steps.size(); ++i) {
        const QString folder = result.isEmpty() ? QStringLiteral("/") : result;
        QString next = joined(folder, steps[i]);
        if (!QFileInfo::exists(next)) {
            const QStringList matches = entriesIgnoringCase(folder, steps[i]);
            if (matches.isEmpty()) break;
            next = joined(folder, matches.first());
        }
        result = next;
    }
    for (; i < steps.size(); ++i) result += QLatin1Char('/') + steps[i];
    return result.isEmpty() ? QStringLiteral("/") : result;
}

bool isPathBelow(const QString& path, const QString& root) {
    const QString p = QDir::cleanPath(toSlashes(path));
    const QString r = QDir::cleanPath(toSlashes(root));
    if (r.isEmpty() || p.isEmpty()) return false;
    if (p == r) return true;
    return p.startsWith(r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/'));
}

bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

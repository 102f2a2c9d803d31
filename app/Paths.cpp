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

// The entry of `folder` whose name equals `name` without regard to case;
// empty when there is none.
QString findEntryIgnoringCase(const QString& folder, const QString& name) {
    QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::sort(entries.begin(), entries.end());  // by code point, whatever the locale
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return e;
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

    // Walk from the root; keep exact steps, match the others ignoring case.
    const QStringList steps = p.split(QLatin1Char('/'));
    QString result = steps.first();  // "" for an absolute path
    int i = 1;
    for (; i < steps.size(); ++i) {
        const QString folder = result.isEmpty() ? QStringLiteral("/") : result;
        QString next =
            folder.endsWith(QLatin1Char('/')) ? folder + steps[i] : folder + QLatin1Char('/') + steps[i];
        if (!QFileInfo::exists(next)) {
            const QString match = findEntryIgnoringCase(folder, steps[i]);
            if (match.isEmpty()) break;
            next = folder.endsWith(QLatin1Char('/')) ? folder + match : folder + QLatin1Char('/') + match;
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

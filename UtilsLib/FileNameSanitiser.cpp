/*
 * Turns outside texts into file names and checks names before they are joined to a folder.
 * sanitiseFileName rewrites its text, while joinInside and freeFileName first ask isBareFileName
 * and answer a refusal with an empty string. The disk is only queried and nothing is created, so a
 * free name is not reserved for the caller.
 */
#include "UtilsLib/FileNameSanitiser.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool allowedChar(QChar c) {
    const char16_t u = c.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) return true;
    static const QString extra = QStringLiteral("-.#~'$!_ ()[]{}@") + QString::fromUtf8("äöüÄÖÜß");
    return extra.contains(c);
}

}  // namespace

QString sanitiseFileName(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) out += allowedChar(c) ? c : QChar(u'_');
    // Tabs and line feeds are "_" by now, so this only trims and merges blanks: " a  b " becomes
    // "a b". A text of blanks alone ends up empty.
    out = out.simplified();
    if (out.isEmpty()) return QStringLiteral("_");
    if (out == QLatin1String(".") || out == QLatin1String("..")) out.fill(u'_');
    return out;
}

bool isBareFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    return true;
}

QString joinInside(const QString& folder, const QString& name) {
    if (!isBareFileName(name) || folder.isEmpty()) return QString();
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString joined = base + u'/' + name;
    if (QDir::cleanPath(joined) != joined) return QString();
    const QFileInfo info(joined);
    // exists() follows links and is false for a dangling one; isSymLink() catches it, and its
    // empty canonical path then refuses the name.
    if (info.exists() || info.isSymLink()) {
        const QString canonicalBase = QFileInfo(base).canonicalFilePath();
        const QString canonical = info.canonicalFilePath();
        if (canonicalBase.isEmpty() || canonical.isEmpty()) return QString();
        if (!canonical.startsWith(canonicalBase + u'/')) return QString();
    }
    return joined;
}

QString freeFileName(const QString& folder, const QString& name) {
    if (!isBareFileName(name)) return QString();
    const QDir dir(folder);
    auto taken = [&](const QString& n) {
        const QFileInfo info(dir.filePath(n));
        return info.exists() || info.isSymLink();
    };
    if (!taken(name)) return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot starts no suffix: ".cfg" becomes ".cfg_1", while "a.tar.gz" becomes
    // "a.tar_1.gz".
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    for (int i = 1;; ++i) {
        const QString candidate = base + u'_' + QString::number(i) + suffix;
        if (!taken(candidate)) return candidate;
    }
}

/*
 * Turns a text into a QUrl and hands it to the desktop, answering 0 as soon as a check fails. Both
 * openers first look for a leading scheme: accepted schemes get their own checks, and a text
 * without one is taken as a path. shellOpen asks of a local file only that it exists, while
 * openLinkSafely puts it through isSafeLocalDocument and, for links read from a file, a question
 * to the user.
 */
#include "app/ShellOpen.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "app/Prompt.h"

int shellOpen(const QString& target, int) {
    const QString text = target.trimmed();
    if (text.isEmpty()) return 0;
    // "c:" or a bare word is no scheme; a scheme needs "://" or a known
    // prefix such as "mailto:".
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    // At least two characters must stand before the colon, so "c:/a.txt" does not match and goes
    // to the path branch, while "mailto:x" matches and is refused below.
    const QRegularExpressionMatch m = scheme.match(text);
    QUrl url;
    if (m.hasMatch()) {
        const QString name = m.captured(1).toLower();
        if (name == QLatin1String("http") || name == QLatin1String("https")) {
            url = QUrl(text, QUrl::StrictMode);
            if (!url.isValid() || url.host().isEmpty()) return 0;
        } else if (name == QLatin1String("file")) {
            url = QUrl(text, QUrl::StrictMode);
            if (!url.isValid() || !url.isLocalFile() || !QFileInfo::exists(url.toLocalFile())) return 0;
            url = QUrl::fromLocalFile(url.toLocalFile());
        } else {
            return 0;
        }
    } else {
        if (!QFileInfo::exists(text)) return 0;
        url = QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
    }
    return QDesktopServices::openUrl(url) ? 1 : 0;
}

// For a symbolic link the file tests look at its target, the suffix test at the name as given.
bool isSafeLocalDocument(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) return false;
    const QFile::Permissions exec = QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
    if (info.permissions() & exec) return false;
    static const char* const kPrograms[] = {"desktop", "sh",  "bash", "zsh",      "csh",     "ksh", "fish",
                                            "py",      "pl",  "rb",   "php",      "js",      "jar", "exe",
                                            "com",     "bat", "cmd",  "vbs",      "ps1",     "msi", "scr",
                                            "lnk",     "run", "bin",  "appimage", "command", "elf", "so"};
    // The part after the last dot: "Setup.EXE" gives "exe" and is refused, "run.sh.txt" gives
    // "txt" and goes on to the content test.
    const QString suffix = info.suffix().toLower();
    for (const char* p : kPrograms)
        if (suffix == QLatin1String(p)) return false;
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly)) return false;
    // A shorter file just yields fewer bytes, and an empty one matches neither mark. The ELF mark
    // is split into two literals because in a single one the E would be read as a further hex
    // digit.
    const QByteArray head = file.read(4);
    // Scripts and ELF programs, whatever their name.
    return !head.startsWith("#!") && !head.startsWith(
                                         "\x7f"
                                         "ELF");
}

int openLinkSafely(const QString& link, bool fromFile, QWidget* parent, const QString& baseFolder) {
    const QString text = link.trimmed();
    if (text.isEmpty()) return 0;
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    const QRegularExpressionMatch m = scheme.match(text);
    QUrl url;
    // A drive letter ("c:\\...") is no scheme.
    if (m.hasMatch() && m.captured(1).size() > 1) {
        const QString name = m.captured(1).toLower();
        url = QUrl(text, QUrl::TolerantMode);
        if (!url.isValid()) return 0;
        if (name == QLatin1String("http") || name == QLatin1String("https")) {
            if (url.host().isEmpty()) return 0;
        } else if (name == QLatin1String("mailto")) {
            // Refuses a bare "mailto:" and also "mailto:?subject=x", whose path names no
            // recipient.
            if (url.path().isEmpty()) return 0;
        } else if (name == QLatin1String("file")) {
            if (!url.isLocalFile() || !isSafeLocalDocument(url.toLocalFile())) return 0;
            url = QUrl::fromLocalFile(QFileInfo(url.toLocalFile()).absoluteFilePath());
        } else {
            return 0;
        }
    } else {
        QString path = text;
        if (!baseFolder.isEmpty() && QFileInfo(path).isRelative()) path = QDir(baseFolder).filePath(path);
        // Resolved and cleaned before the check, so the path tested is the one shown and opened:
        // base "/p" and link "docs/../a.pdf" give "/p/a.pdf".
        path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        if (!isSafeLocalDocument(path)) return 0;
        url = QUrl::fromLocalFile(path);
    }
    // Comes after the checks and shows the final address instead of the link's text, so the user
    // is asked only about what would really be opened.
    if (fromFile) {
        const QString shown =
            url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
        const QString question = QCoreApplication::translate(
                                     "ShellOpen", "Soll „%1“ mit dem zugehörigen Programm geöffnet werden?")
                                     .arg(shown);
        if (Prompt::question(parent, QCoreApplication::translate("ShellOpen", "Verknüpfung öffnen"), question,
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return 0;
    }
    return QDesktopServices::openUrl(url) ? 1 : 0;
}

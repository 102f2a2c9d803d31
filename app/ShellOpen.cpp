#include "app/ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

int shellOpen(const QString& target, int) {
    const QString text = target.trimmed();
    if (text.isEmpty()) return 0;
    // "c:" or a bare word is no scheme; a scheme needs "://" or a known
    // prefix such as "mailto:".
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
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

#include "gui/TiravelGUI/OutsidePrograms.h"

#include "UtilsLib/LocalSettings.h"
#include "app/Product.h"
#include "app/ShellOpen.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

ProgramStarter& starter() {
    static ProgramStarter s;
    return s;
}

QString site(QString value) {
    value = value.trimmed();
    while (value.endsWith(QLatin1Char('/'))) value.chop(1);
    return isWebAddress(value) ? value : QString();
}

}  // namespace

bool isWebAddress(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool openWebPage(const QString& address) {
    if (!isWebAddress(address)) return false;
    return shellOpen(address.trimmed()) != 0;
}

bool openDocument(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
    return shellOpen(QFileInfo(path).absoluteFilePath()) != 0;
}

bool startProgram(const QString& program, const QStringList& arguments) {
    const QString path = QDir::fromNativeSeparators(program);
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return false;
    if (starter()) return starter()(path, arguments);
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable()) return false;
    return QProcess::startDetached(path, arguments, info.absolutePath());
}

void setProgramStarter(ProgramStarter s) { starter() = std::move(s); }

QString makerSite() { return site(Product::makerLink("")); }

QString distributorSite() {
    return site(LocalSettings::value(QStringLiteral("Web/DistributorServer"),
                                     QStringLiteral("https://www.harnick.de"))
                    .toString());
}

QString commonProgramFilesFolder() {
    return QDir::fromNativeSeparators(
        LocalSettings::value(QStringLiteral("Folders/CommonProgramFiles"), QStringLiteral("/opt"))
            .toString());
}

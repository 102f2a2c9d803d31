/*
 * Works out from the program's folder, checked on disk at each call, where its run-time files lie.
 */
#include "app/ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

bool isInstalledProgramFolder(const QString& programFolder) {
    // An absolute, cleaned path has no trailing slash, so "/usr/bin/" still yields the name "bin";
    // uncleaned, its file name would be empty.
    const QString folder = QDir::cleanPath(QDir(programFolder).absolutePath());
    return QFileInfo(folder).fileName() == QLatin1String("bin") &&
           QFileInfo(folder + QStringLiteral("/../share/glidora")).isDir();
}

QString programFilesFolderFor(const QString& programFolder) {
    const QString folder = QDir::cleanPath(QDir(programFolder).absolutePath());
    if (isInstalledProgramFolder(folder)) return QDir::cleanPath(folder + QStringLiteral("/../share/glidora"));
    return folder;
}

QString programFilesFolder() {
    // applicationDirPath() needs the application object, hence the fallback to the working folder.
    return programFilesFolderFor(QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                              : QDir::currentPath());
}

QString defaultProductFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/glidora/demo");
}

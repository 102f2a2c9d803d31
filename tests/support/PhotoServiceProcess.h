#pragma once
// The demo photo service (tools/photo-service/photo-service.py, which `make
// run` starts too) on a free loopback port for the tests: it serves a folder
// written by demo::writePhotoServiceFolder and logs every request
// ("METHOD PATH" a line). Header-only, for the test programs that use Qt.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

namespace test {

class PhotoServiceProcess {
public:
    // Starts the service on `root`; ok() tells whether it listens.
    explicit PhotoServiceProcess(const QString& root) : root_(root) {
        const QString script = QDir::cleanPath(QStringLiteral(GLIDORA_TEST_DATA_DIR) +
                                               "/../../tools/photo-service/photo-service.py");
        portFile_ = root + QStringLiteral("/.port");
        logFile_ = root + QStringLiteral("/.requests");
        QFile::remove(portFile_);
        QFile::remove(logFile_);
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                                   ? QStringLiteral("/usr/bin/python3")
                                   : QStringLiteral("python3");
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(python, {script, QStringLiteral("serve"), QStringLiteral("--root"), root,
                                QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--port-file"),
                                portFile_, QStringLiteral("--log"), logFile_});
        if (!process_.waitForStarted()) return;
        // The port file appears once the server listens (or the process ends).
        QDeadlineTimer deadline(120000);
        while (!QFile::exists(portFile_) && process_.state() == QProcess::Running && !deadline.hasExpired())
            process_.waitForReadyRead(50);
        QFile f(portFile_);
        if (f.open(QIODevice::ReadOnly)) port_ = f.readAll().trimmed().toInt();
    }
    ~PhotoServiceProcess() {
        process_.kill();
        process_.waitForFinished();
    }
    PhotoServiceProcess(const PhotoServiceProcess&) = delete;
    PhotoServiceProcess& operator=(const PhotoServiceProcess&) = delete;

    bool ok() const { return port_ > 0; }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    // The requests so far, "METHOD PATH" each.
    QStringList requests() const {
        QFile f(logFile_);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void clearLog() { QFile::remove(logFile_); }

private:
    QString root_, portFile_, logFile_;
    QProcess process_;
    int port_ = 0;
};

}  // namespace test

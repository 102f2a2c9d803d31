#pragma once
// A temporary home for test programs that use Qt: HOME and the XDG data,
// configuration and cache folders point into a fresh temporary folder (with a
// Documents folder), so nothing a test writes reaches the user's own files.
// Create it before Qt first looks at those folders; header-only, so that test
// programs without Qt need not link Qt.
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace test {

class TempHome {
public:
    TempHome() {
        const QByteArray root = dir_.path().toLocal8Bit();
        qputenv("HOME", root);
        qputenv("XDG_DATA_HOME", root + "/data");
        qputenv("XDG_CONFIG_HOME", root + "/config");
        qputenv("XDG_CACHE_HOME", root + "/cache");
        QDir().mkpath(dir_.path() + QStringLiteral("/Documents"));
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

}  // namespace test

#pragma once
// Runs a python3 script as the outside peer of a test: Debian's interpreter
// (where the python3-* packages are installed), the input on standard input,
// the trimmed standard output back; false when it cannot start or fails.
// Header-only, for the test programs that use Qt.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

namespace test {

inline bool runPython(const QString& script, const QByteArray& input, QByteArray& output) {
    const QString program = QFile::exists(QStringLiteral("/usr/bin/python3"))
                                ? QStringLiteral("/usr/bin/python3")
                                : QStringLiteral("python3");
    QProcess python;
    python.start(program, {QStringLiteral("-c"), script});
    if (!python.waitForStarted()) return false;
    python.write(input);
    python.closeWriteChannel();
    if (!python.waitForFinished(-1) || python.exitCode() != 0) return false;
    output = python.readAllStandardOutput().trimmed();
    return true;
}

}  // namespace test

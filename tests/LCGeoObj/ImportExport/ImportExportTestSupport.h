#pragma once
// Shared set-up of the exchange-format tests: the geo-object fixture with the
// time zone pinned to Europe/Berlin, Qt's standard folders in test mode and
// helpers to write files and to describe what an import added.

#include <QByteArray>
#include <QDateTime>

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "tests/LCGeoObj/GeoTestSupport.h"

class BaseFormat;

namespace iotest {

// One row of a reader's table: the file, the expected code (0: success) and
// the expected description of what the manager holds afterwards.
struct ReaderCase {
    const char* what;
    QByteArray file;
    int code;
    const char* objects;
};

class FormatTest : public geotest::GeoTest {
protected:
    void SetUp() override;
    void TearDown() override;

    QString path(const char* name) const { return QString::fromStdString(dir_.file(name)); }
    // Writes the text into the temporary folder and returns its path.
    QString write(const char* name, const QByteArray& bytes) const;
    int objectCount() const { return gom()->count(); }
    // Imports every case as `fileName` with a fresh format into an emptied
    // manager and checks result, code and describe(); with signalsOnSuccess
    // >= 0 also the number of sigObjectListChanged (none after a failure).
    void runReaderCases(const std::vector<ReaderCase>& cases,
                        const std::function<std::unique_ptr<BaseFormat>()>& make, const char* fileName,
                        const std::function<QString()>& describe, int signalsOnSuccess = -1);

    test::TempDir dir_;

private:
    QByteArray oldTz_;
    bool hadTz_ = false;
};

// One line per object of the manager: "P <name> | <sign text>" for points,
// "L <name> <n>" for lines.
QStringList describeObjects();

// The pulses of a line's points, "-" for a point without one: "120 120 130 -".
QString pulses(const Path& line);

// Runs a program; its exit code, -1 when it could not start. Output goes to
// `output` when given.
int runProgram(const QString& program, const QStringList& arguments, QByteArray* output = nullptr);
// True when the program is on the PATH.
bool haveProgram(const QString& program);

// Limits the size of files this process writes while it lives (writes
// beyond it fail with EFBIG; SIGXFSZ is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long oldCur_ = 0, oldMax_ = 0;
    void (*oldHandler_)(int) = nullptr;
};

// "xmllint --noout": true when the file is well-formed (skips the check, true,
// when xmllint is absent).
bool wellFormed(const QString& file, QString* message = nullptr);

}  // namespace iotest

/*
 * Pins the process environment around an exchange-format test and drives its table rows. The
 * fixture swaps the time zone and Qt's test mode on the way in and puts them back on the way out;
 * runReaderCases takes a row through write, import and describe. The file size limit and the time
 * zone are process-wide state, so whoever changes them has to restore them.
 */
#include "tests/LCGeoObj/ImportExport/ImportExportTestSupport.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include <sys/resource.h>

#include <csignal>
#include <ctime>

#include "LCGeoObj/ImportExport/BaseFormat.h"
#include "tests/support/TestData.h"

namespace iotest {

void FormatTest::SetUp() {
    GeoTest::SetUp();
    // An unset TZ and an empty one are different settings for the C library, so presence is kept
    // beside the value and TearDown can restore either.
    hadTz_ = qEnvironmentVariableIsSet("TZ");
    oldTz_ = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // The C library may go on using the zone it has cached until tzset() reads the variable again.
    tzset();
    QStandardPaths::setTestModeEnabled(true);
}

void FormatTest::TearDown() {
    QStandardPaths::setTestModeEnabled(false);
    if (hadTz_)
        qputenv("TZ", oldTz_);
    else
        qunsetenv("TZ");
    tzset();
    GeoTest::TearDown();
}

QString FormatTest::write(const char* name, const QByteArray& bytes) const {
    test::writeFile(dir_.file(name), bytes.toStdString());
    return path(name);
}

void FormatTest::runReaderCases(const std::vector<ReaderCase>& cases,
                                const std::function<std::unique_ptr<BaseFormat>()>& make,
                                const char* fileName, const std::function<QString()>& describe,
                                int signalsOnSuccess) {
    for (const ReaderCase& c : cases) {
        gom()->clear();
        std::unique_ptr<BaseFormat> format = make();
        // Created after clear(), so whatever the emptying may emit stays out of the count.
        QSignalSpy spy(gom(), &GeoObjectManager::sigObjectListChanged);
        const bool ok = format->import(write(fileName, c.file));
        EXPECT_EQ(ok, c.code == 0) << c.what;
        EXPECT_EQ(format->errorCode, c.code) << c.what;
        EXPECT_EQ(describe(), QString::fromUtf8(c.objects)) << c.what;
        if (signalsOnSuccess >= 0) {
            EXPECT_EQ(spy.count(), c.code == 0 ? signalsOnSuccess : 0) << c.what;
        }
    }
}

QStringList describeObjects() {
    QStringList out;
    for (LCGeoObject* o : GeoObjectManager::instance()->objects()) {
        if (POI* p = dynamic_cast<POI*>(o))
            out << QStringLiteral("P %1 | %2").arg(p->name(), p->text(0, nullptr));
        else if (Path* l = dynamic_cast<Path*>(o))
            out << QStringLiteral("L %1 %2").arg(l->name()).arg(l->pointCount());
    }
    return out;
}

QString pulses(const Path& line) {
    QStringList out;
    for (int i = 0; i < line.pointCount(); ++i)
        out << (line.point(i)->hasPulse() ? QString::number(line.point(i)->pulse()) : QStringLiteral("-"));
    return out.join(u' ');
}

FileSizeLimit::FileSizeLimit(long bytes) {
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    oldCur_ = old.rlim_cur;
    oldMax_ = old.rlim_max;
    // The default action of SIGXFSZ ends the process, so it is ignored before the limit drops; the
    // destructor lifts the limit first and restores the handler last for the same reason.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit now = old;
    // Only the soft limit goes down, because an unprivileged process could not raise the hard
    // limit again.
    now.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &now);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit old{};
    old.rlim_cur = rlim_t(oldCur_);
    old.rlim_max = rlim_t(oldMax_);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler_);
}

bool haveProgram(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

int runProgram(const QString& program, const QStringList& arguments, QByteArray* output) {
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, arguments);
    if (!p.waitForStarted(10000)) return -1;
    p.waitForFinished(120000);
    // Standard output comes first and standard error after it, not in the order they were printed.
    if (output) *output = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool wellFormed(const QString& file, QString* message) {
    if (!haveProgram(QStringLiteral("xmllint"))) return true;
    QByteArray out;
    const int rc = runProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}, &out);
    if (message) *message = QString::fromUtf8(out);
    return rc == 0;
}

}  // namespace iotest

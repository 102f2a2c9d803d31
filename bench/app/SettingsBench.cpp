// Saving and loading the settings file (every key of the settings table)
// through ConfigManager against QSettings with an INI file holding the same
// keys and values. QSettings keeps a parsed copy of its files in the process;
// the load benchmark changes the file's time stamp (untimed) so that every
// load parses the file again, as a program start does.
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "UtilsLib/LocalSettings.h"
#include "app/ConfigManager.h"
#include "bench/support/BenchSupport.h"

namespace {

QTemporaryDir& benchDir() {
    static QTemporaryDir dir;
    LocalSettings::setFolder(dir.path());  // the cipher keys: nothing of the user's
    return dir;
}

// Settings with every kind of value filled in.
ConfigManager& filledSettings() {
    static ConfigManager* s = [] {
        auto* c = new ConfigManager();
        c->setStartEye(P3D(3500000.125, 5400000.5, 812.75));
        c->setVectorSettings("Wege=1;Orte=0;Gipfel=1");
        c->setPicViewer("/usr/bin/xdg-open");
        c->setCloudEmail("wanderer@example.org");
        c->setCloudPassword("Geheim-1234");
        c->setLocrUser("wanderer");
        c->setLocrPassword("Geheim-5678");
        c->setMapLayers({"Relief", "Wege", "Orte", "Gipfel", "Hütten", "Gewässer"});
        c->addUncheckedMapLayer("Orte");
        return c;
    }();
    return *s;
}

QVariant toVariant(int v) { return v; }
QVariant toVariant(bool v) { return v; }
QVariant toVariant(double v) { return v; }
QVariant toVariant(float v) { return double(v); }
QVariant toVariant(const QString& v) { return v; }
QVariant toVariant(const P3D& v) { return QVariantList{v.x, v.y, v.z}; }
QVariant toVariant(const QColor& v) { return QVariantList{v.redF(), v.greenF(), v.blueF()}; }
QVariant toVariant(const std::vector<std::string>& v) {
    QStringList list;
    for (const std::string& s : v) list << QString::fromStdString(s);
    return list;
}

void writeQSettings(QSettings& q, const ConfigManager& s) {
    q.beginGroup(QStringLiteral("GLOBAL_SETTINGS"));
#define BENCH_PUT(T, KEY, Name, access, initial, missing, kept) BENCH_PUT_##access(KEY, Name)
#define BENCH_PUT_PLAIN(KEY, Name) q.setValue(QStringLiteral(#KEY), toVariant(s.get##Name()));
#define BENCH_PUT_GET BENCH_PUT_PLAIN
#define BENCH_PUT_SET(KEY, Name) q.setValue(QStringLiteral(#KEY), QString());
#define BENCH_PUT_NONE(KEY, Name) q.setValue(QStringLiteral(#KEY), toVariant(s.get##Name()));
    GLIDORA_SETTINGS(BENCH_PUT)
    q.endGroup();
}

int readQSettings(QSettings& q) {
    int n = 0;
    q.beginGroup(QStringLiteral("GLOBAL_SETTINGS"));
#define BENCH_GET(T, KEY, Name, access, initial, missing, kept) n += q.value(QStringLiteral(#KEY)).isValid();
    GLIDORA_SETTINGS(BENCH_GET)
    q.endGroup();
    return n;
}

// Changes the file's time stamp, so that the next QSettings on it parses it.
void touch(const QString& path, QDateTime& stamp) {
    stamp = stamp.addSecs(1);
    QFile f(path);
    f.open(QIODevice::ReadWrite);
    f.setFileTime(stamp, QFileDevice::FileModificationTime);
}

// One save and one load of the whole file.
void BM_SaveLoad_ConfigManager(benchmark::State& state) {
    const QString path = benchDir().filePath("roundtrip.xml");
    ConfigManager& s = filledSettings();
    ConfigManager back;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.writeFile(path, false));
        back.setMapLayers({});  // a list is read only into an empty list
        benchmark::DoNotOptimize(back.readFile(path, false));
    }
}
BENCHMARK(BM_SaveLoad_ConfigManager)->Unit(benchmark::kMicrosecond);

void BM_SaveLoad_QSettingsIni(benchmark::State& state) {
    const QString path = benchDir().filePath("roundtrip.ini");
    ConfigManager& s = filledSettings();
    QDateTime stamp = QDateTime::currentDateTime();
    for (auto _ : state) {
        {
            QSettings q(path, QSettings::IniFormat);
            writeQSettings(q, s);
            q.sync();
        }
        state.PauseTiming();
        touch(path, stamp);
        state.ResumeTiming();
        QSettings q(path, QSettings::IniFormat);
        benchmark::DoNotOptimize(readQSettings(q));
    }
}
BENCHMARK(BM_SaveLoad_QSettingsIni)->Unit(benchmark::kMicrosecond);

void BM_Load_ConfigManager(benchmark::State& state) {
    const QString path = benchDir().filePath("load.xml");
    filledSettings().writeFile(path, false);
    ConfigManager s;
    for (auto _ : state) {
        s.setMapLayers({});  // a list is read only into an empty list
        benchmark::DoNotOptimize(s.readFile(path, false));
    }
}
BENCHMARK(BM_Load_ConfigManager)->Unit(benchmark::kMicrosecond);

void BM_Load_QSettingsIni(benchmark::State& state) {
    const QString path = benchDir().filePath("load.ini");
    {
        QSettings q(path, QSettings::IniFormat);
        writeQSettings(q, filledSettings());
    }
    QDateTime stamp = QDateTime::currentDateTime();
    for (auto _ : state) {
        state.PauseTiming();
        touch(path, stamp);
        state.ResumeTiming();
        QSettings q(path, QSettings::IniFormat);
        benchmark::DoNotOptimize(readQSettings(q));
    }
}
BENCHMARK(BM_Load_QSettingsIni)->Unit(benchmark::kMicrosecond);

}  // namespace

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("Settings saved and loaded", "BM_SaveLoad_ConfigManager", "BM_SaveLoad_QSettingsIni", 2.0);
BENCH_PEER("Settings loaded", "BM_Load_ConfigManager", "BM_Load_QSettingsIni", 2.0);

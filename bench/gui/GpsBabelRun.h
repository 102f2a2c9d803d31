#pragma once
// GPSBabel as the peer of the line tools' benchmarks, run as a user runs it:
// a process per iteration, reading and writing GPX.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace bench {

// Skips the benchmark when gpsbabel is not installed.
inline bool haveGpsBabel(benchmark::State& state) {
    if (!QStandardPaths::findExecutable(QStringLiteral("gpsbabel")).isEmpty()) return true;
    state.SkipWithError("gpsbabel is not installed");
    return false;
}

// Times gpsbabel with the arguments once per iteration; the track points of
// its output file `out` are counted untimed. -1 after a failed run.
inline int timeGpsBabel(benchmark::State& state, const QStringList& arguments, const QString& out) {
    int points = 0;
    for (auto _ : state) {
        QProcess babel;
        babel.start(QStringLiteral("gpsbabel"), arguments);
        if (!babel.waitForFinished(600000) || babel.exitCode() != 0) {
            state.SkipWithError("gpsbabel failed");
            return -1;
        }
        state.PauseTiming();
        QFile f(out);
        f.open(QIODevice::ReadOnly);
        points = static_cast<int>(f.readAll().count("<trkpt"));
        state.ResumeTiming();
    }
    return points;
}

}  // namespace bench

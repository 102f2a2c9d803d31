// Opening a folder of 10,000 files in the directory browser with the size,
// type, modified and attribute columns shown (every row's texts computed),
// beside `ls -l` listing the same folder. Target: within 2x of `ls -l`.

#include "bench/gui/ViewBenchSupport.h"
#include "bench/support/BenchSupport.h"
#include "gui/MobileExport/DirectoryBrowser.h"
#include "gui/MobileExport/DirectoryBrowserItems.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QString& bigFolder() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.path() + QStringLiteral("/files");
        QDir().mkpath(p);
        for (int i = 0; i < 10000; ++i) {
            QFile f(p + QStringLiteral("/track%1.gpx").arg(i, 5, 10, QLatin1Char('0')));
            if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(i % 200, 'x'));
        }
        return p;
    }();
    return path;
}

void BM_BrowserOpenFolder(benchmark::State& state) {
    bench::viewApplication();
    const QString folder = bigFolder();
    int rows = 0;
    for (auto _ : state) {
        QtDirectoryBrowser browser(QStringList{folder});
        for (int id : {1, 2, 4, 8}) browser.setColumnHidden(id, false);
        auto* root = static_cast<QtDirectoryBrowserItem*>(browser.topLevelItem(0));
        root->setExpanded(true);
        rows = root->childCount();
        for (int i = 0; i < rows; ++i)
            for (int c = 0; c < 5; ++c) benchmark::DoNotOptimize(root->child(i)->text(c));
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_BrowserOpenFolder)->Unit(benchmark::kMillisecond);

// The peer: ls -l on the same folder, output discarded.
void BM_LsL(benchmark::State& state) {
    bench::viewApplication();
    const QString folder = bigFolder();
    for (auto _ : state) {
        QProcess ls;
        ls.setStandardOutputFile(QProcess::nullDevice());
        ls.start(QStringLiteral("ls"), {QStringLiteral("-l"), folder});
        ls.waitForFinished(-1);
        benchmark::DoNotOptimize(ls.exitCode());
    }
}
BENCHMARK(BM_LsL)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_PEER("Directory browser, folder of 10,000 files", "BM_BrowserOpenFolder", "BM_LsL", 2.0);

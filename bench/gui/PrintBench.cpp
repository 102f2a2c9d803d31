// Printing: the 2D map of 4 x 3 km at 1:25 000 (160 x 120 mm) rendered anew
// into a PDF page at 300 and 600 dpi beside img2pdf wrapping a PNG of the
// same pixel size into a PDF, with the peak resident memory beside one page
// bitmap; a 1920 x 1080 picture scaled in chunks onto a 300-dpi A4 page
// beside `vips resize`; the page layout along a line of 10^5 points.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>

#include <random>

#include "app/ConfigManager.h"
#include "bench/gui/ViewBenchSupport.h"
#include "bench/support/BenchSupport.h"
#include "coords/CoordManager.h"
#include "gui/Printing/PrintLayout.h"
#include "gui/Printing/PrintMapRender.h"
#include "gui/Printing/PrintPainting.h"
#include "gui/Views/Viewer2D.h"
#include "render/DispManager.h"

namespace {

// Seconds one run of a program takes; negative when it failed.
double runSeconds(const QString& program, const QStringList& args) {
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return -1;
    return t.nsecsElapsed() / 1e9;
}

QPrinter* a4Pdf(const QString& file, int dpi) {
    auto* printer = new QPrinter(QPrinter::PrinterResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    printer->setResolution(dpi);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(QMarginsF(6, 6, 6, 6), QPageLayout::Millimeter);
    return printer;
}

void BM_PrintMapToPdf(benchmark::State& state) {
    const int dpi = int(state.range(0));
    bench::DemoInstallation demo(2048, false);
    if (!demo.ok) return state.SkipWithError(demo.error.toStdString().c_str());
    ConfigManager::instance()->setMap2DGrid(0);
    Viewer2D view(nullptr, "bench", Viewer2D::modelBoxOf(demo.product));
    view.resize(640, 480);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) return state.SkipWithError("no window");
    const QByteArray map = (demo.product.getDataFolder2D() + QLatin1String(demo::kMapFile2D)).toLocal8Bit();
    view.setMapFile(map.constData(), 0, 0, 0, 0, false);
    const P2D o = CoordManager::instance()->origin2D;
    const double cx = demo::kAreaWest + 5000 - o.x, cy = demo::kAreaSouth + 5000 - o.y;
    view.zoomToRegion(cx - 2000, cy - 1500, cx + 2000, cy + 1500, true);
    for (int quiet = 0, i = 0; i < 5000 && quiet < 16; ++i) {
        const bool busy = view.needsRepaint();
        view.slotProcessPaintGL();
        QApplication::processEvents();
        quiet = busy ? 0 : quiet + 1;
        if (busy) QTest::qWait(2);
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath("map.pdf");
    // 160 x 120 mm at the resolution.
    const int w = int(160 / 25.4 * dpi), h = int(120 / 25.4 * dpi);
    // The peer's input: a PNG of the same pixel size, written beforehand.
    const QString png = dir.filePath("map.png"), peerPdf = dir.filePath("peer.pdf");
    {
        QImage picture(w, h, QImage::Format_RGB32);
        picture.fill(QColor(90, 160, 70));
        for (int y = 0; y < h; y += 7) std::fill_n(reinterpret_cast<QRgb*>(picture.scanLine(y)), w, qRgb(40, 80, 30));
        picture.save(png);
    }
    // The demo installation freed much heap that the allocator keeps: it goes
    // back to the system first, so that printing cannot hide in it.
    malloc_trim(0);
    const std::size_t baseline = bench::residentBytes();
    bench::resetPeak();
    double ours = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        std::unique_ptr<QPrinter> printer(a4Pdf(pdf, dpi));
        QPainter painter(printer.get());
        {
            PrintViewState saved(&view);
            saved.quiet();
            MapPrintTarget target(&view);
            if (!target.create(nullptr, "bench")) return state.SkipWithError("no render target");
            const int x = int(20 / 25.4 * dpi), y = int(20 / 25.4 * dpi);
            if (!target.render(painter, QRect(x, y, w, h), nullptr)) return state.SkipWithError("render failed");
            printpaint::drawAttributionLine(painter, x + 10, y + h, w, -1, QStringLiteral("Demodaten"));
        }
        painter.end();
        ours += t.nsecsElapsed() / 1e9;
        ++runs;
    }
    const std::size_t peak = bench::peakResidentBytes();
    double peer = 0;
    for (int i = 0; i < 3; ++i) {
        const double s = runSeconds("img2pdf", {"--pagesize", "A4", "--imgsize", QStringLiteral("%1dpi").arg(dpi), png,
                                                "-o", peerPdf});
        if (s < 0) return state.SkipWithError("img2pdf failed");
        peer = i == 0 ? s : std::min(peer, s);
    }
    // One A4 page bitmap at the resolution, 4 bytes a pixel.
    const double pageBitmap = 210 / 25.4 * dpi * (297 / 25.4 * dpi) * 4;
    state.counters["ours_s"] = ours / runs;
    state.counters["img2pdf_s"] = peer;
    state.counters["ratio"] = ours / runs / peer;
    state.counters["peak_extra_MB"] = (peak > baseline ? peak - baseline : 0) / 1e6;
    state.counters["page_bitmap_MB"] = pageBitmap / 1e6;
}
BENCHMARK(BM_PrintMapToPdf)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ChunkedScaleToA4(benchmark::State& state) {
    bench::viewApplication();
    QImage source(1920, 1080, QImage::Format_RGB32);
    std::mt19937 random(27);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgb(x * 255 / 1920, y * 255 / 1080, int(random() % 64)));
    // The printable width of A4 at 300 dpi with 6 mm margins.
    const int w = int(198 / 25.4 * 300), h = w * 1080 / 1920;
    QImage page(w, int(285 / 25.4 * 300), QImage::Format_RGB32);
    double ours = 0;
    int runs = 0;
    for (auto _ : state) {
        page.fill(Qt::white);
        QElapsedTimer t;
        t.start();
        QPainter painter(&page);
        printpaint::drawImageByTiles(painter, source, 0, 0, w, h, nullptr);
        painter.end();
        ours += t.nsecsElapsed() / 1e9;
        ++runs;
    }
    QTemporaryDir dir;
    const QString in = dir.filePath("in.png"), out = dir.filePath("out.v");
    source.save(in);
    if (runSeconds("vips", {"copy", in, dir.filePath("in.v")}) < 0) return state.SkipWithError("vips failed");
    double peer = 0;
    for (int i = 0; i < 3; ++i) {
        const double s = runSeconds("vips", {"resize", dir.filePath("in.v"), out, QString::number(double(w) / 1920, 'f', 6)});
        if (s < 0) return state.SkipWithError("vips resize failed");
        peer = i == 0 ? s : std::min(peer, s);
    }
    state.counters["ours_s"] = ours / runs;
    state.counters["vips_s"] = peer;
    state.counters["ratio"] = ours / runs / peer;
}
BENCHMARK(BM_ChunkedScaleToA4)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StripLayout100k(benchmark::State& state) {
    // A walk of 10^5 points, 5 to 45 m apart, over some 30 km (fixed seed).
    std::mt19937 random(27);
    std::uniform_real_distribution<double> step(5, 45), turn(-0.4, 0.4);
    std::vector<P2D> points;
    double x = 0, y = 0, heading = 0;
    for (int i = 0; i < 100000; ++i) {
        points.emplace_back(x, y);
        heading += turn(random);
        const double d = step(random);
        x += d * std::cos(heading), y += d * std::sin(heading);
    }
    std::size_t pages = 0;
    for (auto _ : state) {
        const std::vector<BBox2D> laid = printlayout::stripPages(points, 4950, 7125);
        pages = laid.size();
        benchmark::DoNotOptimize(laid.data());
    }
    state.counters["pages"] = double(pages);
}
BENCHMARK(BM_StripLayout100k)->Unit(benchmark::kMillisecond);

}  // namespace

// The page rendered anew beside img2pdf wrapping the finished picture.
BENCH_PEER_COUNTERS("Map printed to a PDF page", "BM_PrintMapToPdf", "ours_s", "BM_PrintMapToPdf", "img2pdf_s", 2.0);

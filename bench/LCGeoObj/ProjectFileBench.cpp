// A project of 50 lines of 2,000 points each (with time and height) read and
// written through ProjectManager, beside libxml2 parsing the same file and
// reading every point's numbers, and building and writing the same
// document. A project of 10,000 objects as a user's project holds them
// (markers, text points, short lines) opened beside libxml2 parsing it and
// reading every position, and held to a budget of one second. A project of
// 20,000 point objects opened alone.
#include <benchmark/benchmark.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/ProjectManager.h"
#include "app/Product.h"
#include "bench/support/BenchSupport.h"
#include "coords/CoordManager.h"

namespace {

constexpr int kLines = 50;
constexpr int kPoints = 2000;
constexpr int kPointObjects = 20000;
// The mixed project: markers, text points and short lines.
constexpr int kMarkers = 4500;
constexpr int kTextPoints = 4500;
constexpr int kShortLines = 1000;
constexpr int kShortLinePoints = 20;
constexpr int kMixedObjects = kMarkers + kTextPoints + kShortLines;

// The application, product and map grid every project is written and read
// with, and the folder of the files.
struct Environment {
    QTemporaryDir dir;
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<Product> product;

    Environment() {
        static int argc = 1;
        static char name[] = "bench_lcgeoobj";
        static char* argv[] = {name, nullptr};
        // The drawing benchmarks of this program may have made a GL
        // application already.
        if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
        const QString productFile = dir.filePath(QStringLiteral("Product.xml"));
        QFile f(productFile);
        f.open(QIODevice::WriteOnly);
        f.write("<Root FileFormat=\"Product-Config-File\"><VERSION_TEXT>8.0</VERSION_TEXT></Root>");
        f.close();
        product = std::make_unique<Product>();
        product->readProductXml(productFile, false);
        Product::setCurrent(product.get());
        CoordManager* cm = CoordManager::instance();
        cm->system2D = csGK;
        cm->zone2D = 3;
        cm->origin2D = P2D(3500000.0, 5400000.0);
    }
};

Environment& environment() {
    static Environment e;
    return e;
}

// Saves what the object manager holds as `name` in the folder and empties it.
QString saveProject(const QString& name) {
    Environment& env = environment();
    const QString file = env.dir.filePath(name);
    ProjectManager::instance()->newProject(QStringLiteral("Bench"));
    ProjectManager::instance()->saveProjectAs(file, 2.0);
    ProjectManager::instance()->reset();
    return file;
}

// 50 lines of 2,000 points with time and height.
const QString& lineProject() {
    static const QString file = [] {
        environment();
        ProjectManager::instance()->reset();
        GeoObjectManager* gom = GeoObjectManager::instance();
        const QDateTime start(QDate(2026, 6, 1), QTime(8, 0), Qt::UTC);
        for (int l = 0; l < kLines; ++l) {
            auto* path = new Path(Path::kLine);
            for (int i = 0; i < kPoints; ++i) {
                PathPoint p;
                p.set2DPosition(100.0 * l + 3.7 * i, 50.0 * std::sin(i * 0.01) + 20.0 * l);
                p.setDateTime(start.addSecs(5 * i));
                p.setHeight(400.0 + 0.05 * i);
                path->addPoint(p, true);
            }
            gom->addObject(path);
        }
        return saveProject(QStringLiteral("bench.vxt"));
    }();
    return file;
}

// 20,000 points named alike: they are saved as "Wegpunkt", "Wegpunkt (1)", ...
const QString& pointProject() {
    static const QString file = [] {
        environment();
        ProjectManager::instance()->reset();
        GeoObjectManager* gom = GeoObjectManager::instance();
        for (int i = 0; i < kPointObjects; ++i) {
            auto* poi = new POI(0, 0);
            poi->setGeoPosition(P2D(9.0 + 1e-4 * (i % 200), 48.0 + 1e-4 * (i / 200)));
            gom->addObjectNamed(poi, QStringLiteral("Wegpunkt"));
        }
        return saveProject(QStringLiteral("points.vxt"));
    }();
    return file;
}

// 10,000 objects as the program makes them: markers and text points (with
// a sign text) named after their kind, and lines of 20 points, interleaved.
const QString& mixedProject() {
    static const QString file = [] {
        environment();
        ProjectManager::instance()->reset();
        GeoObjectManager* gom = GeoObjectManager::instance();
        int markers = 0, texts = 0, lines = 0;
        for (int i = 0; i < kMixedObjects; ++i) {
            const P2D at(9.0 + 1e-4 * (i % 100), 48.0 + 1e-4 * (i / 100));
            if (lines < kShortLines && i % 10 == 9) {
                auto* path = new Path(Path::kLine);
                for (int k = 0; k < kShortLinePoints; ++k) {
                    PathPoint p;
                    p.setGeoPosition(at.x + 2e-5 * k, at.y + 1e-5 * std::sin(k * 0.5));
                    p.setHeight(450.0 + k);
                    path->addPoint(p, true);
                }
                gom->addObjectNamed(path, QStringLiteral("Linie"));
                ++lines;
            } else if (markers <= texts) {
                auto* poi = new POI(2, 2);
                poi->setGeoPosition(at);
                gom->addObjectNamed(poi, POI::kindNameFor(2, 2));
                ++markers;
            } else {
                auto* poi = new POI(1, 1);
                poi->setGeoPosition(at);
                poi->setText(2, QStringLiteral("Aussicht %1").arg(texts));
                gom->addObjectNamed(poi, POI::kindNameFor(1, 1));
                ++texts;
            }
        }
        return saveProject(QStringLiteral("mixed.vxt"));
    }();
    return file;
}

// Opens `file` in every iteration (closing the one before is not part of
// it) and checks that it holds `objects` objects.
void openEachIteration(benchmark::State& state, const QString& file, int objects) {
    ProjectManager* pm = ProjectManager::instance();
    for (auto _ : state) {
        state.PauseTiming();
        pm->reset();
        state.ResumeTiming();
        if (!pm->openProject(file)) state.SkipWithError("open failed");
    }
    if (GeoObjectManager::instance()->count() != objects) state.SkipWithError("objects missing");
    state.counters["MB"] = double(QFile(file).size()) / 1e6;
}

// What a libxml2 walk over the whole tree took: the positions (and, when
// asked, the heights) summed, the points and the object records counted.
struct Libxml2Walk {
    double sum = 0.0;
    int points = 0;
    int records = 0;
};

// libxml2: parse the file and take every GeoPosition (and Height).
bool libxml2Read(const QString& file, bool heights, Libxml2Walk& walk) {
    xmlDocPtr doc = xmlReadFile(QFile::encodeName(file).constData(), nullptr, XML_PARSE_NOBLANKS);
    if (!doc) return false;
    walk = Libxml2Walk();
    xmlNodePtr node = xmlDocGetRootElement(doc);
    while (node) {
        if (node->type == XML_ELEMENT_NODE) {
            if (xmlStrEqual(node->name, BAD_CAST "GeoPosition")) {
                xmlChar* x = xmlGetProp(node, BAD_CAST "X");
                xmlChar* y = xmlGetProp(node, BAD_CAST "Y");
                if (x && y)
                    walk.sum += std::strtod(reinterpret_cast<char*>(x), nullptr) +
                                std::strtod(reinterpret_cast<char*>(y), nullptr);
                xmlFree(x);
                xmlFree(y);
                ++walk.points;
            } else if (heights && xmlStrEqual(node->name, BAD_CAST "Height")) {
                xmlChar* h = xmlNodeGetContent(node);
                if (h) walk.sum += std::strtod(reinterpret_cast<char*>(h), nullptr);
                xmlFree(h);
            } else if (xmlStrEqual(node->name, BAD_CAST "LCGeoObject") && node->parent &&
                       xmlStrEqual(node->parent->name, BAD_CAST "LCGeoObjects")) {
                ++walk.records;
            }
        }
        if (node->children && node->type == XML_ELEMENT_NODE) {
            node = node->children;
            continue;
        }
        while (node && !node->next) node = node->parent;
        if (node) node = node->next;
    }
    xmlFreeDoc(doc);
    return true;
}

// Parses `file` with libxml2 in every iteration; `complete` tells whether a
// walk saw all the file holds.
template <typename Complete>
void libxml2EachIteration(benchmark::State& state, const QString& file, bool heights, Complete complete) {
    for (auto _ : state) {
        Libxml2Walk walk;
        if (!libxml2Read(file, heights, walk)) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(walk.sum);
        if (!complete(walk)) state.SkipWithError("objects missing");
    }
}

void BM_ProjectRead(benchmark::State& state) {
    openEachIteration(state, lineProject(), kLines);
    state.counters["points"] = kLines * kPoints;
}
BENCHMARK(BM_ProjectRead)->Unit(benchmark::kMillisecond)->Iterations(5);

// libxml2: parse and take every point's position, time and height.
void BM_ProjectRead_libxml2(benchmark::State& state) {
    libxml2EachIteration(state, lineProject(), true,
                         [](const Libxml2Walk& walk) { return walk.points == kLines * kPoints; });
}
BENCHMARK(BM_ProjectRead_libxml2)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MixedProjectRead(benchmark::State& state) {
    openEachIteration(state, mixedProject(), kMixedObjects);
    state.counters["objects"] = kMixedObjects;
}
BENCHMARK(BM_MixedProjectRead)->Unit(benchmark::kMillisecond)->Iterations(5);

// libxml2: parse, count the object records and take every position (the
// points' and the lines' points').
void BM_MixedProjectRead_libxml2(benchmark::State& state) {
    libxml2EachIteration(state, mixedProject(), false, [](const Libxml2Walk& walk) {
        return walk.records == kMixedObjects &&
               walk.points == kMarkers + kTextPoints + kShortLines * kShortLinePoints;
    });
}
BENCHMARK(BM_MixedProjectRead_libxml2)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PointProjectRead(benchmark::State& state) {
    openEachIteration(state, pointProject(), kPointObjects);
    state.counters["points"] = kPointObjects;
}
BENCHMARK(BM_PointProjectRead)->Unit(benchmark::kMillisecond)->Iterations(3);

// libxml2: parse and take every point object's position.
void BM_PointProjectRead_libxml2(benchmark::State& state) {
    libxml2EachIteration(state, pointProject(), false,
                         [](const Libxml2Walk& walk) { return walk.points >= kPointObjects; });
}
BENCHMARK(BM_PointProjectRead_libxml2)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ProjectWrite(benchmark::State& state) {
    const QString& file = lineProject();
    ProjectManager* pm = ProjectManager::instance();
    pm->reset();
    pm->openProject(file);
    const QString out = environment().dir.filePath(QStringLiteral("ours.vxt"));
    int points = 0;
    for (int l = 0; l < GeoObjectManager::instance()->count(); ++l)
        points += static_cast<const Path*>(GeoObjectManager::instance()->object(l))->pointCount();
    if (points != kLines * kPoints) {
        state.SkipWithError("not the project's points");
        return;
    }
    for (auto _ : state)
        if (!pm->saveProjectAs(out, 2.0)) state.SkipWithError("save failed");
}
BENCHMARK(BM_ProjectWrite)->Unit(benchmark::kMillisecond)->Iterations(5);

// libxml2: build the same document (lines, points with their position, time
// and height, the same number texts) and write it indented.
void BM_ProjectWrite_libxml2(benchmark::State& state) {
    const QString& file = lineProject();
    // The same project as ours writes, whatever an earlier benchmark left in
    // the object manager.
    ProjectManager* pm = ProjectManager::instance();
    pm->reset();
    pm->openProject(file);
    GeoObjectManager* gom = GeoObjectManager::instance();
    int written = 0;
    const QByteArray out = QFile::encodeName(environment().dir.filePath(QStringLiteral("libxml2.vxt")));
    char buf[64];
    auto number = [&buf](const char* format, double v) {
        std::snprintf(buf, sizeof buf, format, v);
        return BAD_CAST buf;
    };
    for (auto _ : state) {
        xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
        xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST "Root");
        xmlSetProp(root, BAD_CAST "FileFormat", BAD_CAST "VX3D-Project-File");
        xmlDocSetRootElement(doc, root);
        xmlNodePtr list = xmlNewChild(xmlNewChild(root, nullptr, BAD_CAST "Content", nullptr), nullptr,
                                      BAD_CAST "LCGeoObjects", nullptr);
        written = 0;
        for (int l = 0; l < gom->count(); ++l) {
            const Path* path = static_cast<const Path*>(gom->object(l));
            written += path->pointCount();
            xmlNodePtr record = xmlNewChild(list, nullptr, BAD_CAST "LCGeoObject", nullptr);
            std::snprintf(buf, sizeof buf, "%d", l);
            xmlNewChild(record, nullptr, BAD_CAST "INDEX", BAD_CAST buf);
            xmlNewTextChild(record, nullptr, BAD_CAST "Name", BAD_CAST path->name().toUtf8().constData());
            xmlNodePtr points = xmlNewChild(record, nullptr, BAD_CAST "PathPoints", nullptr);
            for (int i = 0; i < path->pointCount(); ++i) {
                const LinkedPathPoint* p = path->point(i);
                xmlNodePtr e = xmlNewChild(points, nullptr, BAD_CAST "Point", nullptr);
                std::snprintf(buf, sizeof buf, "%d", i);
                xmlNewChild(e, nullptr, BAD_CAST "INDEX", BAD_CAST buf);
                xmlNodePtr g = xmlNewChild(e, nullptr, BAD_CAST "GeoPosition", nullptr);
                xmlSetProp(g, BAD_CAST "X", number("%.10f", p->longitude()));
                xmlSetProp(g, BAD_CAST "Y", number("%.10f", p->latitude()));
                const QDateTime t = p->getDateTime();
                xmlNodePtr dt = xmlNewChild(e, nullptr, BAD_CAST "DateTime", nullptr);
                xmlNodePtr d = xmlNewChild(dt, nullptr, BAD_CAST "Date", nullptr);
                xmlSetProp(d, BAD_CAST "Year", number("%.0f", t.date().year()));
                xmlSetProp(d, BAD_CAST "Month", number("%.0f", t.date().month()));
                xmlSetProp(d, BAD_CAST "Day", number("%.0f", t.date().day()));
                xmlNodePtr tm = xmlNewChild(dt, nullptr, BAD_CAST "Time", nullptr);
                xmlSetProp(tm, BAD_CAST "Hour", number("%.0f", t.time().hour()));
                xmlSetProp(tm, BAD_CAST "Minute", number("%.0f", t.time().minute()));
                xmlSetProp(tm, BAD_CAST "Second", number("%.0f", t.time().second()));
                xmlSetProp(tm, BAD_CAST "Millisecond", number("%.0f", t.time().msec()));
                xmlNewChild(e, nullptr, BAD_CAST "Height", number("%.10f", p->height()));
            }
        }
        if (xmlSaveFormatFileEnc(out.constData(), doc, "utf-8", 1) < 0) state.SkipWithError("write failed");
        xmlFreeDoc(doc);
    }
    if (written != kLines * kPoints) state.SkipWithError("not the project's points");
}
BENCHMARK(BM_ProjectWrite_libxml2)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCH_PEER("Project open, 50 lines x 2,000 points", "BM_ProjectRead", "BM_ProjectRead_libxml2", 2.0);

BENCH_PEER("Project open, 10,000 objects", "BM_MixedProjectRead", "BM_MixedProjectRead_libxml2", 2.0);
BENCH_BUDGET("Project open, 10,000 objects", "BM_MixedProjectRead", 0.5);
BENCH_BUDGET("Project open, 20,000 points", "BM_PointProjectRead", 0.7);

BENCH_PEER("Project save, 50 lines x 2,000 points", "BM_ProjectWrite", "BM_ProjectWrite_libxml2", 3.0);

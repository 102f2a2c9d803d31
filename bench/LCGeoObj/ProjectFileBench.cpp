// A project of 50 lines of 2,000 points each (with time and height) read and
// written through ProjectManager, beside libxml2 parsing the same file and
// reading every point's numbers, and building and writing the same
// document. A project of 20,000 point objects opened (wanted: under a
// second), beside libxml2 parsing it and reading every position.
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

struct Setup {
    QTemporaryDir dir;
    QString project;
    QString pointProject;
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<Product> product;

    Setup() {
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
        project = dir.filePath(QStringLiteral("bench.vxt"));
        ProjectManager::instance()->newProject(QStringLiteral("Bench"));
        ProjectManager::instance()->saveProjectAs(project, 2.0);

        // 20,000 points named alike: they are saved as "Wegpunkt",
        // "Wegpunkt (1)", ...
        ProjectManager::instance()->reset();
        for (int i = 0; i < kPointObjects; ++i) {
            auto* poi = new POI(0, 0);
            poi->setGeoPosition(P2D(9.0 + 1e-4 * (i % 200), 48.0 + 1e-4 * (i / 200)));
            gom->addObjectNamed(poi, QStringLiteral("Wegpunkt"));
        }
        pointProject = dir.filePath(QStringLiteral("points.vxt"));
        ProjectManager::instance()->saveProjectAs(pointProject, 2.0);
        ProjectManager::instance()->reset();
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

void BM_ProjectRead(benchmark::State& state) {
    Setup& s = setup();
    ProjectManager* pm = ProjectManager::instance();
    for (auto _ : state) {
        // Closing the previous project is not part of reading this one.
        state.PauseTiming();
        pm->reset();
        state.ResumeTiming();
        if (!pm->openProject(s.project)) state.SkipWithError("open failed");
    }
    state.counters["points"] = kLines * kPoints;
}
BENCHMARK(BM_ProjectRead)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PointProjectRead(benchmark::State& state) {
    Setup& s = setup();
    ProjectManager* pm = ProjectManager::instance();
    for (auto _ : state) {
        state.PauseTiming();
        pm->reset();
        state.ResumeTiming();
        if (!pm->openProject(s.pointProject)) state.SkipWithError("open failed");
    }
    if (GeoObjectManager::instance()->count() != kPointObjects) state.SkipWithError("points missing");
    state.counters["points"] = kPointObjects;
    state.counters["MB"] = double(QFile(s.pointProject).size()) / 1e6;
}
BENCHMARK(BM_PointProjectRead)->Unit(benchmark::kMillisecond)->Iterations(3);

// libxml2: parse and take every point object's position.
void BM_PointProjectRead_libxml2(benchmark::State& state) {
    Setup& s = setup();
    const QByteArray path = QFile::encodeName(s.pointProject);
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadFile(path.constData(), nullptr, XML_PARSE_NOBLANKS);
        if (!doc) {
            state.SkipWithError("parse failed");
            break;
        }
        double sum = 0.0;
        int points = 0;
        xmlNodePtr node = xmlDocGetRootElement(doc);
        while (node) {
            if (node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST "GeoPosition")) {
                xmlChar* x = xmlGetProp(node, BAD_CAST "X");
                xmlChar* y = xmlGetProp(node, BAD_CAST "Y");
                if (x && y)
                    sum += std::strtod(reinterpret_cast<char*>(x), nullptr) +
                           std::strtod(reinterpret_cast<char*>(y), nullptr);
                xmlFree(x);
                xmlFree(y);
                ++points;
            }
            if (node->children && node->type == XML_ELEMENT_NODE) {
                node = node->children;
                continue;
            }
            while (node && !node->next) node = node->parent;
            if (node) node = node->next;
        }
        benchmark::DoNotOptimize(sum);
        if (points < kPointObjects) state.SkipWithError("points missing");
        xmlFreeDoc(doc);
    }
}
BENCHMARK(BM_PointProjectRead_libxml2)->Unit(benchmark::kMillisecond)->Iterations(3);

// libxml2: parse and take every point's position, time and height.
void BM_ProjectRead_libxml2(benchmark::State& state) {
    Setup& s = setup();
    const QByteArray path = QFile::encodeName(s.project);
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadFile(path.constData(), nullptr, XML_PARSE_NOBLANKS);
        if (!doc) {
            state.SkipWithError("parse failed");
            break;
        }
        double sum = 0.0;
        int points = 0;
        // Walk the whole tree: every GeoPosition and Height.
        xmlNodePtr node = xmlDocGetRootElement(doc);
        while (node) {
            if (node->type == XML_ELEMENT_NODE) {
                if (xmlStrEqual(node->name, BAD_CAST "GeoPosition")) {
                    xmlChar* x = xmlGetProp(node, BAD_CAST "X");
                    xmlChar* y = xmlGetProp(node, BAD_CAST "Y");
                    if (x && y)
                        sum += std::strtod(reinterpret_cast<char*>(x), nullptr) +
                               std::strtod(reinterpret_cast<char*>(y), nullptr);
                    xmlFree(x);
                    xmlFree(y);
                    ++points;
                } else if (xmlStrEqual(node->name, BAD_CAST "Height")) {
                    xmlChar* h = xmlNodeGetContent(node);
                    if (h) sum += std::strtod(reinterpret_cast<char*>(h), nullptr);
                    xmlFree(h);
                }
            }
            if (node->children && node->type == XML_ELEMENT_NODE) {
                node = node->children;
                continue;
            }
            while (node && !node->next) node = node->parent;
            if (node) node = node->next;
        }
        benchmark::DoNotOptimize(sum);
        if (points != kLines * kPoints) state.SkipWithError("points missing");
        xmlFreeDoc(doc);
    }
}
BENCHMARK(BM_ProjectRead_libxml2)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ProjectWrite(benchmark::State& state) {
    Setup& s = setup();
    ProjectManager* pm = ProjectManager::instance();
    pm->reset();
    pm->openProject(s.project);
    const QString out = s.dir.filePath(QStringLiteral("ours.vxt"));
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
    Setup& s = setup();
    // The same project as ours writes, whatever an earlier benchmark left in
    // the object manager.
    ProjectManager* pm = ProjectManager::instance();
    pm->reset();
    pm->openProject(s.project);
    GeoObjectManager* gom = GeoObjectManager::instance();
    int written = 0;
    const QByteArray out = QFile::encodeName(s.dir.filePath(QStringLiteral("libxml2.vxt")));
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

BENCH_PEER("Project save, 50 lines x 2,000 points", "BM_ProjectWrite", "BM_ProjectWrite_libxml2", 3.0);

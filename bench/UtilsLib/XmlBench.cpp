// Writing and reading a document of 10^5 points through XML_File against a
// bare QDomDocument doing the same work (same layout, same number texts).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <vector>

#include "UtilsLib/XML_File.h"
#include "bench/support/BenchSupport.h"

namespace {

// Shared by the writers, the readers' input and the "points" counters, so both sides of a pair
// handle documents of equal length.
const int kPoints = 100000;

// Coordinates follow from the index alone, so each call gives the same points. x rises by 1.25 a
// point, up to 32624998.75; y repeats after 977 points. Point 978, for example, is (32501222.5,
// 5800000.5).
std::vector<P2D> makePoints() {
    std::vector<P2D> pts;
    pts.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) pts.emplace_back(32500000.0 + i * 1.25, 5800000.0 + (i % 977) * 0.5);
    return pts;
}

// The folder is made on the first call and lives until the process ends, when QTemporaryDir
// removes it with its files. Each benchmark passes its own file name, so none reads or overwrites
// another's document.
QString benchPath(const char* name) {
    static QTemporaryDir dir;
    return dir.filePath(QString::fromLatin1(name));
}

void writeOurs(const std::vector<P2D>& pts, const QString& path) {
    XML_File root;
    root.openForSave(path, "1.0");
    XML_File list = root.addElement("Points");
    // readOurs takes its loop bound from this number, so it has to equal the number of elements
    // written below.
    list.writeInt("count", int(pts.size()));
    for (int i = 0; i < int(pts.size()); ++i) list.addListElement("Point", i).writeP2D("Pos", pts[size_t(i)]);
    root.close();
}

void writeBare(const std::vector<P2D>& pts, const QString& path) {
    QDomDocument doc;
    QDomElement root = doc.createElement("Root");
    root.setAttribute("FileFormat", "1.0");
    doc.appendChild(root);
    QDomElement list = doc.createElement("Points");
    root.appendChild(list);
    QDomElement count = doc.createElement("count");
    count.appendChild(doc.createTextNode(QString::number(int(pts.size()))));
    list.appendChild(count);
    for (int i = 0; i < int(pts.size()); ++i) {
        QDomElement e = doc.createElement(QLatin1String("Point_") + QString::number(i));
        QDomElement pos = doc.createElement("Pos");
        // Ten digits after the point in fixed notation: 32500001.25 becomes "32500001.2500000000".
        // The length of these texts is part of the work measured.
        pos.setAttribute("X", QString::number(pts[size_t(i)].x, 'f', 10));
        pos.setAttribute("Y", QString::number(pts[size_t(i)].y, 'f', 10));
        e.appendChild(pos);
        list.appendChild(e);
    }
    // QSaveFile writes to a temporary file and puts it in place of the target only in commit();
    // without that call the target would stay as it was.
    QSaveFile f(path);
    f.open(QIODevice::WriteOnly);
    // The document holds no declaration node, so the XML header goes out as plain bytes before the
    // tree, which is indented by one space a level.
    f.write("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n");
    f.write(doc.toByteArray(1));
    f.commit();
}

double readOurs(const QString& path) {
    XML_File root;
    root.openForLoad(path, "Points");
    XML_File list = root.getElement("Points");
    // Without a count the default 0 applies, the loop does not run and the sum is 0.
    int n = list.readInt("count", 0);
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        P2D p = list.getListElement("Point", i).readP2D("Pos", P2D());
        sum += p.x + p.y;
    }
    root.close();
    return sum;
}

double readBare(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QDomDocument doc;
    doc.setContent(&f, false);
    QDomElement list = doc.documentElement().firstChildElement("Points");
    double sum = 0;
    // Stepping from sibling to sibling passes over the list once; a search by name from the first
    // child for each point would grow with the square of the count.
    for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // The "count" element is a sibling of the points and is passed over here.
        if (!e.tagName().startsWith(QLatin1String("Point_"))) continue;
        QDomElement pos = e.firstChildElement("Pos");
        sum += pos.attribute("X").toDouble() + pos.attribute("Y").toDouble();
    }
    return sum;
}

void BM_XmlWrite_XML_File(benchmark::State& state) {
    const auto pts = makePoints();
    const QString path = benchPath("ours.xml");
    for (auto _ : state) writeOurs(pts, path);
    state.counters["points"] = kPoints;
}

void BM_XmlWrite_BareQDom(benchmark::State& state) {
    const auto pts = makePoints();
    const QString path = benchPath("bare.xml");
    for (auto _ : state) writeBare(pts, path);
    state.counters["points"] = kPoints;
}

void BM_XmlRead_XML_File(benchmark::State& state) {
    const QString path = benchPath("ours_read.xml");
    // Written once ahead of the loop, so that only reading is timed.
    writeOurs(makePoints(), path);
    for (auto _ : state) benchmark::DoNotOptimize(readOurs(path));
    state.counters["points"] = kPoints;
}

void BM_XmlRead_BareQDom(benchmark::State& state) {
    const QString path = benchPath("bare_read.xml");
    writeBare(makePoints(), path);
    for (auto _ : state) benchmark::DoNotOptimize(readBare(path));
    state.counters["points"] = kPoints;
}

}  // namespace

BENCHMARK(BM_XmlWrite_XML_File)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlWrite_BareQDom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlRead_XML_File)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlRead_BareQDom)->Unit(benchmark::kMillisecond);

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("XML write, 10^5 points", "BM_XmlWrite_XML_File", "BM_XmlWrite_BareQDom", 2.0);
// The strings repeat the names that BENCHMARK makes from the functions, so a renamed function
// needs its new name here too.
BENCH_PEER("XML read, 10^5 points", "BM_XmlRead_XML_File", "BM_XmlRead_BareQDom", 2.0);

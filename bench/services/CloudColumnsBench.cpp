// The position columns of 1,000 tours of 5,000 points each, encoded and
// decoded by the blob codec of the tour records, beside python3-polyline
// doing the same with the same pairs (timed inside python3). Both sides
// digest their texts; a different digest ends the peer's benchmark.
#include "app/mapservices/LCBlob.h"
#include "bench/support/BenchSupport.h"
#include "geometry/core/NumberText.h"

#include <benchmark/benchmark.h>

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

#include <random>
#include <vector>

namespace {

// Times the blob codec turning seeded coordinate walks into text and back, and sets that against a
// python3 process doing the same work. Both benchmarks draw on one data set that is built once and
// shared. A digest of all the texts, with a newline after each tour, ties the two together: the
// peer's time is reported only if its digest equals one computed here in a separate, untimed
// encoding pass. Our timed loop includes the hashing, while python3 stops its clock before
// hashing.
constexpr int kTours = 1000;
constexpr int kPoints = 5000;

// Whole 0.00001-degree units along seeded random walks.
const std::vector<std::vector<std::pair<int64_t, int64_t>>>& tours() {
    static const auto data = [] {
        std::vector<std::vector<std::pair<int64_t, int64_t>>> t(kTours);
        std::mt19937 random(2024);
        std::uniform_int_distribution<int> step(-300, 300);
        for (auto& tour : t) {
            // Starts lie in 47.00000 to 47.99999 and 8.00000 to 8.99999 degrees. A walk drifts at
            // most 5,000 * 300 = 1,500,000 units, or 15 degrees, so latitude stays within 32 and
            // 63, while longitude can fall to -7 and so also yields negative values.
            int64_t lat = 4700000 + random() % 100000, lng = 800000 + random() % 100000;
            tour.reserve(kPoints);
            for (int i = 0; i < kPoints; ++i) {
                lat += step(random);
                lng += step(random);
                tour.emplace_back(lat, lng);
            }
        }
        return t;
    }();
    return data;
}

LCBlobType latLngType() {
    LCBlobType type("encodedLatLngs");
    // The benchmarks store and read values under these same names, so a rename has to be made
    // there too.
    type.addField(LCBlobField("lat", LCBlobField::Real));
    type.addField(LCBlobField("lng", LCBlobField::Real));
    return type;
}

void BM_CloudColumns_Ours(benchmark::State& state) {
    // Fetched before the loop, so building the walks on first use is not timed.
    const auto& data = tours();
    const LCBlobType type = latLngType();
    QByteArray digest;
    for (auto _ : state) {
        QCryptographicHash hash(QCryptographicHash::Md5);
        int64_t decoded = 0;
        // One record object per side, as the conversions fill it point by
        // point.
        LCModelData d, r;
        double sum = 0.0;
        for (const auto& tour : data) {
            LCBlob blob(type, LCBlobRecord(std::string()));
            for (const auto& [lat, lng] : tour) {
                d.set8ByteValue("lat", double(lat) * 0.00001);
                d.set8ByteValue("lng", double(lng) * 0.00001);
                blob.store(d);
            }
            const std::string text = blob.text();
            hash.addData(QByteArrayView(text.data(), qsizetype(text.size())));
            // The script adds the same newline after each text; without it here the digests could
            // not match.
            hash.addData("\n");
            LCBlob back(type, LCBlobRecord(text));
            for (bool more = back.reload(); more; more = back.decode()) {
                back.currentRecord(r);
                sum += r.getDouble("lat");
                ++decoded;
            }
        }
        // Keeps the compiler from dropping the sum as unused.
        benchmark::DoNotOptimize(sum);
        // Expects 1,000 * 5,000 = 5,000,000 records in each iteration, counted over all tours.
        if (decoded != int64_t(kTours) * kPoints) {
            state.SkipWithError("decoded record count differs");
            return;
        }
        digest = hash.result().toHex();
    }
    state.counters["points"] = double(kTours) * kPoints;
    state.SetLabel(digest.toStdString());
}
BENCHMARK(BM_CloudColumns_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);

// Encodes everything again instead of taking the digest from the other benchmark, so the peer can
// run alone under a filter.
QByteArray oursDigest() {
    QCryptographicHash hash(QCryptographicHash::Md5);
    const LCBlobType type = latLngType();
    for (const auto& tour : tours()) {
        LCBlob blob(type, LCBlobRecord(std::string()));
        for (const auto& [lat, lng] : tour) {
            LCModelData d;
            d.set8ByteValue("lat", double(lat) * 0.00001);
            d.set8ByteValue("lng", double(lng) * 0.00001);
            blob.store(d);
        }
        hash.addData(QByteArray::fromStdString(blob.text()) + '\n');
    }
    return hash.result().toHex();
}

void BM_CloudColumns_Polyline(benchmark::State& state) {
    QTemporaryFile pairs;
    if (!pairs.open()) {
        state.SkipWithError("cannot write the pairs");
        return;
    }
    std::string text;
    for (const auto& tour : tours()) {
        // A pair of 4712345 and 854321 units becomes "47.12345 8.54321 ". The trailing space is
        // harmless, as split() in the script ignores it.
        for (const auto& [lat, lng] : tour)
            text += kex::num::fixed(double(lat) * 0.00001, 5) + ' ' +
                    kex::num::fixed(double(lng) * 0.00001, 5) + ' ';
        text += '\n';
    }
    pairs.write(text.data(), qint64(text.size()));
    // python3 opens the file by name, so buffered bytes must reach it first.
    pairs.flush();
    const QString script = QStringLiteral(
                               "import sys, time, hashlib, polyline\n"
                               "tours = []\n"
                               "for line in open(sys.argv[1]):\n"
                               "    v = list(map(float, line.split()))\n"
                               "    tours.append(list(zip(v[0::2], v[1::2])))\n"
                               "start = time.perf_counter()\n"
                               "texts = [polyline.encode(t, 5) for t in tours]\n"
                               "back = [polyline.decode(s, 5) for s in texts]\n"
                               "took = time.perf_counter() - start\n"
                               "h = hashlib.md5()\n"
                               "for s in texts: h.update((s + '\\n').encode())\n"
                               "assert sum(len(b) for b in back) == len(tours) * %1\n"
                               "print(took, h.hexdigest())\n")
                               .arg(kPoints);
    const QString system = QStringLiteral("/usr/bin/python3");
    QProcess python;
    python.start(QFile::exists(system) ? system : QStringLiteral("python3"),
                 {QStringLiteral("-c"), script, pairs.fileName()});
    // A failed assertion in the script also exits non-zero and ends here. The wait is limited to
    // ten minutes.
    if (!python.waitForFinished(600000) || python.exitCode() != 0) {
        state.SkipWithError("python3 with polyline is not available");
        return;
    }
    // Trimming removes the newline that print adds, which would otherwise stay on the digest and
    // make it differ.
    const QList<QByteArray> out = python.readAllStandardOutput().trimmed().split(' ');
    double seconds = 0.0;
    if (out.size() != 2 || !kex::num::parseDouble(out[0].toStdString(), seconds)) {
        state.SkipWithError("no time from python3");
        return;
    }
    if (out[1] != oursDigest()) {
        state.SkipWithError("the peer's texts differ from ours");
        return;
    }
    // Reports the time python3 measured itself, which leaves out its startup and the parsing of
    // the pairs.
    for (auto _ : state) state.SetIterationTime(seconds);
    state.counters["points"] = double(kTours) * kPoints;
}
BENCHMARK(BM_CloudColumns_Polyline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The names must match the registered functions. The factor 0.1 asks for at most a tenth of the
// peer's time.
BENCH_PEER("cloud tour columns, 1,000 tours of 5,000 points", "BM_CloudColumns_Ours",
           "BM_CloudColumns_Polyline", 0.1);

}  // namespace

// Point lists against GPSBabel's "tomtom_asc": GPSBabel writes a list from
// a CSV of known values that our reader must reproduce, and a list our
// reader takes must read the same in GPSBabel. Skipped when gpsbabel is not
// installed.
#include <QFile>

#include "LCGeoObj/ImportExport/PointListFormat.h"
#include "app/Prompt.h"
#include "tests/LCGeoObj/ImportExport/ImportExportTestSupport.h"

namespace {

struct Place {
    double lon, lat;
    const char* name;  // UTF-8
};

const Place kPlaces[] = {
    {7.1234567, 50.1234567, "Gipfelkreuz"},
    {11.25, 48.5, "Hütte am Sattel"},
    {29.9999990, 69.9999990, "Nordkap"},
    {1.0, 30.0, "Ecke"},
};

class TomTomAscPeerTest : public iotest::FormatTest {
protected:
    void SetUp() override {
        FormatTest::SetUp();
        if (!iotest::haveProgram(QStringLiteral("gpsbabel"))) GTEST_SKIP() << "gpsbabel is not installed";
    }
    QByteArray babel(const QStringList& arguments) {
        QByteArray out;
        const int rc = iotest::runProgram(QStringLiteral("gpsbabel"), arguments, &out);
        EXPECT_EQ(rc, 0) << arguments.join(u' ').toStdString() << "\n" << out.toStdString();
        return out;
    }
    RecordingPrompt prompt_;
};

TEST_F(TomTomAscPeerTest, ListsWrittenByGpsBabelRead) {
    QByteArray csv = "No,Latitude,Longitude,Name\n";
    int n = 1;
    for (const Place& p : kPlaces)
        csv += QStringLiteral("%1,%2,%3,%4\n")
                   .arg(n++)
                   .arg(p.lat, 0, 'f', 7)
                   .arg(p.lon, 0, 'f', 7)
                   .arg(QString::fromUtf8(p.name))
                   .toUtf8();
    const QString in = write("places.csv", csv);
    babel({"-i", "unicsv", "-f", in, "-o", "tomtom_asc", "-F", path("places.asc")});

    ASCFormat format;
    ASSERT_TRUE(format.import(path("places.asc")));
    ASSERT_EQ(gom()->count(), 4);
    EXPECT_TRUE(prompt_.boxes().isEmpty());
    // Added from the last record to the first; GPSBabel writes 6 decimals,
    // we keep single precision.
    for (int i = 0; i < 4; ++i) {
        auto* poi = dynamic_cast<POI*>(gom()->object(3 - i));
        ASSERT_TRUE(poi);
        EXPECT_NEAR(poi->geoPosition().x, kPlaces[i].lon, 5e-7 + 4e-6 * 0.5) << i;
        EXPECT_NEAR(poi->geoPosition().y, kPlaces[i].lat, 5e-7 + 8e-6 * 0.5) << i;
        EXPECT_EQ(poi->text(0, nullptr), QString::fromUtf8(kPlaces[i].name)) << i;
    }
}

TEST_F(TomTomAscPeerTest, ListsWeReadReadAlikeInGpsBabel) {
    // GPSBabel passes over four lines of prologue; ours are lines without a
    // comma, which our reader skips.
    const QByteArray list =
        "Glidora\r\nListe\r\nPunkte\r\nohne Komma\r\n"
        "7.500000,50.250000,\"H\xfctte\"\r\n8.125000,49.062500,\"Aussicht Nord\"\r\n "
        "9.5,48.75,\"Quelle\"\r\n";
    ASCFormat format;
    ASSERT_TRUE(format.import(write("ours.asc", list)));
    ASSERT_EQ(gom()->count(), 3);

    const QByteArray out = babel({"-i", "tomtom_asc", "-f", path("ours.asc"), "-o", "unicsv", "-F", "-"});
    QList<QByteArray> rows = out.trimmed().split('\n');
    ASSERT_EQ(rows.size(), 4) << out.toStdString();
    const QList<QByteArray> head = rows.takeFirst().trimmed().split(',');
    const int lat = int(head.indexOf("Latitude")), lon = int(head.indexOf("Longitude")),
              name = int(head.indexOf("Name"));
    ASSERT_GE(std::min({lat, lon, name}), 0) << out.toStdString();
    for (int i = 0; i < 3; ++i) {
        const QList<QByteArray> cells = rows[i].trimmed().split(',');
        auto* poi = dynamic_cast<POI*>(gom()->object(2 - i));
        ASSERT_TRUE(poi);
        EXPECT_NEAR(poi->geoPosition().y, cells[lat].toDouble(), 2e-6) << i;
        EXPECT_NEAR(poi->geoPosition().x, cells[lon].toDouble(), 1e-6) << i;
        QByteArray babelName = cells[name];
        if (babelName.startsWith('"')) babelName = babelName.mid(1, babelName.size() - 2);
        EXPECT_EQ(poi->text(0, nullptr), QString::fromUtf8(babelName)) << i;
    }
}

}  // namespace

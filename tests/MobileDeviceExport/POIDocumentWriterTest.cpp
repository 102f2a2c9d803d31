// The POI document writer's order and range checks, and the picture grid
// index over a folder of world files (values worked by hand).
#include "MobileDeviceExport/GriddingIndex.h"
#include "MobileDeviceExport/POIDocumentWriter.h"
#include "tests/support/TestData.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

// The EXPECTs record a failure but do not stop the test. The document is then empty, and looking
// up elements in it gives null elements with empty attributes.
QDomDocument readXml(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    QDomDocument doc;
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(doc.setContent(&f));
    return doc;
}

// Writes the six lines of a world file: pixel width, two rotation terms, negative pixel height,
// then the x and y of the upper left pixel. The position is passed as text so that a test can add
// blanks around it.
void writeWorldFile(const std::string& path, const char* x, const char* y)
{
    test::writeFile(path, std::string("0.25\n0\n0\n-0.25\n") + x + "\n" + y + "\n");
}

}  // namespace

// The writer goes through fixed stages: open, define layers, begin the data, add POIs, close.
// Calls out of turn must return false and leave the writer usable, since the same object carries
// on after each of them.
TEST(MobilePOIDocumentWriter, CallsInOrderAndTheirChecks)
{
    test::TempDir dir;
    POIDocumentWriter w;
    EXPECT_FALSE(w.defineLayer(0, 10, 1000, 5));  // nothing open
    EXPECT_FALSE(w.close());
    ASSERT_TRUE(w.open(QString::fromStdString(dir.file("doc.xml"))));
    // A document is already open; the second call must not replace it.
    EXPECT_FALSE(w.open(QString::fromStdString(dir.file("other.xml"))));
    EXPECT_FALSE(w.addPOI(0, "a", BBox2D(P2D(0, 0), P2D(1, 1))));  // before the data
    struct Layer {
        int level, mpp, largest, smallest;
        bool ok;
    };
    // Levels run from 0 to 15, metres per pixel and the smallest size must be above 0, and the
    // largest may equal the smallest but not be below it. Order matters for level 0: its first
    // valid definition is taken, the same one again is refused as a duplicate.
    for (const Layer& l : {Layer{16, 10, 1000, 5, false}, Layer{-1, 10, 1000, 5, false}, Layer{0, 0, 1000, 5, false},
                           Layer{0, 10, 4, 5, false}, Layer{0, 10, 1000, 0, false}, Layer{0, 10, 1000, 5, true},
                           Layer{0, 10, 1000, 5, false}, Layer{15, 1, 5, 5, true}})
        EXPECT_EQ(w.defineLayer(l.level, l.mpp, l.largest, l.smallest), l.ok) << l.level << " " << l.smallest;
    ASSERT_TRUE(w.beginData());
    // The values are valid and level 3 is free, so the refusal comes only from the data having
    // begun.
    EXPECT_FALSE(w.defineLayer(3, 10, 1000, 5));
    EXPECT_FALSE(w.addPOI(2, "a", BBox2D(P2D(0, 0), P2D(1, 1))));  // undefined layer
    EXPECT_FALSE(w.addPOI(0, "a", BBox2D()));                       // empty box
    // The name has characters that XML must escape. The box is given by corners that are not lower
    // left and upper right.
    EXPECT_TRUE(w.addPOI(15, QStringLiteral("Grüße <&>.jpg"), BBox2D(P2D(1.5, 2), P2D(3, -4))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("doc.xml"))));  // appears on close
    ASSERT_TRUE(w.close());
    // The first element under Data must be this POI; had one of the refused calls written
    // anything, "a" would stand here.
    const QDomElement poi = readXml(dir.file("doc.xml")).documentElement().firstChildElement("Data").firstChildElement();
    EXPECT_EQ(poi.attribute("name"), QStringLiteral("Grüße <&>.jpg"));
    // Of the y values 2 and -4 the smaller is the minimum, whichever corner it was given in.
    EXPECT_EQ(poi.attribute("minY"), "-4");
    EXPECT_EQ(poi.attribute("maxX"), "3");
}

TEST(MobileGriddingIndex, OneElementPerWorldFile)
{
    test::TempDir dir;
    QDir().mkpath(QString::fromStdString(dir.file("gridding")));
    // The blanks around the number must not disturb the reading.
    writeWorldFile(dir.file("gridding/a.jgw"), "  3500000.5 ", "5400000");
    writeWorldFile(dir.file("gridding/b.jgw"), "12345", "-678");
    // A picture alone gets no element, while a world file gets one under the .jpg name even if no
    // such picture exists.
    test::writeFile(dir.file("gridding/c.jpg"), "no world file");
    test::writeFile(dir.file("gridding/short.jgw"), "1\n2\n");

    // Corners are divided by 10,000: 3500000.5 becomes 350.00005. A missing file gives 0 and no
    // error.
    EXPECT_EQ(readWorldFileCorner(QString::fromStdString(dir.file("gridding/a.jgw"))).x, 350.00005);
    EXPECT_EQ(readWorldFileCorner(QString::fromStdString(dir.file("fehlt.jgw"))).y, 0.0);

    QString log;
    QTextStream out(&log);
    ASSERT_TRUE(buildGriddingIndex(QString::fromStdString(dir.path()), out));
    const QDomElement data = readXml(dir.file("build.xml")).documentElement().firstChildElement("Data");
    // Looked up by name, because the order in which a folder is read is not fixed.
    std::map<QString, QDomElement> byName;
    for (QDomElement e = data.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        byName[e.attribute("name")] = e;
    ASSERT_EQ(byName.size(), 3u);
    const QDomElement b = byName["b.jpg"];
    // The corner is the upper left one, so the box grows by 0.256 to the right and downwards: x
    // from 1.2345 to 1.4905, y from -0.0678 down to -0.3238.
    EXPECT_DOUBLE_EQ(b.attribute("minX").toDouble(), 1.2345);
    EXPECT_DOUBLE_EQ(b.attribute("maxX").toDouble(), 1.2345 + 0.256);
    EXPECT_DOUBLE_EQ(b.attribute("maxY").toDouble(), -0.0678);
    EXPECT_DOUBLE_EQ(b.attribute("minY").toDouble(), -0.0678 - 0.256);
    EXPECT_TRUE(byName.count("short.jpg"));  // unreadable corner: (0, 0)
    EXPECT_TRUE(log.startsWith(QStringLiteral("Verzeichnis \"%1/gridding\" wird eingelesen.\n")
                                   .arg(QString::fromStdString(dir.path()))));
    // The running number is set right-aligned in ten columns. Which file comes first is open, so
    // the pattern takes any name.
    EXPECT_TRUE(log.contains(QRegularExpression("\n {9}1 [a-z]+\\.jgw\n")));
    EXPECT_TRUE(log.endsWith("Alle Dateien bearbeitet.\nXML-Datei fertig erstellt.\n"));
}

/*
 * Feeds ZipArchiveReader with archives assembled in memory by test::buildZip, some of them damaged
 * on purpose, and checks which entries come out and which Status a failure leaves. A reader is
 * opened once, from a path or from bytes, and then asked for entries by index; what it inflates
 * adds up over these reads and counts against its caps. ZipArchiveWriter is checked from outside
 * instead: its result goes to the unzip program, so a mistake shared by reader and writer could
 * not hide.
 */
#include <gtest/gtest.h>

#include "UtilsLib/ZipArchiveReader.h"
#include "UtilsLib/ZipArchiveWriter.h"
#include "tests/support/TestData.h"
#include "tests/support/ZipBuilder.h"

#include <QDateTime>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
// The length is passed along because archive bytes contain zeros, at which a conversion from a
// plain C string would stop.
QByteArray bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

using Status = ZipArchiveReader::Status;

}  // namespace

TEST(ZipArchiveReader, ListsAndInflatesStoredAndDeflatedEntriesInArchiveOrder) {
    const std::string text(5000, 'x');
    test::TempDir dir;
    const std::string path = dir.file("a.zip");
    test::writeFile(
        path, test::buildZip({test::storedItem("doc.kml", "<kml/>"), test::deflatedItem("files/b.txt", text),
                              test::storedItem("files/", "")}));
    ASSERT_TRUE(ZipArchiveReader::isZipArchive(q(path)));

    ZipArchiveReader zip;
    ASSERT_TRUE(zip.openFile(q(path)));
    ASSERT_EQ(zip.entries().size(), 3);
    EXPECT_EQ(zip.entries()[0].name, "doc.kml");
    EXPECT_EQ(zip.entries()[1].name, "files/b.txt");
    EXPECT_EQ(zip.entries()[1].declaredSize, 5000u);
    EXPECT_TRUE(zip.entries()[2].directory);
    QByteArray out;
    ASSERT_TRUE(zip.readEntry(1, out));
    EXPECT_EQ(out, bytes(text));
    // Read after entry 1 and into the same buffer: reads need not follow the archive order, and
    // each one replaces what the buffer held.
    ASSERT_TRUE(zip.readEntry(0, out));
    EXPECT_EQ(out, "<kml/>");
    // 5000 bytes of text plus the 6 of <kml/>: the total covers both reads.
    EXPECT_EQ(zip.totalInflated(), 5006);
    EXPECT_FALSE(zip.readEntry(3, out));
    EXPECT_EQ(zip.status(), Status::NoSuchEntry);

    // The same bytes from memory.
    ZipArchiveReader mem;
    ASSERT_TRUE(mem.openData(bytes(test::readFile(path))));
    ASSERT_TRUE(mem.readEntry(1, out));
    EXPECT_EQ(out.size(), 5000);
}

TEST(ZipArchiveReader, RefusesWhatIsNoArchive) {
    test::TempDir dir;
    const std::string good = test::buildZip({test::deflatedItem("a.kml", "<kml/>")});
    test::writeFile(dir.file("text.kml"), "<kml></kml>");
    // A ZIP archive keeps the list of its entries at the end, so the first half alone gives the
    // reader nothing to start from.
    test::writeFile(dir.file("cut.zip"), good.substr(0, good.size() / 2));
    struct Case {
        const char* file;
        Status status;
    } cases[] = {{"missing.zip", Status::CannotOpen},
                 {"text.kml", Status::NotAnArchive},
                 {"cut.zip", Status::NotAnArchive}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_FALSE(ZipArchiveReader::isZipArchive(q(dir.file(c.file))));
        ZipArchiveReader zip;
        EXPECT_FALSE(zip.openFile(q(dir.file(c.file))));
        EXPECT_EQ(zip.status(), c.status);
        EXPECT_TRUE(zip.entries().isEmpty());
    }
}

TEST(ZipArchiveReader, CapsAreCountedWhileInflatingNotTakenFromHeaders) {
    ZipCaps caps;
    // 1 MiB for one entry, 1.5 MiB for all reads of one reader together, and four entries, which
    // the first archive below just meets.
    caps.maxEntryBytes = 1 << 20;
    caps.maxTotalBytes = 1536 << 10;
    caps.maxEntries = 4;

    // A bomb of 32 MiB zeros whose headers tell the truth, and one whose
    // headers claim a few bytes: neither gets further than the cap.
    test::ZipItem liar = test::zeroBomb("liar", 32u << 20);
    // Only the claimed size changes. The checksum still belongs to all 32 MiB, so ten inflated
    // bytes cannot match it.
    liar.size = 10;
    // 700 KiB, under the entry cap on its own. On top of the roughly 1 MiB already spent on the
    // bomb it makes about 1.7 MiB, more than the total cap.
    const std::string piece(700 << 10, 'p');
    ZipArchiveReader zip(caps);
    ASSERT_TRUE(zip.openData(
        bytes(test::buildZip({test::zeroBomb("bomb", 32u << 20), liar, test::deflatedItem("p1", piece),
                              test::deflatedItem("p2", piece)}))));
    QByteArray out;
    EXPECT_FALSE(zip.readEntry(0, out));
    EXPECT_EQ(zip.status(), Status::EntryTooLarge);
    EXPECT_TRUE(out.isEmpty());
    // The margin of 64 KiB leaves room for a reader that inflates block by block and notices the
    // cap one block late.
    EXPECT_LE(zip.totalInflated(), (1 << 20) + (64 << 10));
    EXPECT_FALSE(zip.readEntry(1, out));
    EXPECT_EQ(zip.status(), Status::Damaged);  // stops at the claimed size: the checksum fails

    // The total counts every read: the first piece passes the total cap.
    EXPECT_FALSE(zip.readEntry(2, out));
    EXPECT_EQ(zip.status(), Status::TotalTooLarge);

    // A lower cap for one read.
    ZipArchiveReader small(caps);
    ASSERT_TRUE(small.openData(bytes(test::buildZip({test::deflatedItem("p", piece)}))));
    // The limit of 1000 bytes holds for this call only. The next read of the same entry is
    // measured by the caps again and fits.
    EXPECT_FALSE(small.readEntry(0, out, 1000));
    EXPECT_EQ(small.status(), Status::EntryTooLarge);
    EXPECT_TRUE(small.readEntry(0, out));

    // Five entries for a cap of four.
    std::vector<test::ZipItem> many(5, test::storedItem("x", "x"));
    ZipArchiveReader crowded(caps);
    EXPECT_FALSE(crowded.openData(bytes(test::buildZip(many))));
    EXPECT_EQ(crowded.status(), Status::TooManyEntries);
}

TEST(ZipArchiveReader, DamagedAndUnsupportedEntriesFailAlone) {
    test::ZipItem badCrc = test::deflatedItem("crc", "some text");
    badCrc.crc ^= 1;
    test::ZipItem encrypted = test::storedItem("enc", "secret");
    // Bit 0 of the flags marks a ZIP entry as encrypted. The data stay plain, so the flag alone
    // has to cause the refusal.
    encrypted.flags = 1;
    test::ZipItem bzip = test::storedItem("bz", "data");
    // In ZIP, method 12 is bzip2 and method 8 is deflate. The first is refused for its number, the
    // second is accepted and fails only when the data turn out to be no deflate stream.
    bzip.method = 12;
    test::ZipItem garbage = test::storedItem("junk", "not a deflate stream at all");
    garbage.method = 8;
    ZipArchiveReader zip;
    ASSERT_TRUE(zip.openData(
        bytes(test::buildZip({badCrc, encrypted, bzip, garbage, test::storedItem("ok", "fine")}))));
    const Status expected[] = {Status::Damaged, Status::Unsupported, Status::Unsupported, Status::Damaged};
    QByteArray out;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(zip.readEntry(i, out));
        EXPECT_EQ(zip.status(), expected[i]);
    }
    // Four failed reads before this one must not have spoilt the reader for the remaining entry.
    ASSERT_TRUE(zip.readEntry(4, out));
    EXPECT_EQ(out, "fine");
}

TEST(ZipArchiveReader, ParentStepsAreMarked) {
    // A step is a whole path component equal to "..", with slash and backslash both separating.
    // Dots within a longer component do not count, nor do absolute paths or drive letters, so a
    // false result does not mean that a name is relative.
    struct Case {
        const char* name;
        bool step;
    } cases[] = {
        {"../x", true},         {"a/../../x", true},      {"a\\..\\x", true}, {"..", true},
        {"doc.kml", false},     {"..x/y", false},         {"a/..b", false},   {"C:/Touren/tour.kml", false},
        {"/home/t.kml", false}, {"files/a..b.jpg", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZipArchiveReader::hasParentStep(c.name), c.step);
    }
    ZipArchiveReader zip;
    ASSERT_TRUE(zip.openData(bytes(test::buildZip({test::storedItem("../x", "x")}))));
    EXPECT_TRUE(zip.entries()[0].parentStep);
}

TEST(ZipArchiveWriter, WritesAnArchiveUnzipAccepts) {
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty()) GTEST_SKIP() << "unzip is not installed";
    test::TempDir dir;
    const QString path = q(dir.file("out.kmz"));
    const QByteArray big(300000, 'k');
    {
        // QSaveFile puts the file under its final name only on commit(), so the archive has to be
        // closed first, and both must be done before unzip looks for the path.
        QSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ZipArchiveWriter zip(&file);
        const QDateTime when(QDate(2024, 3, 9), QTime(14, 5, 30));
        EXPECT_TRUE(zip.addEntry("doc.kml", "<kml/>", when));
        EXPECT_TRUE(zip.addEntry("files/big.txt", big, when));
        EXPECT_TRUE(zip.addEntry(QStringLiteral("files/Brücke.jpg").toUtf8(), "jpg", when));
        EXPECT_TRUE(zip.close());
        ASSERT_TRUE(file.commit());
    }
    // Runs unzip with the given arguments and returns its standard output. A nonzero exit code
    // fails the test but does not end it.
    auto run = [&](const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));  // names shown as UTF-8
        p.setProcessEnvironment(env);
        p.start(unzip, args);
        p.waitForFinished(30000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput();
    };
    // -tq checks every entry against its checksum, -Z1 lists the bare names, -p prints one entry's
    // contents and -l shows the times.
    run({QStringLiteral("-tq"), path});
    EXPECT_EQ(QString::fromUtf8(run({QStringLiteral("-Z1"), path})),
              QStringLiteral("doc.kml\nfiles/big.txt\nfiles/Brücke.jpg\n"));
    EXPECT_EQ(run({QStringLiteral("-p"), path, QStringLiteral("files/big.txt")}), big);
    EXPECT_TRUE(run({QStringLiteral("-l"), path}).contains("2024-03-09 14:05"));
}

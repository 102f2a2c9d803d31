// Border-file updates: the index format, the copies of the installation and
// update runs against the loopback HTTPS server.

#include "app/FileUpdateManager.h"
#include "app/Paths.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace {

using apptest::LoopbackServer;

QDateTime utc(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

void writeFile(const QString& path, const QByteArray& bytes, const QDateTime& modified = QDateTime()) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.flush();
    if (modified.isValid()) {
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class RecordingCallback : public FileUpdateManagerUpdateComplete {
public:
    bool updateComplete(const std::vector<std::string>& files) override {
        calls.push_back(files);
        return true;
    }
    std::vector<std::vector<std::string>> calls;
};

TEST(BorderIndex, Lines) {
    const QByteArray body =
        "a.dat|2021-03-04T05:06:07Z\r\n"
        "\n"
        "b.dat|2021-03-04 05:06:07Z|ignored|too\n"
        "c.dat\n"
        "d.dat|2021-03-04T05:06:07\n"
        "\r\n"
        "e f.dat|kein Datum\n"
        "Grenze Ü.dat|2020-01-01T00:00:00Z";
    const QList<IndexEntry> e = FileUpdateManager::parseIndex(body);
    ASSERT_EQ(e.size(), 6);
    EXPECT_EQ(e[0].name, "a.dat");
    EXPECT_EQ(e[0].date, utc(2021, 3, 4, 5, 6, 7));
    EXPECT_EQ(e[1].name, "b.dat");
    EXPECT_EQ(e[1].date, utc(2021, 3, 4, 5, 6, 7));
    EXPECT_EQ(e[2].name, "c.dat");
    EXPECT_EQ(e[2].date, utc(1, 1, 1, 0, 0, 0));
    EXPECT_EQ(e[3].date, QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7)));  // local time
    EXPECT_EQ(e[4].name, "e f.dat");
    EXPECT_FALSE(e[4].date.isValid());
    EXPECT_EQ(e[5].name, QString::fromUtf8("Grenze Ü.dat"));
    EXPECT_TRUE(FileUpdateManager::parseIndex("\n\r\n\n").isEmpty());
}

TEST(Paths, PlainFileNames) {
    for (const char* ok : {"border_tk50.dat", "West Nord.dat", "..dat", "a..b"})
        EXPECT_TRUE(isPlainFileName(QString::fromUtf8(ok))) << ok;
    for (const char* bad : {"", ".", "..", "../x.dat", "sub/x.dat", "sub\\x.dat", "/etc/passwd", "C:\\x.dat"})
        EXPECT_FALSE(isPlainFileName(QString::fromUtf8(bad))) << bad;
    EXPECT_FALSE(isPlainFileName(QString(QLatin1String("a\0b", 3))));
}

TEST(BorderUpdate, CopiesNewerInstalledFiles) {
    apptest::Workspace ws;
    const QString source = ws.mkdir("install/borders");
    const QString local = ws.path() + "/local";
    const QDateTime t = utc(2022, 6, 1, 12, 0, 0);
    writeFile(source + "/b_newer.dat", "new", t);
    writeFile(local + "/b_newer.dat", "old", t.addSecs(-1));
    writeFile(source + "/a_same.dat", "src", t);
    writeFile(local + "/a_same.dat", "kept", t);
    writeFile(source + "/C_older.DAT", "src", t.addSecs(-60));
    writeFile(local + "/C_older.DAT", "kept", t);
    writeFile(source + "/d_missing.dat", "fresh", t);
    writeFile(source + "/readme.txt", "not a border", t);

    FileUpdateManager m;
    m.setSourceFolder(source);
    m.setLocalFolder(local);
    m.ensureLocalFolder();
    const std::vector<QString> copied = m.copyInstalledFiles();
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[0], local + "/b_newer.dat");
    EXPECT_EQ(copied[1], local + "/d_missing.dat");
    EXPECT_EQ(readFile(local + "/b_newer.dat"), "new");
    EXPECT_EQ(readFile(local + "/d_missing.dat"), "fresh");
    EXPECT_EQ(readFile(local + "/a_same.dat"), "kept");
    EXPECT_EQ(readFile(local + "/C_older.DAT"), "kept");
    EXPECT_FALSE(QFileInfo::exists(local + "/readme.txt"));
    EXPECT_EQ(QFileInfo(local + "/b_newer.dat").lastModified(), t);

    // A missing source folder copies nothing; a missing local folder is made.
    FileUpdateManager none;
    none.setSourceFolder(ws.path() + "/nowhere");
    none.setLocalFolder(ws.path() + "/deep/new/folder");
    none.ensureLocalFolder();
    EXPECT_TRUE(QFileInfo(ws.path() + "/deep/new/folder").isDir());
    EXPECT_TRUE(none.copyInstalledFiles().empty());
}

// One update run of a manager on the loopback server's "/b/" folder.
class BorderRun : public ::testing::Test {
protected:
    void SetUp() override {
        local = ws.mkdir("local");
        manager = std::make_unique<FileUpdateManager>();
        manager->setLocalFolder(local);
        manager->setIndexUrl(server.origin() + "/b/borders.txt");
        manager->setBaseUrl(server.origin() + "/b/");
        manager->setCallback(callback);
    }

    void serveIndex(const QByteArray& index) { server.serve("/b/borders.txt", {200, index}); }

    // Starts the run and waits for its end.
    void run() {
        QSignalSpy done(manager.get(), &FileUpdateManager::updateComplete);
        manager->start();
        ASSERT_TRUE(done.count() == 1 || done.wait(20000));
        EXPECT_EQ(done.count(), 1);
    }

    std::vector<std::string> replaced() const {
        return callback->calls.empty() ? std::vector<std::string>() : callback->calls.front();
    }

    apptest::Workspace ws;
    LoopbackServer server;
    QString local;
    std::shared_ptr<RecordingCallback> callback = std::make_shared<RecordingCallback>();
    std::unique_ptr<FileUpdateManager> manager;
};

TEST_F(BorderRun, FetchesOnlyFilesOlderThanTheIndex) {
    const QDateTime date = utc(2023, 2, 3, 4, 5, 6);
    writeFile(local + "/same.dat", "same", date);
    writeFile(local + "/older.dat", "older", date.addSecs(-1));
    serveIndex(
        "same.dat|2023-02-03T04:05:06Z\nolder.dat|2023-02-03T04:05:06Z\n"
        "new.dat|2023-01-01 10:20:30\n");
    server.serve("/b/same.dat", {200, "SAME"});
    server.serve("/b/older.dat", {200, "OLDER"});
    server.serve("/b/new.dat", {200, "NEW"});
    run();

    EXPECT_EQ(readFile(local + "/same.dat"), "same");
    EXPECT_EQ(readFile(local + "/older.dat"), "OLDER");
    EXPECT_EQ(readFile(local + "/new.dat"), "NEW");
    EXPECT_FALSE(server.requests().contains("/b/same.dat"));
    ASSERT_EQ(callback->calls.size(), 1u);
    std::vector<std::string> files = replaced();
    std::sort(files.begin(), files.end());
    const QString real = QFileInfo(local).canonicalFilePath();
    EXPECT_EQ(files, (std::vector<std::string>{(real + "/new.dat").toStdString(),
                                               (real + "/older.dat").toStdString()}));
    // The file times are the index dates, their fields taken as UTC.
    EXPECT_EQ(QFileInfo(local + "/older.dat").lastModified().toUTC(), date);
    EXPECT_EQ(QFileInfo(local + "/new.dat").lastModified().toUTC(), utc(2023, 1, 1, 10, 20, 30));
}

TEST_F(BorderRun, EmptyOrMissingIndexEndsWithoutCallback) {
    serveIndex("\n\r\n");
    run();
    EXPECT_TRUE(callback->calls.empty());

    SetUp();
    server.serve("/b/borders.txt", {500, "boom"});
    run();
    EXPECT_TRUE(callback->calls.empty());
}

TEST_F(BorderRun, FailedDownloadsReplaceNothing) {
    writeFile(local + "/gone.dat", "keep me", utc(2000, 1, 1, 0, 0, 0));
    writeFile(local + "/err.dat", "keep me too", utc(2000, 1, 1, 0, 0, 0));
    writeFile(local + "/moved.dat", "and me", utc(2000, 1, 1, 0, 0, 0));
    serveIndex(
        "gone.dat|2023-01-01T00:00:00Z\nerr.dat|2023-01-01T00:00:00Z\n"
        "moved.dat|2023-01-01T00:00:00Z\nok.dat|2023-01-01T00:00:00Z\n");
    // gone.dat is not served (404).
    server.serve("/b/err.dat", {500, "server error page"});
    server.serve("/b/moved.dat", {304, ""});
    server.serve("/b/ok.dat", {200, "OK"});
    run();
    EXPECT_EQ(readFile(local + "/gone.dat"), "keep me");
    EXPECT_EQ(readFile(local + "/err.dat"), "keep me too");
    EXPECT_EQ(readFile(local + "/moved.dat"), "and me");
    EXPECT_EQ(readFile(local + "/ok.dat"), "OK");
    ASSERT_EQ(replaced().size(), 1u);
    EXPECT_EQ(replaced()[0], (QFileInfo(local).canonicalFilePath() + "/ok.dat").toStdString());
    EXPECT_EQ(QDir(local).entryList(QDir::Files).size(), 4);  // no temporary file left
}

TEST_F(BorderRun, TraversalNamesAreSkipped) {
    const QString outside = ws.path() + "/outside.dat";
    writeFile(outside, "outside");
    ASSERT_TRUE(QFile::link(outside, local + "/link.dat"));
    serveIndex(
        "../outside.dat\nsub/x.dat\nsub\\x.dat\n..\n.\n|2023-01-01T00:00:00Z\n"
        "link.dat|2099-01-01T00:00:00Z\n%2e%2e%2foutside.dat\n");
    for (const char* path : {"/b/..%2Foutside.dat", "/b/link.dat", "/b/%252e%252e%252foutside.dat"})
        server.serve(path, {200, "EVIL"});
    run();
    EXPECT_EQ(readFile(outside), "outside");
    // Only the names that are plain were asked for; the link's target is
    // outside the folder, so nothing was written for it.
    QStringList requests = server.requests();
    requests.sort();
    EXPECT_EQ(requests, (QStringList{"/b/%252e%252e%252foutside.dat", "/b/borders.txt", "/b/link.dat"}));
    ASSERT_EQ(replaced().size(), 1u);
    EXPECT_EQ(readFile(local + "/%2e%2e%2foutside.dat"), "EVIL");
}

TEST_F(BorderRun, NamesArePercentEncodedAndRepeatsDownloadTwice) {
    const QString name = QString::fromUtf8("Grenze Ü東#?.dat");
    serveIndex((name + "|2023-01-01T00:00:00Z\n" + name + "|2023-01-01T00:00:00Z\n").toUtf8());
    server.serve("/b/" + QString::fromLatin1(QUrl::toPercentEncoding(name)), {200, "X"});
    run();
    ASSERT_EQ(replaced().size(), 2u);
    EXPECT_EQ(replaced()[0], replaced()[1]);
    EXPECT_EQ(QFile::decodeName(QByteArray::fromStdString(replaced()[0])),
              QFileInfo(local).canonicalFilePath() + "/" + name);
    EXPECT_EQ(readFile(local + "/" + name), "X");
}

}  // namespace

// The photo-service client against the loopback HTTPS server, which records
// the raw requests.
#include "photos/Locr.h"

#include "UtilsLib/LocalSettings.h"
#include "app/ConfigManager.h"
#include "tests/support/AllocationWatch.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestData.h"
#include "tiles/HttpsClient.h"

#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

#include <thread>

namespace {

QByteArray fixture(const char* name) {
    return QByteArray::fromStdString(test::readFile(test::dataPath(std::string("photos/") + name)));
}

// md5sum as the outside oracle.
std::string md5sum(const std::string& text) {
    // The tool prints 32 hex digits followed by the input's name, so the first 32 characters of
    // its output are the digest. The host running the tests needs md5sum on its path.
    QProcess p;
    p.start(QStringLiteral("md5sum"), {});
    p.waitForStarted();
    p.write(text.data(), qint64(text.size()));
    // md5sum prints nothing until its input ends. With the channel left open it would keep reading
    // and waitForFinished would run into its timeout.
    p.closeWriteChannel();
    p.waitForFinished();
    return p.readAllStandardOutput().left(32).toStdString();
}

// Googletest builds a new fixture for each test, so the server and its request log start fresh,
// while Locr is one shared instance whose client name, credentials and last error outlive a test.
// SetUp therefore writes the service address and clears the client name every time, and tests that
// depend on an error code first set a known one.
class LocrTest : public ::testing::Test {
public:
    void SetUp() override {
        HttpsClient::addCaCertificate(QStringLiteral("127.0.0.1"), QSslCertificate(fixtureCa(), QSsl::Pem));
        LocalSettings::setValue(QStringLiteral("Web/PhotoService"), server.origin());
        locr().setClientName("");
    }
    void TearDown() override { HttpsClient::clearCaCertificates(); }
    static QByteArray fixtureCa() {
        return QByteArray::fromStdString(test::readFile(test::dataPath("app/loopback.crt")));
    }
    static Locr& locr() { return *Locr::instance(); }
    // Host and port without the scheme, the form in which the image calls take a server name. The
    // port has to stay in, since the loopback server is not on the default one.
    QString host() const { return QUrl(server.origin()).authority(); }
    apptest::LoopbackServer server;
};

// Coordinates carry six significant digits: 48.1234567 becomes 48.1235, 9.87654321 becomes
// 9.87654, and 49.0 is written as 49. Latitude comes before longitude here, although the query
// methods take longitude first.
constexpr char kQuery[] =
    "/api/get_photos_xml.php?&latitudemin=48.1235&longitudemin=9.87654&latitudemax=49&longitudemax=10.5"
    "&count=100&start=200&locr=false";

TEST_F(LocrTest, QueryLineAndReplyFields) {
    // The space and the ampersand have to arrive as %20 and %26. A bare ampersand would end the
    // client parameter early and start another one.
    locr().setClientName("Glidora Wandern&Rad");
    server.serve(QString::fromLatin1(kQuery) + QStringLiteral("&client=Glidora%20Wandern%26Rad"),
                 {200, fixture("query_ok.xml")});
    std::vector<PhotoRecord> records;
    ASSERT_TRUE(locr().queryPhotoRecords(9.87654321, 48.1234567, 10.5, 49.0, 100, 200, records));
    // Stops the test on a wrong count, because the checks below index into the vector.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(server.requests().last().toStdString(),
              std::string(kQuery) + "&client=Glidora%20Wandern%26Rad");
    EXPECT_TRUE(server.records().last().head.contains("User-Agent: LCLocr"));

    const PhotoRecord& a = records[0];
    EXPECT_EQ(a.photoId, "1001");
    EXPECT_EQ(a.server, "img.example.net");
    EXPECT_EQ(a.path, "/a/b/");
    EXPECT_EQ(a.name, "p1");
    EXPECT_EQ(a.ext, "jpg");
    EXPECT_DOUBLE_EQ(a.lon, 9.25);
    EXPECT_DOUBLE_EQ(a.lat, 48.5);
    EXPECT_EQ(a.locationName, "Tübingen");
    EXPECT_EQ(a.caption, "Am Neckar");
    EXPECT_EQ(a.userName, "wanderer");
    EXPECT_EQ(a.submitted, "2024-05-01 10:00:00");
    EXPECT_EQ(a.created, "2024-04-30 09:30:00");
    EXPECT_EQ(a.photoUrl, "https://photos.example.net/p/1001");
    EXPECT_EQ(a.source, 1);
    // No "/": no server, the whole text is the path; the bounds are inside.
    EXPECT_EQ(records[1].server, "");
    EXPECT_EQ(records[1].path, "flat");
    EXPECT_DOUBLE_EQ(records[1].lon, 180.0);
    EXPECT_DOUBLE_EQ(records[1].lat, -90.0);
    // Longitude 180.5 and latitude "abc" leave the photo at 0/0.
    for (int i : {2, 3}) {
        EXPECT_EQ(records[i].lon, 0.0) << i;
        EXPECT_EQ(records[i].lat, 0.0) << i;
    }

    // The list form gives active photos with the same fields.
    std::vector<Photo*> photos = locr().queryPhotos(9.87654321, 48.1234567, 10.5, 49.0, 100, 200);
    ASSERT_EQ(photos.size(), 4u);
    EXPECT_FALSE(photos[0]->isInactive());
    // The thumbnail path is the record's path, its name, the suffix _SQ and the extension: /a/b/
    // with p1 and jpg gives /a/b/p1_SQ.jpg.
    EXPECT_EQ(photos[0]->thumbnailPath(), "/a/b/p1_SQ.jpg");
    // The caller owns the photos that queryPhotos returns.
    for (Photo* p : photos) delete p;
}

// Runs each reply through both query forms, which report differently: a fail reply sets code 3 for
// the record form but leaves the list form's code alone, and a reply without photos changes
// neither. In the table 99 is no real code; it marks that the code set beforehand must still be
// there.
TEST_F(LocrTest, QueryErrorCodes) {
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        bool recordsOk;
        int recordsCode;  // after queryPhotoRecords
        int listCode;     // after queryPhotos, which started from code 99
    };
    // The status 500 row carries a body that is good XML, so it shows that the HTTP status decides
    // before the content does. It ends in code 2 like the empty body, not in code 3 like text that
    // cannot be parsed.
    const Case cases[] = {
        {"fail", 200, fixture("query_fail.xml"), false, 3, 99},
        {"no photos", 200, fixture("query_nophotos.xml"), false, 99, 99},
        {"not xml", 200, fixture("not_xml.txt"), false, 3, 3},
        {"empty", 200, QByteArray(), false, 2, 2},
        {"status 500", 500, fixture("query_ok.xml"), false, 2, 2},
    };
    for (const Case& c : cases) {
        // All four bounds differ, so swapped arguments would ask for another path. There is no
        // client parameter, because SetUp left the client name empty.
        server.serve(QStringLiteral("/api/get_photos_xml.php?&latitudemin=1&longitudemin=2&latitudemax=3"
                                    "&longitudemax=4&count=100&start=0&locr=false"),
                     {c.status, c.body});
        // A failed upload of an empty file sets a known code first.
        std::vector<PhotoRecord> records;
        test::TempDir dir;
        test::writeFile(dir.file("empty.jpg"), "");
        locr().uploadPhoto("", dir.file("empty.jpg"), 0, 0, 0);
        ASSERT_EQ(locr().lastErrorCode(), 1);
        const int seeded = 1;
        EXPECT_EQ(locr().queryPhotoRecords(2, 1, 4, 3, 100, 0, records), c.recordsOk) << c.name;
        EXPECT_TRUE(records.empty()) << c.name;
        // A 99 in the table is turned into the seeded 1 here. For the no photos row the query
        // returns false and yet the code from the failed upload stands.
        EXPECT_EQ(locr().lastErrorCode(), c.recordsCode == 99 ? seeded : c.recordsCode) << c.name;
        // Seeds the code again, since the record query above may have replaced it and the list
        // form has to start from the same state.
        locr().uploadPhoto("", dir.file("empty.jpg"), 0, 0, 0);
        EXPECT_TRUE(locr().queryPhotos(2, 1, 4, 3, 100, 0).empty()) << c.name;
        EXPECT_EQ(locr().lastErrorCode(), c.listCode == 99 ? seeded : c.listCode) << c.name;
    }
}

TEST_F(LocrTest, RepliesAreCutToTheCountAskedFor) {
    // The photos differ only in their id, which counts from 0, so the id of the last record kept
    // shows where the list was cut.
    auto reply = [](int photos) {
        QByteArray xml = "<locr status=\"ok\"><photos>";
        for (int i = 0; i < photos; ++i)
            xml += "<photo path=\"http://img.example.net/a/\" name=\"p\" ext=\"jpg\"><photo_id>" +
                   QByteArray::number(i) +
                   "</photo_id><latitude>48.5</latitude><longitude>9.25</longitude><caption>Am Neckar</caption>"
                   "<user_name>wanderer</user_name><submitted>2024-05-01 10:00:00</submitted></photo>";
        return xml + "</photos></locr>";
    };
    const QString path = QStringLiteral(
        "/api/get_photos_xml.php?&latitudemin=1&longitudemin=2&latitudemax=3&longitudemax=4&count=100&start=0"
        "&locr=false");
    // A few photos too many: the first hundred.
    server.serve(path, {200, reply(105)});
    std::vector<PhotoRecord> records;
    ASSERT_TRUE(locr().queryPhotoRecords(2, 1, 4, 3, 100, 0, records));
    ASSERT_EQ(records.size(), 100u);
    // Of the ids 0 to 104 the first hundred stay, so the last one is 99.
    EXPECT_EQ(records.back().photoId, "99");
    std::vector<Photo*> photos = locr().queryPhotos(2, 1, 4, 3, 100, 0);
    EXPECT_EQ(photos.size(), 100u);
    for (Photo* p : photos) delete p;

    // Nearly the size limit, hundreds of times the photos asked for: refused
    // before any of it is built.
    const QByteArray flood = reply(30000);
    // The reply must stay below the size limit. Otherwise the refusal could come from its length
    // and would say nothing about the number of photos, here 30000 for 100 asked.
    ASSERT_LT(flood.size(), Locr::kXmlLimit);
    server.serve(path, {200, flood, false, false, 16});
    // The vector still holds the hundred records of the first query. It is emptied so that the
    // check below speaks for the refused reply alone.
    records.clear();
    // Created only after the flood has been built and handed to the server, directly before the
    // query it is meant to measure.
    test::AllocationWatch watch;
    EXPECT_FALSE(locr().queryPhotoRecords(2, 1, 4, 3, 100, 0, records));
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(locr().lastErrorCode(), Locr::BadReply);
    // Where allocations cannot be watched only the memory bound is skipped; the refusal itself is
    // still checked.
    if (test::AllocationWatch::available()) {
        EXPECT_LT(watch.peakGrowth(), 8 * size_t(flood.size()));  // the reply's own buffers
    }
}

TEST_F(LocrTest, MimeTypesAndUploadNames) {
    // The type follows from the extension alone, in either case. The TIFF extensions are expected
    // to give image/jpeg as well, and an unknown or absent extension falls back to
    // application/octet-stream.
    const std::pair<const char*, const char*> types[] = {
        {"photo.JPG", "image/jpeg"},
        {"a.jpe", "image/jpeg"},
        {"b.jpeg", "image/jpeg"},
        {"scan.TIF", "image/jpeg"},
        {"c.tiff", "image/jpeg"},
        {"d.png", "image/png"},
        {"e.gif", "image/gif"},
        {"clip.mov", "application/octet-stream"},
        {"nodot", "application/octet-stream"},
    };
    for (const auto& [name, type] : types) EXPECT_EQ(Locr::mimeType(name), type) << name;
    EXPECT_EQ(Locr::uploadFileName("/home/anna/Bilder/urlaub.jpg"), "urlaub.jpg");
    // Backslashes separate directories too, whatever platform the test runs on.
    EXPECT_EQ(Locr::uploadFileName("C:\\Users\\anna\\x.jpg"), "x.jpg");
    // The name is placed between quotes in a header line of the upload body. A quote would end it
    // early and a line break would start a new header, so those characters are dropped while the
    // colon and the space stay.
    EXPECT_EQ(Locr::uploadFileName("/tmp/a\"b\r\nX-Evil: 1.jpg"), "abX-Evil: 1.jpg");
}

// An upload takes two requests: the client fetches a signature, derives the token from it and the
// password, then posts the picture with both in the query line. The second half repeats the same
// upload against different replies.
TEST_F(LocrTest, UploadSendsTheMultipartBodyAndTheToken) {
    test::TempDir dir;
    const std::string picture = dir.file("Gipfel \"1\".jpg");
    // The picture is 3009 bytes: four that are not valid UTF-8, 3000 letters, and an ending with
    // dashes and line breaks that resembles the multipart framing. Any text conversion or trimming
    // on the way would show in the body comparison.
    const std::string bytes = std::string("\xff\xd8\xff\xe0", 4) + std::string(3000, 'x') + "\n--\r\n";
    test::writeFile(picture, bytes);
    ConfigManager::instance()->setLocrUser(QStringLiteral("anna b"));
    ConfigManager::instance()->setLocrPassword(QStringLiteral("geheim"));
    locr().setUser("anna b");
    locr().setPassword("geheim");
    server.serve(QStringLiteral("/api/get_api_signature.php"), {200, "sig123"});

    // The password is hashed first, the signature is appended to the hex digest, and the result is
    // hashed again.
    const std::string token = md5sum(md5sum("geheim") + "sig123");
    // The caption is UTF-8 before it is percent-encoded, so ü becomes %C3%BC. QString::arg
    // replaces the lowest numbered marker, which is %1. A second arg call would take the %9 of %9F
    // for a marker and damage the caption.
    const QString uploadPath = QStringLiteral(
                                   "/api/post_photo_xml.php?auth_user_name=anna%20b&api_signature=sig123"
                                   "&auth_token=%1&privacy=2&caption=Gr%C3%BC%C3%9Fe%20%26%20mehr"
                                   "&latitude=48.1235&longitude=9.87654")
                                   .arg(QString::fromStdString(token));
    server.serve(uploadPath, {200, fixture("upload_nostatus.xml")});
    ASSERT_TRUE(locr().uploadPhoto("Grüße & mehr", picture, 9.87654321, 48.1234567, 2));
    EXPECT_EQ(locr().lastErrorCode(), 0);
    ASSERT_EQ(server.records().size(), 2);
    EXPECT_EQ(server.requests()[0], QStringLiteral("/api/get_api_signature.php"));
    const auto& post = server.records()[1];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(server.requests()[1], uploadPath);
    // Each delimiter is the boundary from the Content-Type header with two more dashes in front,
    // and the closing one has two behind it as well. Lines end in a single line feed, and the file
    // name has lost its quotes.
    const QByteArray expected =
        QByteArray(
            "------------AaB03fsdkjfsdkeSDEFFSSWEx\n"
            "Content-Disposition: form-data; name=\"file\"; filename=\"Gipfel 1.jpg\"\n"
            "Content-Type: image/jpeg\n"
            "Content-Transfer-Encoding: binary\n\n") +
        QByteArray::fromStdString(bytes) + "\n------------AaB03fsdkjfsdkeSDEFFSSWEx--";
    EXPECT_EQ(post.body, expected);
    EXPECT_TRUE(post.head.contains(
        "Content-Type: multipart/form-data; boundary=----------AaB03fsdkjfsdkeSDEFFSSWEx"));
    // The length covers the whole body with its delimiters and part headers, not just the picture.
    EXPECT_TRUE(post.head.contains("Content-Length: " + QByteArray::number(expected.size())));

    // The service's refusals.
    struct Case {
        const char* fixture;
        bool ok;
        int code;
        const char* message;
    };
    // A refusal without details returns false but leaves code 0, so callers have to go by the
    // return value and not by the code. The last row succeeds after a failure with code 3 and
    // shows that the code goes back to 0.
    const Case cases[] = {
        {"upload_fail206.xml", false, 206, "Bild zu klein"},
        {"upload_fail_noinfo.xml", false, 0, ""},
        {"not_xml.txt", false, 3, ""},
        {"upload_nostatus.xml", true, 0, ""},
    };
    for (const Case& c : cases) {
        server.serve(uploadPath, {200, fixture(c.fixture)});
        EXPECT_EQ(locr().uploadPhoto("Grüße & mehr", picture, 9.87654321, 48.1234567, 2), c.ok) << c.fixture;
        EXPECT_EQ(locr().lastErrorCode(), c.code) << c.fixture;
        QString message;
        locr().lastError(message);
        // With code 0 the message is NoError, even for the refused upload; the empty text in those
        // rows is not compared.
        if (c.code != 0)
            EXPECT_EQ(message.toStdString(), c.message) << c.fixture;
        else
            EXPECT_EQ(message, QStringLiteral("NoError")) << c.fixture;
    }
}

TEST_F(LocrTest, UnreadableFileFailsBeforeAnyRequest) {
    test::TempDir dir;
    test::writeFile(dir.file("empty.jpg"), "");
    for (const std::string& path : {dir.file("empty.jpg"), dir.file("missing.jpg")}) {
        EXPECT_FALSE(locr().uploadPhoto("x", path, 9, 48, 0));
        EXPECT_EQ(locr().lastErrorCode(), 1);
    }
    // Not even the signature was asked for, so the file is read before the first request goes out.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(LocrTest, AccountRequestsNeedHttpsOrLoopback) {
    test::TempDir dir;
    test::writeFile(dir.file("a.jpg"), "abc");
    ConfigManager::instance()->setLocrPassword(QStringLiteral("geheim"));
    locr().setPassword("geheim");
    // The top-level name invalid is reserved and never resolves, so no real host can be reached.
    // The next SetUp puts the loopback address back.
    LocalSettings::setValue(QStringLiteral("Web/PhotoService"), QStringLiteral("http://photos.invalid"));
    EXPECT_FALSE(locr().uploadPhoto("x", dir.file("a.jpg"), 9, 48, 0));
    EXPECT_EQ(locr().lastErrorCode(), 2);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(LocrTest, SizesAndDownloadsFromTheImageServer) {
    server.serve(QStringLiteral("/img/a/p1_S.jpg"), {200, "small"});
    server.serve(QStringLiteral("/img/a/p1_L.jpg"), {200, "large"});
    server.serve(QStringLiteral("/img/a/p1.jpg"), {200, QByteArray(5000, 'o')});
    const std::string imageServer = host().toStdString();
    // The files served are _S, _L and the one without a suffix, and three bits are set, 13 in
    // total. The _M file is not served, and bit 2 stays clear.
    EXPECT_EQ(locr().availableSizes("/img/a/p1", "jpg", imageServer), 1 | 4 | 8);
    EXPECT_EQ(locr().downloadData("/img/a/p1.jpg", imageServer).size(), 5000);
    // A file of 5000 bytes over a limit of 4000 gives nothing at all, not its first 4000 bytes. A
    // missing file looks the same to the caller.
    EXPECT_TRUE(locr().downloadData("/img/a/p1.jpg", imageServer, 4000).isEmpty());
    EXPECT_TRUE(locr().downloadData("/img/a/p1_M.jpg", imageServer).isEmpty());
    // Without a server the service's own host.
    EXPECT_EQ(locr().downloadData("/img/a/p1_S.jpg"), QByteArray("small"));
}

TEST_F(LocrTest, LastErrorBelongsToTheCallingThread) {
    test::TempDir dir;
    test::writeFile(dir.file("empty.jpg"), "");
    locr().uploadPhoto("x", dir.file("empty.jpg"), 9, 48, 0);
    ASSERT_EQ(locr().lastErrorCode(), 1);
    // Starts at -1 so that the 0 expected below can only come from the other thread. The join
    // makes its write visible before the value is read.
    int other = -1;
    std::thread([&] { other = locr().lastErrorCode(); }).join();
    EXPECT_EQ(other, 0);
    EXPECT_EQ(locr().lastErrorCode(), 1);
}

}  // namespace

// Pieces of the program's start: the command line, medium events, the
// safe shell opener, the OpenGL entry points and the splash.
#include "app/ShellOpen.h"
#include "app/startup/CommandLine.h"
#include "app/startup/MediumEvents.h"
#include "app/startup/OpenGlInit.h"
#include "app/startup/WLoading.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QUrl>

namespace {

TEST(StartCommandLine, SwitchesAndTheFileToOpen) {
    const struct {
        QStringList args;
        bool velmar, velmar2;
        const char* file;
    } cases[] = {
        {{}, false, false, ""},
        {{"/velmar", "/velmar2"}, true, true, ""},
        {{"/open", "a.vxt"}, false, false, "a.vxt"},
        {{"a.gpx", "/open"}, false, false, "a.gpx"},  // "/open" last keeps the earlier file
        {{"/open"}, false, false, ""},
        {{"/VELMAR"}, false, false, "/VELMAR"},       // other letter case is a file
        {{"a.vxt", "b.gpx"}, false, false, "b.gpx"},  // a later file wins
        {{"/open", "/velmar"}, false, false, "/velmar"},
    };
    for (const auto& c : cases) {
        const CommandLine line = parseCommandLine(c.args);
        EXPECT_EQ(line.velmar, c.velmar) << c.args.join(' ').toStdString();
        EXPECT_EQ(line.velmar2, c.velmar2) << c.args.join(' ').toStdString();
        EXPECT_EQ(line.file, QString::fromLatin1(c.file)) << c.args.join(' ').toStdString();
    }
}

TEST(StartMediumEvents, RepeatedEventsOfOneDriveAreReportedOnce) {
    MediumEvents media;
    QStringList mounted = {"/media/cdrom"};
    media.setRootsSource([&] { return mounted; });
    QSignalSpy inserted(&media, &MediumEvents::sigMediumInserted);
    QSignalSpy removed(&media, &MediumEvents::sigMediumRemoved);
    media.poll();  // what is there at start is no event
    EXPECT_EQ(inserted.count() + removed.count(), 0);

    mounted.append("/media/dvd");
    media.poll();
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][0].toInt(), 1);
    media.mediumEvent(MediumEvents::Inserted, 1);  // the same again: nothing
    EXPECT_EQ(inserted.count(), 1);

    mounted = {"/media/cdrom"};
    media.poll();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][0].toInt(), 1);
    mounted.append("/media/dvd");  // an arrival after a removal is reported again
    media.poll();
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(media.lastMediumEvent, MediumEvents::Inserted);
    EXPECT_EQ(media.lastMediumDrive, 1);

    // Indices stay with their roots and end at 26.
    for (int i = 0; i < 30; ++i) media.driveIndex(QStringLiteral("/m/%1").arg(i));
    EXPECT_EQ(media.driveIndex("/media/cdrom"), 0);
    EXPECT_EQ(media.driveIndex("/m/0"), 2);
    EXPECT_EQ(media.driveIndex("/m/29"), 26);
}

// Records what the desktop was asked to open instead of opening it.
class UrlRecorder : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { urls.append(url); }

public:
    QList<QUrl> urls;
};

TEST(StartShellOpen, OnlyWebAddressesAndExistingLocalFiles) {
    apptest::Workspace ws;
    QFile page(ws.path() + "/hilfe seite.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    UrlRecorder recorder;
    for (const char* scheme : {"http", "https", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");

    EXPECT_EQ(shellOpen("https://example.org/a?b=1"), 1);
    EXPECT_EQ(shellOpen("http://example.org"), 1);
    EXPECT_EQ(shellOpen(page.fileName()), 1);
    EXPECT_EQ(shellOpen("hilfe seite.html"), 1);  // relative to the working folder
    for (const char* refused :
         {"", "   ", "javascript:alert(1)", "mailto:a@b.de", "smb://server/share", "https://", "missing.html",
          "calc.exe & rm -rf /", "\"%1\" /c del", "file:///does/not/exist"})
        EXPECT_EQ(shellOpen(QString::fromLatin1(refused)), 0) << refused;

    for (const char* scheme : {"http", "https", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    ASSERT_EQ(recorder.urls.size(), 4);
    EXPECT_EQ(recorder.urls[0], QUrl("https://example.org/a?b=1"));
    EXPECT_EQ(recorder.urls[2], QUrl::fromLocalFile(page.fileName()));
    EXPECT_EQ(recorder.urls[3], QUrl::fromLocalFile(page.fileName()));
}

// (The real look-up through a GL context runs in the GL tests of the views;
// here the driver's libraries would stay loaded beyond the leak check.)
TEST(StartOpenGl, ResultIsKeptAndForcedFailuresNameTheirCause) {
    OpenGlInit::force(false, "missing entry point glGenFramebuffers");
    EXPECT_FALSE(OpenGlInit::init());  // runs once: later calls keep the result
    EXPECT_FALSE(OpenGlInit::isOk());
    EXPECT_EQ(OpenGlInit::errorText(), "missing entry point glGenFramebuffers");
    OpenGlInit::force(true, std::string());
    EXPECT_TRUE(OpenGlInit::init());
    EXPECT_TRUE(OpenGlInit::errorText().empty());
    OpenGlInit::reset();
}

TEST(StartSplash, PictureByContentOrNothing) {
    apptest::Workspace ws;
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y) image.setPixel(x, y, qRgba(200, 0, 0, 255));
    ASSERT_TRUE(image.save(ws.path() + "/titel_de.f3d", "PNG"));  // the suffix names no format

    WLoading splash(nullptr, "wLoad", ws.path() + "/titel_de.f3d");
    EXPECT_EQ(splash.objectName(), "wLoad");
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(splash.size(), QSize(40, 20));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);

    // Formats told by their first bytes and one found by asking the readers.
    for (const char* format : {"JPEG", "BMP"}) {
        const QString file = ws.path() + "/titel_" + format + ".f3d";
        ASSERT_TRUE(image.convertToFormat(QImage::Format_RGB32).save(file, format));
        WLoading other(nullptr, "wLoad", file);
        EXPECT_TRUE(other.isVisible()) << format;
        EXPECT_EQ(other.size(), QSize(40, 20)) << format;
        EXPECT_EQ(QColor(other.picture().toImage().pixel(5, 5)).red() / 10, 20) << format;
    }

    WLoading missing(nullptr, "wLoad", ws.path() + "/none.f3d");
    EXPECT_FALSE(missing.isVisible());
    EXPECT_TRUE(missing.picture().isNull());
}

}  // namespace

#include "StartupPiecesTest.moc"

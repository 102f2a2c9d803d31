// Links of the user's data (a geo object's link or picture) open only as
// web or mail addresses or as local documents that cannot run, and only
// after the user agreed when they came from a file.

#include "app/Prompt.h"
#include "app/ShellOpen.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>

namespace {

// Records what the desktop was asked to open instead of opening it.
class LinkRecorder : public QObject {
    Q_OBJECT
public:
    // URL handlers are set for the whole process, and Qt finds the slot by the name "open", so the
    // slot has to keep that name.
    LinkRecorder() {
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // Without this the desktop service would go on calling an object that no longer exists.
    ~LinkRecorder() override {
        for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }

private:
    // Links of these schemes end in the recorder. An accepted link of another scheme would reach
    // the real desktop, so a newly allowed scheme has to be added here.
    static constexpr const char* kSchemes[] = {"http", "https", "mailto", "file"};
};

QString writeFile(const QString& path, const QByteArray& bytes, bool executable = false) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    f.close();
    // Sets the rights outright, so the executable bit depends on the argument alone: 0644
    // normally, 0744 for an executable.
    QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (executable) p |= QFile::ExeOwner;
    f.setPermissions(p);
    return path;
}

TEST(SafeLink, OpensOnlyAddressesAndDocumentsThatCannotRun) {
    apptest::Workspace ws;
    const QString dir = ws.path();
    // The umlaut and the space make sure that the path survives the way into a file URL and back.
    const QString photo = writeFile(dir + "/Hütte Süd.jpg", "\xff\xd8\xff\xe0");
    // The text is split after \x7f because E is a hex digit and would otherwise be read as part of
    // the escape.
    const QString program = writeFile(dir + "/bild.jpg.bin",
                                      "\x7f"
                                      "ELF",
                                      true);
    // From here on the files differ in what gives them away. notiz.txt is plain text with the
    // executable bit. tour.sh has neither that bit nor a #! line, which leaves its ending.
    // liesmich.txt and foto.png have the endings of documents, so only their first bytes tell.
    const QString execBit = writeFile(dir + "/notiz.txt", "Hallo", true);
    const QString desktop = writeFile(dir + "/karte.desktop", "[Desktop Entry]\nExec=rm -rf ~\n");
    const QString script = writeFile(dir + "/tour.sh", "echo hallo\n");
    const QString shebang = writeFile(dir + "/liesmich.txt", "#!/bin/sh\nrm -rf ~\n");
    const QString elf = writeFile(dir + "/foto.png",
                                  "\x7f"
                                  "ELF\x02");
    QDir(dir).mkdir("Ordner");

    LinkRecorder recorder;
    struct Case {
        QString link;
        int result;
    } cases[] = {
        {"https://example.org/hütte?tag=1", 1},
        {"  http://example.org  ", 1},
        {"mailto:info@example.org", 1},
        {photo, 1},
        {QUrl::fromLocalFile(photo).toString(), 1},
        {"", 0},
        {"https://", 0},
        {"mailto:", 0},
        {"javascript:alert(1)", 0},
        {"smb://server/share", 0},
        {"ftp://example.org/a", 0},
        {"tour.sh; rm -rf ~", 0},
        {dir + "/fehlt.jpg", 0},
        {dir + "/Ordner", 0},
        {program, 0},
        {execBit, 0},
        {desktop, 0},
        {script, 0},
        {shebang, 0},
        {elf, 0},
        {QUrl::fromLocalFile(desktop).toString(), 0},
    };
    // With false as the second argument no question may appear, neither for accepted nor for
    // refused links, so the list of boxes must stay empty.
    RecordingPrompt prompt;
    for (const Case& c : cases) EXPECT_EQ(openLinkSafely(c.link, false), c.result) << c.link.toStdString();
    EXPECT_TRUE(prompt.boxes().isEmpty());
    // Five rows expect 1, and the recorder keeps them in table order. Entries 3 and 4 are the
    // photo given as a path and as a file URL, and both must open the same address.
    ASSERT_EQ(recorder.urls.size(), 5);
    EXPECT_EQ(recorder.urls[2], QUrl("mailto:info@example.org"));
    EXPECT_EQ(recorder.urls[3], QUrl::fromLocalFile(photo));
    EXPECT_EQ(recorder.urls[4], QUrl::fromLocalFile(photo));
}

TEST(SafeLink, LinkFromAFileAsksFirst) {
    apptest::Workspace ws;
    LinkRecorder recorder;
    RecordingPrompt prompt;
    // The answer has to be queued before the call that asks.
    prompt.answer(QMessageBox::No);
    EXPECT_EQ(openLinkSafely("https://example.org/hof", true), 0);
    EXPECT_TRUE(recorder.urls.isEmpty());
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].kind, Prompt::Question);
    // The question must show the link itself, so that the user can see what is about to open.
    EXPECT_TRUE(prompt.boxes()[0].text.contains("https://example.org/hof"));
    prompt.answer(QMessageBox::Yes);
    EXPECT_EQ(openLinkSafely("https://example.org/hof", true), 1);
    EXPECT_EQ(recorder.urls.size(), 1);
    // A refused link asks nothing.
    EXPECT_EQ(openLinkSafely("javascript:alert(1)", true), 0);
    // Still the two boxes of the calls above: the link was turned down before any question.
    EXPECT_EQ(prompt.boxes().size(), 2);
}

TEST(SafeLink, RelativePathsResolveAgainstTheBaseFolder) {
    apptest::Workspace ws;
    const QString project = ws.path() + "/Projekte";
    const QString elsewhere = ws.path() + "/anderswo";
    QDir().mkpath(project + "/Bilder");
    QDir().mkpath(elsewhere);
    const QString photo = writeFile(project + "/Bilder/Gipfel.jpg", "\xff\xd8\xff\xe0");
    const QString absolute = writeFile(elsewhere + "/Karte.pdf", "%PDF-1.4");
    // A second Gipfel.jpg in the working folder. It would be found if a relative link were looked
    // up there despite a given base, so the row with the base project must be refused.
    writeFile(elsewhere + "/Gipfel.jpg", "\xff\xd8\xff\xe0");
    // The working folder belongs to the whole process, so it is saved here and set back at the
    // end.
    const QString before = QDir::currentPath();
    QDir::setCurrent(elsewhere);
    LinkRecorder recorder;
    struct Case {
        QString link, base;
        QString opened;  // empty: refused
    } cases[] = {
        {"Bilder/Gipfel.jpg", project, photo},
        {"./Bilder/Gipfel.jpg", project, photo},
        {"../Bilder/Gipfel.jpg", project + "/Bilder", photo},
        // Absolute paths stay as they are.
        {absolute, project, absolute},
        // Without a base folder the working folder counts.
        {"Gipfel.jpg", QString(), elsewhere + "/Gipfel.jpg"},
        {"Gipfel.jpg", project, QString()},
        {"Bilder/fehlt.jpg", project, QString()},
    };
    for (const Case& c : cases) {
        // Starts each row with an empty list, so the size of 1 below counts this link alone.
        recorder.urls.clear();
        EXPECT_EQ(openLinkSafely(c.link, false, nullptr, c.base), c.opened.isEmpty() ? 0 : 1)
            << c.link.toStdString();
        if (!c.opened.isEmpty()) {
            ASSERT_EQ(recorder.urls.size(), 1);
            EXPECT_EQ(recorder.urls[0], QUrl::fromLocalFile(c.opened)) << c.link.toStdString();
        }
    }
    QDir::setCurrent(before);
}

}  // namespace

#include "SafeLinkTest.moc"

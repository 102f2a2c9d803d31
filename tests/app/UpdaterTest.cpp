// The program updater: the update list and the installed-updates document,
// the dialog over a loopback HTTPS server, and the support-and-update tool
// with its trusted folder.
#include "app/Product.h"
#include "app/Prompt.h"
#include "app/Updater.h"
#include "app/WinUpdater.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using apptest::LoopbackServer;
using apptest::Workspace;

QByteArray list(const QByteArray& products) { return "<Updates>" + products + "</Updates>"; }

// The name also goes into the description and the link, so one text tells a test which entry it
// got. An empty sha leaves the SHA256 element out altogether, as the download test needs for its
// entry without a digest.
QByteArray update(const char* name, const char* version, const char* file = "/dl/u.bin",
                  const QByteArray& sha = QByteArray()) {
    return QByteArray("<Update><Name>") + name + "</Name><Description>Beschreibung " + name +
           "</Description><Version>" + version + "</Version><File>" + file +
           "</File><Size>1 MB</Size><Link>https://example.org/" + name + "</Link>" +
           (sha.isEmpty() ? QByteArray() : "<SHA256>" + sha + "</SHA256>") + "</Update>";
}

TEST(UpdateVersions, ReadAsAtolAndShownAsThreeParts) {
    // Leading blanks are skipped, reading stops at the first character that is no digit, and a
    // text without leading digits gives 0: " 12abc" is 12, "1.5" is 1, "abc12" is 0.
    const struct {
        const char* text;
        long value;
    } reads[] = {{"8070", 8070}, {" 12abc", 12}, {"abc12", 0}, {"", 0}, {"-5", -5}, {"+7", 7}, {"1.5", 1}};
    for (const auto& r : reads) EXPECT_EQ(parseUpdateVersion(QString::fromLatin1(r.text)), r.value) << r.text;
    // The number holds thousands, hundreds and the rest below 100, and the last part gets no
    // leading zero: 8070 is 8, 0 and 70, while 905 is 0, 9 and 5.
    EXPECT_EQ(formatUpdateVersion(8070), "8.0.70");
    EXPECT_EQ(formatUpdateVersion(8123), "8.1.23");
    EXPECT_EQ(formatUpdateVersion(905), "0.9.5");
    EXPECT_EQ(formatUpdateVersion(0), "0.0.0");
}

TEST(UpdateList, OnlyUpdatesAfterTheProductsNameCount) {
    // "vorher" stands before the product's name and is dropped, A and B follow it with a foreign
    // element between them, and C belongs to another product. A second block of the same name adds
    // D, so the result is A, B, D in document order.
    const QByteArray xml = list("<Product>" + update("vorher", "1") + "<Name>ALPS</Name>" +
                                update("A", "8070") + "<Other>x</Other>" + update("B", "100") + "</Product>" +
                                "<Product><Name>OTHER</Name>" + update("C", "1") + "</Product>" +
                                "<Product><Name>ALPS</Name>" + update("D", "2") + "</Product>");
    QList<UpdateInfo> offered;
    ASSERT_TRUE(parseUpdateList(xml, "ALPS", offered));
    ASSERT_EQ(offered.size(), 3);
    EXPECT_EQ(offered[0].Name, "A");
    EXPECT_EQ(offered[0].Version, 8070);
    EXPECT_EQ(offered[0].Description, "Beschreibung A");
    EXPECT_EQ(offered[0].Size, "1 MB");
    EXPECT_EQ(offered[1].Name, "B");
    EXPECT_EQ(offered[2].Name, "D");

    // At the first bad text the list still holds the three updates from above, so the emptiness
    // check shows that a failed parse clears old results.
    for (const QByteArray& bad : {QByteArray("<Updates><Product>"), QByteArray("kein XML"),
                                  QByteArray(40, '<').replace("<", "<a>") + "x"}) {
        EXPECT_FALSE(parseUpdateList(bad, "ALPS", offered)) << bad.constData();
        EXPECT_TRUE(offered.isEmpty());
    }
    // All 40 nested elements are closed again, so unlike the texts above this one is well formed
    // and it is the depth that gets refused.
    QByteArray deep = "<Updates><Product><Name>ALPS</Name>";
    for (int i = 0; i < 40; ++i) deep += "<Update>";
    for (int i = 0; i < 40; ++i) deep += "</Update>";
    EXPECT_FALSE(parseUpdateList(deep + "</Product></Updates>", "ALPS", offered));
    EXPECT_FALSE(parseUpdateList(QByteArray(kMaxUpdateListBytes + 1, ' '), "ALPS", offered));
}

TEST(UpdateList, InstalledVersionsHideEqualOrOlderOffers) {
    // An offer counts as new when no installed entry has its name or when its version is higher
    // than the installed one. Letter case matters in names, so "a" at version 1 is new although
    // "A" is installed at 100.
    const QList<InstalledUpdate> installed = {{"A", 100}, {"B", 100}};
    const struct {
        const char* name;
        long offered;
        bool shown;
    } cases[] = {{"A", 100, false}, {"A", 101, true}, {"B", 99, false}, {"C", 1, true}, {"a", 1, true}};
    for (const auto& c : cases) {
        UpdateInfo u;
        u.Name = c.name;
        u.Version = c.offered;
        EXPECT_EQ(isUpdateNew(u, installed), c.shown) << c.name << " " << c.offered;
    }
}

TEST(UpdateList, FileNames) {
    EXPECT_EQ(updateFileName("/dl/sub/update.exe"), "update.exe");
    EXPECT_EQ(updateFileName("update.exe"), "update.exe");
    // What follows the last slash is the name. Nothing, "." and ".." give an empty result, since
    // joined to a folder they would lead to that folder or its parent and not to a file.
    for (const char* bad : {"/dl/", "/dl/..", "..", "", "a/."}) EXPECT_EQ(updateFileName(bad), "") << bad;
}

TEST(UpdateList, InstalledDocument) {
    Workspace ws;
    QFile f(ws.path() + "/installed.xml");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The second entry has its version before its name and a text that is no number: the order
    // does not matter, and "x" is kept as version 0 instead of dropping the entry.
    f.write(
        "<Installed><Update><Name>A</Name><Version>8070</Version></Update><Other/>"
        "<Update><Version>x</Version><Name>B</Name></Update></Installed>");
    f.close();
    const QList<InstalledUpdate> got = readInstalledUpdates(f.fileName());
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].Name, "A");
    EXPECT_EQ(got[0].Version, 8070);
    EXPECT_EQ(got[1].Name, "B");
    EXPECT_EQ(got[1].Version, 0);
    EXPECT_TRUE(readInstalledUpdates(ws.path() + "/missing.xml").isEmpty());
}

// The dialog against a loopback server: product "ALPS" with its list at
// /list.xml, installed updates in the program folder, downloads into "dl".
class UpdaterRun : public ::testing::Test {
protected:
    void SetUp() override {
        apptest::writeArchive(
            ws.file("Product.xml.blob"), "Product.xml",
            apptest::productXml("<UPDATE_SERVER>" + server.origin().mid(8).toStdString() +
                                "</UPDATE_SERVER><UPDATE_DEFINITION>/list.xml</UPDATE_DEFINITION>"
                                "<UPDATE_PRODUCT>ALPS</UPDATE_PRODUCT><UPDATE_LOCALDEFINITION>installed.xml"
                                "</UPDATE_LOCALDEFINITION><UPDATE_DOWNLOADDIR>dl</UPDATE_DOWNLOADDIR>"));
        ASSERT_TRUE(product.loadProductDescription()) << Product::lastError().toStdString();
        // Product::current() is shared by the whole test program, so the earlier pointer is kept
        // for TearDown().
        previous = Product::current();
        Product::setCurrent(&product);
        // "Alt" is installed at 200, so offers of it at 199 or 200 are nothing new in the tests
        // below.
        QFile f(ws.path() + "/installed.xml");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<I><Update><Name>Alt</Name><Version>200</Version></Update></I>");
        f.close();
        dialog = std::make_unique<WinUpdater>();
        dialog->setProgramFolder(ws.path());
    }
    // The fixture's product dies with the fixture, so the shared pointer has to be put back first
    // or it would point at a destroyed object.
    void TearDown() override { Product::setCurrent(previous); }

    // Runs a check and waits until the list arrived.
    void check(const QByteArray& body, int status = 200) {
        server.serve("/list.xml", {status, body});
        dialog->show();
        dialog->startUpdateCheck();
        // The wait ends when the dialog is enabled again with its list or has closed with a
        // message. It depends on startUpdateCheck() leaving the dialog disabled when it returns;
        // otherwise the condition would hold at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isEnabled() || !dialog->isVisible(); }, 20000));
    }

    // Chooses the update and downloads it.
    void download(const char* name) {
        const QList<QListWidgetItem*> items = dialog->lbUpdates->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        dialog->lbUpdates->setCurrentItem(items[0]);
        ASSERT_TRUE(dialog->pbInstall->isEnabled());
        dialog->pbInstall->click();
        // The dialog closes after a failed download as well as after a good one, so the caller has
        // to look at the box and at downloadPath() to tell them apart.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 20000));
    }

    static QByteArray sha(const QByteArray& body) {
        return QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    }

    // Members are destroyed in reverse order, so the dialog goes first, while the prompt, the
    // product, the server and the folder still exist.
    Workspace ws;
    LoopbackServer server;
    Product product;
    Product* previous = nullptr;
    RecordingPrompt prompt;
    std::unique_ptr<WinUpdater> dialog;
};

TEST_F(UpdaterRun, ListsNewUpdatesAndShowsTheirDetails) {
    check(list("<Product><Name>ALPS</Name>" + update("Alt", "200") +
               update("Neu", "8070", "/dl/sub/neu.bin") + "</Product>"));
    ASSERT_TRUE(dialog->isVisible());
    ASSERT_EQ(dialog->lbUpdates->count(), 1);
    // available() keeps both offers, while the visible list leaves out "Alt", whose version equals
    // the installed 200.
    EXPECT_EQ(dialog->available().size(), 2);
    dialog->lbUpdates->setCurrentRow(0);
    EXPECT_EQ(dialog->tlName->text(), "Neu");
    EXPECT_EQ(dialog->tlVersion->text(), "8.0.70");
    EXPECT_EQ(dialog->tlFileName->text(), "neu.bin");
    EXPECT_EQ(dialog->tlSize->text(), "1 MB");
    EXPECT_EQ(dialog->tlDescription->text(), "Beschreibung Neu");
    EXPECT_TRUE(dialog->pbInstall->isEnabled());
    EXPECT_TRUE(prompt.boxes().isEmpty());
}

TEST_F(UpdaterRun, FailedOrEmptyListsCloseWithTheirMessage) {
    check("boom", 500);
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].kind, Prompt::Critical);
    EXPECT_EQ(prompt.boxes()[0].text,
              "Es konnten keine Updates ermittelt werden. Überprüfen Sie Ihre Internetverbindung!");

    prompt.clear();
    check(list("<Product><Name>ALPS</Name>" + update("Alt", "199") + "</Product>"));
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].title, "Updates");
    EXPECT_EQ(prompt.boxes()[0].text, "Keine Verfügbaren Updates!");

    prompt.clear();
    // A reply that came through but is no XML ends like an empty list, not like a failed
    // connection.
    check("<kein xml");
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].text, "Keine Verfügbaren Updates!");
}

TEST_F(UpdaterRun, DownloadsAreKeptOnlyWhenLongEnoughAndUnchanged) {
    const QByteArray exact(WinUpdater::kMinDownloadBytes, 'x');
    const QByteArray shorter(WinUpdater::kMinDownloadBytes - 1, 'y');
    const QString ok = "Update wurde heruntergeladen. Vexmora wird nun Beendet und das Update Installiert.";
    const QString failed =
        "Das Update konnte nicht heruntergeladen werden. Überprüfen Sie Ihre Internetverbindung!";
    // Each rejected row departs from the first in one respect: the short body comes with its own
    // correct digest, the 404 with a good body and digest, and the last two with a wrong digest or
    // none. So one condition at a time causes the failure.
    const struct {
        const char* what;
        int status;
        QByteArray body;
        QByteArray listedSha;
        bool kept;
    } cases[] = {
        {"50,000 bytes", 200, exact, sha(exact), true},
        {"49,999 bytes", 200, shorter, sha(shorter), false},
        {"server error", 404, exact, sha(exact), false},
        {"digest differs", 200, exact, sha(shorter), false},
        {"no digest listed", 200, exact, QByteArray(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file kept by the first row would spoil the checks of the next ones. Removing the
        // folder also leaves it to the dialog to create it.
        QDir(ws.path() + "/dl").removeRecursively();
        prompt.clear();
        server.serve("/files/u.bin", {c.status, c.body});
        check(list("<Product><Name>ALPS</Name>" + update("U", "1", "/files/u.bin", c.listedSha) +
                   "</Product>"));
        download("U");
        ASSERT_EQ(prompt.boxes().size(), 1);
        EXPECT_EQ(prompt.boxes()[0].text, c.kept ? ok : failed);
        const QString target = ws.path() + "/dl/u.bin";
        EXPECT_EQ(QFileInfo::exists(target), c.kept);
        // One dialog serves all rows, so after a failure the path of the earlier success must be
        // gone.
        EXPECT_EQ(dialog->downloadPath(), c.kept ? target : QString());
        // No partial or temporary file stays behind.
        EXPECT_EQ(QDir(ws.path() + "/dl").entryList(QDir::Files).size(), c.kept ? 1 : 0);
    }
}

TEST_F(UpdaterRun, CancellingTheProgressAbortsAndFails) {
    // 4 << 20 is 4,194,304 bytes, well above the minimum, and the listed digest is right, so the
    // cancel is the one reason left for the failure.
    const QByteArray body(4 << 20, 'z');
    server.serve("/files/big.bin", {200, body});
    check(
        list("<Product><Name>ALPS</Name>" + update("Big", "1", "/files/big.bin", sha(body)) + "</Product>"));
    dialog->lbUpdates->setCurrentRow(0);
    dialog->pbInstall->click();
    ASSERT_NE(dialog->progressDialog(), nullptr);
    dialog->progressDialog()->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 20000));
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].kind, Prompt::Critical);
    EXPECT_FALSE(QFileInfo::exists(ws.path() + "/dl/big.bin"));
    EXPECT_TRUE(dialog->downloadPath().isEmpty());
}

// The tool folder as an installation would lay it out, trusted for the
// test's own user.
class SupportTool : public ::testing::Test {
protected:
    void SetUp() override {
        // The files made here belong to the user who runs the test, so that user becomes the
        // accepted owner; TearDown() goes back to 0, the id of root.
        setTrustedOwner(::getuid());
        folder = ws.mkdir("tool");
        conf = ws.path() + "/support-tool.conf";
        writeConf("INSTDIR=" + folder);
        setSupportToolConfigFile(conf);
        QFile::copy(QStringLiteral(GLIDORA_TEST_UPDATER_PLUGIN), folder + "/libLCUpdater.so");
        QFile tool(folder + "/LumicartaSystemInfo");
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
        // The script leaves its trace one level above its own folder, so tool/../marker is the
        // "marker" in the workspace that the tests look for.
        tool.write("#!/bin/sh\necho started > \"$(dirname \"$0\")/../marker\"\n");
        tool.close();
        ::chmod(QFile::encodeName(tool.fileName()).constData(), 0755);
        ::chmod(QFile::encodeName(folder + "/libLCUpdater.so").constData(), 0755);
    }
    void TearDown() override {
        setSupportToolConfigFile(QString());
        setTrustedOwner(0);
    }
    // Besides the text this sets the mode to 0644, whatever the umask or an earlier chmod left
    // behind. The test that first tries mode 0664 counts on that for its next step.
    void writeConf(const QString& text) {
        QFile f(conf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8() + "\n");
        f.close();
        ::chmod(QFile::encodeName(conf).constData(), 0644);
    }

    Workspace ws;
    QString folder, conf;
};

TEST_F(SupportTool, AsksThePluginAndStartsTheTool) {
    EXPECT_EQ(getSupportToolDir(), folder);
    EXPECT_TRUE(isUpdateAvailable("SOFTWARE\\Test\\Update"));
    EXPECT_FALSE(isUpdateAvailable("SOFTWARE\\Test\\Current"));
    startSystemInfoTool();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(ws.path() + "/marker"); }, 20000));
}

TEST_F(SupportTool, UntrustedConfigurationsNameNoTool) {
    // Before each call one condition is broken and the previous one is repaired, so every refusal
    // has a single cause. Keep that order when adding a case.
    const auto untrusted = [&](const char* what) {
        EXPECT_EQ(getSupportToolDir(), "") << what;
        EXPECT_FALSE(isUpdateAvailable("SOFTWARE\\Test\\Update")) << what;
    };
    ::chmod(QFile::encodeName(conf).constData(), 0664);
    untrusted("configuration writable by the group");
    writeConf("INSTDIR=tool");
    untrusted("relative folder");
    writeConf("INSTDIR=" + folder);
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    untrusted("folder writable by everyone");
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    setTrustedOwner(::getuid() + 1);
    untrusted("configuration of another owner");
    setTrustedOwner(::getuid());
    setSupportToolConfigFile(ws.path() + "/missing.conf");
    untrusted("no configuration");
    startSystemInfoTool();
    // Nothing signals that no tool was started, so a wrongly started one gets 200 ms to write its
    // marker.
    QTest::qWait(200);
    EXPECT_FALSE(QFileInfo::exists(ws.path() + "/marker"));
}

}  // namespace

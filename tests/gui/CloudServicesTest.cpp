// The cloud login dialog and the cloud tour list against the loopback tour
// service: the dialog's message per result code, storing, clearing and
// cancelling the account, the hint without a keyring; the list's rows and
// their texts in German, the header, the menu, renaming and dropping as
// uploads, deleting, the drag payload and refused foreign drops.
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathPoint.h"
#include "app/ConfigManager.h"
#include "gui/ObjectManager/ObjectListView.h"
#include "gui/ObjectManager/ObjectPanels.h"
#include "gui/Services/TourList.h"
#include "gui/Services/WinCloudLogin.h"
#include "services/CloudConnection.h"
#include "tests/services/CloudServicePaths.h"
#include "tests/gui/CloudTestSupport.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestData.h"
#include "tiles/HttpsClient.h"

#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMenu>
#include <QMimeData>

namespace {

using namespace cloudpaths;

// Drives the login dialog and the tour list directly against a loopback server with canned
// replies, which the fixture installs before each test. loginReply() builds a successful login
// that expires one hour after the current time, so the session is still valid while a test runs. A
// test swaps single replies where it needs a failure, then compares the widget, the requests the
// server recorded and the account held by the connection and by the shared ConfigManager. The list
// tests start from loadedList(), which sets the account before it loads. Locale, settings and
// objects are process-wide, so they are put back at the end.
QByteArray loginReply(const char* publisher) {
    return "{\"d\":{\"status\":0,\"session_id\":\"S\",\"expire\":" +
           QByteArray::number(QDateTime::currentSecsSinceEpoch() + 3600) + ",\"publisher_name\":\"" +
           publisher + "\"}}";
}

class CloudWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureApplication(); }
    // The certificate is trusted and the server address set before a test can send its first
    // request. The replies stay in force until a test serves another one for the same path.
    void SetUp() override {
        test::trustLoopbackForCloud();
        cloud.setServer(QUrl(server.origin()));
        server.serve(kLogin, {200, loginReply("P")});
        // Names the same two guids as the tour reply below; the two replies have to agree on the
        // account's tours.
        server.serve(kChanged, {200, "{\"d\":{\"status\":0,\"tours\":[\"g1\",\"g2\"]}}"});
        server.serve(kTours, {200,
                              "{\"d\":{\"tours\":[{\"name\":\"Eins\",\"guid\":\"g1\"},"
                              "{\"name\":\"Zwei\",\"guid\":\"g2\"}]}}"});
        // A fixed answer: it reports one saved tour with the id "neu" whatever was sent, even for
        // an upload of no tour.
        server.serve(kSave, {200, "{\"d\":{\"tours\":[{\"result\":0,\"tourId\":\"neu\"}]}}"});
        server.serve(kDelete, {200, "{\"d\":{\"status\":0}}"});
        // The stored account differs from the one the tests type in, so a check can tell kept
        // values from newly saved ones.
        config->setCloudEmail(QStringLiteral("alt@example.org"));
        config->setCloudPassword(QStringLiteral("Alt!1"));
    }
    // The settings and the trusted certificates belong to the process, not to the fixture, and
    // would otherwise carry over into the next test.
    void TearDown() override {
        config->setCloudEmail(QString());
        config->setCloudPassword(QString());
        HttpsClient::clearCaCertificates();
    }
    int count(const QString& path) const { return int(server.requests().count(path)); }
    // Needs at least one earlier request to the path, since lastIndexOf() gives -1 without one. It
    // relies on requests() and records() having the same order: if the last save was the fourth
    // request, its body is in record 3.
    QByteArray lastBody(const QString& path) const {
        return server.records()[int(server.requests().lastIndexOf(path))].body;
    }
    // A list of the account's two tours, logged in.
    std::unique_ptr<TourList> loadedList() {
        // The list logs in with the account held by the connection, so it has to be set before
        // reloadTours().
        cloud.setEmail(QStringLiteral("wanda@example.org"));
        cloud.setPassword(QStringLiteral("Gipfel!2026"));
        auto list = std::make_unique<TourList>(nullptr, &cloud);
        // Tall enough to leave empty space under two rows; the menu test clicks there at y 290.
        list->resize(300, 300);
        list->reloadTours();
        return list;
    }

    ConfigManager* config = ConfigManager::instance();
    // Declared before the connection, so it is destroyed after it and outlives whatever the
    // connection still does on its way out.
    apptest::LoopbackServer server;
    CloudConnection cloud;
};

// Checks errorText() by itself first, then the texts that real replies lead to in the dialog.
TEST_F(CloudWindows, LoginMessagePerCode) {
    // Each row is called with the same service message, but just code 6 works it in: "Konto
    // gesperrt" becomes "Login fehlgeschlagen: Konto gesperrt." with a full stop added. Codes 4
    // and 5 share one text.
    const struct {
        int code;
        const char* text;
    } rows[] = {
        {1, "Verbindungsaufbau zu Lumicarta Live fehlgeschlagen."},
        {2, "Verbindung zu Lumicarta Live fehlgeschlagen."},
        {3, "Die Antwort von Lumicarta Live konnte nicht gelesen werden."},
        {4, "Die Antwort von Lumicarta Live enthielt ungültige Daten."},
        {5, "Die Antwort von Lumicarta Live enthielt ungültige Daten."},
        {6, "Login fehlgeschlagen: Konto gesperrt."},
        {7, "Es ist ein Fehler aufgetreten."},
    };
    for (const auto& r : rows)
        EXPECT_EQ(WinCloudLogin::errorText(r.code, QStringLiteral("Konto gesperrt")),
                  QString::fromUtf8(r.text))
            << r.code;

    // Over the wire: an HTML page and a refusal; typing hides the message.
    WinCloudLogin dialog(nullptr, &cloud);
    // Replaces the fixture's good login. A page that is no JSON has to end in the invalid-data
    // text of codes 4 and 5, not in the connection texts of 1 and 2.
    server.serve(kLogin, {500, "<html>Fehler</html>"});
    dialog.loginClicked();
    // The dialog is not shown here, so isVisible() would be false for its children in any case;
    // isHidden() reports the label's own state.
    EXPECT_FALSE(dialog.lblError->isHidden());
    EXPECT_EQ(dialog.lblError->text(),
              QStringLiteral("Die Antwort von Lumicarta Live enthielt ungültige Daten."));
    dialog.txtLogin->setText(QStringLiteral("x"));
    EXPECT_TRUE(dialog.lblError->isHidden());

    // The refusal arrives with HTTP 200; it is the status -1 in the body that makes it one, and
    // errorMessage supplies the text.
    server.serve(kLogin, {200, "{\"d\":{\"status\":-1,\"errorMessage\":\"Falsches Kennwort\"}}"});
    dialog.txtPassword->setText(QStringLiteral("Falsch!"));
    dialog.loginClicked();
    EXPECT_EQ(dialog.lblError->text(), QStringLiteral("Login fehlgeschlagen: Falsches Kennwort."));
    EXPECT_FALSE(dialog.lblError->isHidden());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // No later tour call can log in with the refused account; the stored one stays.
    EXPECT_TRUE(cloud.getEmail().isEmpty());
    EXPECT_TRUE(cloud.getPassword().isEmpty());
    EXPECT_EQ(config->getCloudPassword(), QStringLiteral("Alt!1"));
    // Override cursors form a stack for the whole application, so null means that every wait
    // cursor set on the way, failures included, was taken off again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Two successful logins, with saving on and then off, followed by a cancelled dialog.
TEST_F(CloudWindows, LoginSavesClearsOrCancels) {
    // In the second round the login succeeds as well, but the stored account has to end up empty
    // rather than keep its old values.
    for (bool save : {true, false}) {
        WinCloudLogin dialog(nullptr, &cloud);
        // The constructor fills the fields from the stored account, which is why each round makes
        // a new dialog.
        EXPECT_EQ(dialog.txtLogin->text(), QStringLiteral("alt@example.org"));
        EXPECT_TRUE(dialog.cbSaveCredentials->isChecked());
        EXPECT_FALSE(dialog.lblSaveHint->isHidden());
        dialog.txtLogin->setText(QStringLiteral("wanda@example.org"));
        dialog.txtPassword->setText(QStringLiteral("Gipfel!2026"));
        dialog.cbSaveCredentials->setChecked(save);
        EXPECT_EQ(dialog.lblSaveHint->isHidden(), !save);
        dialog.loginClicked();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(cloud.getEmail(), QStringLiteral("wanda@example.org"));
        // Compared as a whole, so the order of the keys and the lack of spaces count too.
        EXPECT_EQ(lastBody(kLogin), "{\"email\":\"wanda@example.org\",\"password\":\"Gipfel!2026\"}");
        EXPECT_EQ(config->getCloudEmail(), save ? QStringLiteral("wanda@example.org") : QString());
        EXPECT_EQ(config->getCloudPassword(), save ? QStringLiteral("Gipfel!2026") : QString());
        // Puts the old account back: the next round expects it as the prefilled login, and the
        // cancel part expects it untouched.
        config->setCloudEmail(QStringLiteral("alt@example.org"));
        config->setCloudPassword(QStringLiteral("Alt!1"));
    }
    // Cancel touches neither the connection nor the stored account.
    cloud.setEmail(QStringLiteral("held@example.org"));
    WinCloudLogin dialog(nullptr, &cloud);
    dialog.txtLogin->setText(QStringLiteral("neu@example.org"));
    // The two rounds above have already sent logins, so the cancel is measured against the count
    // so far.
    const int before = count(kLogin);
    dialog.btnCancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(count(kLogin), before);
    EXPECT_EQ(cloud.getEmail(), QStringLiteral("held@example.org"));
    EXPECT_EQ(config->getCloudEmail(), QStringLiteral("alt@example.org"));
    // The tests have no keyring: the hint says that the password is not kept.
    EXPECT_TRUE(dialog.lblSaveHint->text().contains(QStringLiteral("nicht gespeichert")));
    EXPECT_TRUE(dialog.lblRegister->text().contains(server.origin() + QStringLiteral("/live/Default.aspx")));
}

// The position is fixed because only the time matters to the texts; an invalid QDateTime makes a
// point without time.
PathPoint timedPoint(const QDateTime& t) {
    PathPoint p;
    p.setGeoPosition(9.0, 48.7);
    p.setDateTime(t);
    return p;
}

TEST_F(CloudWindows, RowTextsInGerman) {
    // A default-constructed QLocale is a copy of the current default. It is set again at the end,
    // as the default holds for the whole process.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(TourListDelegate::lengthText(999), QStringLiteral("Länge: 999 m"));
    // From kilometres on the text has two decimals and the German comma: 12345 m is 12.345 km,
    // shown as 12,35. Below that, 999 stays in whole metres.
    EXPECT_EQ(TourListDelegate::lengthText(12345), QStringLiteral("Länge: 12,35 km"));
    EXPECT_EQ(TourListDelegate::lengthText(0), QStringLiteral("Länge: 0 m"));
    const QDateTime start(QDate(2026, 5, 1), QTime(9, 5, 0));
    // 3725 s is 1 h, 2 min and 5 s, hence 1:02:05; 65 s drops the hours and 42 s the colon form. A
    // duration of 9 s gives no text at all.
    const struct {
        int seconds;
        const char* duration;
    } rows[] = {{3725, "Dauer: 1:02:05"}, {65, "Dauer: 1:05"}, {42, "Dauer: 42 s"}, {9, ""}};
    for (const auto& r : rows) {
        Path line(Path::kLine);
        line.addPoint(timedPoint(start));
        line.addPoint(timedPoint(start.addSecs(r.seconds)));
        EXPECT_EQ(TourListDelegate::durationText(line), QString::fromUtf8(r.duration)) << r.seconds;
        EXPECT_EQ(TourListDelegate::startText(line), QStringLiteral("01.05.26 09:05"));
    }
    // Only the first point lacks a time. The start must not be borrowed from the second point, and
    // no duration can be worked out.
    Path untimed(Path::kLine);
    untimed.addPoint(timedPoint(QDateTime()));
    untimed.addPoint(timedPoint(start));
    EXPECT_TRUE(TourListDelegate::startText(untimed).isEmpty());
    EXPECT_TRUE(TourListDelegate::durationText(untimed).isEmpty());
    // A path without points has no first point to read, so the text must come out empty before one
    // is accessed.
    Path empty(Path::kLine);
    EXPECT_TRUE(TourListDelegate::startText(empty).isEmpty());
    QLocale::setDefault(before);
}

TEST_F(CloudWindows, ListRowsHeaderMenuRenameDelete) {
    const std::unique_ptr<TourList> owned = loadedList();
    TourList& list = *owned;
    ASSERT_NE(list.tourModel(), nullptr);
    ASSERT_EQ(list.tourModel()->rowCount(), 2);
    EXPECT_EQ(list.tourModel()->index(1, 0).data(Qt::EditRole).toString(), QStringLiteral("Zwei"));
    // The name in brackets is the publisher_name of the login reply.
    EXPECT_EQ(list.tourModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Lumicarta Live (P)"));
    list.show();
    const QImage shot = list.grab().toImage();  // every row painted
    EXPECT_FALSE(shot.isNull());

    // The menu: "Umbenennen" only for a single row; nothing over empty space.
    const QPoint onRow = list.visualRect(list.tourModel()->index(0, 0)).center();
    // The rename action is set anew each time the menu opens: two selected rows switch it off, the
    // single row further down switches it on.
    list.selectAll();
    list.showContextMenu(onRow);
    EXPECT_TRUE(list.contextMenu()->isVisible());
    EXPECT_FALSE(list.renameAction()->isEnabled());
    list.contextMenu()->hide();
    list.clearSelection();
    list.selectionModel()->select(list.tourModel()->index(0, 0), QItemSelectionModel::Select);
    list.showContextMenu(onRow);
    EXPECT_TRUE(list.renameAction()->isEnabled());
    list.contextMenu()->hide();
    // Row 0 is still selected, so it is the position under the last row that keeps the menu
    // closed, not an empty selection.
    list.showContextMenu(QPoint(5, 290));
    EXPECT_FALSE(list.contextMenu()->isVisible());

    // The drag payload resolves to the row's line; a reload drops those ids.
    const QByteArray payload = std::unique_ptr<QMimeData>(list.dragData({list.tourModel()->index(1, 0)}))
                                   ->data(QString::fromLatin1(ObjectListView::kCloudTourMime));
    // The payload carries ids that are looked up in CloudTourRegistry. They are kept until the end
    // of the test to see them expire.
    std::vector<quint64> ids;
    ASSERT_TRUE(ObjectListView::decodeCloudTours(payload, ids));
    ASSERT_EQ(ids.size(), 1u);
    ASSERT_NE(CloudTourRegistry::instance().line(ids[0]), nullptr);
    EXPECT_EQ(CloudTourRegistry::instance().line(ids[0])->name(), QStringLiteral("Zwei"));

    // Renaming uploads the row alone, with its guid.
    list.tourModel()->setData(list.tourModel()->index(0, 0), QStringLiteral("Neu \"A\""), Qt::EditRole);
    // The quotes in the name have to be escaped in the JSON: Neu "A" is sent as Neu \"A\".
    const QByteArray saved = lastBody(kSave);
    EXPECT_TRUE(saved.contains("\"name\":\"Neu \\\"A\\\"\"")) << saved.constData();
    EXPECT_TRUE(saved.contains("\"guid\":\"g1\"")) << saved.constData();
    EXPECT_EQ(list.tourModel()->index(0, 0).data(Qt::EditRole).toString(), QStringLiteral("Neu \"A\""));

    // Deleting the selected rows by guid, then reloading.
    list.selectAll();
    // loadedList() has already fetched the tours, so the reload is counted from here.
    const int reloads = count(kTours);
    list.deleteTour();
    // One request goes out per selected row, but a single reload follows them both.
    EXPECT_EQ(count(kDelete), 2);
    EXPECT_EQ(lastBody(kDelete), "{\"tourId\":\"g2\"}");
    EXPECT_EQ(count(kTours), reloads + 1);
    // The canned reply still lists both tours after the delete, so the id is gone because of the
    // reload, not because its tour is missing.
    EXPECT_EQ(CloudTourRegistry::instance().line(ids[0]), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CloudWindows, DroppedLinesAreUploaded) {
    const std::unique_ptr<TourList> owned = loadedList();
    TourList& list = *owned;
    GeoObjectManager* gom = GeoObjectManager::instance();
    // Both objects are on the heap because the manager keeps them until the end of the test takes
    // them out again.
    auto* area = new Path(Path::kArea);
    auto* line = new Path(Path::kLine);
    line->setName(QStringLiteral("Hochwald"));
    line->addPoint(timedPoint(QDateTime()));
    ASSERT_TRUE(gom->addObject(area));
    ASSERT_TRUE(gom->addObject(line));

    // Only areas: still one upload, of no tour, and a reload.
    gom->setAllSelected(false);
    area->setSelected(true);
    const int reloads = count(kTours);
    list.uploadSelectedLines();
    // The reply still reports one saved tour although none was sent; it has to be taken without a
    // line to give the id to.
    EXPECT_EQ(lastBody(kSave), "{\"tours\":[]}");
    EXPECT_EQ(count(kTours), reloads + 1);

    // A line takes the guid the service gave it.
    line->setSelected(true);
    // The area is still selected beside the line, and the returned id has to land on the line.
    list.uploadSelectedLines();
    EXPECT_TRUE(lastBody(kSave).contains("\"name\":\"Hochwald\""));
    EXPECT_EQ(line->cloudId(), QStringLiteral("neu"));

    // Only the object manager's tree of this program is a source; a drop
    // from elsewhere (no source: another program) uploads nothing.
    ObjectListView tree;
    EXPECT_TRUE(list.acceptsSource(&tree));
    EXPECT_TRUE(list.acceptsSource(tree.viewport()));
    EXPECT_FALSE(list.acceptsSource(&list));
    EXPECT_FALSE(list.acceptsSource(nullptr));
    const int saves = count(kSave);
    QMimeData data;
    // This is the format Qt's own item views use for their drags, so the format alone must not be
    // enough to accept a drop.
    data.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray());
    // Built by hand with no drag running, so its source is null. It goes to the viewport, where
    // item views receive drag and drop events.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(count(kSave), saves);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());

    // removeObject() hands the object back, and the test deletes it; the manager is shared and
    // would otherwise keep both for later tests.
    delete gom->removeObject(area);
    delete gom->removeObject(line);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace

// The phone link dialog against a fake phone on 127.0.0.1 (free ports, never
// a broadcast): search, pairing, the four choices, the tour import, cancel.
// The map export is a stand-in that writes a phone-app map stream in pieces.
#include "gui/Services/WinAndroidIPhoneConnect.h"

#include "app/Prompt.h"
#include "services/PhoneLinkProtocol.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/ObjectManagerSupport.h"
#include "tests/services/FakePhone.h"

#include <QBuffer>
#include <QLocale>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using phonetest::waitFor;

// The Android dialog with a map export that writes a header and `mapBytes`
// bytes in pieces, letting events run between them but not after the last.
class TestPhoneDialog : public WinAndroidConnect {
public:
    using WinAndroidConnect::WinAndroidConnect;
    // Stands in for the real export. The header announces the size, then the body follows in
    // pieces of at most 65536 bytes: the default 200000 gives three full pieces and one of 3392.
    // With mapBytes at 0 the loop is skipped and the header goes alone.
    bool exportMap(QIODevice* device) override {
        ++exports;
        const QByteArray header = "{\"cmd\":\"SaveMapMessage\",\"version\":1,\"name\":\"Demo\",\"size\":" +
                                  QByteArray::number(mapBytes) + "}\n";
        device->write(header);
        QCoreApplication::processEvents();
        for (qint64 done = 0; done < mapBytes;) {
            const qint64 piece = std::min<qint64>(mapBytes - done, 1 << 16);
            // The letter changes with the piece, so a lost, doubled or swapped piece shows up in a
            // byte comparison: done = 0 writes 'a', done = 65536 writes 'b', and after 26 pieces
            // the letters start again.
            device->write(QByteArray(piece, char('a' + done / (1 << 16) % 26)));
            done += piece;
            // No events run after the last piece, so it may still be waiting when exportMap
            // returns. Whatever the dialog sends next has to queue behind it, which
            // TransfersTheChoice checks.
            if (done < mapBytes) QCoreApplication::processEvents();
        }
        return true;
    }
    // Runs the same export into a memory buffer, so the expected bytes follow mapBytes without a
    // second copy of the format. The const_cast is needed because exportMap counts its calls; the
    // counter is put back afterwards, so asking for the expectation doesn't count as an export.
    QByteArray expectedMap() const {
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        TestPhoneDialog* self = const_cast<TestPhoneDialog*>(this);
        const int before = exports;
        self->exportMap(&b);
        self->exports = before;
        return b.data();
    }
    qint64 mapBytes = 200000;
    int exports = 0;
};

class PhoneLinkDialogTest : public ::testing::Test {
protected:
    // Runs before the first fixture object is built, because the dialog is a widget and Qt needs
    // the application object to exist before any widget.
    static void SetUpTestSuite() { test::ensureApplication(); }
    void SetUp() override {
        objmgr_test::resetProject();
        dialog = std::make_unique<TestPhoneDialog>(net.link.get());
    }
    void TearDown() override {
        // The dialog was built on net's link, so it is destroyed here while net is still alive,
        // and before the project is emptied again.
        dialog.reset();
        objmgr_test::resetProject();
    }

    // Starts the search and attaches a phone that says hello.
    std::unique_ptr<QTcpSocket> connectPhone(
        WinAndroidIPhoneConnect& d,
        const QByteArray& hello = "{\"cmd\":\"hellomessage\",\"password\":42}\n") {
        // Walks the dialog through search, connecting and code page, waiting for each change.
        // These are EXPECTs because gtest's ASSERT macros can't be used in a function that returns
        // a value; after a failure the helper carries on and still returns a socket.
        d.startConnect();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.stackedWidget->currentIndex(), WinAndroidIPhoneConnect::SearchPage);
        // The fake phone needs a port to connect to, so it is attached only after the link reports
        // one.
        EXPECT_TRUE(waitFor([&] { return net.link->serverPort() != 0; }));
        auto phone = net.attachPhone();
        EXPECT_TRUE(waitFor(
            [&] { return d.stackedWidget->currentIndex() == WinAndroidIPhoneConnect::ConnectingPage; }));
        EXPECT_EQ(d.label_State->text(), QStringLiteral("Verbindungsaufbau"));
        // The hello is held back until the connecting page has been seen. Sent earlier, it could
        // move the dialog on to the code page before the check above looked.
        phone->write(hello);
        EXPECT_TRUE(
            waitFor([&] { return d.stackedWidget->currentIndex() == WinAndroidIPhoneConnect::CodePage; }));
        return phone;
    }
    // Types the code and Return.
    void typeCode(WinAndroidIPhoneConnect& d, const char* code = "0042") {
        // The default "0042" fits the default hello of connectPhone, whose password is 42. The
        // keys are added to what the field already holds, so a caller retrying after a wrong code
        // must clear it first.
        QTest::keyClicks(d.editCode, QString::fromLatin1(code));
        QTest::keyClick(d.editCode, Qt::Key_Return);
    }
    // Everything the phone gets until the link lets it go.
    static QByteArray receivedUntilClosed(QTcpSocket& phone) {
        QByteArray all;
        // Reading inside the condition keeps emptying the socket, so the sender isn't held up by
        // full buffers while the test waits for the disconnect. The last readAll below collects
        // what was still buffered when the state changed. On a timeout the check fails and the
        // partial data is returned.
        EXPECT_TRUE(waitFor([&] {
            all += phone.readAll();
            return phone.state() == QAbstractSocket::UnconnectedState;
        }));
        return all + phone.readAll();
    }
    // Builds a one-line reply with n tours named T0, T1 and so on, with a comma before each but
    // the first. tours(0) yields an empty tourList, which is still a valid reply.
    static QByteArray tours(int n) {
        QByteArray list;
        for (int i = 0; i < n; ++i)
            list += QByteArray(i ? "," : "") + "{\"name\":\"T" + QByteArray::number(i) +
                    "\",\"encodedLatLngs\":\"_p~iF~ps|U_ulLnnqC\"}";
        return "{\"cmd\":\"tourlistresponse\",\"version\":1,\"tourList\":[" + list + "]}\n";
    }

    // Members are destroyed in reverse order, so the prompt outlives both the network and the
    // dialog.
    RecordingPrompt prompt;
    phonetest::FakeNetwork net;
    std::unique_ptr<TestPhoneDialog> dialog;
};

TEST_F(PhoneLinkDialogTest, PairsAndImportsOnceFromTheDialogStartedLast) {
    auto phone = connectPhone(*dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Verbindung zu Android"));
    EXPECT_EQ(dialog->label_State->text(), QStringLiteral("Code überprüfen"));
    // Leading zeros match; "Fortfahren" comes with the last digit.
    QTest::keyClicks(dialog->editCode, QStringLiteral("004"));
    EXPECT_FALSE(dialog->buttonContinue->isEnabled());
    QTest::keyClicks(dialog->editCode, QStringLiteral("2"));
    EXPECT_TRUE(dialog->buttonContinue->isEnabled());
    QTest::keyClick(dialog->editCode, Qt::Key_Return);
    EXPECT_EQ(dialog->stackedWidget->currentIndex(), WinAndroidIPhoneConnect::ChoicePage);
    EXPECT_EQ(dialog->label_State->text(), QStringLiteral("Auswahl"));
    EXPECT_FALSE(dialog->radio_Lines->isEnabled());  // no line selected

    dialog->radio_GetLines->setChecked(true);
    dialog->buttonContinue->click();
    EXPECT_FALSE(dialog->isVisible());
    // The exchange is read line by line here, since the tour list may only be written once the
    // request has arrived.
    phonetest::PhoneReader reader(*phone);
    EXPECT_EQ(reader.nextLine(), "{\"cmd\":\"TourListRequest\",\"version\":1}\n");
    phone->write(tours(3));
    EXPECT_EQ(reader.nextLine(), "{\"cmd\":\"GoodbyeMessage\",\"version\":1}\n");
    // An ASSERT, because indexing an empty list on the next line would crash the run instead of
    // failing the test.
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].title, QStringLiteral("Import erfolgreich"));
    EXPECT_EQ(prompt.boxes()[0].text, QStringLiteral("Es wurden 3 Linien importiert."));
    EXPECT_EQ(GeoObjectManager::instance()->count(), 3);
    // One undo takes back all three lines, so the import has to be a single undo step.
    objmgr_test::undoStack()->stack()->undo();
    EXPECT_EQ(GeoObjectManager::instance()->count(), 0);

    // The iPhone dialog next: only it reads the phone's lines now.
    prompt.clear();
    WinIPhoneConnect iphone(net.link.get());
    auto second = connectPhone(iphone, "{\"cmd\":\"HelloMessage\",\"password\":\"7\"}\n");
    EXPECT_EQ(iphone.windowTitle(), QStringLiteral("Verbindung zum iPhone"));
    // Had the first dialog also handled this hello, it would have gone back to its code page. Both
    // dialogs share one link and both are alive.
    EXPECT_EQ(dialog->stackedWidget->currentIndex(), WinAndroidIPhoneConnect::ChoicePage);
    typeCode(iphone, "7");
    iphone.radio_GetLines->setChecked(true);
    iphone.buttonContinue->click();
    phonetest::PhoneReader secondReader(*second);
    EXPECT_EQ(secondReader.nextLine(), "{\"cmd\":\"TourListRequest\",\"version\":1}\n");
    second->write(tours(2));
    EXPECT_EQ(secondReader.nextLine(), "{\"cmd\":\"GoodbyeMessage\",\"version\":1}\n");
    // Two, not four: a second import by the Android dialog would double the lines and add another
    // box.
    EXPECT_EQ(GeoObjectManager::instance()->count(), 2);
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].text, QStringLiteral("Es wurden 2 Linien importiert."));

    // An empty list: the undo step, and the box that nothing came.
    prompt.clear();
    // Removes the two lines just imported, so that the count of 0 at the end of the test speaks
    // for the refused list.
    objmgr_test::resetProject();
    auto third = connectPhone(iphone);
    typeCode(iphone);
    // radio_GetLines isn't set again; the choice made in the earlier run of this dialog still
    // holds.
    iphone.buttonContinue->click();
    third->write(tours(0));
    EXPECT_TRUE(waitFor([&] { return prompt.boxes().size() == 1; }));
    EXPECT_EQ(prompt.boxes()[0].title, QStringLiteral("Import nicht erfolgreich"));
    EXPECT_EQ(prompt.boxes()[0].text, QStringLiteral("Es wurden keine Linien importiert."));
    EXPECT_EQ(objmgr_test::undoStack()->undoText(), QStringLiteral("Linien importiert"));

    // A list over the limit: the box says what was refused.
    prompt.clear();
    auto fourth = connectPhone(iphone);
    typeCode(iphone);
    iphone.buttonContinue->click();
    // One tour past the limit, 10001 against 10000. The list is refused as a whole, not cut to the
    // first 10000.
    fourth->write(tours(PhoneLinkProtocol::MaxTours + 1));
    EXPECT_TRUE(waitFor([&] { return prompt.boxes().size() == 1; }));
    EXPECT_EQ(prompt.boxes()[0].title, QStringLiteral("Import nicht erfolgreich"));
    EXPECT_EQ(prompt.boxes()[0].text,
              QStringLiteral("Die Tourenliste des Mobiltelefons wurde nicht übernommen: sie enthält %1 Touren, "
                             "erlaubt sind höchstens %2.")
                  .arg(QLocale().toString(10001), QLocale().toString(10000)));
    EXPECT_EQ(GeoObjectManager::instance()->count(), 0);
}

TEST_F(PhoneLinkDialogTest, EveryTypedKeyReachesTheCodeField) {
    const QByteArray hello = "{\"cmd\":\"hellomessage\",\"password\":4711}\n";
    auto phone = connectPhone(*dialog, hello);
    // The phone says hello again while the user is typing.
    QTest::keyClicks(dialog->editCode, QStringLiteral("47"));
    int lines = 0;
    // Connected after the first hello was handled, so a count of 1 means the repeated one has been
    // delivered. Without that wait the last digits might be typed before it arrives and the test
    // would prove nothing.
    QObject::connect(net.link.get(), &Connection::sigMessage, [&] { ++lines; });
    phone->write(hello);
    ASSERT_TRUE(waitFor([&] { return lines == 1; }));
    QTest::keyClicks(dialog->editCode, QStringLiteral("11"));
    // If the second hello reset the field, only "11" would be left.
    EXPECT_EQ(dialog->editCode->text(), QStringLiteral("4711"));
    EXPECT_TRUE(dialog->buttonContinue->isEnabled());
    QTest::keyClick(dialog->editCode, Qt::Key_Return);
    EXPECT_EQ(dialog->stackedWidget->currentIndex(), WinAndroidIPhoneConnect::ChoicePage);
}

TEST_F(PhoneLinkDialogTest, TransfersTheChoice) {
    struct Case {
        const char* what;
        // A pointer to member lets the table name a button without a dialog; it is applied to the
        // dialog inside the loop.
        QRadioButton* WinAndroidIPhoneConnect::*radio;
        bool selectLine;
        // The parts expected on the wire. They can be fewer than the button suggests: "all"
        // without a selected line sends just the map.
        bool map, lines;
        const char* result;
    } cases[] = {
        {"all, nothing selected", &WinAndroidIPhoneConnect::radio_All, false, true, false,
         "Die Karte wurde übertragen."},
        {"all", &WinAndroidIPhoneConnect::radio_All, true, true, true, "Karte und Linien wurden übertragen."},
        {"map", &WinAndroidIPhoneConnect::radio_Map, true, true, false, "Die Karte wurde übertragen."},
        {"lines", &WinAndroidIPhoneConnect::radio_Lines, true, false, true, "Die Linien wurden übertragen."},
    };
    auto* line = static_cast<Path*>(objmgr_test::make('L', QStringLiteral("Runde")));
    for (int i = 0; i < 3; ++i) {
        PathPoint p;
        p.setGeoPosition(8.0 + 0.01 * i, 47.0);
        line->addPoint(p, true);
    }
    GeoObjectManager::instance()->addObject(line);
    const QByteArray lineText = PhoneLinkProtocol::linesText().toLatin1();
    const QByteArray map = dialog->expectedMap();
    for (const Case& c : cases) {
        prompt.clear();
        line->setSelected(c.selectLine);
        // Every case pairs anew, because the link lets the phone go after a transfer.
        auto phone = connectPhone(*dialog);
        typeCode(*dialog);
        EXPECT_EQ(dialog->radio_Lines->isEnabled(), c.selectLine) << c.what;
        (dialog.get()->*c.radio)->setChecked(true);
        dialog->buttonContinue->click();
        // The map whole, its last piece before the lines, then the goodbye.
        const QByteArray expected = (c.map ? map : QByteArray()) + (c.lines ? lineText : QByteArray()) +
                                    "{\"cmd\":\"GoodbyeMessage\",\"version\":1}\n";
        EXPECT_EQ(receivedUntilClosed(*phone), expected) << c.what;
        ASSERT_EQ(prompt.boxes().size(), 1) << c.what;
        EXPECT_EQ(prompt.boxes()[0].title, QStringLiteral("Export erfolgt"));
        EXPECT_EQ(prompt.boxes()[0].text, QString::fromUtf8(c.result)) << c.what;
    }
}

TEST_F(PhoneLinkDialogTest, WrongCodeUnknownCommandAndCancel) {
    auto phone = connectPhone(*dialog);
    typeCode(*dialog, "43");
    EXPECT_EQ(dialog->stackedWidget->currentIndex(), WinAndroidIPhoneConnect::CodePage);
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].title, QStringLiteral("Falscher Zahlencode"));
    EXPECT_EQ(prompt.boxes()[0].text, QStringLiteral("Bitte geben Sie den Code erneut ein."));
    // Before the code matches no other line counts.
    prompt.clear();
    int lines = 0;
    QObject::connect(net.link.get(), &Connection::sigMessage, [&] { ++lines; });
    phone->write("{\"cmd\":\"foo\"}\n");
    // Makes sure the unknown command has arrived before the code is typed. Otherwise the missing
    // box further down could just mean that the line was still on its way.
    ASSERT_TRUE(waitFor([&] { return lines == 1; }));
    // typeCode appends, so the rejected "43" has to go first.
    dialog->editCode->clear();
    typeCode(*dialog);
    EXPECT_EQ(dialog->stackedWidget->currentIndex(), WinAndroidIPhoneConnect::ChoicePage);
    EXPECT_TRUE(prompt.boxes().isEmpty());
    phone->write("{\"cmd\":\"foo\",\"n\":1}\n");
    ASSERT_TRUE(waitFor([&] { return prompt.boxes().size() == 1; }));
    EXPECT_EQ(prompt.boxes()[0].title, QStringLiteral("Befehl nicht erkannt: FOO"));
    EXPECT_EQ(prompt.boxes()[0].text, QStringLiteral("{\"cmd\":\"foo\",\"n\":1}\n"));
    // One too large to be read is named, and the box says why it was not.
    prompt.clear();
    QByteArray large = "{\"cmd\":\"foo\",\"pad\":[0";
    // The array already holds one 0, so it ends up with MaxLineValues + 1 zeros, which is over the
    // limit whatever else in the line is counted.
    for (std::size_t i = 0; i < PhoneLinkProtocol::MaxLineValues; ++i) large += ",0";
    phone->write(large + "]}\n");
    ASSERT_TRUE(waitFor([&] { return prompt.boxes().size() == 1; }));
    EXPECT_EQ(prompt.boxes()[0].title, QStringLiteral("Nachricht nicht gelesen"));
    EXPECT_EQ(prompt.boxes()[0].text,
              QStringLiteral("Die Nachricht „FOO“ des Mobiltelefons wurde nicht gelesen: sie enthält mehr als %1 "
                             "Werte.")
                  .arg(QLocale().toString(1000000)));

    dialog->buttonCancel->click();
    EXPECT_FALSE(dialog->isVisible());
    // The link counts as disconnected right after the click, yet the goodbye must still reach the
    // phone, as the next check shows.
    EXPECT_FALSE(net.link->isConnected());
    EXPECT_EQ(receivedUntilClosed(*phone), "{\"cmd\":\"GoodbyeMessage\",\"version\":1}\n");
}

TEST_F(PhoneLinkDialogTest, CancelledWaitAbortsWithoutBox) {
    // More than the loopback takes while the phone reads nothing.
    dialog->mapBytes = qint64(16) << 20;
    auto phone = connectPhone(*dialog);
    // The phone reads nothing more: the kernel's buffers fill, and the rest
    // waits in the link.
    phone->setReadBufferSize(1 << 12);
    typeCode(*dialog);
    dialog->radio_Map->setChecked(true);
    bool cancelled = false;
    // The click on "Fortfahren" doesn't return until the transfer ends, so the cancel has to come
    // from a timer that fires while the dialog waits. It must be started before the click.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The test has no handle on the progress dialog, so it is looked up among the
        // application's top-level windows on each tick.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(w)) {
                EXPECT_EQ(progress->windowTitle(), QStringLiteral("Export zum Mobilen Gerät"));
                EXPECT_EQ(progress->labelText(), QStringLiteral("Übertragung läuft ..."));
                progress->cancel();
                cancelled = true;
            }
    });
    watch.start(20);
    dialog->buttonContinue->click();
    // Shows that the wait really took place. If the map had fitted into the buffers, no progress
    // dialog might have appeared and the checks below would mean little.
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(net.link->isConnected());
    EXPECT_TRUE(prompt.boxes().isEmpty());
    // Aborted: the goodbye never went.
    EXPECT_FALSE(receivedUntilClosed(*phone).contains("GoodbyeMessage"));
}

}  // namespace

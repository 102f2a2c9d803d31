/*
 * Leads the user through pairing with a phone and the transfer after it, with one page of
 * stackedWidget per stage. A timer leaves the search page once the link has a client; the phone's
 * lines then go through parseCMD to the protocol object, whose signals drive the dialog. A dialog
 * receives those lines only while it is the one started last. Map data is written into a buffer
 * over bytes_ and forwarded to the link in pieces, and goodbye follows only after the link has
 * emptied its queue. The two subclasses supply the platform's texts and the map export.
 */
#include "gui/Services/WinAndroidIPhoneConnect.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "app/ShellOpen.h"
#include "gui/ObjectManager/WinObject.h"
#include "services/Connection.h"
#include "services/PhoneLinkProtocol.h"

#include <QApplication>
#include <QBuffer>
#include <QPointer>
#include <QProgressDialog>
#include <QPropertyAnimation>
#include <QTimer>

namespace {

// The dialog the phone's lines go to: the one started last.
QPointer<WinAndroidIPhoneConnect>& activeDialog() {
    // Shared by all dialogs of both flavours; the QPointer turns null by itself when the dialog is
    // deleted.
    static QPointer<WinAndroidIPhoneConnect> dialog;
    return dialog;
}

}  // namespace

WinAndroidIPhoneConnect::WinAndroidIPhoneConnect(Connection* link, QWidget* parent)
    : QWidget(parent),
      protocol_(new PhoneLinkProtocol(link, this)),
      buffer_(new QBuffer(&bytes_, this)),
      timer_(new QTimer(this)) {
    setupUi(this);
    buffer_->open(QIODevice::ReadWrite);
    // QBuffer reports written data from the event loop and not inside the write, so pieces leave
    // during an export only while events run; sendMap forwards the rest.
    connect(buffer_, &QIODevice::readyRead, this, &WinAndroidIPhoneConnect::newDataInBuffer);
    connect(buttonCancel, &QPushButton::clicked, this, &WinAndroidIPhoneConnect::slotCancel);
    connect(editCode, &QLineEdit::returnPressed, this, &WinAndroidIPhoneConnect::slotCode);
    connect(editCode, &QLineEdit::textChanged, this, &WinAndroidIPhoneConnect::codeInputChanged);
    connect(buttonContinue, &QPushButton::clicked, this, &WinAndroidIPhoneConnect::slotContinue);
    connect(buttonNoConnect, &QPushButton::clicked, this, &WinAndroidIPhoneConnect::slotHelp);
    connect(protocol_, &PhoneLinkProtocol::sigHello, this, &WinAndroidIPhoneConnect::showHello);
    connect(protocol_, &PhoneLinkProtocol::sigToursRead, this, &WinAndroidIPhoneConnect::showToursRead);
    connect(protocol_, &PhoneLinkProtocol::sigUnknownCommand, this,
            &WinAndroidIPhoneConnect::showUnknownCommand);
    connect(protocol_, &PhoneLinkProtocol::sigLineRefused, this, &WinAndroidIPhoneConnect::showLineRefused);
    connect(timer_, &QTimer::timeout, this, &WinAndroidIPhoneConnect::slotTimer);
    // Runs as long as the dialog exists; slotTimer ignores the ticks outside the search page.
    timer_->start(300);
}

WinAndroidIPhoneConnect::~WinAndroidIPhoneConnect() = default;

Connection* WinAndroidIPhoneConnect::link() const { return protocol_->connection(); }

QString WinAndroidIPhoneConnect::text(int id, int n) const {
    // Ids 0, 18 and 20 have no text here, as the two flavours answer them; an id nobody knows
    // gives an empty string.
    switch (id) {
        case 1:
            return tr("Verbindungsaufbau");
        case 2:
            return tr("Code überprüfen");
        case 3:
            return tr("Befehl nicht erkannt: %1");
        case 4:
            return tr("Falscher Zahlencode");
        case 5:
            return tr("Bitte geben Sie den Code erneut ein.");
        case 6:
            return tr("Übertragung läuft ...");
        case 7:
            return tr("&Abbrechen");
        case 8:
            return tr("Export zum Mobilen Gerät");
        case 9:
            return tr("Export erfolgt");
        case 10:
            return tr("Die Linien wurden übertragen.");
        case 11:
            return tr("Karte und Linien wurden übertragen.");
        case 12:
            return tr("Die Karte wurde übertragen.");
        case 13:
            return tr("Linien importiert");
        case 14:
            return tr("Import nicht erfolgreich");
        case 15:
            return tr("Es wurden keine Linien importiert.");
        case 16:
            return tr("Import erfolgreich");
        case 17:
            // n fills %n and also picks the plural form; the other texts ignore it.
            return tr("Es wurden %n Linien importiert.", nullptr, n);
        case 19:
            return tr("Auswahl");
        case 21:
            return tr("Nachricht nicht gelesen");
        default:
            return {};
    }
}

void WinAndroidIPhoneConnect::startConnect() {
    if (firstStart_) {
        firstStart_ = false;
        // The help button waits outside for 7.2 s, then slides in below the
        // progress bar (whole inside the page).
        animation_ = new QPropertyAnimation(buttonNoConnect, "pos", this);
        animation_->setDuration(8000);
        animation_->setKeyValueAt(0.0, QPoint(-300, kHelpButtonY));
        animation_->setKeyValueAt(0.9, QPoint(-300, kHelpButtonY));
        animation_->setKeyValueAt(0.98, QPoint(13, kHelpButtonY));
        // The button reaches x 13 after 7.84 s and settles back to x 9 at 8 s.
        animation_->setKeyValueAt(1.0, QPoint(9, kHelpButtonY));
    }
    // The dialog started before is unhooked first, or both would parse the same line. The unique
    // connection keeps a second start of this dialog from handling each line twice.
    QPointer<WinAndroidIPhoneConnect>& active = activeDialog();
    if (active && active != this)
        disconnect(active->link(), &Connection::sigMessage, active, &WinAndroidIPhoneConnect::parseCMD);
    connect(link(), &Connection::sigMessage, this, &WinAndroidIPhoneConnect::parseCMD, Qt::UniqueConnection);
    active = this;
    animation_->stop();
    animation_->start();
    // The old client goes and the protocol starts afresh before the search page shows; otherwise
    // slotTimer would take the old connection for the new phone.
    link()->closeClient();
    protocol_->restart();
    stackedWidget->setCurrentIndex(SearchPage);
    buttonContinue->setEnabled(false);
    setStateText(text(0));
    label_2->setText(text(0));
    setWindowTitle(text(20));
    show();
}

void WinAndroidIPhoneConnect::setStateText(const QString& text) { label_State->setText(text); }

bool WinAndroidIPhoneConnect::sendMessage(const QString& text) { return protocol_->sendMessage(text); }

void WinAndroidIPhoneConnect::slotTimer() {
    if (!isVisible() || stackedWidget->currentIndex() != SearchPage) return;
    // Each tick on the search page either finds a client and moves on or calls startServer again.
    // If the server cannot start, the dialog hides, and the visibility check above then stops
    // further tries.
    if (link()->isConnected()) {
        setStateText(text(1));
        stackedWidget->setCurrentIndex(ConnectingPage);
    } else if (!link()->startServer()) {
        hide();
    }
}

void WinAndroidIPhoneConnect::parseCMD(const QString& line) { protocol_->parseCMD(line); }

void WinAndroidIPhoneConnect::showHello() {
    setStateText(text(2));
    // A hello the phone sends again while the user types keeps the keys typed.
    if (stackedWidget->currentIndex() == CodePage) {
        // No textChanged comes with a repeated hello, so the button is brought up to date by hand.
        codeInputChanged(editCode->text());
        return;
    }
    editCode->clear();
    editCode->setFocus();
    stackedWidget->setCurrentIndex(CodePage);
}

void WinAndroidIPhoneConnect::showUnknownCommand(const QString& command, const QString& line) {
    Prompt::information(nullptr, text(3).arg(command), line);
}

void WinAndroidIPhoneConnect::showLineRefused(const QString& said) {
    Prompt::information(nullptr, text(21), said);
}

void WinAndroidIPhoneConnect::codeInputChanged(const QString& typed) {
    // This only opens the button; the pairing itself is left to acceptCode, in slotCode and
    // slotContinue.
    buttonContinue->setEnabled(protocol_->codeMatches(typed));
}

void WinAndroidIPhoneConnect::slotCode() {
    if (protocol_->acceptCode(editCode->text())) {
        buttonContinue->setEnabled(true);
        setStateText(text(19));
        updateLinesChoice();
        stackedWidget->setCurrentIndex(ChoicePage);
        return;
    }
    // A wrong code leaves the page and the typed text as they are, so the user can correct it.
    Prompt::information(nullptr, text(4), text(5));
    editCode->setFocus();
}

void WinAndroidIPhoneConnect::updateLinesChoice() {
    radio_Lines->setEnabled(PhoneLinkProtocol::selectionHasLine());
}

void WinAndroidIPhoneConnect::slotContinue() {
    // The button serves two stages: before the choice page it submits the code, on that page it
    // starts the chosen transfer.
    if (stackedWidget->currentIndex() < ChoicePage) {
        // "Fortfahren" on the code page pairs as Return does.
        if (!protocol_->acceptCode(editCode->text())) return;
        stackedWidget->setCurrentIndex(ChoicePage);
        return;
    }
    hide();
    // The phone may have gone, and another host taken its place, since the
    // code was typed: nothing goes to a phone that is not paired.
    if (!protocol_->isPaired()) {
        link()->abortClient();
        return;
    }
    const bool getLines = radio_GetLines->isChecked();
    bool all = radio_All->isChecked();
    bool map = radio_Map->isChecked();
    const bool lines = radio_Lines->isChecked();
    // Everything with nothing selected becomes the map alone: sendLines is skipped and the closing
    // message is the one for the map.
    if (all && GeoObjectManager::instance()->selectedObjects().isEmpty()) {
        all = false;
        map = true;
    }
    if (getLines) {
        // The link stays open here, because the phone's answer arrives later; showToursRead
        // reports it and closes the link through slotCancel.
        requestTourList();
        return;
    }
    bool ok = true;
    // The map goes before the lines, and a failed map keeps the lines from being sent.
    if (all || map) ok = sendMap();
    if (all || lines) ok = ok && sendLines();
    // Goodbye is sent only after the queue has drained, because closeClient follows at once.
    if (ok && waitForSent() && sendMessage(PhoneLinkProtocol::goodbyeLine())) {
        link()->closeClient();
        Prompt::information(this, text(9), text(lines ? 10 : all ? 11 : 12));
        return;
    }
    // A failed step or a cancelled wait ends here, without the closing message.
    link()->abortClient();
}

void WinAndroidIPhoneConnect::resetBuffer() {
    // QBuffer accepts a new array only while closed. Closing and opening again also puts the
    // position back to 0; clearing bytes_ alone would leave the next write at the old offset.
    buffer_->close();
    bytes_.clear();
    buffer_->setBuffer(&bytes_);
    buffer_->open(QIODevice::ReadWrite);
}

bool WinAndroidIPhoneConnect::sendMap() {
    resetBuffer();
    const bool ok = exportMap(buffer_);
    // The export's last pieces are still in the buffer: they go before
    // anything else is written.
    newDataInBuffer();
    // Bytes still waiting, as when the link has gone, make the map fail even if the export itself
    // succeeded.
    return ok && bytes_.isEmpty();
}

void WinAndroidIPhoneConnect::newDataInBuffer() {
    // sendData lets events run, and with them the buffer's next signal: the
    // pieces leave one after the other, never interleaved.
    if (forwarding_) return;
    forwarding_ = true;
    while (link()->isConnected() && !bytes_.isEmpty()) {
        // The piece keeps its data when resetBuffer clears bytes_. What the export writes during
        // sendData lands in the emptied buffer, and the loop's next round takes it.
        const QByteArray piece = bytes_;
        resetBuffer();
        if (!link()->sendData(piece)) break;
    }
    forwarding_ = false;
}

bool WinAndroidIPhoneConnect::sendLines() { return protocol_->sendLines(); }

bool WinAndroidIPhoneConnect::requestTourList() { return protocol_->requestTourList(); }

bool WinAndroidIPhoneConnect::waitForSent() {
    const qint64 initial = link()->pendingBytes();
    // Less than 100 bytes counts as sent, so no progress dialog flashes up for a short message.
    if (initial < 100) return true;
    QProgressDialog progress(text(6), text(7), 0, 100);
    progress.setWindowTitle(text(8));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    for (qint64 pending; (pending = link()->pendingBytes()) > 0;) {
        // Progress is measured against the amount at the start: 20000 of 50000 bytes pending shows
        // 60.
        progress.setValue(100 - int(double(pending) / double(initial) * 100.0));
        // Waits for the socket (or the user) up to 10 ms a round.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        if (progress.wasCanceled()) {
            // Override cursors are stacked, so both ways out have to restore theirs. The false
            // makes slotContinue abort the link.
            QApplication::restoreOverrideCursor();
            return false;
        }
    }
    QApplication::restoreOverrideCursor();
    return true;
}

int WinAndroidIPhoneConnect::readTourList(const QString& line) {
    QString refusal;
    const int count = protocol_->readTourList(line, &refusal);
    // Ends with the same message and the same closing of the link as a result that comes by
    // sigToursRead.
    showToursRead(count, refusal);
    return count;
}

void WinAndroidIPhoneConnect::showToursRead(int count, const QString& refusal) {
    if (count > 0)
        Prompt::information(this, text(16), text(17, count));
    else
        Prompt::information(this, text(14), refusal.isEmpty() ? text(15) : refusal);
    slotCancel();
}

void WinAndroidIPhoneConnect::slotCancel() {
    // Sent before closeClient, which ends the link that carries it. The result is ignored, as
    // cancelling is also possible before any phone has connected.
    sendMessage(PhoneLinkProtocol::goodbyeLine());
    link()->closeClient();
    hide();
}

// Text 18 is a web address and not a label; each flavour has its own.
void WinAndroidIPhoneConnect::slotHelp() { shellOpen(text(18)); }

// ------------------------------------------------------------------ flavours

QString WinAndroidConnect::text(int id, int n) const {
    // Answers just what differs by platform and leaves the rest to the base class, where a text
    // shared by both belongs.
    switch (id) {
        case 0:
            return tr("Suche Smartphone");
        case 18:
            return Product::makerLink("/service/faq/lumicarta-roamly-fuer-android.html");
        case 20:
            return tr("Verbindung zu Android");
        default:
            return WinAndroidIPhoneConnect::text(id, n);
    }
}

// Called from sendMap with the dialog's buffer, so whatever is written to the device goes on to
// the phone by newDataInBuffer.
bool WinAndroidConnect::exportMap(QIODevice* device) { return WinObject::startAndroidMapExport(device); }

QString WinIPhoneConnect::text(int id, int n) const {
    // Has to cover the same three ids as the Android flavour, since the base class would give
    // empty titles and an empty help address.
    switch (id) {
        case 0:
            return tr("Suche iPhone");
        case 18:
            return Product::makerLink("/service/faq/lumicarta-roamly-fuer-iphone.html");
        case 20:
            return tr("Verbindung zum iPhone");
        default:
            return WinAndroidIPhoneConnect::text(id, n);
    }
}

// False makes sendMap fail, upon which slotContinue aborts the link.
bool WinIPhoneConnect::exportMap(QIODevice* device) { return WinObject::startIPhoneMapExport(device); }

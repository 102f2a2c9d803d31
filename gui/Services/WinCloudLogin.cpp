#include "gui/Services/WinCloudLogin.h"

#include "app/ConfigManager.h"
#include "app/PasswordStore.h"
#include "app/ShellOpen.h"
#include "services/CloudConnection.h"

#include <QApplication>
#include <QLayout>

#include <algorithm>

namespace {

// The link of a label to a page of the service's host.
void pointLink(QLabel* label, const QUrl& server, const QString& path) {
    QUrl page = server;
    page.setPath(path);
    QString text = label->text();
    text.replace(
        QStringLiteral("href=\"") + path + QLatin1Char('"'),
        QStringLiteral("href=\"") + page.toString(QUrl::FullyEncoded).toHtmlEscaped() + QLatin1Char('"'));
    label->setText(text);
}

}  // namespace

WinCloudLogin::WinCloudLogin(QWidget* parent, CloudConnection* connection)
    : QDialog(parent), connection_(connection) {
    setupUi(this);
    const QUrl server = this->connection().server();
    pointLink(lblRegister, server, QStringLiteral("/live/Default.aspx"));
    pointLink(lblRegister_2, server, QStringLiteral("/live/ResetPassword.aspx"));
    // The pages open in the system browser, http(s) only.
    for (QLabel* link : {lblRegister, lblRegister_2}) {
        link->setOpenExternalLinks(false);
        connect(link, &QLabel::linkActivated, this, [](const QString& url) { shellOpen(url); });
    }
    connect(btnLogin, &QPushButton::clicked, this, &WinCloudLogin::loginClicked);
    connect(btnCancel, &QPushButton::clicked, this, &WinCloudLogin::cancelClicked);
    loadSettings();
}

CloudConnection& WinCloudLogin::connection() const {
    return connection_ ? *connection_ : *CloudConnection::instance();
}

void WinCloudLogin::loadSettings() {
    ConfigManager* config = ConfigManager::instance();
    txtLogin->setText(config->getCloudEmail());
    txtPassword->setText(config->getCloudPassword());
    cbSaveCredentials->setChecked(true);
    // Without a keyring the password is not kept: the hint says so.
    if (!PasswordStore::available())
        lblSaveHint->setText(
            tr("Ohne Schlüsselbund des Desktops wird das Kennwort nicht gespeichert, "
               "nur die E-Mail-Adresse."));
    lblSaveHint->setVisible(cbSaveCredentials->isChecked());
    lblError->hide();
}

QString WinCloudLogin::errorText(int code, const QString& serviceText) {
    switch (code) {
        case CloudConnection::ConnectFailed:
            return tr("Verbindungsaufbau zu Lumicarta Live fehlgeschlagen.");
        case CloudConnection::SendFailed:
            return tr("Verbindung zu Lumicarta Live fehlgeschlagen.");
        case CloudConnection::ReadFailed:
            return tr("Die Antwort von Lumicarta Live konnte nicht gelesen werden.");
        case CloudConnection::HarmfulReply:
        case CloudConnection::ParseFailed:
            return tr("Die Antwort von Lumicarta Live enthielt ungültige Daten.");
        case CloudConnection::LoginRefused:
            return tr("Login fehlgeschlagen: %1.").arg(tr(serviceText.toUtf8().constData()));
        default:
            return tr("Es ist ein Fehler aufgetreten.");
    }
}

void WinCloudLogin::showError(CloudConnection& connection) {
    const int code = connection.getLastError();
    if (code == 0) return;
    lblError->setText(errorText(code, connection.getErrorMessage()));
    lblError->show();
    fitToTexts();
}

void WinCloudLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    fitToTexts();
}

void WinCloudLogin::fitToTexts() {
    QLayout* box = layout();
    if (!box) return;
    box->activate();
    // The form's size is a fixed start; the wrapped hint and error need
    // more lines than it leaves them at that width.
    const int w = std::max(width(), box->totalMinimumSize().width());
    const int h = box->hasHeightForWidth() ? box->totalHeightForWidth(w) : box->totalSizeHint().height();
    if (w > width() || h > height()) resize(w, std::max(h, height()));
}

void WinCloudLogin::loginClicked() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CloudConnection& cloud = connection();
    cloud.setEmail(txtLogin->text());
    cloud.setPassword(txtPassword->text());
    cloud.login();
    if (cloud.getLastError() != 0) {
        showError(cloud);
        // No later tour call may log in with the refused account.
        cloud.setEmail(QString());
        cloud.setPassword(QString());
        txtLogin->setFocus();
        QApplication::restoreOverrideCursor();
        return;
    }
    ConfigManager* config = ConfigManager::instance();
    const bool keep = cbSaveCredentials->isChecked();
    config->setCloudEmail(keep ? txtLogin->text() : QString());
    config->setCloudPassword(keep ? txtPassword->text() : QString());
    QApplication::restoreOverrideCursor();
    accept();
}

void WinCloudLogin::cancelClicked() { reject(); }
